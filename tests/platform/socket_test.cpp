/*
 * Tests for the socket layer: errno values turned into Winsock codes, counted start-up and
 * clean-up, and over a real loopback connection the results of send and receive after the peer
 * closes, sends larger than the socket buffers, gathered sends, send time-outs, non-blocking sends
 * and shut-down, receives interrupted by signals, and address conversion. Every connection comes
 * from connectedPair, which sets up both ends and closes what is still open when it goes out of
 * scope.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

#include "platform/wait.h"

namespace {

// Several errno values share one code (EMFILE and ENFILE, ENOTSOCK and EBADF, ECONNRESET and
// EPIPE, ENOBUFS and ENOMEM); an errno outside the table, ENOENT here, comes back unchanged.
TEST(Socket, ErrnoValuesMapToWinsockCodes) {
    const struct {
        int errno_value;
        int32_t code;
    } cases[] = {
        {EINTR, 10004},        {EACCES, 10013},          {EFAULT, 10014},
        {EINVAL, 10022},       {EMFILE, 10024},          {ENFILE, 10024},
        {EAGAIN, 10035},       {EINPROGRESS, 10036},     {EALREADY, 10037},
        {ENOTSOCK, 10038},     {EBADF, 10038},           {EMSGSIZE, 10040},
        {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},
        {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049},
        {ENETDOWN, 10050},     {ENETUNREACH, 10051},     {ENETRESET, 10052},
        {ECONNABORTED, 10053}, {ECONNRESET, 10054},      {EPIPE, 10054},
        {ENOBUFS, 10055},      {ENOMEM, 10055},          {EISCONN, 10056},
        {ENOTCONN, 10057},     {ESHUTDOWN, 10058},       {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065},    {ENOENT, ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::winsock_code(c.errno_value), c.code) << c.errno_value;
    }
}

TEST(Socket, CleanUpEndsOnlyStartUpsThatHappened) {
    const int32_t before = platform::wsa_startup_count();
    EXPECT_EQ(platform::wsa_startup(), 0);
    EXPECT_EQ(platform::wsa_startup(), 0);
    EXPECT_EQ(platform::wsa_cleanup(), 0);
    EXPECT_EQ(platform::wsa_cleanup(), 0);
    // Two start-ups matched by two clean-ups leave the count where it began.
    EXPECT_EQ(platform::wsa_startup_count(), before);
    // Ends any start-ups left over from other tests so the count reaches 0 and the next clean-up
    // has nothing to end.
    while (platform::wsa_startup_count() > 0) {
        platform::wsa_cleanup();
    }
    // Cleared so the check below sees only what the failing clean-up set.
    platform::wsa_set_last_error(0);
    EXPECT_EQ(platform::wsa_cleanup(), platform::socket_error);
    EXPECT_EQ(platform::wsa_get_last_error(), platform::wsa_not_initialised);
    EXPECT_EQ(platform::wsa_startup_count(), 0);
}

// Two ends of a loopback connection.
struct connectedPair {
    platform::socket_handle client = platform::invalid_socket;
    platform::socket_handle server = platform::invalid_socket;

    // The listener is bound on loopback, and local_endpoint then reads the bound address back into
    // local, so the client connects to the port the listener actually got.
    connectedPair() {
        const platform::socket_handle listener = platform::tcp_socket();
        platform::ipv4_endpoint local;
        local.address = platform::address_loopback;
        EXPECT_EQ(platform::bind_socket(listener, local), 0);
        EXPECT_EQ(platform::listen_socket(listener, 1), 0);
        EXPECT_EQ(platform::local_endpoint(listener, &local), 0);
        client = platform::tcp_socket();
        // A blocking connect finishes against the listener's queue of pending connections, so it
        // can return before accept is called; a backlog of 1 is enough for this one client.
        EXPECT_EQ(platform::connect_socket(client, local), 0);
        platform::ipv4_endpoint peer;
        server = platform::accept_socket(listener, &peer);
        EXPECT_EQ(peer.address, platform::address_loopback);
        // Only the two connected ends are kept; the listener is not needed after accept.
        platform::close_socket(listener);
    }
    ~connectedPair() {
        closeClient();
        platform::close_socket(server);
    }
    // Resetting to invalid_socket keeps the destructor from closing the client a second time.
    void closeClient() {
        if (client != platform::invalid_socket) {
            platform::close_socket(client);
            client = platform::invalid_socket;
        }
    }
};

TEST(Socket, SendToAClosedPeerGives10054WithoutSignal) {
    // With the default action a SIGPIPE would end this test's process.
    struct sigaction previous = {};
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    // The previous handler is saved so that it can be restored at the end of the test.
    sigaction(SIGPIPE, &fallback, &previous);

    connectedPair pair;
    pair.closeClient();
    const char byte = 1;
    int32_t result = 0;
    // The first sends after the peer closes can still succeed while the peer answers with a reset,
    // so it retries up to 1000 times, 1 ms apart, until a send reports socket_error.
    for (int attempt = 0; attempt < 1000 && result != platform::socket_error; ++attempt) {
        result = platform::send_socket(pair.server, &byte, 1);
        platform::sleep_ms(1);
    }
    EXPECT_EQ(result, platform::socket_error);
    // The broken pipe is reported as connection reset, the code EPIPE maps to.
    EXPECT_EQ(platform::wsa_get_last_error(), platform::wsa_connection_reset);

    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(Socket, ReceiveGivesZeroWhenThePeerHasClosed) {
    connectedPair pair;
    const char bytes[3] = {1, 2, 3};
    ASSERT_EQ(platform::send_socket(pair.client, bytes, 3), 3);
    pair.closeClient();
    char buffer[8];
    // The 3 bytes sent before the close are still delivered; only the next receive gives 0 for the
    // closed peer.
    EXPECT_EQ(platform::recv_socket(pair.server, buffer, 8), 3);
    EXPECT_EQ(platform::recv_socket(pair.server, buffer, 8), 0);
}

TEST(Socket, ShortSendsAreCompleted) {
    connectedPair pair;
    // Far more than the socket buffers take at once.
    std::vector<uint8_t> sent(16 << 20);
    for (size_t i = 0; i < sent.size(); ++i) {
        // The pattern depends on the index and also changes every 4096 bytes, so bytes that are
        // lost, repeated or moved show up in the comparison.
        sent[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    }
    std::vector<uint8_t> received;
    // The reader must drain while the send runs; otherwise the buffers fill and the 16 MiB send
    // never finishes.
    std::thread reader([&] {
        std::vector<uint8_t> buffer(65536);
        for (;;) {
            const int32_t got = platform::recv_socket(pair.client, buffer.data(), 65536);
            if (got <= 0) {
                return;
            }
            received.insert(received.end(), buffer.begin(), buffer.begin() + got);
        }
    });
    // One call is expected to report the whole length, so send_socket must loop over partial sends
    // itself.
    EXPECT_EQ(platform::send_socket(pair.server, sent.data(), static_cast<int32_t>(sent.size())),
              static_cast<int32_t>(sent.size()));
    // Closing the server makes the reader's recv return 0 and end; invalid_socket stops the
    // destructor from closing it again.
    platform::close_socket(pair.server);
    pair.server = platform::invalid_socket;
    reader.join();
    EXPECT_TRUE(received == sent);
}

// Reads everything the peer sends until it closes its end.
std::vector<uint8_t> readUntilClosed(platform::socket_handle handle) {
    std::vector<uint8_t> received;
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        const int32_t got = platform::recv_socket(handle, buffer.data(), 65536);
        if (got <= 0) {
            return received;
        }
        received.insert(received.end(), buffer.begin(), buffer.begin() + got);
    }
}

TEST(Socket, GatheredPiecesGoOutWholeAndInOrder) {
    const size_t large = 16 << 20;  // far more than the socket buffers take at once
    const struct {
        const char* what;
        std::vector<size_t> sizes;
    } cases[] = {
        {"a header and a large payload", {12, large}},
        {"a large first piece and a small second", {large, 13}},
        {"held bytes, a header and a payload", {12, 12, 1}},
        {"large pieces around a small one", {large, 3, large}},
        {"empty pieces between", {0, 5, 0, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<uint8_t>> contents;
        std::vector<platform::send_piece> pieces;
        std::vector<uint8_t> expected;
        for (size_t size : c.sizes) {
            std::vector<uint8_t> piece(size);
            for (size_t i = 0; i < size; ++i) {
                // The multiplier differs from piece to piece, so pieces sent in the wrong order
                // would not match expected.
                piece[i] = static_cast<uint8_t>(i * (7 + contents.size()) + (i >> 12));
            }
            expected.insert(expected.end(), piece.begin(), piece.end());
            contents.push_back(std::move(piece));
        }
        for (const std::vector<uint8_t>& piece : contents) {
            // The pieces point into contents, which must stay alive and unchanged until the send
            // returns.
            pieces.push_back({piece.data(), static_cast<int32_t>(piece.size())});
        }
        connectedPair pair;
        std::vector<uint8_t> received;
        std::thread reader([&] { received = readUntilClosed(pair.client); });
        // The result is the total of all pieces, empty ones counting 0.
        EXPECT_EQ(platform::send_socket_pieces(pair.server, pieces.data(),
                                               static_cast<int32_t>(pieces.size())),
                  static_cast<int32_t>(expected.size()));
        platform::close_socket(pair.server);
        pair.server = platform::invalid_socket;
        reader.join();
        EXPECT_TRUE(received == expected);
    }
}

// A peer that does not read: a blocking send gives up after the send time-out with 10060 (a
// non-blocking one finds no room with 10035); a connection shut down ends at once both ways.
TEST(Socket, ASendThatWaitsOutItsTimeOutFailsWith10060) {
    connectedPair pair;
    // 200 ms, read back to check the value set is the value reported.
    ASSERT_EQ(platform::set_send_timeout(pair.server, 200), 0);
    uint32_t timeout = 0;
    ASSERT_EQ(platform::get_send_timeout(pair.server, &timeout), 0);
    EXPECT_EQ(timeout, 200u);

    const std::vector<uint8_t> block(1 << 20, 0x5A);
    int32_t result = 0;
    // 1 MiB blocks go out until the unread buffers are full and one send waits out the time-out;
    // 256 attempts bound the loop.
    for (int i = 0; i < 256 && result != platform::socket_error; ++i) {
        result =
            platform::send_socket(pair.server, block.data(), static_cast<int32_t>(block.size()));
    }
    ASSERT_EQ(result, platform::socket_error);
    EXPECT_EQ(platform::wsa_get_last_error(), platform::wsa_timed_out);

    // The buffers are still full, so a non-blocking one-byte send fails at once; blocking is
    // switched back on before the shut-down checks.
    ASSERT_EQ(platform::set_non_blocking(pair.server, true), 0);
    EXPECT_EQ(platform::send_socket(pair.server, block.data(), 1), platform::socket_error);
    EXPECT_EQ(platform::wsa_get_last_error(), 10035);
    ASSERT_EQ(platform::set_non_blocking(pair.server, false), 0);

    // After shut-down the receive returns 0 and the send fails with connection reset, both without
    // waiting for the peer or the time-out.
    ASSERT_EQ(platform::shutdown_socket(pair.server), 0);
    char byte = 0;
    EXPECT_EQ(platform::recv_socket(pair.server, &byte, 1), 0);
    EXPECT_EQ(platform::send_socket(pair.server, block.data(), 1), platform::socket_error);
    EXPECT_EQ(platform::wsa_get_last_error(), platform::wsa_connection_reset);
}

std::atomic<int> interruptions{0};
// The handler only counts, so the loop below knows that signals were delivered.
void countInterruption(int) {
    interruptions.fetch_add(1);
}

TEST(Socket, InterruptedReceiveGoesOnWaiting) {
    // A handler without SA_RESTART makes the blocked recv fail with EINTR.
    struct sigaction handler = {};
    struct sigaction previous = {};
    handler.sa_handler = countInterruption;
    sigaction(SIGUSR1, &handler, &previous);

    connectedPair pair;
    // 12345 marks that recv has not returned yet.
    std::atomic<int32_t> result{12345};
    char byte = 0;
    std::thread reader([&] { result = platform::recv_socket(pair.server, &byte, 1); });
    // Interrupt the reader until a signal has arrived while it waits.
    while (interruptions.load() < 3 && result.load() == 12345) {
        platform::sleep_ms(5);
        pthread_kill(reader.native_handle(), SIGUSR1);
    }
    platform::sleep_ms(5);
    // Still blocked after the signals: the wrapper went on waiting after EINTR instead of
    // returning an error.
    EXPECT_EQ(result.load(), 12345);
    const char sent = 42;
    // The first byte sent ends the wait, and the reader gets exactly that byte.
    ASSERT_EQ(platform::send_socket(pair.client, &sent, 1), 1);
    reader.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(byte, 42);

    // Puts back the handler that was in place before the test.
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(Socket, AddressesConvertBetweenTextAndNumber) {
    EXPECT_EQ(platform::address_from_text("127.0.0.1"), platform::address_loopback);
    EXPECT_EQ(platform::address_from_text("10.1.2.3"), 0x0A010203u);
    EXPECT_EQ(platform::address_from_text("no address"), platform::address_none);
    EXPECT_EQ(platform::address_text(0x0A010203u), "10.1.2.3");
}

}  // namespace
