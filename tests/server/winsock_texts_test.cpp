/*
 * Checks the texts winsockText gives for a Winsock call and an error code. A code that is not
 * listed falls back to one text per call, and the same code can read differently after different
 * calls. Trailing blanks and line breaks are kept exactly, since reports append these texts
 * directly. appendWinsockError reads the last socket error itself, appends its text, and returns
 * the code.
 */
#include "server/winsock_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/socket.h"

namespace {

const winsockCall allCalls[] = {
    winsockCall::createSocket, winsockCall::setOption, winsockCall::getOption, winsockCall::bind,
    winsockCall::listen,       winsockCall::accept,    winsockCall::receive,   winsockCall::send};

TEST(WinsockTexts, UnlistedCodesGetTheirCallsFallback) {
    for (winsockCall call : allCalls) {
        // setOption's fallback is worded in the singular and every other call's in the plural. The
        // codes 0, 10061 and -1 fall back for every call.
        const std::string expected =
            call == winsockCall::setOption ? "unknown problem!" : "unknown problems!";
        EXPECT_EQ(winsockText(call, 0), expected);
        EXPECT_EQ(winsockText(call, 10061), expected);
        EXPECT_EQ(winsockText(call, -1), expected);
    }
}

TEST(WinsockTexts, OneCodeReadsDifferentlyAfterDifferentCalls) {
    const std::string created = winsockText(winsockCall::createSocket, 10036);
    EXPECT_EQ(created.find('\n'), std::string::npos);
    for (winsockCall call : {winsockCall::bind, winsockCall::accept, winsockCall::receive}) {
        const std::string split = winsockText(call, 10036);
        EXPECT_NE(split.find('\n'), std::string::npos);
        EXPECT_NE(split, created);
    }
    EXPECT_NE(std::string(winsockText(winsockCall::bind, 10048)),
              winsockText(winsockCall::listen, 10048));
}

TEST(WinsockTexts, KeepTheirTrailingBlanksAndLineBreaks) {
    // For bind, code 10022 must end in a period and a blank, exactly as it is appended into
    // messages.
    const std::string bound = winsockText(winsockCall::bind, 10022);
    EXPECT_EQ(bound.back(), ' ');
    EXPECT_EQ(bound.substr(bound.size() - 2), ". ");
    const std::string wouldBlock = winsockText(winsockCall::send, 10035);
    EXPECT_EQ(wouldBlock.back(), '\n');
    const std::string aborted = winsockText(winsockCall::send, 10053);
    EXPECT_NE(aborted.find(" \n"), std::string::npos);
    const std::string reset = winsockText(winsockCall::receive, 10054);
    EXPECT_NE(reset.find("\"hard\""), std::string::npos);
}

TEST(WinsockTexts, AppendReadsTheLastSocketErrorFirst) {
    // The last error is set first and cleared at the end, so later tests do not see 10038.
    platform::wsa_set_last_error(10038);
    std::string message = "get DEBUG option: ";
    EXPECT_EQ(appendWinsockError(winsockCall::getOption, message), 10038);
    EXPECT_EQ(message,
              std::string("get DEBUG option: ") + winsockText(winsockCall::getOption, 10038));
    platform::wsa_set_last_error(0);
}

}  // namespace
