/*
 * Gives the network benchmarks a loopback baseline: connect_loopback retries a connection,
 * receive_exactly loops over partial reads, and plain_ping_pong sets up a listener, accepts one
 * client and lets a second thread answer each full request with a fixed reply until the client
 * closes.
 */
#include "bench/loopback.h"

#include <thread>
#include <vector>

#include "platform/wait.h"

bool receive_exactly(platform::socket_handle handle, uint8_t* buffer, int32_t length) {
    int32_t filled = 0;
    while (filled < length) {
        const int32_t got = platform::recv_socket(handle, buffer + filled, length - filled);
        // Zero or a negative count ends the read with false, even after a partial fill.
        if (got <= 0) {
            return false;
        }
        filled += got;
    }
    return true;
}

platform::socket_handle connect_loopback(uint16_t port) {
    platform::ipv4_endpoint remote;
    remote.address = platform::address_loopback;
    remote.port = port;
    // 200 tries with 50 ms pauses bound the wait near ten seconds; each failed socket is closed
    // before the next try.
    for (int tries = 0; tries < 200; ++tries) {
        const platform::socket_handle handle = platform::tcp_socket();
        if (platform::connect_socket(handle, remote) == 0) {
            return handle;
        }
        platform::close_socket(handle);
        platform::sleep_ms(50);
    }
    return platform::invalid_socket;
}

void plain_ping_pong(benchmark::State& state, int32_t request_size, int32_t reply_size) {
    const platform::socket_handle listener = platform::tcp_socket();
    platform::ipv4_endpoint local;
    local.address = platform::address_loopback;
    platform::bind_socket(listener, local);
    platform::listen_socket(listener, 1);
    // The port the system bound is read back here so the client knows where to connect.
    platform::local_endpoint(listener, &local);

    const platform::socket_handle client = connect_loopback(local.port);
    const platform::socket_handle peer = platform::accept_socket(listener, nullptr);
    std::thread answering([peer, request_size, reply_size] {
        std::vector<uint8_t> request(request_size);
        const std::vector<uint8_t> reply(reply_size, 0x42);
        while (receive_exactly(peer, request.data(), request_size)) {
            platform::send_socket(peer, reply.data(), reply_size);
        }
    });

    const std::vector<uint8_t> request(request_size, 0x41);
    std::vector<uint8_t> reply(reply_size);
    for (auto _ : state) {
        platform::send_socket(client, request.data(), request_size);
        receive_exactly(client, reply.data(), reply_size);
    }
    // Closing the client makes the answering thread's exact read fail, which ends its loop so that
    // join returns.
    platform::close_socket(client);
    answering.join();
    platform::close_socket(peer);
    platform::close_socket(listener);
}
