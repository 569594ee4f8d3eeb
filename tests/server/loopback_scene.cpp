#include "tests/server/loopback_scene.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

#include "platform/wait.h"
#include "server/socket_failure.h"
#include "server/winsock_startup.h"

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

void LoopbackScene::send(const bytes& data) {
    ASSERT_EQ(platform::send_socket(scene_, data.data(), static_cast<int32_t>(data.size())),
              static_cast<int32_t>(data.size()));
}

namespace {

// The code of a non-blocking receive that finds nothing to read.
constexpr int32_t wouldBlock = 10035;

}  // namespace

int32_t LoopbackScene::receiveSome(uint8_t* buffer, int32_t length,
                                   std::chrono::steady_clock::time_point deadline) {
    platform::set_non_blocking(scene_, true);
    int32_t got = platform::socket_error;
    for (;;) {
        got = platform::recv_socket(scene_, buffer, length);
        if (got != platform::socket_error || platform::wsa_get_last_error() != wouldBlock ||
            std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        platform::sleep_ms(1);
    }
    platform::set_non_blocking(scene_, false);
    return got;
}

bytes LoopbackScene::receive(size_t count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bytes out(count);
    size_t filled = 0;
    while (filled < count) {
        const int32_t got =
            receiveSome(out.data() + filled, static_cast<int32_t>(count - filled), deadline);
        if (got <= 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    out.resize(filled);
    return out;
}

bytes LoopbackScene::receiveAll() {
    const auto deadline = std::chrono::steady_clock::now() + receiveTimeLimit;
    bytes out;
    uint8_t buffer[4096];
    for (;;) {
        const int32_t got = receiveSome(buffer, sizeof buffer, deadline);
        if (got <= 0) {
            return out;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
}

bool LoopbackScene::silentFor(uint32_t milliseconds) {
    platform::sleep_ms(milliseconds);
    uint8_t byte = 0;
    const int32_t got = receiveSome(&byte, 1, std::chrono::steady_clock::now());
    return got == platform::socket_error && platform::wsa_get_last_error() == wouldBlock;
}

bool LoopbackScene::closedByServerWithin(uint32_t milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    uint8_t buffer[4096];
    for (;;) {
        const int32_t got = receiveSome(buffer, sizeof buffer, deadline);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            return false;
        }
    }
}

void LoopbackScene::close() {
    if (scene_ != platform::invalid_socket) {
        platform::close_socket(scene_);
        scene_ = platform::invalid_socket;
    }
}

void LoopbackScene::closeServer() {
    server_.reset();
}

std::unique_ptr<myTcpSocket> startedSocket(uint16_t port) {
    startWinsock();
    return std::make_unique<myTcpSocket>(port);
}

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

ThrowOnFatalSocketFailure::ThrowOnFatalSocketFailure() {
    setFatalSocketHandler(throwFailure);
}

ThrowOnFatalSocketFailure::~ThrowOnFatalSocketFailure() {
    setFatalSocketHandler(nullptr);
}
