// The framed messages between a scene and the server.
//
// On the wire a message is a header of three little-endian 32-bit integers {header size, message
// id, payload length} followed by the payload. The server always sends a 12-byte header; a
// receiver drops header bytes beyond the 12 it uses. Acknowledgements (id 2) are skipped by the
// receiver wherever they come.
//
// A connection that the peer has closed, aborted or reset, or that is lost because the scene
// stopped reading until a send timed out, is not an error here: both operations give
// connectionClosed (-99) and leave the decision to the caller. Other send failures are
// reported and thrown as myException; other receive failures are reported and the message comes
// back as far as it was read.
//
// Thread safety: a socket is used by one thread at a time; the operations keep no state between
// calls, and a receive never takes a byte of the following message, so the socket may pass
// between readers at any message boundary.
#pragma once

#include <cstdint>

class myTcpSocket;

// The message ids.
namespace sceneMessageId {
// Both directions.
inline constexpr int32_t acknowledgement = 2;
// Scene to server.
inline constexpr int32_t reply = 1;
inline constexpr int32_t quit = 4;
inline constexpr int32_t step = 5;
inline constexpr int32_t pendingCommand = 15;
// Server to scene.
inline constexpr int32_t done = 25;
inline constexpr int32_t getStep = 16;
inline constexpr int32_t showText = 22;
inline constexpr int32_t switchOn = 21;
inline constexpr int32_t switchOff = 20;
inline constexpr int32_t readHandle = 3;
inline constexpr int32_t readFlag = 4;
inline constexpr int32_t dataRequest = 8;
inline constexpr int32_t writeHandle = 17;
inline constexpr int32_t writeValue = 18;
}  // namespace sceneMessageId

// The header size of every message the server sends.
inline constexpr int32_t messageHeaderSize = 12;

// The result of send_message and receive_message for a closed, aborted or reset connection.
inline constexpr int32_t connectionClosed = -99;

// Whether a socket error code is the end of the connection rather than a failure: the peer
// aborted (10053) or reset (10054) it.
bool endsTheConnection(int32_t code);

// The longest payload that a receiver keeps. A longer one is read and dropped, so that the
// stream stays in step, and its message arrives without a payload.
inline constexpr int32_t maxPayloadLen = 1 << 20;

// A message in memory: the header fields and the payload.
//
// Invariant: a payload that is not null holds payload_len bytes. The payload may be null while
// payload_len is above 0 (a payload dropped for its length, or lost with a failed receive), so
// readers check payload before they use payload_len. A payload that the message owns is
// released with it; a borrowed one (a request's text or integer) never is.
class myMessage {
  public:
    myMessage() = default;
    ~myMessage() { releasePayload(); }

    myMessage(const myMessage&) = delete;
    myMessage& operator=(const myMessage&) = delete;

    int32_t header_size = 0;
    int32_t cmd_id = 0;
    int32_t payload_len = 0;
    uint8_t* payload = nullptr;

    // Points the payload at length bytes that the message does not own.
    void borrowPayload(const void* bytes, int32_t length);
    // Hands the payload to the message, which releases it (delete[]) with itself.
    void adoptPayload(uint8_t* bytes, int32_t length);
    // Gives the caller the payload to release (delete[]); the message keeps no payload.
    // REQUIRES: the payload is owned (it came from a receive or adoptPayload).
    uint8_t* takePayload();
    // Releases an owned payload and leaves the message without one; payload_len is kept.
    void releasePayload();

  private:
    bool ownsPayload_ = false;
};

// Sends the message: the 12-byte header and the payload in one system call, behind whatever is
// held on the socket (hold_message). Sets header_size to 12. Returns the payload's byte count,
// or connectionClosed. A send that waited out the socket's send time-out (the scene stopped
// reading) also gives connectionClosed, and ends the connection both ways, so that every later
// send and receive on it gives connectionClosed at once. Any other failure is reported and
// thrown as myException with "error calling send():\n" and the send text.
// REQUIRES: payload_len is 0, or payload holds payload_len bytes.
int32_t send_message(myMessage& message, myTcpSocket& socket);

// Holds the message back instead of sending it: it goes out in front of the next message sent on
// the socket, in the same system call, or on its own through send_held_messages. The bytes on
// the wire and their order are those of sending it at once; a receiver that skips it (an
// acknowledgement) is only woken once instead of twice.
void hold_message(myMessage& message, myTcpSocket& socket);

// Sends what is held on the socket, as send_message sends: the byte count (0 when nothing was
// held, without a system call) or connectionClosed; other failures are reported and thrown.
int32_t send_held_messages(myTcpSocket& socket);

// Reads the next message that is not an acknowledgement into the caller's message, whose old
// payload it releases, and returns its payload_len; the caller then owns the payload.
// - The connection is gone (closed, aborted or reset, also inside a message): connectionClosed,
//   nothing printed, and the caller's message is left as it was.
// - A payload longer than maxPayloadLen is read and dropped: the message comes without it.
// - A header size below 12 ("received header smaller than expected (less than 12 bytes):\n") or
//   negative ("... (less than 4 bytes):\n"), followed by the recv text of the thread's last
//   socket error: reported after its 4 bytes; the message comes with id 0 and no payload, and
//   the bytes after the size are read as the next message.
// - Any other recv failure ("error calling recv():\n" and its text): reported; the message ends
//   where the failure happened, with the header fields read so far and no payload (an id 2 read
//   so far is skipped like any acknowledgement).
int32_t receive_message(myTcpSocket& socket, myMessage& message);
