// The Winsock error texts: for every socket call that can fail, the plain-English explanation
// of each error code that the call reports, and a fallback for any code it does not list. The same
// code reads differently after different calls; the texts keep their line breaks and blanks.
#include "server/winsock_texts.h"

#include <cstddef>

#include "platform/socket.h"

namespace {

// One row of a per-call table: an error code and its text. Every text is a string literal, so the
// pointers that lookUp hands out stay valid for the whole run and are never freed by anyone.
struct winsockTextEntry {
    // Compared by plain equality in lookUp. Within each table every code appears once, so the
    // first match is the only match. The rows happen to run in ascending order, but the linear
    // scan does not rely on that.
    int32_t code;
    const char* text;
};

// clang-format off

constexpr winsockTextEntry socketTexts[] = {
    {10024, "No more socket descriptors are available."},  // WSAEMFILE
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still processing a callback function."},  // WSAEINPROGRESS
    {10041, "The specified protocol is the wrong type for this socket."},  // WSAEPROTOTYPE
    {10043, "The specified protocol is not supported."},  // WSAEPROTONOSUPPORT
    {10044, "The specified socket type is not supported in this address family."},  // WSAESOCKTNOSUPPORT
    {10047, "The specified address family is not supported."},  // WSAEAFNOSUPPORT
    {10050, "The network subsystem or the associated service provider has failed."},  // WSAENETDOWN
    {10055, "No buffer space is available. The socket cannot be created."},  // WSAENOBUFS
    {10093, "A successful WSAStartup must occur before using this function."},  // WSANOTINITIALISED
};
// What socket creation reports for a code outside its own table. A code listed only for another
// call still lands here: 10038 after a failed socket creation gives this fallback, though the
// setsockopt table explains that code.
constexpr const char* socketTextsFallback = "unknown problems!";

// For setsockopt. One code can read differently than after socket creation: 10050 here is only
// "The network subsystem has failed.", while the socket table also names the service provider.
constexpr winsockTextEntry setsockoptTexts[] = {
    {10014, "optval is not in a valid part of the process address space or optlen parameter is too small."},  // WSAEFAULT
    {10022, "level is not valid, or the information in optval is not valid."},  // WSAEINVAL
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still processing a callback function."},  // WSAEINPROGRESS
    {10038, "The descriptor is not a socket."},  // WSAENOTSOCK
    {10042, "The option is unknown or unsupported for the specified provider or socket (see SO_GROUP_PRIORITY limitations)."},  // WSAENOPROTOOPT
    {10050, "The network subsystem has failed."},  // WSAENETDOWN
    {10052, "Connection has timed out when SO_KEEPALIVE is set."},  // WSAENETRESET
    {10057, "Connection has been reset when SO_KEEPALIVE is set."},  // WSAENOTCONN
    {10093, "A successful WSAStartup must occur before using this function."},  // WSANOTINITIALISED
};
// This fallback reads "problem" in the singular, unlike every other call's "problems", so a check
// that matches fallback text must use the text of the call in question.
constexpr const char* setsockoptTextsFallback = "unknown problem!";

// For getsockopt: the same codes as setsockopt except 10052 and 10057, which only the setsockopt
// table lists, so after a failed getsockopt those two codes get the fallback.
constexpr winsockTextEntry getsockoptTexts[] = {
    {10014, "One of the optval or the optlen parameters is not a valid part of the user address space, or the optlen parameter is too small."},  // WSAEFAULT
    {10022, "The level parameter is unknown or invalid."},  // WSAEINVAL
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still processing a callback function."},  // WSAEINPROGRESS
    {10038, "The descriptor is not a socket."},  // WSAENOTSOCK
    {10042, "The option is unknown or unsupported by the indicated protocol family."},  // WSAENOPROTOOPT
    {10050, "The network subsystem has failed."},  // WSAENETDOWN
    {10093, "A successful WSAStartup must occur before using this function."},  // WSANOTINITIALISED
};
constexpr const char* getsockoptTextsFallback = "unknown problems!";

// For bind. Multi-line entries are adjacent literals that the compiler joins, so the embedded "\n"
// marks are the only line breaks a text carries. The 10022 text ends with a blank, which is kept
// and reaches the message as is.
constexpr winsockTextEntry bindTexts[] = {
    // WSAEFAULT
    {10014, "The name or the namelen parameter is not a valid part of\n"
            "the user address space, the namelen parameter is too small,\n"
            "the name parameter contains incorrect address format for the\n"
            "associated address family, or the first two bytes of the memory\n"
            "block specified by name does not match the address family\n"
            "associated with the socket descriptor s."},
    {10022, "The socket is already bound to an address. "},  // WSAEINVAL
    // WSAEINPROGRESS
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the\n"
            "service provider is still processing a callback function."},
    {10038, "The descriptor is not a socket."},  // WSAENOTSOCK
    // WSAEADDRINUSE
    {10048, "A process on the machine is already bound to the same\n"
            "fully-qualified address and the socket has not been marked\n"
            "to allow address re-use with SO_REUSEADDR. For example,\n"
            "IP address and port are bound in the af_inet case"},
    {10049, "The specified address is not a valid address for this machine."},  // WSAEADDRNOTAVAIL
    {10050, "The network subsystem has failed."},  // WSAENETDOWN
    {10055, "Not enough buffers available, too many connections."},  // WSAENOBUFS
    {10093, "A successful WSAStartup must occur before using this function."},  // WSANOTINITIALISED
};
// Bind's fallback, for instance for 10013, which only the send table lists.
constexpr const char* bindTextsFallback = "unknown problems!";

// For listen. Here 10022 means the socket was never bound, the opposite of bind's 10022 ("already
// bound"), so the call must be known before a code can be turned into text.
constexpr winsockTextEntry listenTexts[] = {
    {10022, "The socket has not been bound with bind."},  // WSAEINVAL
    {10024, "No more socket descriptors are available."},  // WSAEMFILE
    // WSAEINPROGRESS
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the service\n"
            "provider is still processing a callback function."},
    {10038, "The descriptor is not a socket."},  // WSAENOTSOCK
    {10045, "The referenced socket is not of a type that supports the listen operation."},  // WSAEOPNOTSUPP
    // WSAEADDRINUSE
    {10048, "The socket's local address is already in use and the socket was\n"
            "not marked to allow address reuse with SO_REUSEADDR. This error\n"
            "usually occurs during execution of the bind function, but could\n"
            "be delayed until this function if the bind was to a partially\n"
            "wild-card address (involving ADDR_ANY) and if a specific address\n"
            "needs to be \"committed\" at the time of this function."},
    {10050, "The network subsystem has failed."},  // WSAENETDOWN
    {10055, "No buffer space is available."},  // WSAENOBUFS
    {10056, "The socket is already connected."},  // WSAEISCONN
    {10093, "A successful WSAStartup must occur before using this function."},  // WSANOTINITIALISED
};
// Listen's fallback, for any code outside the ten that its table lists.
constexpr const char* listenTextsFallback = "unknown problems!";

// For accept. 10035 is listed: its text says that a nonblocking socket had no pending connection,
// a case that only accept, recv and send explain.
constexpr winsockTextEntry acceptTexts[] = {
    {10004, "A blocking Windows Sockets 1.1 call was canceled through WSACancelBlockingCall."},  // WSAEINTR
    {10014, "The addrlen parameter is too small or addr is not a valid part of the user address space."},  // WSAEFAULT
    {10022, "The listen function was not invoked prior to accept."},  // WSAEINVAL
    {10024, "The queue is nonempty upon entry to accept and there are no descriptors available."},  // WSAEMFILE
    {10035, "The socket is marked as nonblocking and no connections are present to be accepted."},  // WSAEWOULDBLOCK
    // WSAEINPROGRESS
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the\n"
            "service provider is still processing a callback function."},
    {10038, "The descriptor is not a socket."},  // WSAENOTSOCK
    {10045, "The referenced socket is not a type that supports connection-oriented service."},  // WSAEOPNOTSUPP
    {10050, "The network subsystem has failed."},  // WSAENETDOWN
    {10055, "No buffer space is available."},  // WSAENOBUFS
    {10093, "A successful WSAStartup must occur before using this function."},  // WSANOTINITIALISED
};
// Accept's fallback, for any code outside the eleven that its table lists.
constexpr const char* acceptTextsFallback = "unknown problems!";

// For recv, with sixteen codes. The connection-loss codes 10053, 10054, 10058 and 10060 appear
// only here and in the send table.
constexpr winsockTextEntry recvTexts[] = {
    {10004, "The (blocking) call was canceled through WSACancelBlockingCall."},  // WSAEINTR
    {10014, "The buf parameter is not completely contained in a valid part of the user address space."},  // WSAEFAULT
    // WSAEINVAL
    {10022, "The socket has not been bound with bind, or an unknown flag\n"
            "was specified, or MSG_OOB was specified for a socket with\n"
            "SO_OOBINLINE enabled or (for byte stream sockets only) len was zero or negative."},
    {10035, "The socket is marked as nonblocking and the receive operation would block."},  // WSAEWOULDBLOCK
    // WSAEINPROGRESS
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the\n"
            "service provider is still processing a callback function."},
    {10038, "The descriptor is not a socket."},  // WSAENOTSOCK
    {10040, "The message was too large to fit into the specified buffer and was truncated."},  // WSAEMSGSIZE
    // WSAEOPNOTSUPP
    {10045, "MSG_OOB was specified, but the socket is not stream-style\n"
            "such as type SOCK_STREAM, out-of-band data is not supported\n"
            "in the communication domain associated with this socket, or\n"
            "the socket is unidirectional and supports only send operations."},
    {10050, "The network subsystem has failed."},  // WSAENETDOWN
    // WSAENETRESET
    {10052, "The connection has been broken due to the keep-alive activity\n"
            "detecting a failure while the operation was in progress."},
    // WSAECONNABORTED
    {10053, "The virtual circuit was terminated due to a time-out or\n"
            "other failure. The application should close the socket as it is no longer usable."},
    // WSAECONNRESET
    {10054, "The virtual circuit was reset by the remote side executing a\n"
            "\"hard\" or \"abortive\" close. The application should close\n"
            "the socket as it is no longer usable. On a UDP datagram socket\n"
            "this error would indicate that a previous send operation\n"
            "resulted in an ICMP \"Port Unreachable\" message."},
    {10057, "The socket is not connected."},  // WSAENOTCONN
    // WSAESHUTDOWN
    {10058, "The socket has been shut down; it is not possible to recv on a\n"
            "socket after shutdown has been invoked with how set to SD_RECEIVE or SD_BOTH."},
    // WSAETIMEDOUT
    {10060, "The connection has been dropped because of a network\n"
            "failure or because the peer system failed to respond."},
    {10093, "A successful WSAStartup must occur before using this function."},  // WSANOTINITIALISED
};
// Recv's fallback, for any code outside the sixteen that its table lists.
constexpr const char* recvTextsFallback = "unknown problems!";

// For send, the largest table with nineteen codes. 10013 and 10065 appear in no other table. The
// 10035 text ends in a line break, so a message built from it ends with "\n".
constexpr winsockTextEntry sendTexts[] = {
    // WSAEINTR
    {10004, "A blocking Windows Sockets 1.1 call was canceled\n"
            "through WSACancelBlockingCall."},
    // WSAEACCES
    {10013, "The requested address is a broadcast address,\n"
            "but the appropriate flag was not set. Call setsockopt\n"
            "with the SO_BROADCAST parameter to allow the use of the broadcast address."},
    // WSAEFAULT
    {10014, "The buf parameter is not completely contained in a\n"
            "valid part of the user address space."},
    // WSAEINVAL
    {10022, "The socket has not been bound with bind, or an unknown flag\n"
            "was specified, or MSG_OOB was specified for a socket with SO_OOBINLINE enabled."},
    {10035, "The socket is marked as nonblocking and the requested operation would block.\n"},  // WSAEWOULDBLOCK
    // WSAEINPROGRESS
    {10036, "A blocking Windows Sockets 1.1 call is in progress,\n"
            "or the service provider is still processing a callback function."},
    {10038, "The descriptor is not a socket."},  // WSAENOTSOCK
    // WSAEMSGSIZE
    {10040, "The socket is message oriented, and the message is larger\n"
            "than the maximum supported by the underlying transport."},
    // WSAEOPNOTSUPP
    {10045, "MSG_OOB was specified, but the socket is not stream-style\n"
            "such as type SOCK_STREAM, out-of-band data is not supported\n"
            "in the communication domain associated with this socket,\n"
            "or the socket is unidirectional and supports only receive operations."},
    {10050, "The network subsystem has failed."},  // WSAENETDOWN
    // WSAENETRESET
    {10052, "The connection has been broken due to the keep-alive\n"
            "activity detecting a failure while the operation was in progress."},
    // WSAECONNABORTED
    {10053, "The virtual circuit was terminated due to a time-out or \n"
            "other failure. The application should close the socket as it is no longer usable."},
    // WSAECONNRESET
    {10054, "The virtual circuit was reset by the remote side executing a \"hard\" \n"
            "or \"abortive\" close. For UPD sockets, the remote host was unable to\n"
            "deliver a previously sent UDP datagram and responded with a\n"
            "\"Port Unreachable\" ICMP packet. The application should close\n"
            "the socket as it is no longer usable."},
    {10055, "No buffer space is available."},  // WSAENOBUFS
    {10057, "The socket is not connected."},  // WSAENOTCONN
    // WSAESHUTDOWN
    {10058, "The socket has been shut down; it is not possible to send\n"
            "on a socket after shutdown has been invoked with how set\n"
            "to SD_SEND or SD_BOTH."},
    // WSAETIMEDOUT
    {10060, "The connection has been dropped, because of a network failure\n"
            "or because the system on the other end went down without notice."},
    {10065, "The remote host cannot be reached from this host at this time."},  // WSAEHOSTUNREACH
    {10093, "A successful WSAStartup must occur before using this function."},  // WSANOTINITIALISED
};
// Send's fallback, for any code outside the nineteen that its table lists.
constexpr const char* sendTextsFallback = "unknown problems!";
// clang-format on

template <std::size_t count>
const char* lookUp(const winsockTextEntry (&table)[count], const char* fallback, int32_t code) {
    // Linear scan over at most nineteen rows. The array reference lets the template deduce each
    // table's size at compile time, so no end marker or separate length is needed.
    for (const winsockTextEntry& entry : table) {
        // Zero, negative codes and any code that the table does not list fall through to the
        // fallback; no table lists 0.
        if (entry.code == code) {
            return entry.text;
        }
    }
    // The result is never null, because every fallback is a string literal.
    return fallback;
}

}  // namespace

// Picks the call's table and returns lookUp's result. Example: (bind, 10022) gives "The socket is
// already bound to an address. ", while (listen, 10022) gives "The socket has not been bound with
// bind.".
const char* winsockText(winsockCall call, int32_t code) {
    // There is no default label, so compilers that check enum coverage in switches can warn when
    // an enumerator has no case.
    switch (call) {
        case winsockCall::createSocket:
            return lookUp(socketTexts, socketTextsFallback, code);
        case winsockCall::setOption:
            return lookUp(setsockoptTexts, setsockoptTextsFallback, code);
        case winsockCall::getOption:
            return lookUp(getsockoptTexts, getsockoptTextsFallback, code);
        case winsockCall::bind:
            return lookUp(bindTexts, bindTextsFallback, code);
        case winsockCall::listen:
            return lookUp(listenTexts, listenTextsFallback, code);
        case winsockCall::accept:
            return lookUp(acceptTexts, acceptTextsFallback, code);
        case winsockCall::receive:
            return lookUp(recvTexts, recvTextsFallback, code);
        case winsockCall::send:
            return lookUp(sendTexts, sendTextsFallback, code);
    }
    // Reached only when call holds a value outside the eight named enumerators, one made by a
    // cast, say. Such a value gets socket creation's fallback whatever the code.
    return socketTextsFallback;
}

// Used right after a socket call fails. The caller passes a message that already holds its prefix
// and gets back the numeric code.
int32_t appendWinsockError(winsockCall call, std::string& message) {
    // Anything done between the failed call and this read could replace the thread's last error.
    // The string append below may allocate, so the read comes before it.
    const int32_t code = platform::wsa_get_last_error();
    // Appends rather than assigns, so the caller's prefix stays. Nothing is inserted between
    // prefix and text, so the prefix must end with its own separator.
    message += winsockText(call, code);
    // Returns the code that was read, even when the text is a fallback, so the caller still has
    // the exact number.
    return code;
}
