#include "server/scene_message.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "runtime/my_exception.h"
#include "server/little_endian.h"
#include "server/my_tcp_socket.h"
#include "server/winsock_texts.h"

namespace {

// Dropped header and payload bytes are read in pieces of this size.
constexpr int32_t drainPiece = 4096;

// The header bytes that the receiver keeps: header size, message id, payload length.
constexpr int32_t keptHeaderSize = 12;
constexpr int32_t headerSizeOffset = 0;
constexpr int32_t cmdIdOffset = 4;
constexpr int32_t payloadLenOffset = 8;

// Builds the failure of a receive from the prefix and the recv text of the thread's last error.
myException receiveFailure(const char* prefix) {
    std::string message = prefix;
    const int32_t code = appendWinsockError(winsockCall::receive, message);
    return myException(code, message);
}

enum class readResult { complete, closed };

// Reads exactly length bytes into the buffer, storing each as it arrives, so that a failure
// leaves what was read in place. Gives closed when the peer closed the connection; throws the
// failure of a recv.
readResult receiveExact(myTcpSocket& socket, uint8_t* buffer, int32_t length) {
    int32_t filled = 0;
    while (filled < length) {
        const int32_t received =
            platform::recv_socket(socket.getSocketId(), buffer + filled, length - filled);
        if (received == 0) {
            return readResult::closed;
        }
        if (received < 0) {
            throw receiveFailure("error calling recv():\n");
        }
        filled += received;
    }
    return readResult::complete;
}

// Reads and drops exactly length bytes.
readResult drain(myTcpSocket& socket, int64_t length) {
    uint8_t scratch[drainPiece];
    while (length > 0) {
        const int32_t piece = length < drainPiece ? static_cast<int32_t>(length) : drainPiece;
        if (receiveExact(socket, scratch, piece) == readResult::closed) {
            return readResult::closed;
        }
        length -= piece;
    }
    return readResult::complete;
}

// A header size below 12 leaves the message without its fields; the bytes after it are read as
// the start of the next message.
void checkHeaderSize(int32_t headerSize) {
    const uint32_t size = static_cast<uint32_t>(headerSize);
    if (size < static_cast<uint32_t>(keptHeaderSize)) {
        throw receiveFailure("received header smaller than expected (less than 12 bytes):\n");
    }
    if (headerSize < 0) {
        throw receiveFailure("received header smaller than expected (less than 4 bytes):\n");
    }
}

// Reads one message, whatever its id: the header into the zeroed header bytes, the payload into
// a new buffer when its length is above 0 and at most maxPayloadLen. Throws the failure of a
// recv or of the header size, leaving the bytes read so far in place.
readResult receiveOne(myTcpSocket& socket, uint8_t* header, std::unique_ptr<uint8_t[]>& payload) {
    if (receiveExact(socket, header, 4) == readResult::closed) {
        return readResult::closed;
    }
    const int32_t headerSize = int32FromLittleEndian(header + headerSizeOffset);
    checkHeaderSize(headerSize);
    if (receiveExact(socket, header + 4, keptHeaderSize - 4) == readResult::closed ||
        drain(socket, static_cast<int64_t>(headerSize) - keptHeaderSize) == readResult::closed) {
        return readResult::closed;
    }
    const int32_t payloadLen = int32FromLittleEndian(header + payloadLenOffset);
    if (payloadLen <= 0) {
        return readResult::complete;
    }
    if (payloadLen <= maxPayloadLen) {
        payload.reset(new (std::nothrow) uint8_t[static_cast<size_t>(payloadLen)]);
    }
    if (payload == nullptr) {
        return drain(socket, payloadLen);
    }
    return receiveExact(socket, payload.get(), payloadLen);
}

// Sends what is held on the socket, then the header and the payload, in one system call; the
// held bytes are let go whatever the outcome. Gives the byte count sent or connectionClosed. A
// send that waited out the socket's send time-out (the scene stopped reading, and part of the
// bytes may have gone out) loses the connection: it is ended both ways, so that every later send
// and receive on it ends at once. Any other failure is reported and thrown.
int32_t sendWithHeld(myTcpSocket& socket, platform::send_piece header,
                     platform::send_piece payload) {
    std::vector<uint8_t>& held = socket.heldOutput();
    const platform::send_piece pieces[3] = {
        {held.data(), static_cast<int32_t>(held.size())}, header, payload};
    const platform::socket_handle handle = socket.getSocketId();
    const int32_t sent = platform::send_socket_pieces(handle, pieces, 3);
    held.clear();
    if (sent != platform::socket_error) {
        return sent;
    }
    std::string text = "error calling send():\n";
    const int32_t code = appendWinsockError(winsockCall::send, text);
    if (code == platform::wsa_timed_out) {
        platform::shutdown_socket(handle);
        return connectionClosed;
    }
    if (endsTheConnection(code)) {
        return connectionClosed;
    }
    const myException failure(code, text);
    failure.report();
    throw failure;
}

}  // namespace

bool endsTheConnection(int32_t code) {
    return code == platform::wsa_connection_aborted || code == platform::wsa_connection_reset;
}

void myMessage::borrowPayload(const void* bytes, int32_t length) {
    releasePayload();
    payload = static_cast<uint8_t*>(const_cast<void*>(bytes));
    payload_len = length;
}

void myMessage::adoptPayload(uint8_t* bytes, int32_t length) {
    releasePayload();
    payload = bytes;
    payload_len = length;
    ownsPayload_ = bytes != nullptr;
}

uint8_t* myMessage::takePayload() {
    uint8_t* const taken = payload;
    payload = nullptr;
    ownsPayload_ = false;
    return taken;
}

void myMessage::releasePayload() {
    if (ownsPayload_) {
        delete[] payload;
    }
    payload = nullptr;
    ownsPayload_ = false;
}

int32_t send_message(myMessage& message, myTcpSocket& socket) {
    message.header_size = messageHeaderSize;
    uint8_t header[messageHeaderSize];
    putInt32LittleEndian(header + headerSizeOffset, message.header_size);
    putInt32LittleEndian(header + cmdIdOffset, message.cmd_id);
    putInt32LittleEndian(header + payloadLenOffset, message.payload_len);
    const int32_t payloadLen = message.payload_len > 0 ? message.payload_len : 0;
    const int32_t sent =
        sendWithHeld(socket, {header, messageHeaderSize}, {message.payload, payloadLen});
    return sent < 0 ? sent : payloadLen;
}

void hold_message(myMessage& message, myTcpSocket& socket) {
    message.header_size = messageHeaderSize;
    const int32_t payloadLen = message.payload_len > 0 ? message.payload_len : 0;
    std::vector<uint8_t>& held = socket.heldOutput();
    const size_t at = held.size();
    held.resize(at + messageHeaderSize + static_cast<size_t>(payloadLen));
    putInt32LittleEndian(&held[at + headerSizeOffset], message.header_size);
    putInt32LittleEndian(&held[at + cmdIdOffset], message.cmd_id);
    putInt32LittleEndian(&held[at + payloadLenOffset], message.payload_len);
    if (payloadLen > 0) {
        std::memcpy(&held[at + messageHeaderSize], message.payload,
                    static_cast<size_t>(payloadLen));
    }
}

int32_t send_held_messages(myTcpSocket& socket) {
    if (socket.heldOutput().empty()) {
        return 0;
    }
    return sendWithHeld(socket, {}, {});
}

int32_t receive_message(myTcpSocket& socket, myMessage& message) {
    for (;;) {
        uint8_t header[keptHeaderSize] = {};
        std::unique_ptr<uint8_t[]> payload;
        try {
            if (receiveOne(socket, header, payload) == readResult::closed) {
                return connectionClosed;
            }
        } catch (const myException& failure) {
            payload.reset();
            if (endsTheConnection(failure.getErrorCode())) {
                return connectionClosed;
            }
            failure.report();
            // The message ends where the failure happened, with the fields read so far.
        }
        if (int32FromLittleEndian(header + cmdIdOffset) == sceneMessageId::acknowledgement) {
            continue;
        }
        const int32_t payloadLen = int32FromLittleEndian(header + payloadLenOffset);
        message.adoptPayload(payload.release(), payloadLen);
        message.header_size = int32FromLittleEndian(header + headerSizeOffset);
        message.cmd_id = int32FromLittleEndian(header + cmdIdOffset);
        return payloadLen;
    }
}
