/*
 * Sends requests to a scene client over socket_ and reads its replies. sendRequest wraps the
 * command id and the payload bytes in a myMessage and sends it. receiveReply reads one message,
 * checks its id and length, and releases the payload before any throw. Getters send and then read
 * a reply, decoding little-endian integers. Setters and send_text only send, and wait for no
 * reply. All integers and the double travel in little-endian byte order.
 */
#include "server/controller_server.h"

#include <cstring>
#include <memory>

#include "runtime/my_exception.h"
#include "server/little_endian.h"
#include "server/scene_message.h"

namespace {

// The block of a value write: the 64-bit float at offset 0, the handle at offset 8.
constexpr int32_t valueBlockSize = 12;
// The 8 bytes of the double come first, then the 4 handle bytes, which makes the 12 of
// valueBlockSize.
constexpr int32_t valueOffset = 0;
constexpr int32_t valueHandleOffset = 8;

// The bytes that the requests take from a reply.
constexpr int32_t counterBytes = 4;
constexpr int32_t flagBytes = 1;

// The little-endian bytes of a 32-bit integer, for a request's payload.
struct int32Bytes {
    // Encodes at construction, so the bytes are ready to pass as a payload.
    explicit int32Bytes(int32_t value) { putInt32LittleEndian(bytes, value); }
    uint8_t bytes[4];
};

}  // namespace

// The bytes are handed over with borrowPayload; every caller passes a local or a string that
// outlives this call.
void Controller_Server::sendRequest(int32_t cmdId, const void* bytes, int32_t length) {
    myMessage request;
    request.cmd_id = cmdId;
    request.borrowPayload(bytes, length);
    send_message(request, *socket_);
}

void Controller_Server::receiveReply(myMessage& reply, bool anyId, int32_t needed) {
    if (receive_message(*socket_, reply) == connectionClosed) {
        throw myException(replyFailureCode, "error receiving reply from client");
    }
    // With anyId true the id check is skipped; only get_scene_step reads its reply this way.
    if (!anyId && reply.cmd_id != sceneMessageId::reply) {
        reply.releasePayload();
        throw myException(replyFailureCode, "wrong reply cmd_id");
    }
    // needed 0 accepts an empty reply; otherwise a payload must be present and long enough, and a
    // handle reply needs at least 4 bytes.
    if (reply.payload == nullptr ? needed > 0 : reply.payload_len < needed) {
        reply.releasePayload();
        throw myException(replyFailureCode, "reply from client too short");
    }
}

int32_t Controller_Server::get_scene_step() {
    sendRequest(sceneMessageId::getStep, nullptr, 0);
    myMessage reply;
    receiveReply(reply, true, counterBytes);
    return int32FromLittleEndian(reply.payload);
}

void Controller_Server::send_text(const std::string& text) {
    // The size plus 1 sends the terminating NUL with the text.
    sendRequest(sceneMessageId::showText, text.c_str(), static_cast<int32_t>(text.size() + 1));
}

bool Controller_Server::send_switch_on() {
    // The stored switch changes before the send, so it stays changed even when sendRequest throws;
    // the previous value is returned.
    const bool before = switch_;
    switch_ = true;
    const uint8_t on = 1;
    sendRequest(sceneMessageId::switchOn, &on, 1);
    return before;
}

bool Controller_Server::send_switch_off() {
    const bool before = switch_;
    switch_ = false;
    const uint8_t off = 0;
    sendRequest(sceneMessageId::switchOff, &off, 1);
    return before;
}

int32_t Controller_Server::get_read_handle(const std::string& path) {
    sendRequest(sceneMessageId::readHandle, path.c_str(), static_cast<int32_t>(path.size() + 1));
    myMessage reply;
    receiveReply(reply, false, counterBytes);
    return int32FromLittleEndian(reply.payload);
}

int32_t Controller_Server::get_write_handle(const std::string& path) {
    sendRequest(sceneMessageId::writeHandle, path.c_str(), static_cast<int32_t>(path.size() + 1));
    myMessage reply;
    receiveReply(reply, false, counterBytes);
    return int32FromLittleEndian(reply.payload);
}

void Controller_Server::get_bool_value(int32_t handle, bool* flag) {
    const int32Bytes request(handle);
    sendRequest(sceneMessageId::readFlag, request.bytes, sizeof request.bytes);
    myMessage reply;
    // Only the first payload byte is read; any non-zero value is true.
    receiveReply(reply, false, flagBytes);
    *flag = reply.payload[0] != 0;
}

void Controller_Server::request_data(int32_t request, uint8_t** payload, int32_t* length) {
    const int32Bytes bytes(request);
    sendRequest(sceneMessageId::dataRequest, bytes.bytes, sizeof bytes.bytes);
    myMessage reply;
    receiveReply(reply, false, 0);
    // length may be null; a reply without a payload gives length 0.
    if (length != nullptr) {
        *length = reply.payload != nullptr ? reply.payload_len : 0;
    }
    *payload = reply.takePayload();
}

void Controller_Server::set_double_value(int32_t handle, double value) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[valueBlockSize]);
    // memcpy copies the double's bit pattern into an integer, so putLittleEndian can write the 8
    // bytes.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLittleEndian(block.get() + valueOffset, bits, 8);
    // Handle 7 becomes bytes 07 00 00 00 at offset 8; unique_ptr frees the block after the send
    // and also when it throws.
    putLittleEndian(block.get() + valueHandleOffset, static_cast<uint32_t>(handle), 4);
    sendRequest(sceneMessageId::writeValue, block.get(), valueBlockSize);
}
