/*
 * Builds the runtime's exception from a code and a message, prints it as one flushed block, and
 * turns the thread's last system error into a thrown message.
 */
#include "runtime/my_exception.h"

#include <cstdio>
#include <iostream>

#include "platform/errors.h"

myException::myException(int errorCode, const char* errorText) {
    errorCode_ = errorCode;
    // A null or empty text keeps the default empty message, so a null pointer is never assigned to
    // the string.
    if (errorText != nullptr && errorText[0] != '\0') {
        errorMessage_ = errorText;
    }
}

myException::myException(int errorCode, const std::string& errorText) {
    errorCode_ = errorCode;
    if (!errorText.empty()) {
        errorMessage_ = errorText;
    }
}

void myException::report() const {
    // One text, written at once, so that another thread's output never comes between its lines.
    const std::string text = "Error detect: \n\t\t==> error code: " + std::to_string(errorCode_) +
                             "\n\t\t==> error message: " + errorMessage_ + "\n";
    std::cout << text << std::flush;
}

int appendSystemErrorText(std::string& target) {
    const int code = platform::last_error();
    const std::string text = platform::error_text(code);
    char piece[256];
    // Example: a 300-character system text yields ": " followed by only its first 253 characters.
    std::snprintf(piece, sizeof piece, ": %s", text.c_str());
    target += piece;
    return code;
}

void throwLastError(const std::string& failureText) {
    std::string message = failureText;
    const int code = appendSystemErrorText(message);
    throw myException(code, message);
}
