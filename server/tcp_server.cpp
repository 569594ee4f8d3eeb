#include "server/tcp_server.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <list>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/socket.h"
#include "runtime/my_event.h"
#include "runtime/my_exception.h"
#include "runtime/my_semaphore.h"
#include "runtime/my_thread.h"
#include "server/client_record.h"
#include "server/controller_server.h"
#include "server/host_lookup.h"
#include "server/little_endian.h"
#include "server/my_tcp_socket.h"
#include "server/process_state.h"
#include "server/scene_message.h"
#include "server/server_log.h"
#include "server/winsock_startup.h"

namespace {

const char* const mainThreadName = "__main_thread";
const char* const coutSemaphoreName = "coutSemaphore";
const char* const execSemaphoreName = "execSemaphore";

// The address shown when the local host's name does not resolve.
const char* const unresolvedLocalAddress = "0.0.0.0";

std::atomic<bool> serverStarted{false};
mySemaphore* coutSemaphore = nullptr;
mySemaphore* execSemaphore = nullptr;
ClientRecord* mainThreadRecord = nullptr;
myThread* acceptThreadRecord = nullptr;

// The accept thread's bookkeeping, guarded by handoverLock: the accept thread changes it, and
// re-checks the shutdown flag before it does, under the lock; stop_server reads and frees it
// under the lock. So a connection is either handed over, its thread counted, before the server
// can be seen drained, or it is not handed over at all; and nothing that stop_server frees is
// touched by the accept thread after the flag is set.
std::mutex handoverLock;
// Made by the accept thread in its start-up.
ClientRecord* listenerRecord = nullptr;
// Owned by the server, in the order of acceptance.
std::list<ClientRecord*> clientList;
std::list<myThread*> threadList;
// Whether the accept thread has finished its start-up: until then it uses the record
// "__main_thread" and the semaphores without the lock.
bool acceptStartupDone = false;

// Keeps the server's semaphores from being deleted while the console handler uses them.
std::mutex serverSemaphoresMutex;

// Each line one put, so that another thread's output never breaks it.
void consoleLine(const std::string& text) {
    std::cout << text + "\n" << std::flush;
}

void logLine(const std::string& text) {
    server_log.writeText(text + "\n");
}

// The controller, made and reset when there is none.
// REQUIRES: "execSemaphore" is held.
Controller_Server* ensureController() {
    if (controllerInstance.load() == nullptr && controllerHooks.factory != nullptr) {
        controllerHooks.factory();
        if (Controller_Server* made = controllerInstance.load()) {
            made->reset_controller();
        }
    }
    return controllerInstance.load();
}

// Message 2, without a payload: sent at once, or held to go out with the next message.
void acknowledge(myTcpSocket& socket, bool withNextMessage) {
    myMessage message;
    message.cmd_id = sceneMessageId::acknowledgement;
    if (withNextMessage) {
        hold_message(message, socket);
    } else {
        send_message(message, socket);
    }
}

// Message 25: one zero byte.
void sendDone(myTcpSocket& socket) {
    static const uint8_t zero = 0;
    myMessage message;
    message.cmd_id = sceneMessageId::done;
    message.borrowPayload(&zero, 1);
    send_message(message, socket);
}

// The local host's name and dotted address as the accept thread shows them. A name that does
// not resolve (common in containers) is shown as the system gives it, with the address 0.0.0.0.
struct localHost {
    std::string name;
    std::string address;
};

localHost describeLocalHost() {
    platform::host_entry entry;
    if (local_host_info(&entry) && !entry.addresses.empty()) {
        return {entry.name, platform::address_text(entry.addresses.front())};
    }
    char buffer[256] = {};
    platform::local_host_name(buffer, static_cast<int32_t>(sizeof buffer));
    return {buffer, unresolvedLocalAddress};
}

void writeHostTexts(const localHost& host) {
    logLine("");
    logLine("Retrieve the local host name and address:");
    consoleLine("my localhost (server) information:");
    consoleLine("\tName:    " + host.name);
    consoleLine("\tAddress: " + host.address);
    logLine("\t\t==> Name: " + host.name);
    logLine("\t\t==> Address: " + host.address);
}

// What the client thread does once a message has been served.
enum class messageOutcome { serveNextMessage, sceneHasQuit, connectionLost };

messageOutcome serveMessage(myMessage& message, myTcpSocket& socket, mySemaphore& exec) {
    mySemaphoreLock lock(exec);
    Controller_Server* controller = ensureController();
    if (controller != nullptr) {
        controller->setSocket(&socket);
    }
    const bool isStep = message.cmd_id == sceneMessageId::step;
    const bool isCommand = message.cmd_id == sceneMessageId::pendingCommand;
    if (!isStep && !isCommand) {
        acknowledge(socket, false);
        if (message.cmd_id == sceneMessageId::quit) {
            deleteController();
            return messageOutcome::sceneHasQuit;
        }
        return messageOutcome::serveNextMessage;
    }
    // The acknowledgement goes out in one send with the dispatch's first message (a request or
    // the reply 25): the scene, which skips acknowledgements, is woken once for both.
    acknowledge(socket, true);
    messageOutcome outcome = messageOutcome::serveNextMessage;
    try {
        // A command needs its 4 bytes; a shorter one is answered but changes nothing. Without a
        // controller (the factory could not make one) the scene is still answered.
        const bool hasCommand = message.payload != nullptr && message.payload_len >= 4;
        if (controller == nullptr || (isCommand && !hasCommand)) {
            sendDone(socket);
        } else if (isStep) {
            dispatch_step(controller);
        } else {
            dispatch_command(int32FromLittleEndian(message.payload), controller);
        }
    } catch (const myException& failure) {
        failure.report();
        if (endsTheConnection(failure.getErrorCode())) {
            outcome = messageOutcome::connectionLost;
        }
    } catch (...) {
        // The thread ends; its scene still gets the acknowledgement.
        send_held_messages(socket);
        throw;
    }
    // Still held when the dispatch failed before its first message.
    send_held_messages(socket);
    return outcome;
}

void holdAcceptThread(acceptThreadPoint point) {
    if (acceptThreadHold != nullptr) {
        acceptThreadHold(point);
    }
}

// A failed accept shuts the server down: the flag and the failure texts, under "coutSemaphore".
// Nothing when the flag is already set: the server is shutting down, and stop_server may have
// freed the semaphore.
void shutDownAfterFailedAccept(mySemaphore& coutLock) {
    std::lock_guard<std::mutex> guard(handoverLock);
    if (shutdownFlag.load()) {
        return;
    }
    mySemaphoreLock lock(coutLock);
    shutdownFlag.store(true);
    consoleLine("\n\n\nUNABLE TO ACCEPT CLIENT!\n\nexiting...");
}

// Hands the connection to a client thread of its own: the connection texts, the client's record
// in the lists, and the thread, counted before it starts. False, with nothing done, when the
// shutdown flag is set. A thread that cannot start is uncounted and reported, and its scene
// finds the connection closed; its record stays until stop_server.
bool handOver(myTcpSocket* client, const std::string& name, ClientRecord& mainRecord) {
    std::lock_guard<std::mutex> guard(handoverLock);
    if (shutdownFlag.load()) {
        return false;
    }
    {
        mySemaphoreLock lock(*mainRecord.getCoutSemaphore());
        logLine("\n==> A client from [" + name + "] is connected!\n");
    }
    auto* record =
        new ClientRecord(client, mainRecord.getCoutSemaphore(), mainRecord.getExecSemaphore(),
                         mainRecord.getController(), name);
    clientList.push_back(record);
    auto* thread = new myThread(serve_client, record);
    threadList.push_back(thread);
    listenerRecord->addClient(record);
    liveThreadCount.fetch_add(1);
    try {
        thread->create();
    } catch (const myException& failure) {
        liveThreadCount.fetch_sub(1);
        failure.report();
        client->closeConnection();
    }
    return true;
}

}  // namespace

void (*acceptThreadHold)(acceptThreadPoint point) = nullptr;

void dispatch_step(Controller_Server* controller) {
    controller->step();
    sendDone(*controller->getSocket());
}

void dispatch_command(int32_t command, Controller_Server* controller) {
    controller->set_pending_command(command);
    sendDone(*controller->getSocket());
}

void start_server() {
    if (serverStarted.exchange(true)) {
        return;
    }
    controllerInstance.store(nullptr);
    {
        std::lock_guard<std::mutex> guard(serverSemaphoresMutex);
        coutSemaphore = new mySemaphore(coutSemaphoreName);
        execSemaphore = new mySemaphore(execSemaphoreName);
    }
    startWinsock();
    mainThreadRecord = new ClientRecord(nullptr, coutSemaphore, execSemaphore, &controllerInstance,
                                        mainThreadName);
    acceptThreadRecord = new myThread(accept_clients, mainThreadRecord);
    acceptThreadRecord->create();
    liveThreadCount.fetch_add(1);
}

uint32_t accept_clients(void* parameter) {
    auto* mainRecord = static_cast<ClientRecord*>(parameter);
    mySemaphore& coutLock = *mainRecord->getCoutSemaphore();
    mySemaphore& exec = *mainRecord->getExecSemaphore();

    startWinsock();
    holdAcceptThread(acceptThreadPoint::startingUp);
    const localHost host = describeLocalHost();
    writeHostTexts(host);

    myTcpSocket listener;
    std::ostringstream settings;
    listener.printSettings(std::cout);
    listener.printSettings(settings);
    server_log.writeText(settings.str());

    listenerRecord = new ClientRecord(&listener, mainRecord->getCoutSemaphore(), &exec,
                                      mainRecord->getController(), host.name);

    listener.bindSocket();
    consoleLine("");
    consoleLine("server finishes binding process... ");
    logLine("");
    logLine("server finishes binding process... ");

    listener.listenToClient();
    consoleLine("server is waiting for client calls ... ");
    logLine("server is waiting for client calls ... ");

    {
        mySemaphoreLock lock(exec);
        // A console event during the start-up has deleted the controller and set the flag
        // already: no new controller then.
        if (!shutdownFlag.load()) {
            ensureController();
        }
    }
    {
        std::lock_guard<std::mutex> guard(handoverLock);
        acceptStartupDone = true;
    }

    int connections = 0;
    // A connection accepted after the shutdown flag was set gets no client thread; its socket is
    // deleted when the loop ends.
    myTcpSocket* acceptedAfterShutdown = nullptr;
    while (!shutdownFlag.load()) {
        std::string peer;
        myTcpSocket* client = listener.acceptClient(peer);
        if (shutdownFlag.load()) {
            acceptedAfterShutdown = client;
            break;
        }
        if (client == nullptr) {
            shutDownAfterFailedAccept(coutLock);
            break;
        }
        holdAcceptThread(acceptThreadPoint::handingOver);
        if (!handOver(client, peer + "-" + std::to_string(connections), *mainRecord)) {
            acceptedAfterShutdown = client;
            break;
        }
        ++connections;
    }
    delete acceptedAfterShutdown;
    return 1;
}

uint32_t serve_client(void* parameter) {
    auto* record = static_cast<ClientRecord*>(parameter);
    myTcpSocket& socket = *record->getSocket();
    mySemaphore& exec = *record->getExecSemaphore();

    try {
        startWinsock();
        while (!shutdownFlag.load()) {
            {
                mySemaphoreLock lock(exec);
                ensureController();
            }
            myMessage message;
            if (receive_message(socket, message) == connectionClosed) {
                break;
            }
            if (shutdownFlag.load()) {
                continue;  // dropped unanswered
            }
            // A scene that has quit, or whose connection is lost, is served no more.
            if (serveMessage(message, socket, exec) != messageOutcome::serveNextMessage) {
                break;
            }
        }
    } catch (const myException& failure) {
        // Outside a dispatch (an acknowledgement that could not be sent, the controller's
        // reset, Winsock start-up): this connection cannot go on.
        failure.report();
    } catch (const std::exception& failure) {
        myException(0,
                    std::string("client thread ended by an unexpected failure: ") + failure.what())
            .report();
    } catch (...) {
        myException(0, "client thread ended by an unexpected failure").report();
    }

    if (shutdownFlag.load()) {
        mySemaphoreLock lock(exec);
        deleteController();
    }
    // Nobody reads this connection again, whatever ended the thread: give its descriptor back at
    // once, so that scenes that come and go cannot exhaust the process's descriptors. The socket
    // object stays until stop_server.
    socket.closeConnection();
    record->getEvent()->setEvent();
    liveThreadCount.fetch_sub(1);
    return 1;
}

bool serverIsDrained() {
    std::lock_guard<std::mutex> guard(handoverLock);
    return acceptStartupDone && liveThreadCount.load() <= 1;
}

bool runUnderExecSemaphore(void (*action)()) {
    std::lock_guard<std::mutex> guard(serverSemaphoresMutex);
    if (execSemaphore == nullptr) {
        return false;
    }
    mySemaphoreLock lock(*execSemaphore);
    action();
    return true;
}

void stop_server() {
    std::lock_guard<std::mutex> guard(handoverLock);
    for (ClientRecord* record : clientList) {
        delete record->getSocket();
        delete record;
    }
    for (myThread* thread : threadList) {
        thread->freeAttributes();
        delete thread;
    }
    clientList.clear();
    threadList.clear();
    {
        std::lock_guard<std::mutex> semaphores(serverSemaphoresMutex);
        delete coutSemaphore;
        delete execSemaphore;
        coutSemaphore = nullptr;
        execSemaphore = nullptr;
    }
    delete mainThreadRecord;
    mainThreadRecord = nullptr;
    // Its socket belongs to the accept thread.
    delete listenerRecord;
    listenerRecord = nullptr;

    delete netExistSemaphore;
    delete stepCompletionSemaphore;
    netExistSemaphore = nullptr;
    stepCompletionSemaphore = nullptr;
    for (myThread** thread : {&keyboardThreadRecord, &beepThreadRecord, &acceptThreadRecord}) {
        if (*thread != nullptr) {
            (*thread)->freeAttributes();
            delete *thread;
            *thread = nullptr;
        }
    }
}
