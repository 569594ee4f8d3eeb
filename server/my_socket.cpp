/*
 * Wraps one platform socket handle and turns each option read or write into a single platform call
 * whose failure ends the process. The public getters and setters only pick the option and the
 * message prefix; getOption, setOption, getLinger and setLinger make the call, and failCall builds
 * the text and raises it fatally. The creating constructor opens the handle and sets address
 * re-use before anything else runs, while the connected-handle constructor only adopts a handle.
 * The handle is closed once, by closeHandle, whether the destructor or an explicit close comes
 * first.
 */
#include "server/my_socket.h"

#include <string>

#include "server/socket_failure.h"
#include "server/winsock_texts.h"

namespace {

// appendWinsockError adds this call's text for the thread's last error to the prefix and gives its
// code, which the fatal exception carries.
[[noreturn]] void failCall(winsockCall call, const char* prefix) {
    std::string message = prefix;
    const int32_t code = appendWinsockError(call, message);
    failFatally(myException(code, message));
}

}  // namespace

mySocket::mySocket(uint16_t port) : port_(port), blocking_(1) {
    handle_ = platform::tcp_socket();
    if (handle_ == platform::invalid_socket) {
        failCall(winsockCall::createSocket, "");
    }
    address_.address = platform::address_any;
    address_.port = port_;
    // Set at once, before any bind, because address re-use only affects binds made after it.
    setReuseAddr(1);
}

// Port is 0 and blocking_ keeps its default of 1; address_ is not filled for an accepted handle.
mySocket::mySocket(connectedHandle connected) : port_(0), handle_(connected.handle) {}

mySocket::~mySocket() {
    closeHandle();
}

void mySocket::closeHandle() {
    // The check and the reset to invalid_socket make a second call a no-op, for example the
    // destructor after closeConnection.
    if (handle_ != platform::invalid_socket) {
        platform::close_socket(handle_);
        handle_ = platform::invalid_socket;
    }
}

int32_t mySocket::getOption(platform::socket_option option, const char* prefix) {
    int32_t value = 0;
    if (platform::get_socket_option(handle_, option, &value) != 0) {
        failCall(winsockCall::getOption, prefix);
    }
    return value;
}

void mySocket::setOption(platform::socket_option option, int32_t value, const char* prefix) {
    if (platform::set_socket_option(handle_, option, value) != 0) {
        failCall(winsockCall::setOption, prefix);
    }
}

void mySocket::getLinger(uint16_t* on, uint16_t* seconds) {
    if (platform::get_socket_linger(handle_, on, seconds) != 0) {
        failCall(winsockCall::getOption, "get LINER option: ");
    }
}

void mySocket::setLinger(uint16_t on, uint16_t seconds, const char* prefix) {
    if (platform::set_socket_linger(handle_, on, seconds) != 0) {
        failCall(winsockCall::setOption, prefix);
    }
}

bool mySocket::getDebug() {
    return getOption(platform::socket_option::debug, "get DEBUG option: ") != 0;
}

bool mySocket::getReuseAddr() {
    return getOption(platform::socket_option::reuse_address, "get REUSEADDR option: ") != 0;
}

bool mySocket::getKeepAlive() {
    return getOption(platform::socket_option::keep_alive, "get KEEPALIVE option: ") != 0;
}

int32_t mySocket::getSendBufSize() {
    return getOption(platform::socket_option::send_buffer, "get SNDBUF option: ");
}

int32_t mySocket::getReceiveBufSize() {
    return getOption(platform::socket_option::receive_buffer, "get RCVBUF option: ");
}

bool mySocket::getLingerOnOff() {
    uint16_t on = 0;
    uint16_t seconds = 0;
    getLinger(&on, &seconds);
    // Any switch value other than exactly 1 reads as off, even another non-zero one.
    return on == 1;
}

uint16_t mySocket::getLingerSeconds() {
    uint16_t on = 0;
    uint16_t seconds = 0;
    getLinger(&on, &seconds);
    return seconds;
}

void mySocket::setDebug(int32_t value) {
    setOption(platform::socket_option::debug, value, "DEBUG option:");
}

void mySocket::setReuseAddr(int32_t value) {
    setOption(platform::socket_option::reuse_address, value, "REUSEADDR option:");
}

void mySocket::setKeepAlive(int32_t value) {
    setOption(platform::socket_option::keep_alive, value, "ALIVE option:");
}

void mySocket::setLingerSeconds(int32_t seconds) {
    // Example: 5 gives linger on for 5 seconds; 0 or -3 gives linger off with 0 seconds.
    if (seconds > 0) {
        setLinger(1, static_cast<uint16_t>(seconds), "LINGER option:");
    } else {
        setLinger(0, 0, "LINGER option:");
    }
}

void mySocket::setLingerOnOff(bool on) {
    // Switching on this way lingers for 0 seconds.
    setLinger(on ? 1 : 0, 0, "LINGER option:");
}

void mySocket::setSendBufSize(int32_t size) {
    setOption(platform::socket_option::send_buffer, size, "SENDBUFSIZE option:");
}

void mySocket::setReceiveBufSize(int32_t size) {
    setOption(platform::socket_option::receive_buffer, size, "RCVBUF option:");
}

void mySocket::setBlocking(int32_t blocking) {
    // An unchanged mode makes no platform call; a new socket, already at 1, asked for 1 does
    // nothing.
    if (blocking == blocking_) {
        return;
    }
    // The flag is stored before the call; on failure failCall does not return.
    blocking_ = blocking;
    // The platform call takes a non-blocking switch, so the flag is inverted: 0 asks for
    // non-blocking, any non-zero value for blocking.
    if (platform::set_non_blocking(handle_, blocking == 0) != 0) {
        failCall(winsockCall::setOption, "Blocking option: ");
    }
}
