// Test tool: a stream buffer that behaves as a full disk, for saves that must fail part way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ios>
#include <streambuf>

// Passes the first `limit` bytes on and then fails every write, as a full disk does.
class failing_after : public std::streambuf {
  public:
    failing_after(std::streambuf& target, std::size_t limit) : target_(target), limit_(limit) {}

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const auto room = static_cast<std::streamsize>(limit_ - written_);
        const std::streamsize passed = target_.sputn(s, std::min(n, room));
        written_ += static_cast<std::size_t>(passed);
        return passed;
    }
    int sync() override { return target_.pubsync(); }

  private:
    std::streambuf& target_;
    std::size_t limit_;
    std::size_t written_ = 0;
};
