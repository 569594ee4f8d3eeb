/*
 * Tests receive_message and send_message over a loopback connection. For receiving, a scene writes
 * a byte stream and closes, and each receive is compared as a received value made of result, id
 * and copied payload. receiveOne presets the id to untouched, so a receive that never writes it
 * shows; closed uses this to mark the end of a stream. The send tests check the exact wire bytes,
 * the unreported connectionClosed result once the scene has gone, and that other send failures are
 * both printed and thrown. The last test checks which payloads myMessage releases.
 */
#include "server/scene_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/wait.h"
#include "runtime/my_exception.h"
#include "server/winsock_texts.h"
#include "tests/server/loopback_scene.h"

namespace {

// What one receive_message gave: its result, the message's id, and its payload (none: null).
struct received {
    int32_t result;
    int32_t cmdId;
    // Empty when the message's payload pointer was null. Equality then tells no payload apart from
    // an empty one.
    std::optional<bytes> payload;
};

bool operator==(const received& a, const received& b) {
    return a.result == b.result && a.cmdId == b.cmdId && a.payload == b.payload;
}

// Payloads over 64 bytes are shown by size only, so a failing 1 MiB case stays readable.
std::ostream& operator<<(std::ostream& out, const received& r) {
    out << "{result " << r.result << ", cmd_id " << r.cmdId << ", payload ";
    if (r.payload) {
        out << (r.payload->size() > 64 ? std::to_string(r.payload->size()) + " bytes"
                                       : hexText(*r.payload));
    } else {
        out << "none";
    }
    return out << "}";
}

// The id that a message keeps when receive_message leaves it as it was.
constexpr int32_t untouched = -12345;

// The payload is copied out while the message still exists, because a payload the message owns
// goes with it.
received receiveOne(myTcpSocket& socket) {
    myMessage message;
    message.cmd_id = untouched;
    const int32_t result = receive_message(socket, message);
    received r{result, message.cmd_id, std::nullopt};
    if (message.payload != nullptr) {
        r.payload = bytes(message.payload, message.payload + message.payload_len);
    }
    return r;
}

// What a receive gives once the stream has ended: connectionClosed, the id still untouched, and no
// payload.
const received closed{connectionClosed, untouched, std::nullopt};

// The exact text a reported failure prints to stdout: code and message on tab-indented lines, then
// a line break.
std::string report(int32_t code, const std::string& message) {
    return "Error detect: \n\t\t==> error code: " + std::to_string(code) +
           "\n\t\t==> error message: " + message + "\n";
}

bytes repeat(size_t count, uint8_t value) {
    return bytes(count, value);
}

class SceneMessageTest : public testing::Test {
  protected:
    ThrowOnFatalSocketFailure fatal_;
    LoopbackListener listener_;
};

TEST_F(SceneMessageTest, InboundStreamsGiveTheirMessages) {
    // Both texts end with the receive text for code 0, because each case sets the last error to 0
    // before reading.
    const std::string headerBelow12 =
        "received header smaller than expected (less than 12 bytes):\n" +
        std::string(winsockText(winsockCall::receive, 0));
    const std::string negativeHeader =
        "received header smaller than expected (less than 4 bytes):\n" +
        std::string(winsockText(winsockCall::receive, 0));
    // The largest payload that receive_message keeps. One byte more is drained instead, as the
    // last case shows.
    const bytes oneMiB = repeat(maxPayloadLen, 0x5A);

    // Header fields are little-endian 32-bit words. scene_frame with two arguments takes an id and
    // a payload; with three, a header size, id and payload length. For example, header size 16
    // leaves four bytes past the twelve (EEEEEEEE), which are dropped before the three payload
    // bytes, so the result is 3 with payload 010203.
    const struct {
        const char* name;
        bytes stream;
        // One receive is made per entry, so a final closed checks that the stream's end gives
        // connectionClosed. Acknowledgements never show up as entries: one receive skips past them
        // to the next message.
        std::vector<received> expected;
        // Only headers whose size is below 12 or negative print a report. Such a receive gives
        // result 0 and id 0, and the bytes after the size word are read as a new header.
        std::string printed;
    } cases[] = {
        {"empty payload", scene_frame(5, {}), {{0, 5, std::nullopt}, closed}, ""},
        {"extra header bytes are dropped",
         scene_frame(16, 15, 3) + hex("EEEEEEEE 010203") + scene_frame(5, {}),
         {{3, 15, hex("010203")}, {0, 5, std::nullopt}, closed},
         ""},
        {"acknowledgements with and without payload are skipped",
         scene_frame(2, {}) + scene_frame(2, hex("AABBCC")) + scene_frame(20, 2, 2) +
             repeat(8, 0xEE) + hex("0102") + scene_frame(2, {}) + scene_frame(15, hex("07000000")),
         {{4, 15, hex("07000000")}, closed},
         ""},
        {"header size 8 leaves the rest as a new header",
         hex("08000000") + scene_frame(21, hex("01")),
         {{0, 0, std::nullopt}, {1, 21, hex("01")}, closed},
         report(0, headerBelow12)},
        {"negative header size leaves the rest as a new header",
         hex("FFFFFFFF") + scene_frame(20, hex("00")),
         {{0, 0, std::nullopt}, {1, 20, hex("00")}, closed},
         report(0, negativeHeader)},
        {"negative payload length reads no payload",
         scene_frame(12, 15, -5) + scene_frame(5, {}),
         {{-5, 15, std::nullopt}, {0, 5, std::nullopt}, closed},
         ""},
        {"close inside the header", hex("0C0000000500"), {closed}, ""},
        {"close inside a payload", scene_frame(12, 15, 10) + hex("01020304"), {closed}, ""},
        {"close inside extra header bytes", scene_frame(40, 5, 0) + repeat(10, 1), {closed}, ""},
        {"a payload of 1 MiB is kept",
         scene_frame(12, 8, maxPayloadLen) + oneMiB,
         {{maxPayloadLen, 8, oneMiB}, closed},
         ""},
        {"a longer payload is drained without its bytes",
         scene_frame(12, 15, maxPayloadLen + 1) + repeat(maxPayloadLen + 1, 0x33) +
             scene_frame(1, hex("2A000000")),
         {{maxPayloadLen + 1, 15, std::nullopt}, {4, 1, hex("2A000000")}, closed},
         ""},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LoopbackScene> scene = listener_.connect();
        // The scene writes on its own thread because a 1 MiB stream may not fit in the loopback
        // buffers. Written on this thread, it could block before the server reads anything.
        std::thread writer([&] {
            scene->send(c.stream);
            scene->close();
        });
        // Cleared so that the report texts, which embed the last error's text, end with the text
        // for code 0.
        platform::wsa_set_last_error(0);
        std::vector<received> results;
        testing::internal::CaptureStdout();
        for (size_t i = 0; i < c.expected.size(); ++i) {
            results.push_back(receiveOne(scene->server()));
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        // Joined before the scene is destroyed at the end of the iteration, because the writer
        // thread still uses it.
        writer.join();
        EXPECT_EQ(results, c.expected);
        EXPECT_EQ(printed, c.printed);
    }
}

// With an invalid handle, the first recv fails with 10038. The failure is printed, not thrown, the
// result is 0, and the id reads 0 rather than untouched although nothing was read.
TEST_F(SceneMessageTest, FailedReceiveIsReportedAndGivesTheMessageReadSoFar) {
    std::unique_ptr<LoopbackScene> scene = listener_.connect();
    const platform::socket_handle handle = scene->server().getSocketId();
    scene->server().setSocketId(platform::invalid_socket);
    testing::internal::CaptureStdout();
    const received r = receiveOne(scene->server());
    const std::string printed = testing::internal::GetCapturedStdout();
    scene->server().setSocketId(handle);

    EXPECT_EQ(r, (received{0, 0, std::nullopt}));
    EXPECT_EQ(printed, report(10038, std::string("error calling recv():\n") +
                                         winsockText(winsockCall::receive, 10038)));
}

// header_size is preset to 99 to show that send_message writes 12 into the message. The result
// equals the payload length: 0 for the acknowledgement, 1 for step done.
TEST_F(SceneMessageTest, OutboundMessagesHaveTheirBytes) {
    const uint8_t zero = 0;
    const struct {
        const char* name;
        int32_t cmdId;
        const void* payload;
        int32_t payloadLen;
        int32_t result;
        // Header size, id and payload length as little-endian words, then the payload bytes.
        const char* wire;
    } cases[] = {
        {"acknowledgement", sceneMessageId::acknowledgement, nullptr, 0, 0,
         "0C000000 02000000 00000000"},
        {"step done", sceneMessageId::done, &zero, 1, 1, "0C000000 19000000 01000000 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LoopbackScene> scene = listener_.connect();
        myMessage message;
        message.header_size = 99;
        message.cmd_id = c.cmdId;
        message.borrowPayload(c.payload, c.payloadLen);
        EXPECT_EQ(send_message(message, scene->server()), c.result);
        EXPECT_EQ(message.header_size, 12);
        // Closing the server's end lets receiveAll return as soon as it has everything sent,
        // instead of waiting out its time limit.
        scene->closeServer();
        EXPECT_EQ(hexText(scene->receiveAll()), hexText(hex(c.wire)));
    }
}

TEST_F(SceneMessageTest, SendToAClosedSceneGivesMinus99WithoutReport) {
    std::unique_ptr<LoopbackScene> scene = listener_.connect();
    scene->close();
    const uint8_t zero = 0;
    int32_t result = 0;
    testing::internal::CaptureStdout();
    // The first sends may still leave before the scene's reset arrives.
    for (int attempt = 0; attempt < 1000 && result != connectionClosed; ++attempt) {
        myMessage message;
        message.cmd_id = sceneMessageId::done;
        message.borrowPayload(&zero, 1);
        result = send_message(message, scene->server());
        // The 1 ms pause gives the scene's reset time to arrive. The 1000 attempts bound the loop
        // to about a second of pauses.
        platform::sleep_ms(1);
    }
    // A closed scene is not reported: nothing reaches stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result, connectionClosed);
}

// Any send failure other than a closed scene is printed as a report and then thrown as myException
// carrying the same code and text.
TEST_F(SceneMessageTest, OtherSendFailuresAreReportedAndThrown) {
    std::unique_ptr<LoopbackScene> scene = listener_.connect();
    const platform::socket_handle handle = scene->server().getSocketId();
    scene->server().setSocketId(platform::invalid_socket);
    myMessage message;
    message.cmd_id = sceneMessageId::acknowledgement;
    const std::string text =
        std::string("error calling send():\n") + winsockText(winsockCall::send, 10038);
    testing::internal::CaptureStdout();
    try {
        send_message(message, scene->server());
        ADD_FAILURE() << "no exception";
    } catch (const myException& failure) {
        EXPECT_EQ(failure.getErrorCode(), 10038);
        EXPECT_EQ(failure.getErrorMessage(), text);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), report(10038, text));
    scene->server().setSocketId(handle);
}

TEST(MyMessage, ReleasesOnlyThePayloadItOwns) {
    const uint8_t borrowed[2] = {1, 2};
    {
        myMessage message;
        message.borrowPayload(borrowed, 2);
        // Adopting releases nothing borrowed; the adopted payload goes with the message (the
        // leak checker of the sanitizer build sees the rest).
        message.adoptPayload(new uint8_t[3]{}, 3);
    }
    myMessage message;
    message.adoptPayload(new uint8_t[4]{}, 4);
    // takePayload hands the bytes to the caller and clears the message's pointer, so this delete[]
    // is their only release.
    uint8_t* const taken = message.takePayload();
    EXPECT_EQ(message.payload, nullptr);
    delete[] taken;
    EXPECT_EQ(borrowed[1], 2);
}

}  // namespace
