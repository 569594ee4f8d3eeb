// A text log file with a fixed frame: a header line with the UTC date, time and file name when
// a file is opened, and at destruction the header line again with the execution time since the
// log object was made. Users write between them with the stream operators; every newline is
// stored as CR LF.
//
// A log whose file cannot be opened says so once on standard output and turns itself off
// (state 4): no header, no footer, and the users' writes are dropped.
//
// Thread safety: a single put of the stream (one text, one character) is never mixed with
// another thread's; writeText makes a whole text one put, under the log's lock. A writer whose
// line is made of several texts with work between them (a start-up and its "successful") holds
// the lock for the whole line with holdLine, so that no other thread's text breaks it. The
// header and the footer are written under the same lock. Formatting state of the stream (width,
// precision) is shared, so writers from several threads should format into a string first and
// hand it to writeText.
#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/text_mode_streambuf.h"

class myLog : public std::ofstream {
  public:
    // The log state from which on a log opens no file and writes no frame.
    static constexpr int32_t stateOff = 4;

    // Opens "syslog.log", truncating it.
    myLog();
    // Opens the named file (or "syslog.log" for an empty name), truncating it.
    explicit myLog(const std::string& name);
    myLog(const std::string& name, int32_t state);
    // Writes the footer (state below 4) and closes the file.
    ~myLog() override;

    myLog(const myLog&) = delete;
    myLog& operator=(const myLog&) = delete;

    void openDefault();
    void openLog(const std::string& name);
    // Opens the named file (or "syslog.log") for appending; the old file gets no footer.
    void openAppend(const std::string& name);

    // Writes the header line and an empty line; with the execution time, that line follows.
    void writeHeader(bool withExecutionTime);

    // mode 0: "DATE: mm/dd/yy - hh:mm:ss" and the name right-aligned in 30 characters.
    // mode 1: "mm.dd.yy - hh-mm-ss", a form that fits in a file name.
    std::string timeStamp(int mode) const;

    // "Execution time: M minutes S seconds" since the log was made.
    std::string executionTime() const;
    void elapsedTime(int64_t* minutes, int64_t* seconds) const;

    // Writes the text as one put and flushes; dropped while the log is off or failed.
    void writeText(const std::string& text);

    // Appends one text to the named log file (or "syslog.log"), framed as every log is: the
    // header line, the text, the footer. What the file held stays.
    static void appendEntry(const std::string& name, const std::string& text);

    // Keeps every other thread's texts out of the log while the returned guard lives; this
    // thread's writeText calls go on.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> holdLine() {
        return std::unique_lock<std::recursive_mutex>(lineMutex_);
    }

    const std::string& getName() const { return name_; }
    int32_t getState() const { return state_; }

    // The clock of every log: seconds since 1970 UTC. Tests replace it; null restores the
    // system clock.
    using clockFunction = int64_t (*)();
    static void setClock(clockFunction clock);

  private:
    enum class openMode { write, append };
    // A log that has opened no file yet.
    struct unopened {};
    explicit myLog(unopened);
    void openFile(const std::string& name, openMode mode);
    static int64_t now();

    platform::text_mode_streambuf textBuffer_;
    std::recursive_mutex lineMutex_;
    std::string name_;
    int32_t state_ = 1;
    int64_t startTime_ = 0;
};
