/*
 * Checks that text_mode_streambuf writes each '\n' to the target as "\r\n", whether it comes
 * inside a string, as a single char or as one of two in a row.
 */
#include "platform/text_mode_streambuf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace {

TEST(TextModeStreambuf, StoresEveryNewlineAsCrLf) {
    std::stringbuf target;
    platform::text_mode_streambuf text(&target);
    std::ostream out(&text);
    out << "one\ntwo" << '\n' << 3 << "\n\nend";
    out.flush();
    EXPECT_EQ(target.str(), "one\r\ntwo\r\n3\r\n\r\nend");
}

}  // namespace
