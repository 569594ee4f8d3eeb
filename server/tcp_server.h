// The TCP server: the accept thread that lets any number of scenes connect on the scene port,
// and one client thread per scene that reads its messages, acknowledges each one and dispatches
// steps (5) and pending commands (15) to the one controller of the process, one dispatch at a
// time for the whole process.
//
// The road of one step: the client thread reads message 5, takes "execSemaphore", makes the
// controller if there is none, points it at this scene's socket, acknowledges with message 2,
// runs the controller's step (which talks to the scene through its requests), sends message 25
// and releases "execSemaphore". The acknowledgement of a step or a command goes out in one send
// with the dispatch's first message (a request or the reply 25), or on its own when the dispatch
// fails before it sends anything.
//
// Thread safety: "execSemaphore" serialises everything that touches the controller (creating,
// resetting, dispatching, deleting); "coutSemaphore" the accept loop's connection and failure
// texts. The client and thread lists are changed by the accept thread and freed by stop_server,
// both under one small lock of the server's; under it the accept thread re-checks the shutdown
// flag before it hands a connection over, and counts the client thread before it starts it.
//
// Every client thread, whatever ends it, closes its connection's descriptor once as it ends; the
// socket object stays until stop_server. An accepted connection has a send time-out: a scene
// that stops reading loses its connection when a send to it times out, so "execSemaphore" is
// released and the other scenes go on.
#pragma once

#include <cstdint>

class Controller_Server;

// Creates "coutSemaphore" and "execSemaphore", starts Winsock, and starts the accept thread
// (live-thread counter +1). Runs once per process.
void start_server();

// The accept thread. Its parameter is the record "__main_thread"; returns 1. When the shutdown
// flag is set during its start-up it makes no controller and leaves at once.
uint32_t accept_clients(void* parameter);

// A client thread. Its parameter is the client's record; returns 1.
uint32_t serve_client(void* parameter);

// Runs the controller's step, then sends message 25 with one zero byte on its socket.
// REQUIRES: "execSemaphore" is held; the controller's socket is the scene being served.
void dispatch_step(Controller_Server* controller);

// Hands the command to the controller, then sends message 25 with one zero byte on its socket.
// REQUIRES: as dispatch_step.
void dispatch_command(int32_t command, Controller_Server* controller);

// Whether the server may be stopped: the accept thread has finished its start-up (until then it
// uses the records and semaphores that stop_server frees) and no client thread is left (the
// live-thread counter is at most 1). Read under the server's lock, so that a connection that the
// accept thread is handing over is counted.
// REQUIRES: the shutdown flag is set, so that no connection is handed over after the answer.
bool serverIsDrained();

// Frees what the server made: client records and their sockets, thread records, the server's
// semaphores and records, and the controller's start-up semaphores and thread records.
// REQUIRES: serverIsDrained() has answered true.
void stop_server();

// Runs the action while holding "execSemaphore". Returns false without running it when the
// semaphore does not exist (the server has not started or has stopped). Safe against a
// concurrent stop_server.
bool runUnderExecSemaphore(void (*action)());

// Test seam: the points of the accept thread at which a test may hold it. startingUp: before it
// looks up the local host (which may take long). handingOver: a connection has been accepted
// while the server serves and is about to get its client thread.
enum class acceptThreadPoint { startingUp, handingOver };
// Called by the accept thread at each point when set; the server program leaves it null.
// REQUIRES: set before start_server.
extern void (*acceptThreadHold)(acceptThreadPoint point);
