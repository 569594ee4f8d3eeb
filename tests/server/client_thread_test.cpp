// The client thread's dispatch paths with a controller that does something: a fake controller,
// made through the factory hook, whose step runs a script against its scene, driven over real
// loopback connections by fake scenes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/wait.h"
#include "runtime/my_exception.h"
#include "server/controller_server.h"
#include "server/process_state.h"
#include "tests/server/loopback_scene.h"
#include "tests/server/served_scene.h"

namespace {

// What the fake controller does in its step and in its reset; set by each test before the first
// message.
std::function<void(Controller_Server&)> stepScript;
std::function<void()> resetScript;
std::atomic<int> controllersMade{0};
std::atomic<int> controllersReset{0};
std::atomic<int> controllersDeleted{0};
std::vector<int32_t> commandsReceived;  // written under "execSemaphore", read after the threads

class fakeController : public Controller_Server {
  public:
    ~fakeController() override { ++controllersDeleted; }
    void reset_controller() override {
        ++controllersReset;
        if (resetScript) {
            resetScript();
        }
    }
    void step() override {
        if (stepScript) {
            stepScript(*this);
        }
    }
    void set_pending_command(int32_t command) override { commandsReceived.push_back(command); }
};

Controller_Server* makeFakeController() {
    Controller_Server* controller = new fakeController();
    controllerInstance.store(controller);
    ++controllersMade;
    return controller;
}

// A factory that cannot make a controller, as when the allocation fails.
Controller_Server* makeNoController() {
    controllerInstance.store(nullptr);
    return nullptr;
}

const bytes acknowledgement = hex("0C000000 02000000 00000000");
const bytes done = hex("0C000000 19000000 01000000 00");

// A text as the requests send it: its bytes and a zero byte.
bytes textBytes(const std::string& text) {
    return bytes(text.begin(), text.end()) + bytes{0};
}

void resetFakeControllers() {
    stepScript = nullptr;
    resetScript = nullptr;
    controllersMade = 0;
    controllersReset = 0;
    controllersDeleted = 0;
    commandsReceived.clear();
}

class ClientThreadTest : public testing::Test {
  protected:
    void SetUp() override { resetFakeControllers(); }
    void TearDown() override { resetFakeControllers(); }

    // Reads what the server sent and compares it with the expected bytes, as hex.
    static void expectNext(LoopbackScene& scene, const bytes& expected) {
        EXPECT_EQ(hexText(scene.receive(expected.size())), hexText(expected));
    }
};

TEST_F(ClientThreadTest, AStepTalksToItsSceneThroughTheRequests) {
    const std::string exitButton = "quindel_scene.robot1.button_exit.click";
    stepScript = [&](Controller_Server& controller) {
        const int32_t handle = controller.get_read_handle(exitButton);
        bool pressed = false;
        controller.get_bool_value(handle, &pressed);
        controller.send_text(pressed ? "pressed" : "idle");
    };
    ClientThreads server(makeFakeController);
    {
        std::unique_ptr<ServedScene> served = server.connect();
        LoopbackScene& scene = served->scene();

        scene.send(scene_frame(5));
        expectNext(scene, acknowledgement);
        expectNext(scene, hex("0C000000 03000000 27000000") + textBytes(exitButton));
        scene.send(scene_frame(1, hex("0B000000")));
        expectNext(scene, hex("0C000000 04000000 04000000 0B000000"));
        scene.send(scene_frame(1, hex("01")));
        expectNext(scene, hex("0C000000 16000000 08000000") + textBytes("pressed"));
        expectNext(scene, done);
        EXPECT_TRUE(scene.silentFor(50));
    }
    // One controller, made and reset once (by the first turn of the client thread's loop).
    EXPECT_EQ(controllersMade.load(), 1);
    EXPECT_EQ(controllersReset.load(), 1);
    EXPECT_EQ(controllersDeleted.load(), 0);
}

TEST_F(ClientThreadTest, ACommandReachesTheControllerAsALittleEndianInteger) {
    ClientThreads server(makeFakeController);
    {
        std::unique_ptr<ServedScene> served = server.connect();
        LoopbackScene& scene = served->scene();
        const struct {
            const char* what;
            bytes payload;
        } cases[] = {
            {"3", hex("03000000")},
            {"bytes in wire order", hex("04030201")},
            {"negative", hex("FEFFFFFF")},
            {"longer payload: the first four bytes", hex("07000000 09")},
            {"short payload: answered, nothing set", hex("0102")},
            {"no payload: answered, nothing set", {}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            scene.send(scene_frame(15, c.payload));
            expectNext(scene, acknowledgement);
            expectNext(scene, done);
        }
        EXPECT_TRUE(scene.silentFor(50));
    }
    EXPECT_EQ(commandsReceived, (std::vector<int32_t>{3, 0x01020304, -2, 7}));
}

// Each step asks its scene for the step counter and shows it: the request and the text go to
// the scene whose step is being served, and a second scene's step waits until the first one's
// reply 25 is out.
TEST_F(ClientThreadTest, TwoScenesAlternateAndEachStepTalksToItsOwnScene) {
    stepScript = [](Controller_Server& controller) {
        controller.send_text("step " + std::to_string(controller.get_scene_step()));
    };
    const bytes stepRequest = hex("0C000000 10000000 00000000");
    const auto shown = [](const std::string& text) {
        return hex("0C000000 16000000") + int32_bytes(static_cast<int32_t>(text.size() + 1)) +
               textBytes(text);
    };
    ClientThreads server(makeFakeController);
    {
        std::unique_ptr<ServedScene> first = server.connect();
        std::unique_ptr<ServedScene> second = server.connect();
        LoopbackScene& a = first->scene();
        LoopbackScene& b = second->scene();

        a.send(scene_frame(5));
        expectNext(a, acknowledgement + stepRequest);
        // The first scene's step holds "execSemaphore" while it waits for its reply.
        b.send(scene_frame(5));
        EXPECT_TRUE(b.silentFor(100));
        a.send(scene_frame(1, int32_bytes(100)));
        expectNext(a, shown("step 100") + done);

        expectNext(b, acknowledgement + stepRequest);
        b.send(scene_frame(1, int32_bytes(200)));
        expectNext(b, shown("step 200") + done);

        a.send(scene_frame(5));
        expectNext(a, acknowledgement + stepRequest);
        a.send(scene_frame(1, int32_bytes(101)));
        expectNext(a, shown("step 101") + done);

        EXPECT_TRUE(a.silentFor(50));
        EXPECT_TRUE(b.silentFor(0));
    }
    EXPECT_EQ(controllersMade.load(), 1);
}

// A step that fails because its scene has gone ends the client thread: no reply 25, and the
// server's end of the connection is closed. The controller stays for the other scenes.
TEST_F(ClientThreadTest, AStepFailingWithALostConnectionEndsTheThreadAndClosesTheConnection) {
    for (int32_t code : {10053, 10054}) {
        SCOPED_TRACE(code);
        resetFakeControllers();
        stepScript = [code](Controller_Server&) { throw myException(code, "scene gone"); };
        ClientThreads server(makeFakeController);
        testing::internal::CaptureStdout();
        std::unique_ptr<ServedScene> served = server.connect();
        served->scene().send(scene_frame(5));
        expectNext(served->scene(), acknowledgement);
        EXPECT_TRUE(served->endsWithin(5000));
        // Everything after the acknowledgement: nothing, then the end of the connection.
        EXPECT_EQ(hexText(served->scene().receiveAll()), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error detect: \n\t\t==> error code: " + std::to_string(code) +
                      "\n\t\t==> error message: scene gone\n");
        EXPECT_EQ(controllersDeleted.load(), 0);
    }
}

TEST_F(ClientThreadTest, AStepFailingWithAnotherCodeIsReportedAndTheNextMessageIsServed) {
    int steps = 0;
    stepScript = [&steps](Controller_Server&) {
        if (++steps == 1) {
            throw myException(7, "no such object");
        }
    };
    ClientThreads server(makeFakeController);
    std::unique_ptr<ServedScene> served = server.connect();
    LoopbackScene& scene = served->scene();
    testing::internal::CaptureStdout();
    scene.send(scene_frame(5));
    expectNext(scene, acknowledgement);
    // The failed step gets no reply 25.
    EXPECT_TRUE(scene.silentFor(100));
    scene.send(scene_frame(5));
    expectNext(scene, acknowledgement + done);
    scene.send(scene_frame(15, int32_bytes(4)));
    expectNext(scene, acknowledgement + done);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error detect: \n\t\t==> error code: 7\n\t\t==> error message: no such object\n");
    EXPECT_FALSE(served->endsWithin(0));
    EXPECT_EQ(steps, 2);
}

TEST_F(ClientThreadTest, AFailureThatIsNoMyExceptionIsReportedAndEndsTheThread) {
    stepScript = [](Controller_Server&) { throw std::runtime_error("broken step"); };
    ClientThreads server(makeFakeController);
    std::unique_ptr<ServedScene> served = server.connect();
    testing::internal::CaptureStdout();
    served->scene().send(scene_frame(5));
    expectNext(served->scene(), acknowledgement);
    EXPECT_TRUE(served->endsWithin(5000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error detect: \n\t\t==> error code: 0\n\t\t==> error message: client thread ended "
              "by an unexpected failure: broken step\n");
    // Nothing more, and the connection's descriptor is given back at once.
    EXPECT_TRUE(served->scene().closedByServerWithin(5000));
}

// Whatever ends a client thread, it gives its connection's descriptor back as it ends: the scene
// finds the server's end closed at once, not only when the server stops.
TEST_F(ClientThreadTest, EveryEndingClientThreadClosesItsConnection) {
    const struct {
        const char* what;
        std::function<void()> reset;
        bytes message;
        bytes answer;
        std::string report;
    } cases[] = {
        {"quit", nullptr, scene_frame(4), acknowledgement, ""},
        {"a failure outside a dispatch (the controller's reset)",
         [] { throw myException(7, "reset failed"); },
         {},
         {},
         "Error detect: \n\t\t==> error code: 7\n\t\t==> error message: reset failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetFakeControllers();
        resetScript = c.reset;
        ClientThreads server(makeFakeController);
        testing::internal::CaptureStdout();
        std::unique_ptr<ServedScene> served = server.connect();
        served->scene().send(c.message);
        expectNext(served->scene(), c.answer);
        EXPECT_TRUE(served->scene().closedByServerWithin(5000));
        EXPECT_TRUE(served->endsWithin(5000));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.report);
    }
}

// A scene that sends steps and stops reading: a send to it times out (shortened here from the
// server's 30 seconds), which ends its client thread as a lost connection, silently and with its
// connection closed. "execSemaphore" is free again, so another scene's step is served.
TEST_F(ClientThreadTest, ASceneThatStopsReadingLosesItsConnectionAndTheOthersAreServed) {
    ClientThreads server(makeFakeController);
    std::unique_ptr<ServedScene> stalled = server.connect();
    std::unique_ptr<ServedScene> reading = server.connect();
    const myTcpSocket* stalledEnd = &stalled->scene().server();
    // Far more than the connection's buffers hold, so the stalled scene's step must wait.
    stepScript = [stalledEnd](Controller_Server& controller) {
        const std::string text = controller.getSocket() == stalledEnd ? std::string(1 << 16, 'x')
                                                                      : std::string("served");
        for (int i = 0; i < (controller.getSocket() == stalledEnd ? 1024 : 1); ++i) {
            controller.send_text(text);
        }
    };
    const timeval shortened = {0, 200 * 1000};
    ASSERT_EQ(setsockopt(stalled->scene().server().getSocketId(), SOL_SOCKET, SO_SNDTIMEO,
                         &shortened, sizeof shortened),
              0);

    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) {
        stalled->scene().send(scene_frame(5));
    }
    platform::sleep_ms(100);
    reading->scene().send(scene_frame(5));
    expectNext(reading->scene(),
               acknowledgement + hex("0C000000 16000000 07000000") + textBytes("served") + done);
    EXPECT_TRUE(stalled->endsWithin(5000));
    EXPECT_TRUE(stalled->scene().closedByServerWithin(5000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(reading->endsWithin(0));
}

// Without a controller (the factory gives none) every message is still acknowledged, and steps
// and commands still get their reply 25.
TEST_F(ClientThreadTest, WithoutAControllerEveryMessageIsStillAnswered) {
    ClientThreads server(makeNoController);
    std::unique_ptr<ServedScene> served = server.connect();
    LoopbackScene& scene = served->scene();
    const struct {
        const char* what;
        bytes message;
        bytes answer;
    } cases[] = {
        {"step", scene_frame(5), acknowledgement + done},
        {"command", scene_frame(15, int32_bytes(3)), acknowledgement + done},
        {"other id", scene_frame(9, hex("0102")), acknowledgement},
        {"another step", scene_frame(5), acknowledgement + done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene.send(c.message);
        expectNext(scene, c.answer);
        EXPECT_TRUE(scene.silentFor(20));
    }
    EXPECT_EQ(controllerInstance.load(), nullptr);
}

// Quit (4) deletes the controller and ends only its own thread; the next message of another
// scene makes and resets a new controller.
TEST_F(ClientThreadTest, QuitDeletesTheControllerAndTheNextMessageMakesANewOne) {
    ClientThreads server(makeFakeController);
    {
        std::unique_ptr<ServedScene> leaving = server.connect();
        std::unique_ptr<ServedScene> staying = server.connect();
        staying->scene().send(scene_frame(5));
        expectNext(staying->scene(), acknowledgement + done);
        const int madeBefore = controllersMade.load();

        leaving->scene().send(scene_frame(4));
        expectNext(leaving->scene(), acknowledgement);
        EXPECT_TRUE(leaving->endsWithin(5000));
        EXPECT_EQ(controllersDeleted.load(), 1);

        staying->scene().send(scene_frame(5));
        expectNext(staying->scene(), acknowledgement + done);
        EXPECT_EQ(controllersMade.load(), madeBefore + 1);
        EXPECT_EQ(controllersReset.load(), controllersMade.load());
        EXPECT_FALSE(staying->endsWithin(0));
    }
}

}  // namespace
