// A scene's step through the whole server (client thread, "execSemaphore", the controller,
// acknowledgement and reply 25), over loopback on the scene port 1230, in three forms:
// - the bare dispatch: a controller whose step does nothing, beside a plain loopback ping-pong
//   of the same sizes (12 bytes out, 25 bytes back);
// - the robot controller's learning step on the default net (3 inputs, 1 output, 1 operant):
//   a main step with a decision pending whose motion a command forces, so the net learns
//   (update step, output lines) but does not search;
// - its decision step: the same with the decision left to the net, whose annealer searches the
//   inputs and outputs before the motion is chosen (with the decision's evaluation memo and
//   without it).
// The controller's steps run without their closing pause, so their time is the server's work
// and the scene's answers to its requests (about thirty round trips over loopback, counted as
// "requests"); between iterations the benchmark puts the controller back into a stop with a
// decision pending.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/loopback.h"
#include "controller/quindel_controller.h"
#include "net/evaluation_memo.h"
#include "platform/socket.h"
#include "runtime/my_semaphore.h"
#include "server/my_socket.h"
#include "server/process_state.h"
#include "server/tcp_server.h"
#include "tests/stepping_scene.h"

namespace {

constexpr int32_t step_size = 12;
constexpr int32_t answer_size = 25;  // acknowledgement {12, 2, 0} and reply 25 with one zero byte

const uint8_t step_bytes[step_size] = {12, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};

// The command that forces a left turn.
constexpr int32_t force_left_turn = 7;

// The controller of the bare dispatch: every operation does nothing.
class do_nothing_controller : public Controller_Server {};

Controller_Server* make_do_nothing_controller() {
    Controller_Server* controller = new do_nothing_controller();
    controllerInstance.store(controller);
    return controller;
}

// Starts the server in this process once; from then on the controller that serves comes from
// the factory given: the one serving is deleted, and the next message makes a new one.
void serve_with(Controller_Server* (*factory)()) {
    static bool started = false;
    controllerHooks.factory = factory;
    if (!started) {
        started = true;
        controllerHooks.startup = startup_callback;
        startup_callback();
        start_server();
    }
    runUnderExecSemaphore(deleteController);
}

void BM_BareDispatchThroughTheServer(benchmark::State& state) {
    serve_with(make_do_nothing_controller);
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
BENCHMARK(BM_BareDispatchThroughTheServer)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_PlainPingPong(benchmark::State& state) {
    plain_ping_pong(state, step_size, answer_size);
}
BENCHMARK(BM_PlainPingPong)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

// The robot controller's main steps on the default net; with a forced motion the step learns
// without its decision's search.
void robot_steps(benchmark::State& state, bool forced,
                 ai::evaluation_memo_mode memo = ai::evaluation_memo_mode::on) {
    serve_with(create_controller);
    quindel::step_pause_ms = 0;
    const platform::socket_handle scene = connect_loopback(scenePort);
    if (scene == platform::invalid_socket) {
        state.SkipWithError("the server does not listen on port 1230");
        return;
    }
    stepping_scene robot(
        {[scene](const byte_string& bytes) {
             platform::send_socket(scene, bytes.data(), static_cast<int32_t>(bytes.size()));
         },
         [scene](std::size_t count) {
             byte_string bytes(count);
             if (!receive_exactly(scene, bytes.data(), static_cast<int32_t>(count))) {
                 bytes.clear();
             }
             return bytes;
         }});
    // The warm-up's steps run no net passes.
    for (int k = 0; k < 10; ++k) {
        robot.step();
    }
    mySemaphore exec("execSemaphore");
    std::size_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            mySemaphoreLock lock(exec);
            auto* controller = static_cast<QuindelController_Server*>(controllerInstance.load());
            controller->controller_state = quindel::STOP;
            controller->decision_pending = true;
            controller->pending_command = forced ? force_left_turn : -1;
            ai::evaluation_memo_setting = memo;
        }
        state.ResumeTiming();
        const scene_step seen = robot.step();
        if (!seen.completed) {
            state.SkipWithError(seen.problem.c_str());
            break;
        }
        requests = seen.requests.size();
    }
    state.counters["requests"] = static_cast<double>(requests);
    {
        mySemaphoreLock lock(exec);
        ai::evaluation_memo_setting = ai::evaluation_memo_mode::on;
    }
    platform::close_socket(scene);
    quindel::step_pause_ms = quindel::step_end_pause_ms;
}

void BM_LearningStepOfTheDefaultNet(benchmark::State& state) {
    robot_steps(state, true);
}
BENCHMARK(BM_LearningStepOfTheDefaultNet)->UseRealTime()->Iterations(300)->Repetitions(3);

// state.range(0): 1 the decision's evaluations go through its memo (the server's way), 0 all
// plain, side by side in one run.
void BM_DecisionStepOfTheDefaultNet(benchmark::State& state) {
    robot_steps(state, false,
                state.range(0) != 0 ? ai::evaluation_memo_mode::on : ai::evaluation_memo_mode::off);
}
// A plain decision's search takes tens of milliseconds: fewer iterations give as steady a time.
BENCHMARK(BM_DecisionStepOfTheDefaultNet)
    ->ArgName("memo")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Iterations(30)
    ->Repetitions(3);

}  // namespace
