// The byte order of the scene protocol: every integer and float on the wire is little-endian,
// whatever the byte order of the machine.
#pragma once

#include <cstdint>

// Stores the low `count` bytes of the bits, lowest byte first.
inline void putLittleEndian(uint8_t* bytes, uint64_t bits, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

inline void putInt32LittleEndian(uint8_t* bytes, int32_t value) {
    putLittleEndian(bytes, static_cast<uint32_t>(value), 4);
}

// The 32-bit integer of four bytes, lowest byte first.
inline int32_t int32FromLittleEndian(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return static_cast<int32_t>(bits);
}
