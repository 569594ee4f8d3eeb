// The server program end to end: started in a directory of its own, spoken to over loopback on
// the scene port as a scene speaks, and stopped as a console close or log-off stops it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/scene_client.h"
#include "tests/stepping_scene.h"

namespace {

// How long the headless server takes at most to start listening (or to reach a seam's file).
constexpr int headless_start_timeout_ms = 10000;

// Whether the scene's step was served to its end: the acknowledgement, the controller's
// requests answered, the reply 25.
testing::AssertionResult served(const scene_step& seen) {
    if (!seen.completed) {
        return testing::AssertionFailure() << seen.problem;
    }
    return testing::AssertionSuccess();
}

// Starts the server and waits until it listens, so that the scene that connects next talks to
// this server and to no other program on the scene port.
testing::AssertionResult started_and_listening(ServerProcess& server) {
    server.start();
    const std::string problem = server.waitUntilListening(headless_start_timeout_ms);
    if (!problem.empty()) {
        return testing::AssertionFailure() << problem;
    }
    return testing::AssertionSuccess();
}

const byte_string acknowledgement = scene_frame(2);
// The reply to a step, byte by byte.
const byte_string done_reply = {0x0C, 0, 0, 0, 0x19, 0, 0, 0, 0x01, 0, 0, 0, 0x00};

// The server program with its pauses shortened a hundredfold (the seamed server runs exactly the
// program's code): the tests that do not check the pauses' real lengths end it in milliseconds.
class QuickServer : public ServerProcess {
  public:
    QuickServer() : ServerProcess(QUINDEL_SEAMED_SERVER_PATH, {"short-pauses"}) {}
};

// Whether the lines hold the expected lines in this order (other lines may come between).
bool in_order(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const std::string& wanted : expected) {
        at = std::find(at, lines.end(), wanted);
        if (at == lines.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// A scene connects, steps (answering the controller), gets the reply 25, and leaves.
void expect_a_step_served() {
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    EXPECT_TRUE(served(robot_on(scene).step()));
}

// Stops the server as a console close does and checks that it ended in order.
void stop_in_order(ServerProcess& server, int signalNumber = SIGTERM) {
    server.signal(signalNumber);
    EXPECT_EQ(server.waitForExit(8000), 0);
}

TEST(ServerEndToEnd, EveryMessageGetsItsAnswer) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    stepping_scene robot = robot_on(scene);

    // A step is answered after the controller's requests; everything else at once.
    const struct {
        const char* what;
        byte_string message;
        bool step;
        std::vector<byte_string> answers;
    } cases[] = {
        {"step", scene_frame(5), true, {}},
        {"command", scene_frame(15, int32_bytes(3)), false, {acknowledgement, done_reply}},
        {"command out of range",
         scene_frame(15, int32_bytes(-1)),
         false,
         {acknowledgement, done_reply}},
        {"short command", scene_frame(15, {1, 2}), false, {acknowledgement, done_reply}},
        {"unknown id", scene_frame(7, {9, 9, 9}), false, {acknowledgement}},
        {"longer header", scene_frame(16, 5, 0, {0, 0, 0, 0}), true, {}},
    };
    for (const auto& c : cases) {
        if (c.step) {
            EXPECT_TRUE(served(robot.step(c.message))) << c.what;
        } else {
            scene.send(c.message);
        }
        for (const byte_string& answer : c.answers) {
            EXPECT_EQ(scene.receive(answer.size()), answer) << c.what;
        }
        EXPECT_TRUE(scene.silentFor(100)) << c.what;
    }
    scene.close();
    stop_in_order(server);
}

TEST(ServerEndToEnd, AnIdleSceneHoldsTheShutdownUntilItSpeaks) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    // Its client thread serves it (a message of an unknown id is acknowledged) and is back in its
    // receive before the event: a thread that sees the shutdown flag before it receives again
    // ends with its connection, as it should.
    scene.send(scene_frame(7, {9, 9, 9}));
    ASSERT_EQ(scene.receive(12), acknowledgement);
    ASSERT_TRUE(server.threadSleepsInWithin(SYS_recvfrom, 5000));
    server.signal(SIGTERM);
    // Its client thread waits in its receive, so the run routine keeps polling (every 10 ms here:
    // a server without the scene would have ended many times over).
    EXPECT_EQ(server.waitForExit(500), -1);
    // The message after the shutdown flag is dropped unanswered, and the thread ends with its
    // connection.
    scene.send(scene_frame(5));
    EXPECT_TRUE(scene.closedUnansweredWithin(5000));
    EXPECT_EQ(server.waitForExit(8000), 0);
}

TEST(ServerEndToEnd, QuitSilencesOnlyItsConnectionAndTheNextStepIsServed) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient first(scene_port);
    SceneClient second(scene_port);
    ASSERT_TRUE(first.connected() && second.connected());

    first.send(scene_frame(4));
    EXPECT_EQ(first.receive(12), acknowledgement);
    // Its thread ends after the acknowledgement and closes the connection: a step is not served.
    first.send(scene_frame(5));
    EXPECT_TRUE(first.closedUnansweredWithin(5000));

    // The controller was deleted; the other scene's step makes and uses a new one.
    EXPECT_TRUE(served(robot_on(second).step()));
    first.close();
    second.close();
    stop_in_order(server);
}

TEST(ServerEndToEnd, TwoScenesAreNamedInOrderAndServedApart) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient first(scene_port);
    ASSERT_TRUE(first.connected());
    EXPECT_TRUE(served(robot_on(first).step()));
    SceneClient second(scene_port);
    ASSERT_TRUE(second.connected());

    // A malformed header from the first scene (header size 8) does not disturb the second.
    first.send(scene_frame(8, 5, 0));
    EXPECT_TRUE(served(robot_on(second).step()));

    // The first scene leaves in the middle of a message; the server goes on serving.
    first.send({0x0C, 0, 0, 0, 0x05});
    first.close();
    second.send(scene_frame(15, int32_bytes(2)));
    EXPECT_EQ(second.receive(12), acknowledgement);
    EXPECT_EQ(second.receive(13), done_reply);
    second.close();

    stop_in_order(server);
    const std::string log = server.file("server.log");
    const bool named = (contains(log, "==> A client from [localhost-0] is connected!") &&
                        contains(log, "==> A client from [localhost-1] is connected!")) ||
                       (contains(log, "==> A client from [127.0.0.1-0] is connected!") &&
                        contains(log, "==> A client from [127.0.0.1-1] is connected!"));
    EXPECT_TRUE(named) << log;
}

TEST(ServerEndToEnd, ConsoleCloseAndLogOffEndTheServerInOrder) {
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        QuickServer server;
        ASSERT_TRUE(started_and_listening(server));
        SceneClient probe(scene_port);
        ASSERT_TRUE(probe.connected());
        probe.close();
        stop_in_order(server, signalNumber);
        const std::vector<std::string> log = text_lines(server.file("server.log"));
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[log.size() - 1].rfind("Execution time: ", 0), 0u) << signalNumber;
        EXPECT_EQ(log[log.size() - 3].rfind("DATE: ", 0), 0u) << signalNumber;
        // Every line of the file ends in CR LF.
        const std::string raw = server.file("server.log");
        EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), static_cast<long>(log.size()));
        EXPECT_EQ(raw.find("\n\n"), std::string::npos);
    }
}

TEST(ServerEndToEnd, ASecondConsoleEventWhileTheFirstIsHandledChangesNothing) {
    for (int second : {SIGTERM, SIGHUP}) {
        QuickServer server;
        // The accept thread is held in its start-up, so the orderly shutdown cannot end before
        // the release: the second event comes while the first is being handled.
        server.start({"hold-start"});
        ASSERT_TRUE(server.waitForFile("held", headless_start_timeout_ms)) << server.console();
        server.signal(SIGTERM);
        EXPECT_EQ(server.waitForExit(300), -1);
        server.signal(second);
        EXPECT_EQ(server.waitForExit(300), -1);
        server.createFile("release");
        EXPECT_EQ(server.waitForExit(8000), 0) << second;
        const std::string log = server.file("server.log");
        EXPECT_EQ(count_of(log, "Execution time: "), 1u) << log;
    }
}

// A "server.log" that cannot be opened (here it is a directory) is reported once on the console,
// before anything else, and the server serves without its log.
TEST(ServerEndToEnd, ALogThatCannotBeOpenedIsReportedOnceAndTheServerStillServes) {
    QuickServer server;
    std::filesystem::create_directory(server.path("server.log"));
    ASSERT_TRUE(started_and_listening(server));
    expect_a_step_served();
    stop_in_order(server);

    const std::string error = "ERROR: Log file server.log could not be opened for write access.";
    const std::string console = server.console();
    EXPECT_EQ(count_of(console, error), 1u) << console;
    const std::vector<std::string> lines = text_lines(console);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), error);
}

TEST(ServerEndToEnd, StartTextsComeInTheirOrder) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    scene.close();
    stop_in_order(server);

    const std::vector<std::string> console = text_lines(server.console());
    EXPECT_TRUE(in_order(
        console,
        {"my localhost (server) information:", "Summary of socket settings:", "",
         "server finishes binding process... ", "server is waiting for client calls ... "}))
        << server.console();
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(console[1].rfind("\tName:    ", 0), 0u);
    EXPECT_EQ(console[2].rfind("\tAddress: ", 0), 0u);

    const std::vector<std::string> log = text_lines(server.file("server.log"));
    EXPECT_TRUE(in_order(
        log,
        {"system started ...", "", "initialize the winsock library ... successful",
         "Retrieve the local host name and address:", "Summary of socket settings:", "",
         "server finishes binding process... ", "server is waiting for client calls ... ", ""}))
        << server.file("server.log");
    const auto name = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("\t\t==> Name: ", 0) == 0;
    });
    ASSERT_NE(name, log.end());
    EXPECT_EQ((name + 1)->rfind("\t\t==> Address: ", 0), 0u);
}

TEST(ServerEndToEnd, ASecondServerCannotBindAndTheFirstGoesOn) {
    QuickServer first;
    ASSERT_TRUE(started_and_listening(first));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());

    QuickServer second;
    second.start();
    // The bind failure is shown, then the second server pauses (a hundredth of its ten seconds
    // here) and exits with 1.
    EXPECT_EQ(second.waitForExit(20000), 1);
    EXPECT_TRUE(contains(second.console(), "10048")) << second.console();

    EXPECT_TRUE(served(robot_on(scene).step()));
    scene.close();
    stop_in_order(first);
}

TEST(ServerEndToEnd, ARestartedServerBindsAtOnce) {
    {
        QuickServer server;
        ASSERT_TRUE(started_and_listening(server));
        expect_a_step_served();
        stop_in_order(server);
    }
    QuickServer again;
    // Bound at once: the old server's connections winding down do not hold the port.
    ASSERT_TRUE(started_and_listening(again));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    scene.send(scene_frame(5));
    EXPECT_EQ(scene.receive(12), acknowledgement);
    scene.close();
    EXPECT_TRUE(again.running());
    stop_in_order(again);
}

TEST(ServerEndToEnd, ScenesThatReconnectAgainAndAgainDoNotExhaustDescriptors) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    {
        SceneClient first(scene_port);
        ASSERT_TRUE(first.connected());
    }
    const int before = server.descriptorCount();
    for (int i = 0; i < 200; ++i) {
        SceneClient scene(scene_port);
        EXPECT_TRUE(served(robot_on(scene).step()));
    }
    // The last client threads may still be on their way out.
    int after = server.descriptorCount();
    for (int tries = 0; tries < 100 && after > before + 5; ++tries) {
        SceneClient(scene_port).close();
        after = server.descriptorCount();
    }
    EXPECT_LE(after, before + 5);
    stop_in_order(server);
}

// Soundness under early signals, exhausted descriptors and many threads writing. The server with
// its test seams runs exactly the server program's code.

// Once the seamed server's accept thread is held: a console event, then the release once the
// server has gone on for the time without ending. The server must then end in order, with no
// sanitizer finding.
void signal_while_held_and_expect_an_orderly_end(ServerProcess& server, int heldMs) {
    ASSERT_TRUE(server.waitForFile("held", headless_start_timeout_ms)) << server.console();
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(heldMs), -1);
    server.createFile("release");
    EXPECT_EQ(server.waitForExit(10000), 0) << server.console();
    EXPECT_FALSE(contains(server.console(), "ERROR")) << server.console();
}

// A console event while the accept thread is still starting up (here: held before it looks up
// the local host) must not free what that thread still uses: the server waits until the start-up
// is over, makes no controller, and ends in order.
TEST(ServerEndToEnd, AConsoleEventWhileTheAcceptThreadStartsUpEndsTheServerInOrder) {
    QuickServer server;
    server.start({"hold-start"});
    // The run routine looks every 10 ms here: it has seen the event many times over.
    signal_while_held_and_expect_an_orderly_end(server, 300);
    const std::string log = server.file("server.log");
    EXPECT_TRUE(contains(log, "server is waiting for client calls ... ")) << log;
    EXPECT_EQ(count_of(log, "Execution time: "), 1u) << log;
}

// A console event while the accept thread hands a connection over (held between the accept and
// the handover): the connection gets no client thread, and nothing is used after it is freed.
// The server runs with its real pauses: the release comes after the run routine has seen the
// event (it looks once a second) and torn the server down, within the three seconds that it
// pauses after that.
TEST(ServerEndToEnd, AConsoleEventDuringAHandoverLeavesTheConnectionUnservedAndEndsInOrder) {
    ServerProcess server(QUINDEL_SEAMED_SERVER_PATH);
    server.start({"hold-handover"});
    ASSERT_EQ(server.waitUntilListening(headless_start_timeout_ms), "");
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    signal_while_held_and_expect_an_orderly_end(server, 1500);
    scene.send(scene_frame(5));
    EXPECT_TRUE(scene.closedUnansweredWithin(5000));
    EXPECT_FALSE(contains(server.file("server.log"), "is connected!"));
}

// The real lengths of the orderly end's pauses (the seamed server without short pauses runs the
// program's own). The accept thread writes "held" as the run routine begins to look for the
// shutdown flag once a second; the server listens and gets the console event within that first
// second. The run routine sees it at the end of the second, finds the server drained, tears it
// down and pauses three seconds: the end comes four seconds after "held", give or take the
// moments in which the files are seen.
TEST(ServerEndToEnd, TheOrderlyEndLooksOnceASecondAndPausesThreeSeconds) {
    ServerProcess server(QUINDEL_SEAMED_SERVER_PATH);
    server.start({"hold-start"});
    ASSERT_TRUE(server.waitForFile("held", headless_start_timeout_ms)) << server.console();
    const auto held = std::chrono::steady_clock::now();
    server.createFile("release");
    ASSERT_EQ(server.waitUntilListening(headless_start_timeout_ms), "");
    server.signal(SIGTERM);
    // The whole seconds that must pass before the run routine sees the event: at least one.
    const auto signalled = std::chrono::steady_clock::now() - held;
    const auto seconds =
        std::max<long>(1, std::chrono::ceil<std::chrono::seconds>(signalled).count());
    EXPECT_EQ(server.waitForExit(10000), 0) << server.console();
    const auto ended = std::chrono::steady_clock::now() - held;
    EXPECT_GE(ended, std::chrono::milliseconds(seconds * 1000 + 3000 - 100))
        << "signalled after " << signalled.count() << " ns";
    EXPECT_LT(ended, std::chrono::milliseconds(seconds * 1000 + 3000 + 1500))
        << "signalled after " << signalled.count() << " ns";
}

// The server with its descriptor limit set before it starts.
std::string descriptor_limits(rlim_t soft, rlim_t hard) {
    return "descriptors=" + std::to_string(soft) + ":" + std::to_string(hard);
}

// The soft and hard limit of open descriptors that /proc shows for the process.
std::pair<std::string, std::string> shown_descriptor_limits(const ServerProcess& server) {
    for (const std::string& line : text_lines(server.processFile("limits"))) {
        if (line.rfind("Max open files", 0) == 0) {
            std::istringstream fields(line.substr(std::strlen("Max open files")));
            std::string soft;
            std::string hard;
            fields >> soft >> hard;
            return {soft, hard};
        }
    }
    return {};
}

TEST(ServerEndToEnd, TheServerRaisesItsSoftDescriptorLimitToTheHardLimit) {
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    const rlim_t hard = std::min<rlim_t>(own.rlim_max, 4096);
    ASSERT_GT(hard, 64u);
    QuickServer server;
    server.start({descriptor_limits(64, hard)});
    ASSERT_EQ(server.waitUntilListening(headless_start_timeout_ms), "");
    EXPECT_EQ(shown_descriptor_limits(server),
              std::make_pair(std::to_string(hard), std::to_string(hard)));
    stop_in_order(server);
}

// A scene that quits gives its descriptor back once it has its acknowledgement: with 64
// descriptors, 100 scenes that quit one after another are each acknowledged, and the server
// then still serves.
TEST(ServerEndToEnd, ScenesThatQuitGiveTheirDescriptorsBack) {
    QuickServer server;
    server.start({descriptor_limits(64, 64)});
    ASSERT_EQ(server.waitUntilListening(headless_start_timeout_ms), "");
    int acknowledged = 0;
    for (int i = 0; i < 100; ++i) {
        SceneClient scene(scene_port);
        scene.send(scene_frame(4));
        if (scene.receive(12) != acknowledgement) {
            break;
        }
        ++acknowledged;
    }
    EXPECT_EQ(acknowledged, 100);
    expect_a_step_served();
    stop_in_order(server);
    EXPECT_FALSE(contains(server.console(), "UNABLE TO ACCEPT CLIENT!")) << server.console();
}

// A peer that connects and stays idle. It waits at most 50 ms for the connection: once the
// server has no descriptor left, the connections that its backlog cannot hold stay pending.
int idle_peer() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(scene_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pollfd connected = {fd, POLLOUT, 0};
    ::poll(&connected, 1, 50);
    return fd;
}

// Peers that take every descriptor that the server has: the exhaustion is reported once, the
// server does not stop accepting, and once the peers have left a new scene is served.
TEST(ServerEndToEnd, IdlePeersPastTheDescriptorLimitDoNotStopTheServer) {
    QuickServer server;
    server.start({descriptor_limits(64, 64)});
    ASSERT_EQ(server.waitUntilListening(headless_start_timeout_ms), "");
    {
        // The sanitizer build checks an object's dynamic type through a pipe the first time it
        // meets the type, and with no descriptor left it would take the failure report of the
        // exhaustion for a bad object. A malformed header first makes the server report a
        // failure while it still has descriptors.
        SceneClient scene(scene_port);
        scene.send(scene_frame(8, 2, 0));
        EXPECT_EQ(scene.receive(12), acknowledgement);
    }
    std::vector<int> peers;
    for (int i = 0; i < 80; ++i) {
        peers.push_back(idle_peer());
    }
    const std::string exhausted = "\t\t==> error code: 10024";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!contains(server.console(), exhausted) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Several tries of 100 ms each while the peers stay.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(count_of(server.console(), exhausted), 1u) << server.console();
    EXPECT_TRUE(server.running());
    for (int peer : peers) {
        ::close(peer);
    }
    expect_a_step_served();
    stop_in_order(server);
    EXPECT_FALSE(contains(server.console(), "UNABLE TO ACCEPT CLIENT!")) << server.console();
}

// Many scenes connect, step, send a malformed header (each one makes its client thread report
// three failures on the console) and leave, all at once: every line of "server.log" and of the
// console is whole, and every report keeps its lines together.
TEST(ServerEndToEnd, ManyScenesAtOnceLeaveEveryLineWhole) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    constexpr int threads = 8;
    constexpr int scenes_per_thread = 8;
    std::atomic<int> ready{0};
    std::atomic<int> stepped{0};
    std::vector<std::thread> scenes;
    for (int t = 0; t < threads; ++t) {
        scenes.emplace_back([&] {
            ++ready;
            while (ready.load() < threads) {
                std::this_thread::yield();
            }
            for (int i = 0; i < scenes_per_thread; ++i) {
                SceneClient scene(scene_port);
                stepped += robot_on(scene).step().completed;
                // Header size 8: the size and then 5 and 0 are each read as a header too short.
                scene.send(scene_frame(8, 5, 0));
                scene.receive(36);
            }
        });
    }
    for (std::thread& scene : scenes) {
        scene.join();
    }
    EXPECT_EQ(stepped.load(), threads * scenes_per_thread);
    stop_in_order(server);

    const int connections = threads * scenes_per_thread;
    const std::vector<std::string> log = text_lines(server.file("server.log"));
    int connected = 0;
    int winsock_started = 0;
    for (const std::string& line : log) {
        const bool whole =
            line.empty() || line == "system started ..." ||
            line == "initialize the winsock library ... successful" ||
            line == "system shut down ...successful" || line.rfind("DATE: ", 0) == 0 ||
            line.rfind("Execution time: ", 0) == 0 ||
            (line.rfind("==> A client from [", 0) == 0 &&
             line.find("] is connected!") == line.size() - 15 && count_of(line, "==>") == 1) ||
            line == "Retrieve the local host name and address:" ||
            line.rfind("\t\t==> Name: ", 0) == 0 || line.rfind("\t\t==> Address: ", 0) == 0 ||
            line == "Summary of socket settings:" || line.rfind("   ", 0) == 0 ||
            line == "server finishes binding process... " ||
            line == "server is waiting for client calls ... ";
        EXPECT_TRUE(whole) << "broken line in server.log: [" << line << "]";
        connected += line.rfind("==> A client from [", 0) == 0;
        winsock_started += line == "initialize the winsock library ... successful";
    }
    EXPECT_EQ(connected, connections);
    // The server's start, the accept thread and every client thread start Winsock.
    EXPECT_EQ(winsock_started, connections + 2);

    const std::vector<std::string> console = text_lines(server.console());
    const auto waiting =
        std::find(console.begin(), console.end(), "server is waiting for client calls ... ");
    ASSERT_NE(waiting, console.end());
    // What follows the start texts: the reports, each of them whole, one after another.
    const std::vector<std::string> report = {
        "Error detect: ", "\t\t==> error code: 0",
        "\t\t==> error message: received header smaller than expected (less than 12 bytes):",
        "unknown problems!"};
    const std::vector<std::string> reports(waiting + 1, console.end());
    EXPECT_EQ(reports.size(), report.size() * 3 * connections);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        ASSERT_EQ(reports[i], report[i % report.size()])
            << "line " << i << " after the start texts:\n"
            << server.console();
    }
}

// The robot controller through the whole program: the scene's step counter numbered from the
// controller's first step, the warm-up, the main work with the net's predictions, and a save
// whose message the keyboard thread's redraws end.
TEST(ServerEndToEnd, TheServerSteersTheRobotStepByStep) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    stepping_scene robot = robot_on(scene);
    robot.counter = 4711;
    for (int k = 0; k <= 10; ++k) {
        const scene_step seen = robot.step();
        ASSERT_TRUE(served(seen)) << "step " << k;
        ASSERT_FALSE(seen.texts.empty());
        EXPECT_EQ(seen.texts.front(), "--> step nr: " + std::to_string(k));
        if (k < 10) {
            EXPECT_EQ(seen.state_text(), "MOTORS OFF") << k;
            EXPECT_EQ(seen.wheels, (std::array<double, 4>{0.0, 0.0, 0.0, 0.0})) << k;
            EXPECT_EQ(seen.predictions(), "") << k;
        } else {
            // The default net's one output belongs to action 0; the other actions print as NaN.
            const std::string tail =
                "\r\nSTRAIGHT = nan\r\nTURN_RIGHT = nan\r\nSTOP = nan\r\nWAIT_FOR_START = nan";
            const std::string text = seen.predictions();
            EXPECT_EQ(text.rfind("net status predictions:\r\nTURN_LEFT = ", 0), 0u) << text;
            EXPECT_TRUE(text.size() > tail.size() &&
                        text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
                << text;
        }
    }

    robot.buttons[save_button] = true;
    ASSERT_TRUE(served(robot.step()));
    robot.buttons[save_button] = false;
    EXPECT_TRUE(server.waitForFile("net_o_30_6_4_insightful_operant_7.dat", 1000));
    // The message shows for its ten steps at least, and until the screen was redrawn.
    int shown = 0;
    for (scene_step seen = robot.step(); served(seen) && seen.predictions().empty();
         seen = robot.step()) {
        EXPECT_EQ(seen.state_text(), "MOTORS OFF");
        ASSERT_LT(++shown, 200);
    }
    EXPECT_GE(shown, 10);
    scene.close();
    stop_in_order(server);

    bool test_series = false;
    for (const auto& entry : std::filesystem::directory_iterator(server.path("."))) {
        test_series |= entry.path().filename().string().rfind("testseries ", 0) == 0;
    }
    EXPECT_TRUE(test_series);
}

// The lines of a log file between its header (the "DATE: " line and an empty line) and its
// footer (an empty line, the "DATE: " line again, an empty line and the execution time), each
// with its CR LF; empty when the frame is not whole.
std::vector<std::string> framed_lines(const std::string& log) {
    const std::string line_end = "\r\n";
    const std::size_t header_end = log.find(line_end + line_end);
    const std::size_t footer = log.rfind(line_end + "DATE: ");
    if (log.rfind("DATE: ", 0) != 0 || header_end == std::string::npos ||
        footer == std::string::npos || footer < header_end + 2 ||
        log.find(line_end + "Execution time: ", footer) == std::string::npos) {
        return {};
    }
    std::vector<std::string> lines;
    for (std::size_t at = header_end + 4; at < footer + 2;) {
        const std::size_t end = log.find(line_end, at);
        lines.push_back(log.substr(at, end + 2 - at));
        at = end + 2;
    }
    // The footer's empty line.
    if (lines.empty() || lines.back() != line_end) {
        return {};
    }
    lines.pop_back();
    return lines;
}

// Without a terminal the server runs headless: it steps, writes its files and ends in order. In
// a fresh directory twelve steps of the default net (ten warm-up steps, two main steps) give the
// data file twelve lines with output 0's prediction and no outputs 1 and 2, and the controller's
// test-series file twelve lines of its inputs and levels.
TEST(ServerEndToEnd, TwelveStepsWriteTheDataFileAndTheTestSeriesFile) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    {
        SceneClient scene(scene_port);
        ASSERT_TRUE(scene.connected());
        stepping_scene robot = robot_on(scene);
        for (int k = 0; k < 12; ++k) {
            ASSERT_TRUE(served(robot.step())) << "step " << k;
        }
    }
    stop_in_order(server);

    const std::string data = server.file("quindel_controller.data");
    EXPECT_EQ(data.find("quindel_controller.data\r\n\r\n"), 32u) << data;
    EXPECT_EQ(framed_lines(data), std::vector<std::string>(12, "0\tnan\tnan\t\r\n")) << data;

    std::vector<std::string> series_files;
    for (const auto& entry : std::filesystem::directory_iterator(server.path("."))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("testseries ", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".txt") == 0) {
            series_files.push_back(name);
        }
    }
    ASSERT_EQ(series_files.size(), 1u);
    const std::string series = server.file(series_files.front());
    const std::vector<std::string> lines = framed_lines(series);
    ASSERT_EQ(lines.size(), 12u) << series;
    EXPECT_EQ(lines.front(), "0\t0\t0\t0\t0\t0\t0\t0\t0\t-1\t0\t0\t\r\n");
    for (const std::string& line : lines) {
        EXPECT_EQ(count_of(line, "\t"), 12u) << line;
    }
}

// The scene's exit button ends the program in order: its step still sets the wheels and is
// answered, then the server ends without a console event.
TEST(ServerEndToEnd, TheExitButtonEndsTheServerInOrder) {
    QuickServer server;
    ASSERT_TRUE(started_and_listening(server));
    {
        SceneClient scene(scene_port);
        ASSERT_TRUE(scene.connected());
        stepping_scene robot = robot_on(scene);
        robot.buttons[exit_button] = true;
        const scene_step seen = robot.step();
        ASSERT_TRUE(served(seen));
        EXPECT_EQ(seen.wheels, (std::array<double, 4>{0.0, 0.0, 0.0, 0.0}));
        EXPECT_EQ(seen.state_text(), "MOTORS OFF");
        // The client thread ends with its controller and closes the connection; nothing more is
        // said.
        EXPECT_TRUE(scene.closedUnansweredWithin(5000));
    }
    EXPECT_EQ(server.waitForExit(10000), 0) << server.console();
    const std::string log = server.file("server.log");
    EXPECT_EQ(count_of(log, "Execution time: "), 1u) << log;
}

}  // namespace
