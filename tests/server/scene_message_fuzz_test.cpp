// Random and mutated byte streams through receive_message: whatever a scene sends, the receiver
// neither crashes, leaks, nor reads past a payload (the sanitizer build checks the last two),
// and every message it gives back keeps the payload invariant.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sstream>

#include "server/scene_message.h"
#include "tests/server/loopback_scene.h"

namespace {

constexpr int stream_count = 5000;
// Small enough to sit in the loopback buffers, so the scene writes it all before the server
// reads.
constexpr size_t longest_stream = 6000;

// Header fields that reach the edges: sizes around 12, negative, huge, and ids around 2.
int32_t interestingInt(std::mt19937& random) {
    static const int32_t values[] = {0,
                                     1,
                                     2,
                                     3,
                                     4,
                                     5,
                                     8,
                                     11,
                                     12,
                                     13,
                                     15,
                                     16,
                                     25,
                                     -1,
                                     -99,
                                     255,
                                     256,
                                     0x7FFFFFFF,
                                     INT32_MIN,
                                     maxPayloadLen,
                                     maxPayloadLen + 1,
                                     1 << 16,
                                     -12};
    return values[random() % (sizeof values / sizeof values[0])];
}

bytes validStream(std::mt19937& random) {
    bytes out;
    const int messages = 1 + static_cast<int>(random() % 6);
    for (int m = 0; m < messages; ++m) {
        const int32_t extra = random() % 4 == 0 ? static_cast<int32_t>(random() % 9) : 0;
        const int32_t payloadLen = static_cast<int32_t>(random() % 70);
        const int32_t ids[] = {1, 2, 2, 4, 5, 15, 25, 99};
        append_int32_le(out, 12 + extra);
        append_int32_le(out, ids[random() % 8]);
        append_int32_le(out, payloadLen);
        for (int32_t i = 0; i < extra + payloadLen; ++i) {
            out.push_back(static_cast<uint8_t>(random()));
        }
    }
    return out;
}

bytes mutated(bytes stream, std::mt19937& random) {
    const int mutations = 1 + static_cast<int>(random() % 4);
    for (int m = 0; m < mutations && !stream.empty(); ++m) {
        const size_t at = random() % stream.size();
        switch (random() % 4) {
            case 0:  // flip a byte
                stream[at] = static_cast<uint8_t>(random());
                break;
            case 1: {  // write an edge value over a header-sized field
                const int32_t value = interestingInt(random);
                for (size_t i = 0; i < 4 && at + i < stream.size(); ++i) {
                    stream[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
                }
                break;
            }
            case 2:  // cut the stream
                stream.resize(at);
                break;
            default:  // drop a byte
                stream.erase(stream.begin() + static_cast<std::ptrdiff_t>(at));
                break;
        }
    }
    return stream;
}

bytes randomStream(std::mt19937& random) {
    bytes out(random() % 200);
    for (uint8_t& b : out) {
        b = static_cast<uint8_t>(random() % 3 == 0 ? random() % 16 : random());
    }
    return out;
}

TEST(SceneMessageFuzz, AnyStreamGivesWellFormedMessagesUntilTheConnectionCloses) {
    ThrowOnFatalSocketFailure fatal;
    LoopbackListener listener;
    std::mt19937 random(20240531);
    // The reports of bad headers would flood the test's output.
    std::ostringstream discarded;
    std::streambuf* const console = std::cout.rdbuf(discarded.rdbuf());

    for (int n = 0; n < stream_count; ++n) {
        bytes stream = n % 3 == 0 ? randomStream(random) : mutated(validStream(random), random);
        if (stream.size() > longest_stream) {
            stream.resize(longest_stream);
        }
        std::unique_ptr<LoopbackScene> scene = listener.connect();
        scene->send(stream);
        scene->close();

        int received = 0;
        for (;; ++received) {
            ASSERT_LE(received, static_cast<int>(stream.size()) + 1) << "stream " << n;
            myMessage message;
            const int32_t result = receive_message(scene->server(), message);
            if (result == connectionClosed && message.cmd_id == 0 && message.payload == nullptr) {
                break;
            }
            ASSERT_NE(message.cmd_id, sceneMessageId::acknowledgement);
            ASSERT_EQ(result, message.payload_len);
            if (message.payload != nullptr) {
                ASSERT_GT(message.payload_len, 0);
                ASSERT_LE(message.payload_len, maxPayloadLen);
                // Touch every byte: an over-read shows in the sanitizer build.
                unsigned sum = 0;
                for (int32_t i = 0; i < message.payload_len; ++i) {
                    sum += message.payload[i];
                }
                discarded << sum;
            }
            discarded.str("");
        }
    }
    std::cout.rdbuf(console);
}

}  // namespace
