// The round trip of a scene's step through the whole server (client thread, "execSemaphore",
// the placeholder controller, acknowledgement and reply 25) beside a plain loopback ping-pong
// of the same sizes: 12 bytes out, 25 bytes back. The server listens on the scene port 1230.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

#include "app/process_state.h"
#include "controller/placeholder_controller.h"
#include "platform/socket.h"
#include "platform/wait.h"
#include "server/my_socket.h"
#include "server/tcp_server.h"

namespace {

constexpr int32_t step_size = 12;
constexpr int32_t answer_size = 25;  // acknowledgement {12, 2, 0} and reply 25 with one zero byte

const uint8_t step_bytes[step_size] = {12, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
const uint8_t answer_bytes[answer_size] = {12, 0, 0, 0,  2, 0, 0, 0, 0, 0, 0, 0, 12,
                                           0,  0, 0, 25, 0, 0, 0, 1, 0, 0, 0, 0};

bool receiveExactly(platform::socket_handle handle, uint8_t* buffer, int32_t length) {
    int32_t filled = 0;
    while (filled < length) {
        const int32_t got = platform::recv_socket(handle, buffer + filled, length - filled);
        if (got <= 0) {
            return false;
        }
        filled += got;
    }
    return true;
}

platform::socket_handle connectTo(uint16_t port) {
    platform::ipv4_endpoint remote;
    remote.address = platform::address_loopback;
    remote.port = port;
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

void BM_StepThroughTheServer(benchmark::State& state) {
    static bool started = false;
    if (!started) {
        started = true;
        controller_hooks.factory = create_controller;
        controller_hooks.startup = startup_callback;
        startup_callback();
        start_server();
    }
    const platform::socket_handle scene = connectTo(scene_port);
    if (scene == platform::invalid_socket) {
        state.SkipWithError("the server does not listen on port 1230");
        return;
    }
    uint8_t answer[answer_size];
    for (auto _ : state) {
        platform::send_socket(scene, step_bytes, step_size);
        receiveExactly(scene, answer, answer_size);
    }
    platform::close_socket(scene);
}
BENCHMARK(BM_StepThroughTheServer)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

// A peer that answers every step-sized request with the answer's bytes in one send.
void answerPings(platform::socket_handle peer) {
    uint8_t request[step_size];
    while (receiveExactly(peer, request, step_size)) {
        platform::send_socket(peer, answer_bytes, answer_size);
    }
}

void BM_PlainPingPong(benchmark::State& state) {
    const platform::socket_handle listener = platform::tcp_socket();
    platform::ipv4_endpoint local;
    local.address = platform::address_loopback;
    platform::bind_socket(listener, local);
    platform::listen_socket(listener, 1);
    platform::local_endpoint(listener, &local);

    const platform::socket_handle client = connectTo(local.port);
    const platform::socket_handle peer = platform::accept_socket(listener, nullptr);
    std::thread peerThread(answerPings, peer);

    uint8_t answer[answer_size];
    for (auto _ : state) {
        platform::send_socket(client, step_bytes, step_size);
        receiveExactly(client, answer, answer_size);
    }
    platform::close_socket(client);
    peerThread.join();
    platform::close_socket(peer);
    platform::close_socket(listener);
}
BENCHMARK(BM_PlainPingPong)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
