/*
 * Checks the exact output of myException::report, that copies and thrown copies keep the code and
 * message, and the two helpers that read the platform's last error. appendSystemErrorText adds ":
 * " plus the system text to a message and returns the code. throwLastError throws with that code
 * and the extended message. reportOf captures stdout around report, so each test compares exact
 * bytes.
 */
#include "runtime/my_exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace {

std::string reportOf(const myException& exception) {
    testing::internal::CaptureStdout();
    exception.report();
    return testing::internal::GetCapturedStdout();
}

TEST(MyException, ReportWritesItsThreeLinesByteForByte) {
    struct Case {
        int code;
        std::string text;
        std::string expected;
    };
    // The cases cover a positive code, a negative code with an empty text, and a text that itself
    // contains a colon. Each case must print the same through the std::string and const char*
    // constructors.
    const Case cases[] = {
        {10054, "error receiving reply from client",
         "Error detect: \n\t\t==> error code: 10054\n\t\t==> error message: error receiving reply "
         "from client\n"},
        {-7, "", "Error detect: \n\t\t==> error code: -7\n\t\t==> error message: \n"},
        {0, std::string("CreateThread() failed: x"),
         "Error detect: \n\t\t==> error code: 0\n\t\t==> error message: CreateThread() failed: "
         "x\n"},
    };
    for (const Case& c : cases) {
        const myException fromString(c.code, c.text);
        const myException fromChars(c.code, c.text.c_str());
        EXPECT_EQ(reportOf(fromString), c.expected);
        EXPECT_EQ(reportOf(fromChars), c.expected);
    }
}

TEST(MyException, ACopyReportsWhatTheOriginalReports) {
    const myException original(10053, "The connection was aborted.");
    myException copy(original);
    EXPECT_EQ(reportOf(copy), reportOf(original));
    try {
        throw copy;
    } catch (const myException& caught) {
        EXPECT_EQ(caught.getErrorCode(), 10053);
        EXPECT_EQ(caught.getErrorMessage(), "The connection was aborted.");
    }
}

TEST(MyException, SystemErrorTextCarriesTheLastErrorOfEntry) {
    // The last error is set just before each call because the helpers read it when they are
    // entered. For example, EACCES gives "CreateSemaphore failed: " followed by strerror(EACCES).
    platform::set_last_error(EACCES);
    std::string message = "CreateSemaphore failed";
    EXPECT_EQ(appendSystemErrorText(message), EACCES);
    EXPECT_EQ(message, std::string("CreateSemaphore failed: ") + std::strerror(EACCES));

    platform::set_last_error(ENOENT);
    try {
        throwLastError("CreateThread() failed");
        FAIL() << "nothing thrown";
    } catch (const myException& caught) {
        EXPECT_EQ(caught.getErrorCode(), ENOENT);
        EXPECT_EQ(caught.getErrorMessage(),
                  std::string("CreateThread() failed: ") + std::strerror(ENOENT));
    }
}

TEST(MyException, SystemErrorTextOfAnUnknownCodeStillBeginsWithColonBlank) {
    // 99999 has no known system text, so only the ": " prefix and a length of at most 255 are
    // checked.
    platform::set_last_error(99999);
    std::string message;
    EXPECT_EQ(appendSystemErrorText(message), 99999);
    EXPECT_THAT(message, testing::StartsWith(": "));
    EXPECT_LE(message.size(), 255u);
}

}  // namespace
