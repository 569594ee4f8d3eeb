// The Winsock error texts: the plain-English explanation of a failed socket call's error code,
// chosen from a table of its own for each call, so that one code reads differently after a
// failed bind and after a failed recv. They make up the server's socket error reports.
#pragma once

#include <cstdint>
#include <string>

// The socket calls whose failures are explained, one table each.
enum class winsockCall { createSocket, setOption, getOption, bind, listen, accept, receive, send };

// The call's text for the code, or the call's fallback text when its table does not list it.
const char* winsockText(winsockCall call, int32_t code);

// Reads the calling thread's last socket error before anything else, appends the call's text
// for it to the message (which already holds the failure's prefix) and returns that code, from
// which the caller builds its myException.
int32_t appendWinsockError(winsockCall call, std::string& message);
