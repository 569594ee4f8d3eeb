// The Winsock start-up that the server runs in every thread that uses sockets: at server start,
// at the start of the accept thread and of every client thread. Each start-up is counted, and
// each destroyed myTcpSocket ends one of them again; both write their texts to "server.log"
// through runLoggedWinsockCall.
//
// Thread safety: may run in several threads at once; the start-ups are counted atomically, and
// each start-up's texts reach "server.log" unbroken by other threads' texts.
#pragma once

#include <cstdint>

// Writes "system started ...", an empty line and "initialize the winsock library ... " to
// "server.log", starts the socket library and writes "successful". A failed start-up is fatal
// with code 0 and "Error: calling WSAStartup()".
void startWinsock();

// Writes the text to "server.log", runs the Winsock call and, when it gives 0, writes
// "successful" and a newline, all as one piece that no other thread's text breaks. A call that
// fails is fatal with code 0 and the failure message.
void runLoggedWinsockCall(const char* text, int32_t (*call)(), const char* failure);
