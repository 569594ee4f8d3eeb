/*
 * Tests myTcpSocket against real loopback sockets: the settings summary, bind and accept failures,
 * the options on an accepted connection, connecting to the listener, and the fatal path of each
 * failed option call. Each fixture test installs the throwing fatal handler, so a fatal failure
 * becomes a catchable fatalSocketFailure instead of ending the process. The death tests run
 * without that handler, to check the default ending and an installed handler that exits. Sockets
 * come from startedSocket, so each one's Winsock start-up is balanced by its destruction.
 */
#include "server/my_tcp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>

#include "platform/socket.h"
#include "server/host_lookup.h"
#include "server/socket_failure.h"
#include "server/winsock_startup.h"
#include "server/winsock_texts.h"
#include "tests/server/loopback_scene.h"

namespace {

// Member order matters: fatal_ is built before and destroyed after listener_, so the listener's
// whole life runs with the throwing handler in place.
class MyTcpSocketTest : public testing::Test {
  protected:
    ThrowOnFatalSocketFailure fatal_;
    LoopbackListener listener_;
};

// Reads an integer option straight from the platform layer, so an expectation can compare
// myTcpSocket's report with the socket's own value. A failed read is recorded as a non-fatal
// failure.
int32_t reported(platform::socket_handle handle, platform::socket_option option) {
    int32_t value = 0;
    EXPECT_EQ(platform::get_socket_option(handle, option, &value), 0);
    return value;
}

TEST_F(MyTcpSocketTest, SettingsSummaryShowsWhatTheSocketReports) {
    // Never bound: the scene port is only shown, not taken.
    std::unique_ptr<myTcpSocket> socket = startedSocket(scenePort);
    const platform::socket_handle handle = socket->getSocketId();
    // The handle and both buffer sizes are read from the socket because they vary from run to run.
    // The other lines are fixed for a fresh socket, and only the blocking line differs between the
    // two prints.
    const auto summary = [&](const char* blocking) {
        return "\nSummary of socket settings:\n"
               "   Socket Id:     " +
               std::to_string(handle) +
               "\n"
               "   port #:        1230\n"
               "   debug:         false\n"
               "   reuse addr:    true\n"
               "   keep alive:    false\n"
               "   send buf size: " +
               std::to_string(reported(handle, platform::socket_option::send_buffer)) +
               "\n"
               "   recv bug size: " +
               std::to_string(reported(handle, platform::socket_option::receive_buffer)) +
               "\n"
               "   blocking:      " +
               blocking +
               "\n"
               "   linger on:     false\n"
               "   linger seconds: 0\n"
               "\n";
    };
    std::ostringstream out;
    // printSettings returns the same stream it was given, so output can be chained onto it.
    EXPECT_EQ(&socket->printSettings(out), &out);
    EXPECT_EQ(out.str(), summary("true"));

    // After setBlocking(0) the blocking line reads false, so the summary follows the mode that was
    // set.
    socket->setBlocking(0);
    std::ostringstream nonBlocking;
    socket->printSettings(nonBlocking);
    EXPECT_EQ(nonBlocking.str(), summary("false"));
}

TEST_F(MyTcpSocketTest, SecondListenerOnAPortFailsToBindWith10048) {
    // The fixture's listener already holds this port, so a second bind must fail. The handler
    // throws instead of exiting, with the bind() prefix followed by the text for that code.
    std::unique_ptr<myTcpSocket> second = startedSocket(listener_.port());
    try {
        second->bindSocket();
        // Reached only when bindSocket returns normally.
        ADD_FAILURE() << "bound twice";
    } catch (const fatalSocketFailure& failure) {
        EXPECT_EQ(failure.code, 10048);
        EXPECT_EQ(failure.message,
                  std::string("error calling bind(): \n") + winsockText(winsockCall::bind, 10048));
    }
}

TEST_F(MyTcpSocketTest, AcceptedConnectionSendsSmallWritesAtOnceAndKnowsItsPeer) {
    std::unique_ptr<LoopbackScene> scene = listener_.connect();
    bool noDelay = false;
    // The accepted socket must already have the no-delay option on and a send time limit of 30000
    // ms, as acceptClient leaves it.
    ASSERT_EQ(platform::get_tcp_no_delay(scene->server().getSocketId(), &noDelay), 0);
    EXPECT_TRUE(noDelay);
    // A scene that stops reading holds a send for at most 30 seconds.
    uint32_t sendTimeout = 0;
    ASSERT_EQ(platform::get_send_timeout(scene->server().getSocketId(), &sendTimeout), 0);
    EXPECT_EQ(sendTimeout, 30000u);

    platform::host_entry entry;
    const std::string expected =
        resolve_host(resolveByAddress, "127.0.0.1", &entry) ? entry.name : "127.0.0.1";
    EXPECT_EQ(scene->peerName(), expected);
}

TEST_F(MyTcpSocketTest, FailedAcceptIsReportedAndGivesNoSocket) {
    // A port-0 socket that never listened: accept fails with 10022. The failure is printed as a
    // report rather than thrown, the result is null, and the name argument is not touched.
    std::unique_ptr<myTcpSocket> notListening = startedSocket(0);
    std::string name = "unchanged";
    testing::internal::CaptureStdout();
    myTcpSocket* accepted = notListening->acceptClient(name);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(accepted, nullptr);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(printed, "Error detect: \n\t\t==> error code: 10022\n\t\t==> error message: " +
                           std::string("error calling accept(): \n") +
                           winsockText(winsockCall::accept, 10022) + "\n");
}

TEST_F(MyTcpSocketTest, ConnectReachesTheListenerAndFailsQuietly) {
    std::unique_ptr<myTcpSocket> client = startedSocket(listener_.port());
    testing::internal::CaptureStdout();
    // The first two attempts fail and print nothing. The third reaches the listener because the
    // socket was made with the listener's port.
    EXPECT_FALSE(client->connectToServer("127.0.0.1", 2));
    EXPECT_FALSE(client->connectToServer("not an address", resolveByAddress));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(client->connectToServer("127.0.0.1", resolveByName));

    std::string name;
    // The accepted socket gets its own start-up here, to balance the clean-up its destruction
    // does, as startedSocket does for the sockets it makes.
    startWinsock();
    std::unique_ptr<myTcpSocket> accepted(listener_.socket().acceptClient(name));
    EXPECT_NE(accepted, nullptr);
}

TEST_F(MyTcpSocketTest, FailedOptionCallIsFatalWithItsPrefix) {
    std::unique_ptr<myTcpSocket> socket = startedSocket(0);
    const platform::socket_handle handle = socket->getSocketId();
    // With an invalid handle, every option call fails with 10038. The real handle is saved and put
    // back at the end, so the socket is destroyed with its own handle.
    socket->setSocketId(platform::invalid_socket);
    const std::string getText = winsockText(winsockCall::getOption, 10038);
    const std::string setText = winsockText(winsockCall::setOption, 10038);
    // The prefixes differ in wording and spacing from one call to the next, so each case states
    // its expected message exactly. The two linger getters share one prefix, as do the two linger
    // setters.
    const struct {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { socket->getDebug(); }, "get DEBUG option: " + getText},
        {[&] { socket->getReuseAddr(); }, "get REUSEADDR option: " + getText},
        {[&] { socket->getKeepAlive(); }, "get KEEPALIVE option: " + getText},
        {[&] { socket->getSendBufSize(); }, "get SNDBUF option: " + getText},
        {[&] { socket->getReceiveBufSize(); }, "get RCVBUF option: " + getText},
        {[&] { socket->getLingerOnOff(); }, "get LINER option: " + getText},
        {[&] { socket->getLingerSeconds(); }, "get LINER option: " + getText},
        {[&] { socket->setDebug(1); }, "DEBUG option:" + setText},
        {[&] { socket->setReuseAddr(1); }, "REUSEADDR option:" + setText},
        {[&] { socket->setKeepAlive(1); }, "ALIVE option:" + setText},
        {[&] { socket->setLingerSeconds(3); }, "LINGER option:" + setText},
        {[&] { socket->setLingerOnOff(true); }, "LINGER option:" + setText},
        {[&] { socket->setSendBufSize(4096); }, "SENDBUFSIZE option:" + setText},
        {[&] { socket->setReceiveBufSize(4096); }, "RCVBUF option:" + setText},
        {[&] { socket->setBlocking(0); }, "Blocking option: " + setText},
    };
    // SCOPED_TRACE names the failing case. A call that returns normally adds a failure, and the
    // loop goes on with the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.call();
            ADD_FAILURE() << "no failure";
        } catch (const fatalSocketFailure& failure) {
            EXPECT_EQ(failure.code, 10038);
            EXPECT_EQ(failure.message, c.message);
        }
    }
    socket->setSocketId(handle);
}

// setLingerSeconds also switches lingering: 7 turns it on with 7 seconds, and 0 turns it off, as
// the getters then show.
TEST_F(MyTcpSocketTest, OptionSettersChangeWhatTheSocketReports) {
    std::unique_ptr<myTcpSocket> socket = startedSocket(0);
    socket->setKeepAlive(1);
    socket->setLingerSeconds(7);
    EXPECT_TRUE(socket->getKeepAlive());
    EXPECT_TRUE(socket->getLingerOnOff());
    EXPECT_EQ(socket->getLingerSeconds(), 7);
    socket->setLingerSeconds(0);
    EXPECT_FALSE(socket->getLingerOnOff());
    socket->setReuseAddr(0);
    EXPECT_FALSE(socket->getReuseAddr());
}

// The pause is the real one of ten seconds: the death test's child runs the default ending.
TEST(MyTcpSocketDeathTest, FatalFailureReportsPausesTenSecondsAndExitsWithCode1) {
    // The threadsafe style runs the child as a fresh run of this test's binary, so the child
    // starts without any handler installed in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Timed in the parent, so the 10-second floor covers the child's whole run, including its
    // pause.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            std::cout.rdbuf(std::cerr.rdbuf());
            failFatally(myException(0, "Error: calling WSAStartup()"));
        },
        testing::ExitedWithCode(1), "error message: Error: calling WSAStartup\\(\\)");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10000));
}

TEST(MyTcpSocketDeathTest, CleanUpWithoutStartUpIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setFatalSocketHandler([](const myException& failure) {
                std::cerr << failure.getErrorCode() << ' ' << failure.getErrorMessage();
                std::_Exit(7);
            });
            while (platform::wsa_startup_count() > 0) {
                platform::wsa_cleanup();
            }
            myTcpSocket socket(0);
        },
        testing::ExitedWithCode(7), "0 Error: calling WSACleanup\\(\\)");
}

}  // namespace
