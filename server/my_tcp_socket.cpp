/*
 * Adds the connection life cycle to the option wrapper: the server binds, then listens, then loops
 * on acceptClient, and each accepted handle becomes a new myTcpSocket through the private
 * connected-handle constructor. Bind and listen failures go through failFatally, accept failures
 * are only reported, and connect failures only answer false. callFailure builds the exception for
 * these paths. printSettings reads every option live, so a failing option read there is fatal as
 * well.
 */
#include "server/my_tcp_socket.h"

#include <cstdint>

#include "platform/wait.h"
#include "server/host_lookup.h"
#include "server/socket_failure.h"
#include "server/winsock_startup.h"
#include "server/winsock_texts.h"

namespace {

// Builds the exception without raising it, so each caller chooses whether to report it, return or
// end the process.
myException callFailure(winsockCall call, const char* prefix) {
    std::string message = prefix;
    const int32_t code = appendWinsockError(call, message);
    return myException(code, message);
}

const char* trueOrFalse(bool value) {
    return value ? "true" : "false";
}

void writeLine(std::ostream& out, const std::string& line) {
    // Flushed line by line, so every line written before a fatal option read is already out.
    out << line + "\n" << std::flush;
}

}  // namespace

myTcpSocket::~myTcpSocket() {
    runLoggedWinsockCall("\nsystem shut down ...", platform::wsa_cleanup,
                         "Error: calling WSACleanup()");
    closeHandle();
}

bool myTcpSocket::connectToServer(const std::string& host, int32_t mode) {
    platform::host_entry entry;
    // A host with no addresses counts as a failed look-up; only the first address is tried.
    if (!resolve_host(mode, host, &entry) || entry.addresses.empty()) {
        return false;
    }
    platform::ipv4_endpoint remote;
    remote.address = entry.addresses.front();
    // The socket's own port, so a socket made with the default port connects to the scene port.
    remote.port = port_;
    return platform::connect_socket(handle_, remote) == 0;
}

void myTcpSocket::bindSocket() {
    if (platform::bind_socket(handle_, address_) != 0) {
        failFatally(callFailure(winsockCall::bind, "error calling bind(): \n"));
    }
}

void myTcpSocket::listenToClient() {
    if (platform::listen_socket(handle_, listenBacklog) != 0) {
        failFatally(callFailure(winsockCall::listen, "error calling listen():\n"));
    }
}

myTcpSocket* myTcpSocket::acceptClient(std::string& peerName) {
    platform::ipv4_endpoint peer;
    bool exhaustionReported = false;
    platform::socket_handle connected = platform::invalid_socket;
    for (;;) {
        // Loops only while descriptors are exhausted; any other accept failure leaves with null.
        connected = platform::accept_socket(handle_, &peer);
        if (connected != platform::invalid_socket) {
            break;
        }
        const myException failure = callFailure(winsockCall::accept, "error calling accept(): \n");
        if (failure.getErrorCode() != descriptorsExhausted) {
            failure.report();
            return nullptr;
        }
        // No descriptor left: the connection waits in the backlog until a scene leaves.
        if (!exhaustionReported) {
            failure.report();
            // Keeps a long shortage to one printed failure instead of one every 100 ms.
            exhaustionReported = true;
        }
        platform::sleep_ms(exhaustedAcceptPauseMs);
    }
    // Without it a scene that stops reading would hold its client thread, and with it
    // "execSemaphore", for ever; a failure here leaves the connection as it was.
    platform::set_send_timeout(connected, acceptedSendTimeoutMs);
    // The dotted text is both the look-up key and the fallback name: an address without a host
    // entry is stored as its dotted text.
    const std::string dotted = platform::address_text(peer.address);
    platform::host_entry entry;
    peerName = resolve_host(resolveByAddress, dotted, &entry) ? entry.name : dotted;
    // Ownership passes to the caller; the new object has port 0 and was never bound.
    return new myTcpSocket(connectedHandle{connected});
}

std::ostream& myTcpSocket::printSettings(std::ostream& out) {
    writeLine(out, "");
    writeLine(out, "Summary of socket settings:");
    // The handle is shown as an unsigned number.
    writeLine(out, "   Socket Id:     " + std::to_string(static_cast<uint32_t>(handle_)));
    writeLine(out, "   port #:        " + std::to_string(port_));
    writeLine(out, std::string("   debug:         ") + trueOrFalse(getDebug()));
    writeLine(out, std::string("   reuse addr:    ") + trueOrFalse(getReuseAddr()));
    writeLine(out, std::string("   keep alive:    ") + trueOrFalse(getKeepAlive()));
    writeLine(out, "   send buf size: " + std::to_string(getSendBufSize()));
    writeLine(out, "   recv bug size: " + std::to_string(getReceiveBufSize()));
    writeLine(out, std::string("   blocking:      ") + trueOrFalse(blocking_ != 0));
    writeLine(out, std::string("   linger on:     ") + trueOrFalse(getLingerOnOff()));
    writeLine(out, "   linger seconds: " + std::to_string(getLingerSeconds()));
    writeLine(out, "");
    return out;
}
