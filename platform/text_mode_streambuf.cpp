/*
 * Copies characters to the wrapped buffer, writing each newline as CR LF, with every put done
 * under one lock. No put area is ever set up, so the base stream buffer sends each single
 * character to overflow and each run to xsputn.
 */
#include "platform/text_mode_streambuf.h"

namespace platform {

namespace {
constexpr char line_end[2] = {'\r', '\n'};
}

text_mode_streambuf::int_type text_mode_streambuf::overflow(int_type character) {
    // An end-of-file value writes nothing and reports success through not_eof.
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    const char c = traits_type::to_char_type(character);
    std::lock_guard<std::mutex> guard(mutex_);
    if (c == '\n') {
        // Both bytes must go through; a partial write reports failure.
        return target_->sputn(line_end, 2) == 2 ? character : traits_type::eof();
    }
    return traits_type::eq_int_type(target_->sputc(c), traits_type::eof()) ? traits_type::eof()
                                                                           : character;
}

std::streamsize text_mode_streambuf::xsputn(const char_type* text, std::streamsize count) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::streamsize written = 0;
    while (written < count) {
        std::streamsize run = 0;
        // Collects the run up to the next newline: for "ab\ncd" the run is 2 bytes, the newline
        // then becomes CR LF and counts as one written character, then a run of 2, giving 5.
        while (written + run < count && text[written + run] != '\n') {
            ++run;
        }
        if (run > 0) {
            const std::streamsize put = target_->sputn(text + written, run);
            written += put;
            if (put != run) {
                // A short write returns the count so far, in which each newline counts as one
                // character, not two.
                return written;
            }
        }
        if (written < count) {  // at a newline
            if (target_->sputn(line_end, 2) != 2) {
                return written;
            }
            ++written;
        }
    }
    return written;
}

int text_mode_streambuf::sync() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Flushes the wrapped buffer under the same lock, so a flush never falls between the bytes of
    // a put.
    return target_->pubsync();
}

}  // namespace platform
