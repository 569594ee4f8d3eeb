// Text-mode output: a stream buffer that stores every newline as CR LF in the file buffer it
// wraps, as files written in text mode look on the system the logs' readers expect.
//
// Thread safety: each put (one character or one run of characters) is written whole under the
// buffer's own mutex, so two threads never mix the bytes of one put.
#pragma once

#include <mutex>
#include <streambuf>

namespace platform {

class text_mode_streambuf : public std::streambuf {
  public:
    // REQUIRES: target outlives this buffer.
    explicit text_mode_streambuf(std::streambuf* target) : target_(target) {}

    text_mode_streambuf(const text_mode_streambuf&) = delete;
    text_mode_streambuf& operator=(const text_mode_streambuf&) = delete;

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char_type* text, std::streamsize count) override;
    int sync() override;

  private:
    std::streambuf* target_;
    std::mutex mutex_;
};

}  // namespace platform
