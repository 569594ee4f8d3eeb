// The server's log "server.log": the server's start, accept and connection messages and the
// socket layer's Winsock start and shut-down texts. It is a static object, built before main
// after the locks that it may need, truncated at every start, and given its footer at exit.
//
// Thread safety: several threads write it (server start, the accept thread, client threads
// starting Winsock, socket destructors); each writer hands whole texts to myLog::writeText so
// that no two texts mix.
#pragma once

#include "runtime/my_log.h"

// The file of the server's log.
inline constexpr const char* serverLogName = "server.log";

extern myLog server_log;
