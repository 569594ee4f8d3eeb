// The server program end to end: started in a directory of its own, spoken to over loopback on
// the scene port as a scene speaks, and stopped as a console close or log-off stops it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/scene_client.h"

namespace {

constexpr uint16_t scene_port = 1230;
constexpr int start_timeout_ms = 10000;

// Starts the server and waits until it listens, so that the scene that connects next talks to
// this server and to no other program on the scene port.
testing::AssertionResult started_and_listening(ServerProcess& server) {
    server.start();
    const std::string problem = server.waitUntilListening(start_timeout_ms);
    if (!problem.empty()) {
        return testing::AssertionFailure() << problem;
    }
    return testing::AssertionSuccess();
}

const byte_string acknowledgement = scene_frame(2);
const byte_string done_reply = scene_frame(25, {0});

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

bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// A scene connects, steps, gets the acknowledgement and the reply 25, and leaves.
void expect_a_step_served() {
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    scene.send(scene_frame(5));
    EXPECT_EQ(scene.receive(12), acknowledgement);
    EXPECT_EQ(scene.receive(13), done_reply);
}

// Stops the server as a console close does and checks that it ended in order.
void stop_in_order(ServerProcess& server, int signalNumber = SIGTERM) {
    server.signal(signalNumber);
    EXPECT_EQ(server.waitForExit(8000), 0);
}

TEST(ServerEndToEnd, EveryMessageGetsItsAnswer) {
    ServerProcess server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());

    const struct {
        const char* what;
        byte_string message;
        std::vector<byte_string> answers;
    } cases[] = {
        {"step", scene_frame(5), {acknowledgement, done_reply}},
        {"command", scene_frame(15, int32_bytes(3)), {acknowledgement, done_reply}},
        {"command out of range", scene_frame(15, int32_bytes(-1)), {acknowledgement, done_reply}},
        {"short command", scene_frame(15, {1, 2}), {acknowledgement, done_reply}},
        {"unknown id", scene_frame(7, {9, 9, 9}), {acknowledgement}},
        {"longer header", scene_frame(16, 5, 0, {0, 0, 0, 0}), {acknowledgement, done_reply}},
    };
    for (const auto& c : cases) {
        scene.send(c.message);
        for (const byte_string& answer : c.answers) {
            EXPECT_EQ(scene.receive(answer.size()), answer) << c.what;
        }
        EXPECT_TRUE(scene.silentFor(100)) << c.what;
    }
    // The exact bytes of the reply to a step.
    EXPECT_EQ(done_reply, (byte_string{0x0C, 0, 0, 0, 0x19, 0, 0, 0, 0x01, 0, 0, 0, 0x00}));
    scene.close();
    stop_in_order(server);
}

TEST(ServerEndToEnd, AnIdleSceneHoldsTheShutdownUntilItSpeaks) {
    ServerProcess server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());
    server.signal(SIGTERM);
    // Its client thread waits in its receive, so the run routine keeps polling.
    EXPECT_EQ(server.waitForExit(2500), -1);
    // The message after the shutdown flag is dropped unanswered, and the thread ends.
    scene.send(scene_frame(5));
    EXPECT_TRUE(scene.silentFor(500));
    EXPECT_EQ(server.waitForExit(8000), 0);
}

TEST(ServerEndToEnd, QuitSilencesOnlyItsConnectionAndTheNextStepIsServed) {
    ServerProcess server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient first(scene_port);
    SceneClient second(scene_port);
    ASSERT_TRUE(first.connected() && second.connected());

    first.send(scene_frame(4));
    EXPECT_EQ(first.receive(12), acknowledgement);
    first.send(scene_frame(5));
    EXPECT_TRUE(first.silentFor(300));

    // The controller was deleted; the other scene's step makes and uses a new one.
    second.send(scene_frame(5));
    EXPECT_EQ(second.receive(12), acknowledgement);
    EXPECT_EQ(second.receive(13), done_reply);
    first.close();
    second.close();
    stop_in_order(server);
}

TEST(ServerEndToEnd, TwoScenesAreNamedInOrderAndServedApart) {
    ServerProcess server;
    ASSERT_TRUE(started_and_listening(server));
    SceneClient first(scene_port);
    ASSERT_TRUE(first.connected());
    first.send(scene_frame(5));
    EXPECT_EQ(first.receive(25), [] {
        byte_string both = acknowledgement;
        both.insert(both.end(), done_reply.begin(), done_reply.end());
        return both;
    }());
    SceneClient second(scene_port);
    ASSERT_TRUE(second.connected());

    // A malformed header from the first scene (header size 8) does not disturb the second.
    first.send(scene_frame(8, 5, 0));
    second.send(scene_frame(5));
    EXPECT_EQ(second.receive(12), acknowledgement);
    EXPECT_EQ(second.receive(13), done_reply);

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
        ServerProcess server;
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
        ServerProcess server;
        ASSERT_TRUE(started_and_listening(server));
        server.signal(SIGTERM);
        // The orderly shutdown takes seconds (its pause alone is three): the second event comes
        // while the first is being handled.
        EXPECT_EQ(server.waitForExit(300), -1);
        server.signal(second);
        EXPECT_EQ(server.waitForExit(8000), 0) << second;
        const std::string log = server.file("server.log");
        EXPECT_EQ(count_of(log, "Execution time: "), 1u) << log;
    }
}

// A "server.log" that cannot be opened (here it is a directory) is reported once on the console,
// before anything else, and the server serves without its log.
TEST(ServerEndToEnd, ALogThatCannotBeOpenedIsReportedOnceAndTheServerStillServes) {
    ServerProcess server;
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
    ServerProcess server;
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
    ServerProcess first;
    ASSERT_TRUE(started_and_listening(first));
    SceneClient scene(scene_port);
    ASSERT_TRUE(scene.connected());

    ServerProcess second;
    second.start();
    // The bind failure is shown, then the second server waits ten seconds and exits with 1.
    EXPECT_EQ(second.waitForExit(20000), 1);
    EXPECT_TRUE(contains(second.console(), "10048")) << second.console();

    scene.send(scene_frame(5));
    EXPECT_EQ(scene.receive(12), acknowledgement);
    EXPECT_EQ(scene.receive(13), done_reply);
    scene.close();
    stop_in_order(first);
}

TEST(ServerEndToEnd, ARestartedServerBindsAtOnce) {
    {
        ServerProcess server;
        ASSERT_TRUE(started_and_listening(server));
        expect_a_step_served();
        stop_in_order(server);
    }
    ServerProcess again;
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
    ServerProcess server;
    ASSERT_TRUE(started_and_listening(server));
    {
        SceneClient first(scene_port);
        ASSERT_TRUE(first.connected());
    }
    const int before = server.descriptorCount();
    for (int i = 0; i < 200; ++i) {
        SceneClient scene(scene_port);
        scene.send(scene_frame(5));
        EXPECT_EQ(scene.receive(25).size(), 25u);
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

}  // namespace
