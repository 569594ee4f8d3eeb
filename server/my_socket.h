// A socket handle with its port, blocking flag and own address, and the socket-level options.
//
// Creating the socket and every option call are fatal when they fail (socket_failure.h): the
// server cannot serve without them. The message of a failed option call is its prefix followed
// by the Winsock text of the option table.
//
// Thread safety: one thread at a time uses a socket.
#pragma once

#include <cstdint>

#include "platform/socket.h"

// The TCP port on which scenes reach the server.
inline constexpr uint16_t scenePort = 1230;

class mySocket {
  public:
    // A new TCP socket on the port (the scene port unless a test asks for another), blocking,
    // whose own address is every local interface at that port. It is marked for address re-use,
    // so that a restarted server can listen again at once while old connections wind down; a
    // second live listener on the port is still refused. A failed creation is fatal with the
    // socket-creation text alone.
    explicit mySocket(uint16_t port = scenePort);
    // Closes the handle.
    virtual ~mySocket();

    mySocket(const mySocket&) = delete;
    mySocket& operator=(const mySocket&) = delete;

    // Socket-level options as the socket reports them; a failure is fatal with the prefixes
    // "get DEBUG option: ", "get REUSEADDR option: ", "get KEEPALIVE option: ",
    // "get SNDBUF option: ", "get RCVBUF option: " and "get LINER option: ".
    bool getDebug();
    bool getReuseAddr();
    bool getKeepAlive();
    int32_t getSendBufSize();
    int32_t getReceiveBufSize();
    // True when the linger switch is exactly 1.
    bool getLingerOnOff();
    uint16_t getLingerSeconds();

    // Option setters; a failure is fatal with its prefix and the setsockopt text.
    void setDebug(int32_t value);
    void setReuseAddr(int32_t value);
    void setKeepAlive(int32_t value);
    // Lingers for the seconds when they are above 0; otherwise lingering is off.
    void setLingerSeconds(int32_t seconds);
    void setLingerOnOff(bool on);
    void setSendBufSize(int32_t size);
    void setReceiveBufSize(int32_t size);
    // Switches between blocking (non-zero) and non-blocking calls when the mode changes.
    void setBlocking(int32_t blocking);

    platform::socket_handle getSocketId() const { return handle_; }
    void setSocketId(platform::socket_handle handle) { handle_ = handle; }
    uint16_t getPort() const { return port_; }
    int32_t getBlocking() const { return blocking_; }

  protected:
    // The handle of an accepted connection.
    struct connectedHandle {
        platform::socket_handle handle;
    };
    // Takes over a connected handle; port, flag and address are not used for it.
    explicit mySocket(connectedHandle connected);

    // Closes the handle once; later calls and the base destructor find it closed.
    void closeHandle();

    uint16_t port_ = scenePort;
    platform::socket_handle handle_ = platform::invalid_socket;
    int32_t blocking_ = 1;
    platform::ipv4_endpoint address_;

  private:
    void setOption(platform::socket_option option, int32_t value, const char* prefix);
    int32_t getOption(platform::socket_option option, const char* prefix);
    void getLinger(uint16_t* on, uint16_t* seconds);
    void setLinger(uint16_t on, uint16_t seconds, const char* prefix);
};
