#include "server/winsock_startup.h"

#include "platform/socket.h"
#include "server/server_log.h"
#include "server/socket_failure.h"

void startWinsock() {
    server_log.writeText("system started ...\n\ninitialize the winsock library ... ");
    if (platform::wsa_startup() != 0) {
        failFatally(myException(0, "Error: calling WSAStartup()"));
    }
    server_log.writeText("successful\n");
}
