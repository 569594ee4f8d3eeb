// Test tool: the bytes of the scene protocol, written out by hand for tests that speak to the
// server as a scene does. It stands apart from the server's own codec on purpose, so that a fault
// there cannot hide in both the bytes a test sends and the bytes it expects.
#pragma once

#include <cstdint>
#include <vector>

using byte_string = std::vector<uint8_t>;

// Appends the 32-bit integer, lowest byte first.
inline void append_int32_le(byte_string& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

inline byte_string int32_bytes(int32_t value) {
    byte_string out;
    append_int32_le(out, value);
    return out;
}

// A header {header size, id, payload length} followed by the payload, as given.
inline byte_string scene_frame(int32_t header_size, int32_t cmd_id, int32_t payload_len,
                               const byte_string& payload = {}) {
    byte_string out;
    append_int32_le(out, header_size);
    append_int32_le(out, cmd_id);
    append_int32_le(out, payload_len);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A well-formed message: a 12-byte header and the payload with its length.
inline byte_string scene_frame(int32_t cmd_id, const byte_string& payload = {}) {
    return scene_frame(12, cmd_id, static_cast<int32_t>(payload.size()), payload);
}
