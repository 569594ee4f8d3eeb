#include "server/tcp_server.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <iostream>
#include <list>
#include <mutex>
#include <sstream>
#include <string>

#include "app/process_state.h"
#include "platform/socket.h"
#include "runtime/my_event.h"
#include "runtime/my_exception.h"
#include "runtime/my_semaphore.h"
#include "runtime/my_thread.h"
#include "server/client_record.h"
#include "server/controller_server.h"
#include "server/host_lookup.h"
#include "server/my_tcp_socket.h"
#include "server/scene_message.h"
#include "server/server_log.h"
#include "server/winsock_startup.h"

namespace {

const char* const main_thread_name = "__main_thread";
const char* const cout_semaphore_name = "coutSemaphore";
const char* const exec_semaphore_name = "execSemaphore";

// The address shown when the local host's name does not resolve.
const char* const unresolved_local_address = "0.0.0.0";

// Winsock codes of a connection that the peer aborted or reset: the client thread ends.
constexpr int connection_aborted_code = 10053;
constexpr int connection_reset_code = 10054;

std::atomic<bool> server_started{false};
mySemaphore* cout_semaphore = nullptr;
mySemaphore* exec_semaphore = nullptr;
ClientRecord* main_thread_record = nullptr;
std::atomic<ClientRecord*> listener_record{nullptr};
myThread* accept_thread_record = nullptr;

// Owned by the server, in the order of acceptance; changed only by the accept thread.
std::list<ClientRecord*> client_list;
std::list<myThread*> thread_list;

// Keeps the server's semaphores from being deleted while the console handler uses them.
std::mutex server_semaphores_mutex;

void console_line(const std::string& text) {
    std::cout << text << '\n' << std::flush;
}

void log_line(const std::string& text) {
    server_log.writeText(text + "\n");
}

// The controller, made and reset when there is none.
// REQUIRES: "execSemaphore" is held.
Controller_Server* ensure_controller() {
    if (controller_instance.load() == nullptr && controller_hooks.factory != nullptr) {
        controller_hooks.factory();
        if (Controller_Server* made = controller_instance.load()) {
            made->reset_controller();
        }
    }
    return controller_instance.load();
}

void send_empty(int32_t cmdId, myTcpSocket& socket) {
    myMessage message;
    message.cmd_id = cmdId;
    send_message(message, socket);
}

// Message 25: one zero byte.
void send_done(myTcpSocket& socket) {
    static const uint8_t zero = 0;
    myMessage message;
    message.cmd_id = scene_message_id::done;
    message.borrowPayload(&zero, 1);
    send_message(message, socket);
}

// The local host's name and dotted address as the accept thread shows them. A name that does
// not resolve (common in containers) is shown as the system gives it, with the address 0.0.0.0.
struct local_host {
    std::string name;
    std::string address;
};

local_host describe_local_host() {
    platform::host_entry entry;
    if (local_host_info(&entry) && !entry.addresses.empty()) {
        return {entry.name, platform::address_text(entry.addresses.front())};
    }
    char buffer[256] = {};
    platform::local_host_name(buffer, static_cast<int32_t>(sizeof buffer));
    return {buffer, unresolved_local_address};
}

void write_host_texts(const local_host& host) {
    log_line("");
    log_line("Retrieve the local host name and address:");
    console_line("my localhost (server) information:");
    console_line("\tName:    " + host.name);
    console_line("\tAddress: " + host.address);
    log_line("\t\t==> Name: " + host.name);
    log_line("\t\t==> Address: " + host.address);
}

// How a message's turn ends for the client thread.
enum class turn { next_message, end_thread, connection_gone };

turn dispatch_message(myMessage& message, myTcpSocket& socket, mySemaphore& exec) {
    mySemaphoreLock lock(exec);
    Controller_Server* controller = ensure_controller();
    if (controller != nullptr) {
        controller->setSocket(&socket);
    }
    send_empty(scene_message_id::acknowledgement, socket);
    if (message.cmd_id == scene_message_id::quit) {
        delete_controller();
        return turn::end_thread;
    }
    const bool isStep = message.cmd_id == scene_message_id::step;
    const bool isCommand = message.cmd_id == scene_message_id::pending_command;
    if (!isStep && !isCommand) {
        return turn::next_message;
    }
    try {
        // A command needs its 4 bytes; a shorter one is answered but changes nothing. Without a
        // controller (the factory could not make one) the scene is still answered.
        const bool hasCommand = message.payload != nullptr && message.payload_len >= 4;
        if (controller == nullptr || (isCommand && !hasCommand)) {
            send_done(socket);
        } else if (isStep) {
            dispatch_step(controller);
        } else {
            int32_t command = 0;
            std::memcpy(&command, message.payload, sizeof command);
            dispatch_command(command, controller);
        }
    } catch (const myException& failure) {
        failure.report();
        const int code = failure.getErrorCode();
        if (code == connection_aborted_code || code == connection_reset_code) {
            return turn::connection_gone;
        }
    }
    return turn::next_message;
}

}  // namespace

void dispatch_step(Controller_Server* controller) {
    controller->step();
    send_done(*controller->getSocket());
}

void dispatch_command(int32_t command, Controller_Server* controller) {
    controller->set_pending_command(command);
    send_done(*controller->getSocket());
}

void start_server() {
    if (server_started.exchange(true)) {
        return;
    }
    controller_instance.store(nullptr);
    {
        std::lock_guard<std::mutex> guard(server_semaphores_mutex);
        cout_semaphore = new mySemaphore(cout_semaphore_name);
        exec_semaphore = new mySemaphore(exec_semaphore_name);
    }
    startWinsock();
    main_thread_record = new ClientRecord(nullptr, cout_semaphore, exec_semaphore,
                                          &controller_instance, main_thread_name);
    accept_thread_record = new myThread(accept_clients, main_thread_record);
    accept_thread_record->create();
    live_thread_count.fetch_add(1);
}

uint32_t accept_clients(void* parameter) {
    auto* main_record = static_cast<ClientRecord*>(parameter);
    mySemaphore& cout_lock = *main_record->getCoutSemaphore();
    mySemaphore& exec = *main_record->getExecSemaphore();

    startWinsock();
    const local_host host = describe_local_host();
    write_host_texts(host);

    myTcpSocket listener;
    std::ostringstream settings;
    listener.printSettings(std::cout);
    listener.printSettings(settings);
    server_log.writeText(settings.str());

    listener_record.store(new ClientRecord(&listener, main_record->getCoutSemaphore(), &exec,
                                           main_record->getController(), host.name));

    listener.bindSocket();
    console_line("");
    console_line("server finishes binding process... ");
    log_line("");
    log_line("server finishes binding process... ");

    listener.listenToClient();
    console_line("server is waiting for client calls ... ");
    log_line("server is waiting for client calls ... ");

    {
        mySemaphoreLock lock(exec);
        ensure_controller();
    }

    int connections = 0;
    myTcpSocket* unhanded = nullptr;  // accepted after the shutdown flag was set
    while (!shutdown_flag.load()) {
        std::string peer;
        myTcpSocket* client = listener.acceptClient(peer);
        if (shutdown_flag.load()) {
            unhanded = client;
            break;
        }
        if (client == nullptr) {
            shutdown_flag.store(true);
            mySemaphoreLock lock(cout_lock);
            console_line("");
            console_line("");
            console_line("");
            console_line("UNABLE TO ACCEPT CLIENT!");
            console_line("");
            console_line("exiting...");
            break;
        }
        const std::string name = peer + "-" + std::to_string(connections);
        {
            mySemaphoreLock lock(cout_lock);
            log_line("");
            log_line("==> A client from [" + name + "] is connected!");
            log_line("");
        }
        auto* record = new ClientRecord(client, main_record->getCoutSemaphore(), &exec,
                                        main_record->getController(), name);
        client_list.push_back(record);
        auto* thread = new myThread(serve_client, record);
        thread_list.push_back(thread);
        listener_record.load()->addClient(record);
        thread->create();
        live_thread_count.fetch_add(1);
        ++connections;
    }
    delete unhanded;
    return 1;
}

uint32_t serve_client(void* parameter) {
    auto* record = static_cast<ClientRecord*>(parameter);
    myTcpSocket& socket = *record->getSocket();
    mySemaphore& exec = *record->getExecSemaphore();

    bool connection_gone = false;
    try {
        startWinsock();
        while (!shutdown_flag.load()) {
            {
                mySemaphoreLock lock(exec);
                ensure_controller();
            }
            myMessage message;
            if (receive_message(socket, message) == connection_closed) {
                connection_gone = true;
                break;
            }
            if (shutdown_flag.load()) {
                continue;  // dropped unanswered
            }
            const turn next = dispatch_message(message, socket, exec);
            if (next == turn::end_thread) {
                break;
            }
            if (next == turn::connection_gone) {
                connection_gone = true;
                break;
            }
        }
    } catch (const myException& failure) {
        // Outside a dispatch (an acknowledgement that could not be sent, Winsock start-up):
        // this connection cannot go on.
        failure.report();
    } catch (const std::exception& failure) {
        myException(0,
                    std::string("client thread ended by an unexpected failure: ") + failure.what())
            .report();
    } catch (...) {
        myException(0, "client thread ended by an unexpected failure").report();
    }

    if (shutdown_flag.load()) {
        mySemaphoreLock lock(exec);
        delete_controller();
    }
    // Nobody reads this connection again: give its descriptor back, so that a scene that
    // reconnects again and again cannot exhaust them. The socket object stays until stop_server.
    if (connection_gone) {
        socket.closeConnection();
    }
    record->getEvent()->setEvent();
    live_thread_count.fetch_sub(1);
    return 1;
}

bool run_under_exec_semaphore(void (*action)()) {
    std::lock_guard<std::mutex> guard(server_semaphores_mutex);
    if (exec_semaphore == nullptr) {
        return false;
    }
    mySemaphoreLock lock(*exec_semaphore);
    action();
    return true;
}

void stop_server() {
    for (ClientRecord* record : client_list) {
        delete record->getSocket();
        delete record;
    }
    for (myThread* thread : thread_list) {
        thread->freeAttributes();
        delete thread;
    }
    client_list.clear();
    thread_list.clear();
    {
        std::lock_guard<std::mutex> guard(server_semaphores_mutex);
        delete cout_semaphore;
        delete exec_semaphore;
        cout_semaphore = nullptr;
        exec_semaphore = nullptr;
    }
    delete main_thread_record;
    main_thread_record = nullptr;
    // Its socket belongs to the accept thread.
    delete listener_record.exchange(nullptr);

    delete net_exist_semaphore;
    delete step_completion_semaphore;
    net_exist_semaphore = nullptr;
    step_completion_semaphore = nullptr;
    for (myThread** thread :
         {&keyboard_thread_record, &beep_thread_record, &accept_thread_record}) {
        if (*thread != nullptr) {
            (*thread)->freeAttributes();
            delete *thread;
            *thread = nullptr;
        }
    }
}
