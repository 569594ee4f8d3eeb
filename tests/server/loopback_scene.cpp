/*
 * Provides the helpers shared by the server tests. `hex` and `hexText` convert between readable
 * hex and bytes. LoopbackScene holds both ends of one loopback TCP connection: the server's
 * myTcpSocket and the scene's raw handle, which it uses for all sends and deadline-bounded reads.
 * LoopbackListener listens on a system-chosen loopback port and hands out connected pairs, and
 * ThrowOnFatalSocketFailure makes fatal socket failures throw for as long as it lives.
 */
#include "tests/server/loopback_scene.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

#include "server/socket_failure.h"
#include "server/winsock_startup.h"
#include "tests/socket_receive.h"

// Characters other than hex digits are skipped, so spaces can group the bytes, and a trailing odd
// digit is dropped; for example, "0C 0" gives just {0x0C}.
bytes hex(const std::string& text) {
    bytes out;
    std::string digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        }
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Writes two upper-case digits per byte, so a mismatch shows up as readable text in EXPECT_EQ
// output.
std::string hexText(const bytes& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

LoopbackScene::LoopbackScene(std::unique_ptr<myTcpSocket> server, platform::socket_handle scene,
                             std::string peerName)
    : server_(std::move(server)), scene_(scene), peerName_(std::move(peerName)) {}

LoopbackScene::~LoopbackScene() {
    close();
}

// A failed ASSERT here returns only from `send`; the test is marked failed but keeps running.
void LoopbackScene::send(const bytes& data) {
    ASSERT_EQ(platform::send_socket(scene_, data.data(), static_cast<int32_t>(data.size())),
              static_cast<int32_t>(data.size()));
}

bytes LoopbackScene::receive(size_t count, std::chrono::milliseconds limit) {
    return receive_count_before(scene_, count, std::chrono::steady_clock::now() + limit);
}

// Collects bytes until the server closes, an error occurs, or the time limit passes, and returns
// whatever arrived in every case.
bytes LoopbackScene::receiveAll() {
    const auto deadline = std::chrono::steady_clock::now() + receiveTimeLimit;
    bytes out;
    uint8_t buffer[4096];
    for (;;) {
        const receive_result got = receive_before(scene_, buffer, sizeof buffer, deadline);
        if (got.end != receive_end::received) {
            return out;
        }
        out.insert(out.end(), buffer, buffer + got.count);
    }
}

// Returns true only if the deadline passes with no byte; an arriving byte (which is consumed) or a
// close gives false.
bool LoopbackScene::silentFor(uint32_t milliseconds) {
    uint8_t byte = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return receive_before(scene_, &byte, 1, deadline).end == receive_end::timed_out;
}

// Discards any data still arriving; returns true only when the read reports a close, and false on
// a timeout.
bool LoopbackScene::closedByServerWithin(uint32_t milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    uint8_t buffer[4096];
    for (;;) {
        const receive_end end = receive_before(scene_, buffer, sizeof buffer, deadline).end;
        if (end != receive_end::received) {
            return end == receive_end::closed;
        }
    }
}

// Resetting the handle to `invalid_socket` makes a second call, such as the one from the
// destructor, do nothing.
void LoopbackScene::close() {
    if (scene_ != platform::invalid_socket) {
        platform::close_socket(scene_);
        scene_ = platform::invalid_socket;
    }
}

void LoopbackScene::closeServer() {
    server_.reset();
}

// Winsock is started before the socket is made, since the platform needs this before any socket
// call.
std::unique_ptr<myTcpSocket> startedSocket(uint16_t port) {
    startWinsock();
    return std::make_unique<myTcpSocket>(port);
}

// Binding port 0 lets the system choose a free port, which is read back from the bound socket.
LoopbackListener::LoopbackListener() {
    listener_ = startedSocket(0);
    listener_->bindSocket();
    listener_->listenToClient();
    platform::ipv4_endpoint local;
    if (platform::local_endpoint(listener_->getSocketId(), &local) != 0) {
        throw std::runtime_error("no local port");
    }
    port_ = local.port;
}

LoopbackListener::~LoopbackListener() = default;

// Connecting before accepting needs no second thread: the listening socket queues the connection
// until `acceptClient` takes it.
std::unique_ptr<LoopbackScene> LoopbackListener::connect() {
    const platform::socket_handle scene = platform::tcp_socket();
    platform::ipv4_endpoint remote;
    remote.address = platform::address_loopback;
    remote.port = port_;
    if (scene == platform::invalid_socket || platform::connect_socket(scene, remote) != 0) {
        throw std::runtime_error("cannot connect");
    }
    std::string peerName;
    startWinsock();
    std::unique_ptr<myTcpSocket> server(listener_->acceptClient(peerName));
    if (server == nullptr) {
        throw std::runtime_error("cannot accept");
    }
    return std::make_unique<LoopbackScene>(std::move(server), scene, peerName);
}

namespace {
void throwFailure(const myException& failure) {
    throw fatalSocketFailure{failure.getErrorCode(), failure.getErrorMessage()};
}
}  // namespace

// The handler stays installed until destruction, which resets it to none.
ThrowOnFatalSocketFailure::ThrowOnFatalSocketFailure() {
    setFatalSocketHandler(throwFailure);
}

ThrowOnFatalSocketFailure::~ThrowOnFatalSocketFailure() {
    setFatalSocketHandler(nullptr);
}
