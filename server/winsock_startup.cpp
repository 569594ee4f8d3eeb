/*
 * Starts the socket library with its log texts: the text, the call and its "successful" go to the
 * server log as one held piece, and a failed call ends the process.
 */
#include "server/winsock_startup.h"

#include "platform/socket.h"
#include "server/server_log.h"
#include "server/socket_failure.h"

void runLoggedWinsockCall(const char* text, int32_t (*call)(), const char* failure) {
    bool succeeded = false;
    {
        // The text and its "successful" make one piece that no other thread's text breaks.
        const auto line = server_log.holdLine();
        server_log.writeText(text);
        succeeded = call() == 0;
        if (succeeded) {
            server_log.writeText("successful\n");
        }
    }
    // Checked only after the held line is released, so the fatal ending never runs while the line
    // is still held.
    if (!succeeded) {
        failFatally(myException(0, failure));
    }
}

void startWinsock() {
    runLoggedWinsockCall("system started ...\n\ninitialize the winsock library ... ",
                         platform::wsa_startup, "Error: calling WSAStartup()");
}
