/*
 * Keeps a log file whose writes go through a text-mode buffer laid over the stream's own file
 * buffer. Each constructor installs that buffer and records the start time, and all but the
 * unopened one open a file at once. openFile writes the header after every successful open, and
 * the destructor writes the frame's closing lines before closing. Once state_ reaches stateOff,
 * openFile, writeHeader and writeText return at once, so a log that failed to open drops
 * everything. Times come from now(), which uses the clock set by setClock when there is one.
 */
#include "runtime/my_log.h"

#include <atomic>
#include <cstdio>
#include <iostream>

#include "platform/clock.h"

namespace {

const char* const defaultLogName = "syslog.log";

std::atomic<myLog::clockFunction> logClock{nullptr};

}  // namespace

myLog::myLog() : textBuffer_(std::ofstream::rdbuf()) {
    // Stream operators now write through textBuffer_, while ofstream::rdbuf() still returns the
    // file buffer, so open, close and is_open keep working on the file.
    std::ios::rdbuf(&textBuffer_);
    startTime_ = now();
    openDefault();
}

myLog::myLog(const std::string& name) : myLog(name, 1) {}

myLog::myLog(unopened) : textBuffer_(std::ofstream::rdbuf()) {
    std::ios::rdbuf(&textBuffer_);
    startTime_ = now();
}

// Built unopened so that no file is truncated; openAppend keeps the contents and writes the
// header, and this local's destructor adds the footer.
void myLog::appendEntry(const std::string& name, const std::string& text) {
    myLog log{unopened{}};
    log.openAppend(name);
    log.writeText(text);
}

myLog::myLog(const std::string& name, int32_t state) : textBuffer_(std::ofstream::rdbuf()) {
    std::ios::rdbuf(&textBuffer_);
    startTime_ = now();
    state_ = state;
    openLog(name);
}

myLog::~myLog() {
    // The footer is written under the line lock so that no other thread's text falls inside it;
    // clear() resets error flags so an earlier failure does not drop it.
    const auto line = holdLine();
    if (state_ < stateOff) {
        clear();
        *this << '\n';
        flush();
        writeHeader(true);
    }
    close();
    // textBuffer_ is a member and is destroyed before the ofstream base, so the stream is pointed
    // back at its own file buffer first.
    std::ios::rdbuf(std::ofstream::rdbuf());
}

void myLog::setClock(clockFunction clock) {
    logClock.store(clock);
}

int64_t myLog::now() {
    // The pointer is loaded once, so the null check and the call use the same clock even if
    // setClock runs meanwhile.
    const clockFunction clock = logClock.load();
    return clock != nullptr ? clock() : platform::utc_seconds_now();
}

void myLog::openDefault() {
    openFile(defaultLogName, openMode::write);
}

void myLog::openLog(const std::string& name) {
    openFile(name.empty() ? defaultLogName : name, openMode::write);
}

void myLog::openAppend(const std::string& name) {
    openFile(name.empty() ? defaultLogName : name, openMode::append);
}

void myLog::openFile(const std::string& name, openMode mode) {
    if (state_ >= stateOff) {
        return;
    }
    // Opening an already open file stream fails, so the current file is closed first, without a
    // footer.
    if (is_open()) {
        close();
    }
    open(name, mode == openMode::append ? std::ios::out | std::ios::app
                                        : std::ios::out | std::ios::trunc);
    // On failure name_ keeps the previous name and the state turns off, so later headers and
    // writes are dropped.
    if (fail() || bad()) {
        std::cout << "ERROR: Log file " + name + " could not be opened for write access.\n"
                  << std::flush;
        state_ = stateOff;
        return;
    }
    name_ = name;
    writeHeader(false);
}

void myLog::writeHeader(bool withExecutionTime) {
    if (state_ >= stateOff) {
        return;
    }
    const auto line = holdLine();
    // Error flags are cleared so that a failed earlier write does not suppress the header.
    clear();
    *this << timeStamp(0) << '\n';
    flush();
    *this << '\n';
    flush();
    if (withExecutionTime) {
        *this << executionTime() << '\n';
        flush();
    }
}

std::string myLog::timeStamp(int mode) const {
    platform::utc_calendar at{};
    platform::utc_breakdown(now(), &at);
    char date[32];
    char time[32];
    char line[8192];
    if (mode == 1) {
        std::snprintf(date, sizeof date, "%02d.%02d.%02d", at.month, at.day, at.year % 100);
        std::snprintf(time, sizeof time, "%02d-%02d-%02d", at.hour, at.minute, at.second);
        std::snprintf(line, sizeof line, "%s - %s", date, time);
    } else {
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", at.month, at.day, at.year % 100);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", at.hour, at.minute, at.second);
        // snprintf truncates rather than overflows when the name does not fit; a name longer than
        // 30 characters is printed whole, with no padding.
        std::snprintf(line, sizeof line, "DATE: %s - %s%30s", date, time, name_.c_str());
    }
    return line;
}

void myLog::elapsedTime(int64_t* minutes, int64_t* seconds) const {
    // With the test clock this is exact: 125 seconds elapsed gives 2 minutes and 5 seconds.
    const int64_t elapsed = now() - startTime_;
    *minutes = elapsed / 60;
    *seconds = elapsed % 60;
}

std::string myLog::executionTime() const {
    int64_t minutes = 0;
    int64_t seconds = 0;
    elapsedTime(&minutes, &seconds);
    char text[128];
    std::snprintf(text, sizeof text, "Execution time: %d minutes %d seconds",
                  static_cast<int>(minutes), static_cast<int>(seconds));
    return text;
}

void myLog::writeText(const std::string& text) {
    if (state_ >= stateOff) {
        return;
    }
    // The line mutex is recursive, so a caller already holding holdLine can still write here.
    const auto line = holdLine();
    write(text.data(), static_cast<std::streamsize>(text.size()));
    flush();
}
