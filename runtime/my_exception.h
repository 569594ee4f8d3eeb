// The one exception type of the server runtime: an error code and a message.
//
// Failed system calls of the runtime classes, failed socket calls and failed replies of the scene
// protocol are thrown as myException by value. The catcher lets it print itself and decides from
// the code whether to go on.
#pragma once

#include <string>

class myException {
  public:
    // Code 0 and an empty message first; then the code, and the text when it is not empty.
    myException(int errorCode, const char* errorText);
    myException(int errorCode, const std::string& errorText);

    myException(const myException&) = default;
    myException& operator=(const myException&) = default;
    virtual ~myException() = default;

    // Writes three lines to standard output as one text, then flushes: "Error detect: ",
    // "\t\t==> error code: <code>", "\t\t==> error message: <message>". Another thread's output
    // never comes between them.
    virtual void report() const;

    int getErrorCode() const { return errorCode_; }
    const std::string& getErrorMessage() const { return errorMessage_; }

  private:
    int errorCode_ = 0;
    std::string errorMessage_;
};

// Appends ": " and the system's text for the calling thread's last error to the string, the
// whole piece cut to 255 characters. Returns that last error, read before anything else.
int appendSystemErrorText(std::string& target);

// Throws myException with the calling thread's last error and the message made of the fixed
// text followed by the system's text for that error.
[[noreturn]] void throwLastError(const std::string& failureText);
