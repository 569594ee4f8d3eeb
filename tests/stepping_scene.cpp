/*
 * The scene's side of the step protocol. Each message is read as a 12-byte header (header size, id
 * and payload length as int32 fields) and then its payload through the transport. Step answers
 * each controller request by its id and records it in a scene_step until message 25 arrives.
 * Handles are given out per new path and kept in two maps, so that requests 4 and 18 can turn a
 * handle back into its path.
 */
#include "tests/stepping_scene.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The ids of the messages between the scene and the server.
constexpr int32_t reply_id = 1;
constexpr int32_t acknowledgement_id = 2;
constexpr int32_t step_id = 5;
constexpr int32_t command_id = 15;
constexpr int32_t done_id = 25;
constexpr int32_t header_size = 12;
// The longest payload the scene accepts from the server.
constexpr int32_t payload_limit = 1 << 20;
// The first handle the scene gives out.
constexpr int32_t first_handle = 101;

// Reads four bytes from `at`, least significant first: bytes 0C 00 00 00 give 12. The callers
// check the size beforehand, so at + 4 never passes the end.
int32_t int32_at(const byte_string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return static_cast<int32_t>(value);
}

// A payload that ends in a zero byte, as text without it.
std::string text_of(const byte_string& payload) {
    std::string text(payload.begin(), payload.end());
    // Only one trailing zero byte is dropped, and an empty payload gives empty text.
    if (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

const std::string no_text;

}  // namespace

// Fewer than two texts gives the shared empty string, so the returned reference stays valid.
const std::string& scene_step::state_text() const {
    return texts.size() >= 2 ? texts[texts.size() - 2] : no_text;
}

std::string scene_step::predictions() const {
    for (const std::string& text : texts) {
        // rfind from position 0 can only match at the start, which makes this a prefix test; the
        // first matching text wins.
        if (text.rfind("net status predictions:", 0) == 0) {
            return text;
        }
    }
    return "";
}

stepping_scene::stepping_scene(scene_transport transport) : transport_(std::move(transport)) {}

bool stepping_scene::receive_message(int32_t& id, byte_string& payload) {
    const byte_string header = transport_.receive(header_size);
    // A short header means the connection ended or the transport's time ran out.
    if (header.size() != header_size) {
        return false;
    }
    id = int32_at(header, 4);
    const int32_t length = int32_at(header, 8);
    // The length is bounded before the payload is received, so a wrong length cannot make the
    // transport read up to 2^31 bytes.
    if (int32_at(header, 0) != header_size || length < 0 || length > payload_limit) {
        return false;
    }
    payload = transport_.receive(static_cast<std::size_t>(length));
    return payload.size() == static_cast<std::size_t>(length);
}

void stepping_scene::reply(const byte_string& payload) {
    transport_.send(scene_frame(reply_id, payload));
}

int32_t stepping_scene::handle_of(const std::string& path) {
    const auto found = handles_.find(path);
    if (found != handles_.end()) {
        return found->second;
    }
    // New handles follow the map's size, so the first path gets 101 and the second 102. Nothing is
    // removed, so handles stay unique.
    const int32_t handle = first_handle + static_cast<int32_t>(handles_.size());
    handles_.emplace(path, handle);
    paths_.emplace(handle, path);
    return handle;
}

scene_step stepping_scene::step() {
    return step(scene_frame(step_id));
}

scene_step stepping_scene::step(const byte_string& step_message) {
    scene_step seen;
    // NaN marks a wheel the step did not set.
    seen.wheels.fill(std::numeric_limits<double>::quiet_NaN());
    transport_.send(step_message);
    bool acknowledged = false;
    for (;;) {
        int32_t id = 0;
        byte_string payload;
        if (!receive_message(id, payload)) {
            seen.problem = "the server's messages ended after " +
                           std::to_string(seen.requests.size()) + " requests";
            return seen;
        }
        switch (id) {
            case acknowledgement_id:
                acknowledged = true;
                break;
            case done_id:
                // Completion needs an earlier acknowledgement and a payload of exactly one zero
                // byte. Otherwise the step ends with a problem and the counter is left as it was.
                seen.completed = acknowledged && payload == byte_string{0};
                if (!seen.completed) {
                    seen.problem = "a reply 25 without its acknowledgement or its zero byte";
                } else {
                    // The scene's counter wraps from the largest int32 to the smallest.
                    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
                }
                return seen;
            case 16:
                seen.requests.push_back("16");
                reply(int32_bytes(counter));
                break;
            case 20:
            case 21:
                seen.requests.push_back(std::to_string(id));
                break;
            case 22:
                seen.texts.push_back(text_of(payload));
                seen.requests.push_back("22 " + seen.texts.back());
                break;
            case 3:
            case 17: {
                const std::string path = text_of(payload);
                seen.requests.push_back(std::to_string(id) + " " + path);
                reply(int32_bytes(handle_of(path)));
                break;
            }
            case 4: {
                // An unknown handle is inserted by operator[] with an empty path, so the request
                // reads "4 " and the answer is state 0.
                const std::string path = payload.size() >= 4 ? paths_[int32_at(payload, 0)] : "";
                seen.requests.push_back("4 " + path);
                uint8_t state = 0;
                for (std::size_t b = 0; b < scene_button_paths.size(); ++b) {
                    if (path == scene_button_paths[b]) {
                        state = buttons[b] ? 1 : 0;
                    }
                }
                reply({state});
                break;
            }
            case 18: {
                double value = 0.0;
                int32_t handle = 0;
                if (payload.size() >= 12) {
                    // The first eight bytes are taken as a double in host byte order and the
                    // handle from bytes 8 to 11. A shorter payload gives value 0 and handle 0.
                    std::memcpy(&value, payload.data(), sizeof value);
                    handle = int32_at(payload, 8);
                }
                const std::string path = paths_[handle];
                char number[64];
                std::snprintf(number, sizeof number, "%.17g", value);
                seen.requests.push_back("18 " + path + " " + number);
                // A later request 18 for the same wheel overwrites the earlier one, so the last
                // value wins.
                for (std::size_t w = 0; w < scene_wheel_paths.size(); ++w) {
                    if (path == scene_wheel_paths[w]) {
                        seen.wheels[w] = value;
                    }
                }
                break;
            }
            default:
                seen.requests.push_back(std::to_string(id) + " ?");
                break;
        }
    }
}

// The server must send exactly the acknowledgement and then 25 with one zero byte. Any other id or
// payload returns false, and the counter is not advanced.
bool stepping_scene::command(int32_t command) {
    transport_.send(scene_frame(command_id, int32_bytes(command)));
    int32_t id = 0;
    byte_string payload;
    if (!receive_message(id, payload) || id != acknowledgement_id) {
        return false;
    }
    return receive_message(id, payload) && id == done_id && payload == byte_string{0};
}
