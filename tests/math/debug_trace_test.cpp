/*
 * Tests the global debug_trace switch and what it writes to stderr. With the switch off, a trace
 * writes nothing. With it on, the text is formatted like printf and cut at debug_trace_length
 * characters. The fixture saves the flag before each test and restores it afterwards, so a test
 * that turns traces on leaves later tests unchanged.
 */
#include "math/debug_trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests that switch the traces on switch them off again.
class DebugTraceTest : public testing::Test {
  protected:
    void SetUp() override { saved_ = debug_trace_enabled; }
    void TearDown() override { debug_trace_enabled = saved_; }

    // Captures stderr around exactly one trace call, so each result holds only that call's text.
    static std::string traced(void (*trace)()) {
        testing::internal::CaptureStderr();
        trace();
        return testing::internal::GetCapturedStderr();
    }

    bool saved_ = false;
};

TEST_F(DebugTraceTest, TracesAreOffAndProduceNoText) {
    EXPECT_FALSE(debug_trace_enabled);
    EXPECT_EQ(traced([] { debug_trace("e: %.7g\t\t", 1.5); }), "");
}

TEST_F(DebugTraceTest, SwitchedOnTraceFormatsItsText) {
    debug_trace_enabled = true;
    EXPECT_EQ(traced([] { debug_trace("e: %.7g\t\t", 1.0f / 3); }), "e: 0.3333333\t\t");
    EXPECT_EQ(traced([] { debug_trace("energies: "); }), "energies: ");
}

TEST_F(DebugTraceTest, LongTextIsCutAtTheTraceLength) {
    debug_trace_enabled = true;
    static const std::string long_text = std::string(200, 'a') + std::string(100, 'b');
    const std::string out = traced([] { debug_trace("%s", long_text.c_str()); });
    // The expected text is the first debug_trace_length characters of the 300.
    EXPECT_EQ(out, long_text.substr(0, debug_trace_length));

    // Text of exactly the trace length must come out whole, not one character short.
    static const std::string exact(debug_trace_length, 'c');
    EXPECT_EQ(traced([] { debug_trace("%s", exact.c_str()); }), exact);
}

}  // namespace
