// Test tool: the one receive of the test scenes, on a connected socket's descriptor, that waits
// with poll until its deadline instead of polling the socket in a loop of sleeps.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

// How a receive before a deadline ended.
enum class receive_end {
    received,   // bytes arrived (the count says how many)
    closed,     // the peer closed its end
    timed_out,  // nothing arrived before the deadline
    failed,     // the receive failed (the peer reset the connection, say)
};

struct receive_result {
    receive_end end;
    std::size_t count = 0;
};

// Receives what has arrived, at most length bytes; when nothing has, waits for it with poll until
// the deadline. A deadline already passed looks once without waiting.
inline receive_result receive_before(int descriptor, void* buffer, std::size_t length,
                                     std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready = {descriptor, POLLIN, 0};
        const int polled = ::poll(&ready, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (polled == 0) {
            if (left.count() > 0) {
                continue;  // poll may wake a little early: wait out the rest
            }
            return {receive_end::timed_out};
        }
        if (polled < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {receive_end::failed};
        }
        const ssize_t got = ::recv(descriptor, buffer, length, MSG_DONTWAIT);
        if (got > 0) {
            return {receive_end::received, static_cast<std::size_t>(got)};
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        }
        return {got == 0 ? receive_end::closed : receive_end::failed};
    }
}

// Receives until count bytes have arrived or the deadline has passed, the peer closed its end or
// the receive failed: the bytes that arrived, count of them when all came.
inline std::vector<uint8_t> receive_count_before(int descriptor, std::size_t count,
                                                 std::chrono::steady_clock::time_point deadline) {
    std::vector<uint8_t> out(count);
    std::size_t filled = 0;
    while (filled < count) {
        const receive_result got =
            receive_before(descriptor, out.data() + filled, count - filled, deadline);
        if (got.end != receive_end::received) {
            break;
        }
        filled += got.count;
    }
    out.resize(filled);
    return out;
}
