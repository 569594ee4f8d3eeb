// The Winsock start-up that the server runs in every thread that uses sockets: at server start,
// at the start of the accept thread and of every client thread. Each start-up is counted, and
// each destroyed myTcpSocket ends one of them again.
//
// Thread safety: may run in several threads at once; the start-ups are counted atomically.
#pragma once

// Writes "system started ...", an empty line and "initialize the winsock library ... " to
// "server.log", starts the socket library and writes "successful". A failed start-up is fatal
// with code 0 and "Error: calling WSAStartup()".
void startWinsock();
