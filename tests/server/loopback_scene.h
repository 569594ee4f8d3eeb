// Test tool: a fake scene on the far end of a loopback connection to the server.
//
// A listener on an ephemeral port of the loopback interface accepts each connection through
// myTcpSocket::acceptClient, so the server side is the product's own socket. The scene side is a
// plain socket with which a test writes the scene's bytes and reads what the server sent.
// Every myTcpSocket made here has its own Winsock start-up, so destroying it is balanced.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "server/my_tcp_socket.h"
#include "tests/scene_bytes.h"

using bytes = byte_string;

// Bytes from hex text; blanks are ignored: "0C000000 02000000".
bytes hex(const std::string& text);
// Hex text of bytes, upper case, without blanks.
std::string hexText(const bytes& data);
// The bytes of a, then those of b.
inline bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A new socket on the port, with the Winsock start-up that its destruction ends.
std::unique_ptr<myTcpSocket> startedSocket(uint16_t port);

class LoopbackScene {
  public:
    LoopbackScene(std::unique_ptr<myTcpSocket> server, platform::socket_handle scene,
                  std::string peerName);
    ~LoopbackScene();

    LoopbackScene(const LoopbackScene&) = delete;
    LoopbackScene& operator=(const LoopbackScene&) = delete;

    // The server's end of the connection.
    myTcpSocket& server() { return *server_; }
    const std::string& peerName() const { return peerName_; }

    // Writes the bytes as the scene.
    void send(const bytes& data);
    // How long a receive waits for the server, so that a test whose server stays silent fails
    // instead of hanging.
    static constexpr std::chrono::milliseconds receiveTimeLimit{5000};

    // Reads exactly count bytes that the server sent; fewer when the server's end closed or the
    // time limit (by default receiveTimeLimit) passed.
    bytes receive(size_t count, std::chrono::milliseconds limit = receiveTimeLimit);
    // Reads everything the server sent until it closes its end (or the time limit passes).
    bytes receiveAll();
    // True when nothing arrives from the server within the time; false as soon as a byte arrives
    // (it is taken) or the server closes its end.
    bool silentFor(uint32_t milliseconds);
    // True when the server closes its end within the time; what it sent before is dropped.
    bool closedByServerWithin(uint32_t milliseconds);
    // The scene's end of the connection.
    platform::socket_handle handle() const { return scene_; }
    // The scene closes its end.
    void close();
    // The server closes its end.
    void closeServer();

  private:
    std::unique_ptr<myTcpSocket> server_;
    platform::socket_handle scene_;
    std::string peerName_;
};

class LoopbackListener {
  public:
    LoopbackListener();
    ~LoopbackListener();

    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t port() const { return port_; }
    myTcpSocket& socket() { return *listener_; }

    // A new connection from a fake scene.
    std::unique_ptr<LoopbackScene> connect();

  private:
    std::unique_ptr<myTcpSocket> listener_;
    uint16_t port_ = 0;
};

// A fatal socket failure in a test: the handler throws it, so the test can look at it.
struct fatalSocketFailure {
    int32_t code;
    std::string message;
};

// Installs the throwing handler for the life of the object.
class ThrowOnFatalSocketFailure {
  public:
    ThrowOnFatalSocketFailure();
    ~ThrowOnFatalSocketFailure();
    ThrowOnFatalSocketFailure(const ThrowOnFatalSocketFailure&) = delete;
    ThrowOnFatalSocketFailure& operator=(const ThrowOnFatalSocketFailure&) = delete;
};
