// The round trip of a scene request with its reply over loopback, beside a plain loopback
// ping-pong of the same sizes. A request goes out in one send, header and payload together, as
// the ping-pong's request does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback.h"
#include "platform/socket.h"
#include "server/controller_server.h"
#include "server/my_tcp_socket.h"
#include "server/winsock_startup.h"

namespace {

const std::string object_path = "quindel_scene.robot1.wheel1.motorVelocity";
// A read-handle request: the header and the path with its zero byte.
const int32_t request_size = 12 + static_cast<int32_t>(object_path.size()) + 1;
// A reply: the header and a 4-byte handle.
const int32_t reply_size = 16;

// The reply that the fake scene sends to every request: id 1, the handle 7.
const uint8_t reply_bytes[reply_size] = {12, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0};

// A fake scene that answers every framed request until the server's end closes.
void answerRequests(platform::socket_handle scene) {
    std::vector<uint8_t> buffer(4096);
    for (;;) {
        if (!receive_exactly(scene, buffer.data(), 12)) {
            return;
        }
        const int32_t payloadLen = buffer[8] | buffer[9] << 8 | buffer[10] << 16 | buffer[11] << 24;
        if (!receive_exactly(scene, buffer.data(), payloadLen)) {
            return;
        }
        platform::send_socket(scene, reply_bytes, reply_size);
    }
}

void BM_RequestWithReply(benchmark::State& state) {
    startWinsock();
    myTcpSocket listener(0);
    listener.bindSocket();
    listener.listenToClient();
    platform::ipv4_endpoint local;
    platform::local_endpoint(listener.getSocketId(), &local);

    const platform::socket_handle scene = connect_loopback(local.port);
    std::string peerName;
    startWinsock();
    std::unique_ptr<myTcpSocket> server(listener.acceptClient(peerName));
    std::thread sceneThread(answerRequests, scene);

    Controller_Server controller;
    controller.setSocket(server.get());
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.get_read_handle(object_path));
    }
    server.reset();
    sceneThread.join();
    platform::close_socket(scene);
}
BENCHMARK(BM_RequestWithReply)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainPingPong(benchmark::State& state) {
    plain_ping_pong(state, request_size, reply_size);
}
BENCHMARK(BM_PlainPingPong)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
