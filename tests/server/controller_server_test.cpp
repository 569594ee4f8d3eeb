/*
 * Tests the controller's requests over a real loopback connection with no server thread: each case
 * queues the scene's replies on the connection, runs one request, then reads exactly the bytes
 * that request should have sent and compares both as hex. The fixture's members are built in
 * declaration order, so `fatal_` installs the throwing socket-failure handler before any socket
 * exists, and it is removed only after the controller and connection are gone. Because a
 * connection and controller are shared by all cases in a test, each case must consume exactly its
 * own replies and sent bytes, or leftovers feed the next case.
 */
#include "server/controller_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "runtime/my_exception.h"
#include "server/scene_message.h"
#include "tests/server/loopback_scene.h"

namespace {

// The replies are queued on the connection before the request is made; the request's bytes are
// read afterwards. Both fit in the loopback buffers, so no thread is needed.
class ControllerServerTest : public testing::Test {
  protected:
    // The controller gets only a pointer to the server end, which `scene_` owns; `controller_` is
    // declared after `scene_`, so it is destroyed first.
    void SetUp() override {
        scene_ = listener_.connect();
        controller_.setSocket(&scene_->server());
    }

    // Runs the request with the replies queued and gives what it sent.
    bytes run(const std::function<void()>& request, const bytes& replies, size_t sentBytes) {
        scene_->send(replies);
        request();
        return scene_->receive(sentBytes);
    }

    ThrowOnFatalSocketFailure fatal_;
    LoopbackListener listener_;
    std::unique_ptr<LoopbackScene> scene_;
    Controller_Server controller_;
};

// Worked examples: the reply payload 39300000 read lowest byte first is 0x3039 = 12345. The path
// has 38 characters, so its length field is 0x27 = 39 including the zero byte. For the write
// handle, the id-2 replies are passed over until the id-1 reply, whose first four bytes give 13
// and whose extra FF is ignored. The value request sends 12 bytes: the double 1.0 as eight
// little-endian bytes, then the handle.
TEST_F(ControllerServerTest, RequestsSendTheirBytesAndTakeTheirReplies) {
    int32_t number = 0;
    bool flag = false;
    uint8_t* data = nullptr;
    int32_t dataLen = -1;
    const std::string path = "quindel_scene.robot1.button_exit.click";
    const bytes pathBytes = bytes(path.begin(), path.end()) + hex("00");

    const struct {
        const char* name;
        std::function<void()> request;
        bytes reply;
        bytes sent;
        std::function<void()> check;
    } cases[] = {
        {"step counter", [&] { number = controller_.get_scene_step(); },
         scene_frame(1, hex("39300000")), hex("0C000000 10000000 00000000"),
         [&] { EXPECT_EQ(number, 12345); }},
        {"step counter from a reply of any id", [&] { number = controller_.get_scene_step(); },
         scene_frame(7, hex("FEFFFFFF 0102")), hex("0C000000 10000000 00000000"),
         [&] { EXPECT_EQ(number, -2); }},
        {"text",
         [&] { controller_.send_text("hi"); },
         {},
         hex("0C000000 16000000 03000000 686900"),
         [] {}},
        {"empty text",
         [&] { controller_.send_text(""); },
         {},
         hex("0C000000 16000000 01000000 00"),
         [] {}},
        {"switch on",
         [&] { controller_.send_switch_on(); },
         {},
         hex("0C000000 15000000 01000000 01"),
         [] {}},
        {"switch off",
         [&] { controller_.send_switch_off(); },
         {},
         hex("0C000000 14000000 01000000 00"),
         [] {}},
        {"read handle", [&] { number = controller_.get_read_handle(path); },
         scene_frame(1, hex("0B000000")), hex("0C000000 03000000 27000000") + pathBytes,
         [&] { EXPECT_EQ(number, 11); }},
        {"write handle after acknowledgements",
         [&] { number = controller_.get_write_handle(path); },
         scene_frame(2, {}) + scene_frame(2, hex("01")) + scene_frame(1, hex("0D000000 FF")),
         hex("0C000000 11000000 27000000") + pathBytes, [&] { EXPECT_EQ(number, 13); }},
        {"flag", [&] { controller_.get_bool_value(7, &flag); }, scene_frame(1, hex("01")),
         hex("0C000000 04000000 04000000 07000000"), [&] { EXPECT_TRUE(flag); }},
        {"flag clear", [&] { controller_.get_bool_value(-1, &flag); }, scene_frame(1, hex("00 01")),
         hex("0C000000 04000000 04000000 FFFFFFFF"), [&] { EXPECT_FALSE(flag); }},
        {"data", [&] { controller_.request_data(9, &data, &dataLen); },
         scene_frame(1, hex("0A0B0C")), hex("0C000000 08000000 04000000 09000000"),
         [&] {
             // The test owns the returned buffer and frees it with `delete[]`.
             ASSERT_NE(data, nullptr);
             EXPECT_EQ(hexText(bytes(data, data + dataLen)), "0A0B0C");
             delete[] data;
         }},
        {"empty data", [&] { controller_.request_data(9, &data, &dataLen); }, scene_frame(1, {}),
         hex("0C000000 08000000 04000000 09000000"),
         [&] {
             // An empty reply payload yields a null pointer and a length of 0, with nothing to
             // free.
             EXPECT_EQ(data, nullptr);
             EXPECT_EQ(dataLen, 0);
         }},
        {"value",
         [&] { controller_.set_double_value(5, 1.0); },
         {},
         hex("0C000000 12000000 0C000000 000000000000F03F 05000000"),
         [] {}},
        {"negative value",
         [&] { controller_.set_double_value(0x01020304, -2.5); },
         {},
         hex("0C000000 12000000 0C000000 00000000000004C0 04030201"),
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexText(run(c.request, c.reply, c.sent.size())), hexText(c.sent));
        c.check();
    }
}

// The switch state starts off and persists between calls, so these four expectations hold only in
// this order on a fresh fixture.
TEST_F(ControllerServerTest, SwitchRequestsGiveThePreviousValue) {
    EXPECT_FALSE(controller_.send_switch_on());
    EXPECT_TRUE(controller_.send_switch_on());
    EXPECT_TRUE(controller_.send_switch_off());
    EXPECT_FALSE(controller_.send_switch_off());
}

// Each request that expects a reply, with the bytes it sends.
struct replyRequest {
    const char* name;
    std::function<void(Controller_Server&)> request;
    size_t sentBytes;
};

std::vector<replyRequest> replyRequests() {
    return {
        {"read handle", [](Controller_Server& c) { c.get_read_handle("a"); }, 14},
        {"write handle", [](Controller_Server& c) { c.get_write_handle("a"); }, 14},
        {"flag",
         [](Controller_Server& c) {
             bool flag = false;
             c.get_bool_value(1, &flag);
         },
         16},
        {"data",
         [](Controller_Server& c) {
             uint8_t* data = nullptr;
             c.request_data(1, &data);
             delete[] data;
         },
         16},
        {"step counter", [](Controller_Server& c) { c.get_scene_step(); }, 12},
    };
}

// Passes only when a myException with code 10054 and the given message escapes; if nothing is
// thrown, the test is marked failed, and any other exception type is not caught here.
void expectReplyFailure(const std::function<void()>& request, const std::string& message) {
    try {
        request();
        ADD_FAILURE() << "no exception";
    } catch (const myException& failure) {
        EXPECT_EQ(failure.getErrorCode(), 10054);
        EXPECT_EQ(failure.getErrorMessage(), message);
    }
}

// The reply carries id 5 instead of 1; the sent bytes are drained afterwards so the next request
// starts on an empty connection.
TEST_F(ControllerServerTest, ReplyWithAnotherIdFails) {
    for (const replyRequest& r : replyRequests()) {
        if (std::string(r.name) == "step counter") {
            continue;  // takes a reply of any id
        }
        SCOPED_TRACE(r.name);
        // The reply's payload is released with the failure (the leak checker sees it).
        scene_->send(scene_frame(5, hex("01000000")));
        expectReplyFailure([&] { r.request(controller_); }, "wrong reply cmd_id");
        scene_->receive(r.sentBytes);
    }
}

// Three payload bytes are fewer than the four an integer needs; the flag needs only one byte, so
// it gets an empty payload instead.
TEST_F(ControllerServerTest, ShortReplyFails) {
    for (const replyRequest& r : replyRequests()) {
        if (std::string(r.name) == "data") {
            continue;  // takes the whole payload, however long
        }
        SCOPED_TRACE(r.name);
        const bool takesFlag = std::string(r.name) == "flag";
        scene_->send(scene_frame(1, takesFlag ? bytes{} : hex("010203")));
        expectReplyFailure([&] { r.request(controller_); }, "reply from client too short");
        scene_->receive(r.sentBytes);
    }
}

// The frame is written from its own thread because its payload may exceed what the loopback
// buffers hold, so the send can block until the controller reads.
TEST_F(ControllerServerTest, ReplyWithoutItsOverlongPayloadIsShort) {
    std::thread writer(
        [&] { scene_->send(scene_frame(12, 1, maxPayloadLen + 1) + bytes(maxPayloadLen + 1, 0)); });
    expectReplyFailure([&] { controller_.get_read_handle("a"); }, "reply from client too short");
    writer.join();
}

// Each request gets a fresh connection, since a closed one cannot be reused. The header announces
// four payload bytes but only one follows before the close.
TEST_F(ControllerServerTest, ClosedSceneFailsEveryRequestWithAReply) {
    for (const replyRequest& r : replyRequests()) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<LoopbackScene> scene = listener_.connect();
        controller_.setSocket(&scene->server());
        // A partial reply, then the scene goes.
        scene->send(hex("0C000000 01000000 04000000 01"));
        scene->close();
        expectReplyFailure([&] { r.request(controller_); }, "error receiving reply from client");
    }
}

}  // namespace
