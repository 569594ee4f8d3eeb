/*
 * Tests myLog, which writes a header with date, time and name, then the body with each '\n'
 * written as "\r\n", and on destruction a blank line, a second header and the execution time.
 * MyLogTest moves each test into a new temporary directory and replaces the log clock with
 * fakeClock, so every time comes from fakeNow and file contents can be compared exactly. Other
 * tests cover failed opens, reopening through openAppend, the syslog.log default, and texts from
 * two writing threads.
 */
#include "runtime/my_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/blocked_thread.h"

namespace {

int64_t fakeNow = 0;
int64_t fakeClock() {
    return fakeNow;
}

// 2010-01-01 00:00:05 UTC.
constexpr int64_t newYear2010 = 1262304005;

// Runs each test in a fresh directory with the log clock under the test's control.
class MyLogTest : public testing::Test {
  protected:
    // The directory changes because the logs use relative names; TearDown restores the real clock
    // and the old directory before removing this one.
    void SetUp() override {
        char pattern[] = "/tmp/mylog_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
        fakeNow = newYear2010;
        myLog::setClock(fakeClock);
    }
    void TearDown() override {
        myLog::setClock(nullptr);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    static std::string contents(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string header(const std::string& date, const std::string& time,
                              const std::string& name) {
        // Spaces before the name pad it to a width of 30: "server.log" (10 characters) gets 20
        // spaces, and a 34-character name gets none.
        const std::string padding(name.size() < 30 ? 30 - name.size() : 0, ' ');
        return "DATE: " + date + " - " + time + padding + name + "\r\n\r\n";
    }

    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

TEST_F(MyLogTest, FileIsHeaderBodyAndFooterWithCrLf) {
    for (const std::string& name :
         {std::string("a"), std::string("server.log"), std::string(34, 'n')}) {
        fakeNow = newYear2010;
        {
            myLog log(name);
            log << "line one\n" << 42 << '\n';
            // Moving the clock before destruction sets the footer: 3725 seconds becomes 62 minutes
            // 5 seconds at 01:02:10.
            fakeNow = newYear2010 + 3725;
        }
        EXPECT_EQ(contents(name), header("01/01/10", "00:00:05", name) + "line one\r\n42\r\n" +
                                      "\r\n" + header("01/01/10", "01:02:10", name) +
                                      "Execution time: 62 minutes 5 seconds\r\n")
            << name;
    }
}

TEST_F(MyLogTest, ExecutionTimeCountsWholeMinutesWithoutHours) {
    myLog log("times.log");
    const struct {
        int64_t elapsed;
        const char* text;
    } cases[] = {
        {0, "Execution time: 0 minutes 0 seconds"},
        {59, "Execution time: 0 minutes 59 seconds"},
        {3725, "Execution time: 62 minutes 5 seconds"},
        {4500, "Execution time: 75 minutes 0 seconds"},
    };
    // elapsedTime splits the same difference without hours, so 4500 gives 75 and 0; minutes times
    // 60 plus seconds must equal the elapsed seconds.
    for (const auto& c : cases) {
        fakeNow = newYear2010 + c.elapsed;
        EXPECT_EQ(log.executionTime(), c.text);
        int64_t minutes = -1, seconds = -1;
        log.elapsedTime(&minutes, &seconds);
        EXPECT_EQ(minutes * 60 + seconds, c.elapsed);
    }
}

TEST_F(MyLogTest, TimeStampForFileNames) {
    fakeNow = 1179841507;  // 2007-05-22 13:45:07 UTC
    myLog log("stamp.log");
    // timeStamp(1) uses dots and hyphens for use in file names; timeStamp(0) is the header line
    // without its CrLf pair, with 21 spaces padding "stamp.log" to 30.
    EXPECT_EQ(log.timeStamp(1), "05.22.07 - 13-45-07");
    EXPECT_EQ(log.timeStamp(0), "DATE: 05/22/07 - 13:45:07" + std::string(21, ' ') + "stamp.log");
}

TEST_F(MyLogTest, AFileThatCannotBeOpenedIsReportedOnceAndNothingIsWritten) {
    testing::internal::CaptureStdout();
    {
        myLog log("missing_folder/x.log");
        // A failed open prints one line and sets stateOff; after that, writes and openAppend do
        // nothing and no file appears.
        EXPECT_EQ(log.getState(), myLog::stateOff);
        log << "dropped\n";
        log.writeText("dropped too\n");
        log.openAppend("other.log");  // a log that is off opens nothing more
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Log file missing_folder/x.log could not be opened for write access.\n");
    EXPECT_FALSE(std::filesystem::exists("other.log"));
    EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

TEST_F(MyLogTest, ReopeningClosesTheFirstFileWithoutFooterAndEmptyNamesMeanSyslog) {
    {
        myLog log("first.log");
        log << "first\n";
        // openAppend("") switches to syslog.log. first.log keeps its header and text but gets no
        // footer, and syslog.log's footer shows 0 minutes because the clock never moved.
        log.openAppend("");
        log << "second\n";
    }
    EXPECT_EQ(contents("first.log"), header("01/01/10", "00:00:05", "first.log") + "first\r\n");
    EXPECT_EQ(contents("syslog.log"), header("01/01/10", "00:00:05", "syslog.log") +
                                          "second\r\n\r\n" +
                                          header("01/01/10", "00:00:05", "syslog.log") +
                                          "Execution time: 0 minutes 0 seconds\r\n");
    {
        // Both the default constructor and an empty name truncate syslog.log, so "second" is gone
        // afterwards.
        myLog log;  // the default log truncates syslog.log
        EXPECT_EQ(log.getName(), "syslog.log");
    }
    {
        myLog log("");
        EXPECT_EQ(log.getName(), "syslog.log");
    }
    EXPECT_EQ(contents("syslog.log").find("second\r\n"), std::string::npos);
}

TEST_F(MyLogTest, AppendKeepsTheEarlierContents) {
    {
        myLog log("kept.log");
        log << "old\n";
    }
    const std::string before = contents("kept.log");
    {
        myLog log("other.log");
        log.openAppend("kept.log");
    }
    EXPECT_EQ(contents("kept.log").substr(0, before.size()), before);
    EXPECT_GT(contents("kept.log").size(), before.size());
}

TEST_F(MyLogTest, TextsFromSeveralThreadsStayWhole) {
    {
        myLog log("threads.log");
        auto writer = [&log](char mark) {
            std::string text(200, mark);
            text += '\n';
            for (int i = 0; i < 200; ++i) {
                log.writeText(text);
            }
        };
        std::thread a(writer, 'a');
        std::thread b(writer, 'b');
        a.join();
        b.join();
    }
    std::ifstream in("threads.log", std::ios::binary);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        // getline drops the '\n', so a whole text reads as 200 marks plus "\r". Any interleaving
        // would break the length or the marks, so all 400 lines must be found intact.
        if (line.size() == 201 && (line[0] == 'a' || line[0] == 'b')) {
            std::string expected(200, line[0]);
            expected += '\r';
            EXPECT_EQ(line, expected);
            ++lines;
        }
    }
    EXPECT_EQ(lines, 400);
}

// A line made of two texts with work between them stays whole while another thread writes.
TEST_F(MyLogTest, AHeldLineIsNotBrokenByAnotherThreadsText) {
    {
        myLog log("held.log");
        std::thread other;
        {
            // While the returned object lives, other threads' writeText waits, so "start ...
            // successful" stays one line and "other" follows it.
            const auto line = log.holdLine();
            log.writeText("start ... ");
            std::atomic<pid_t> writing{0};
            other = std::thread([&log, &writing] {
                writing = this_thread_id();
                log.writeText("other\n");
            });
            // The other thread's text waits for the held line.
            EXPECT_TRUE(waits_within(writing, 5000));
            log.writeText("successful\n");
        }
        other.join();
    }
    const std::string text = contents("held.log");
    EXPECT_NE(text.find("start ... successful\r\nother\r\n"), std::string::npos) << text;
}

}  // namespace
