// The round trip of a scene's step through the whole server (client thread, "execSemaphore",
// the placeholder controller, acknowledgement and reply 25) beside a plain loopback ping-pong
// of the same sizes: 12 bytes out, 25 bytes back. The server listens on the scene port 1230.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/loopback.h"
#include "controller/quindel_controller.h"
#include "platform/socket.h"
#include "platform/wait.h"
#include "server/my_socket.h"
#include "server/process_state.h"
#include "server/tcp_server.h"

namespace {

constexpr int32_t step_size = 12;
constexpr int32_t answer_size = 25;  // acknowledgement {12, 2, 0} and reply 25 with one zero byte

const uint8_t step_bytes[step_size] = {12, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
const uint8_t answer_bytes[answer_size] = {12, 0, 0, 0,  2, 0, 0, 0, 0, 0, 0, 0, 12,
                                           0,  0, 0, 25, 0, 0, 0, 1, 0, 0, 0, 0};

void BM_StepThroughTheServer(benchmark::State& state) {
    static bool started = false;
    if (!started) {
        started = true;
        controllerHooks.factory = create_controller;
        controllerHooks.startup = startup_callback;
        startup_callback();
        start_server();
    }
    const platform::socket_handle scene = connect_loopback(scenePort);
    if (scene == platform::invalid_socket) {
        state.SkipWithError("the server does not listen on port 1230");
        return;
    }
    uint8_t answer[answer_size];
    for (auto _ : state) {
        platform::send_socket(scene, step_bytes, step_size);
        receive_exactly(scene, answer, answer_size);
    }
    platform::close_socket(scene);
}
BENCHMARK(BM_StepThroughTheServer)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainPingPong(benchmark::State& state) {
    plain_ping_pong(state, step_size, answer_size);
}
BENCHMARK(BM_PlainPingPong)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
