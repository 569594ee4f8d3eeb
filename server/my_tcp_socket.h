// The server's TCP socket: the listening socket on the scene port of every local interface, and
// the connection that it accepts from each scene.
//
// Failures come in three grades: binding and listening are fatal (socket_failure.h); a failed
// accept is reported on the console and gives no socket; a failed connect only answers false.
// Each destroyed socket writes its shut-down texts to "server.log" and ends one Winsock start-up.
//
// Thread safety: one thread at a time uses a socket. The listening socket lives in the accept
// thread; each accepted socket is owned by its client's record.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "server/my_socket.h"

// How many connections may wait to be accepted.
inline constexpr int32_t listenBacklog = 5;

// How long a send on an accepted connection may wait for a scene that does not read; after it
// the connection counts as lost.
inline constexpr uint32_t acceptedSendTimeoutMs = 30000;

// The code of an accept that found no descriptor left (EMFILE, ENFILE), and the pause before
// the next try.
inline constexpr int32_t descriptorsExhausted = 10024;
inline constexpr uint32_t exhaustedAcceptPauseMs = 100;

class myTcpSocket : public mySocket {
  public:
    explicit myTcpSocket(uint16_t port = scenePort) : mySocket(port) {}
    // Writes a newline and "system shut down ..." to "server.log", ends one Winsock start-up
    // (a failure is fatal with code 0 and "Error: calling WSACleanup()"), writes "successful"
    // and closes the handle.
    ~myTcpSocket() override;

    // Connects to the host at this socket's port; the host is resolved by name (mode 0) or by
    // dotted address (mode 1). Returns whether it worked; prints nothing.
    virtual bool connectToServer(const std::string& host, int32_t mode);

    // Binds to the socket's own address; fatal on failure ("error calling bind(): \n" and the
    // bind text, with the Winsock code).
    void bindSocket();

    // Listens with a backlog of 5; fatal on failure ("error calling listen():\n" and the text).
    void listenToClient();

    // Waits for a scene and gives its connection, which the caller owns, with the send time-out
    // of acceptedSendTimeoutMs, and stores the peer's host name (its dotted address when the
    // address has no host entry). When no descriptor is left (10024) the failure is printed
    // once and the accept is tried again every 100 ms until it gets one. On any other failure
    // it prints "error calling accept(): \n" and the accept text with the code, leaves the name
    // as it was, and gives null.
    myTcpSocket* acceptClient(std::string& peerName);

    // Closes the connection's descriptor once nobody reads it any more; the object stays, and
    // its destructor finds the descriptor closed and closes nothing.
    void closeConnection() { closeHandle(); }

    // Writes the settings summary, each line flushed, and returns the stream.
    std::ostream& printSettings(std::ostream& out);

    // Bytes held back to go out in front of the next message sent on this connection, in the
    // same system call (hold_message in scene_message.h); empty when nothing is held.
    std::vector<uint8_t>& heldOutput() { return heldOutput_; }

  private:
    // An accepted connection.
    explicit myTcpSocket(connectedHandle connected) : mySocket(connected) {}

    std::vector<uint8_t> heldOutput_;
};
