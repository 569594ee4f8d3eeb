/*
 * Maps BSD socket calls onto Winsock-style results. Most calls return 0 or socket_error, and the
 * socket makers return a descriptor or invalid_socket. Most failures store errno, translated by
 * winsock_code, in a thread-local error that wsa_get_last_error reads. Addresses and ports cross
 * the interface in host byte order and are converted only where a sockaddr_in is built or read.
 * recv, sendmsg and accept retry a call interrupted by a signal, and host look-ups run the
 * reentrant resolver with a growing buffer.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Kept apart from platform::last_error: only the socket functions write it, and wsa_get_last_error
// reads it.
thread_local constinit int32_t thread_last_socket_error = 0;

// Counts wsa_startup calls not yet matched by wsa_cleanup. It is atomic so that threads may start
// and clean up at the same time.
std::atomic<int32_t> startup_count{0};

// Stores the Winsock code of the current errno and gives the failure result.
template <class Result>
Result fail_with_errno(Result failure) {
    thread_last_socket_error = winsock_code(errno);
    return failure;
}

// Endpoint values are in host order and the socket API wants network order. So address 0x7F000001
// and port 80 are byte-swapped here, and swapped back in from_sockaddr.
sockaddr_in to_sockaddr(const ipv4_endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    address.sin_addr.s_addr = htonl(endpoint.address);
    return address;
}

ipv4_endpoint from_sockaddr(const sockaddr_in& address) {
    ipv4_endpoint endpoint;
    endpoint.address = ntohl(address.sin_addr.s_addr);
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

// A value outside the enum gives -1; getsockopt or setsockopt then fails, and its errno is
// reported.
int option_name(socket_option option) {
    switch (option) {
        case socket_option::debug:
            return SO_DEBUG;
        case socket_option::reuse_address:
            return SO_REUSEADDR;
        case socket_option::keep_alive:
            return SO_KEEPALIVE;
        case socket_option::send_buffer:
            return SO_SNDBUF;
        case socket_option::receive_buffer:
            return SO_RCVBUF;
    }
    return -1;
}

// Errors of accept that concern only the one pending connection, or the wait itself.
bool accept_error_is_transient(int error) {
    // accept_socket retries these instead of returning them, so a peer that drops out before it is
    // accepted does not end the accepting loop.
    switch (error) {
        case ECONNABORTED:
        case EINTR:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

// A send that found no room: on a blocking socket its send time-out ran out.
bool is_timed_out_send(socket_handle handle, int error) {
    if (error != EAGAIN && error != EWOULDBLOCK) {
        return false;
    }
    // On a non-blocking socket EAGAIN only means no room and keeps its usual translation. A
    // blocking socket can only get it when its SO_SNDTIMEO runs out.
    const int flags = ::fcntl(handle, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

void fill_entry(const hostent& found, host_entry* entry) {
    entry->name = found.h_name != nullptr ? found.h_name : "";
    entry->addresses.clear();
    // Only four-byte IPv4 entries give addresses; any other kind keeps the name and leaves the
    // list empty.
    if (found.h_addrtype != AF_INET || found.h_length != 4) {
        return;
    }
    for (char** item = found.h_addr_list; *item != nullptr; ++item) {
        in_addr address;
        std::memcpy(&address, *item, sizeof address);
        // Stored in host order, like ipv4_endpoint.
        entry->addresses.push_back(ntohl(address.s_addr));
    }
}

// Runs a reentrant look-up with a buffer that grows until the answer fits.
template <class Lookup>
bool look_up_host(Lookup lookup, host_entry* entry) {
    // Starts at 1024 bytes and doubles on each ERANGE: 1024, 2048 and so on up to 1 MiB. An answer
    // that still does not fit then fails like a miss.
    std::vector<char> buffer(1024);
    for (;;) {
        hostent result{};
        hostent* found = nullptr;
        int host_error = 0;
        const int status = lookup(&result, buffer.data(), buffer.size(), &found, &host_error);
        if (status == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A zero status with a null result means the resolver found no such host.
        if (status != 0 || found == nullptr) {
            return false;
        }
        fill_entry(*found, entry);
        return true;
    }
}

}  // namespace

int32_t wsa_get_last_error() {
    return thread_last_socket_error;
}

void wsa_set_last_error(int32_t code) {
    thread_last_socket_error = code;
}

// Unlisted errno values pass through unchanged. Some pairs share one code, so EMFILE and ENFILE,
// or ECONNRESET and EPIPE, read back alike.
int32_t winsock_code(int errno_value) {
    switch (errno_value) {
        case EINTR:
            return 10004;
        case EACCES:
            return 10013;
        case EFAULT:
            return 10014;
        case EINVAL:
            return 10022;
        case EMFILE:
        case ENFILE:
            return 10024;
        case EAGAIN:
            return 10035;
        case EINPROGRESS:
            return 10036;
        case EALREADY:
            return 10037;
        case ENOTSOCK:
        case EBADF:
            return 10038;
        case EMSGSIZE:
            return 10040;
        case ENOPROTOOPT:
            return 10042;
        case EPROTONOSUPPORT:
            return 10043;
        case EOPNOTSUPP:
            return 10045;
        case EAFNOSUPPORT:
            return 10047;
        case EADDRINUSE:
            return 10048;
        case EADDRNOTAVAIL:
            return 10049;
        case ENETDOWN:
            return 10050;
        case ENETUNREACH:
            return 10051;
        case ENETRESET:
            return 10052;
        case ECONNABORTED:
            return wsa_connection_aborted;
        case ECONNRESET:
        case EPIPE:
            return wsa_connection_reset;
        case ENOBUFS:
        case ENOMEM:
            return 10055;
        case EISCONN:
            return 10056;
        case ENOTCONN:
            return 10057;
        case ESHUTDOWN:
            return 10058;
        case ETIMEDOUT:
            return 10060;
        case ECONNREFUSED:
            return 10061;
        case EHOSTUNREACH:
            return 10065;
        default:
            return errno_value;
    }
}

// Always succeeds and only counts, so each call needs a matching wsa_cleanup.
int32_t wsa_startup() {
    startup_count.fetch_add(1);
    return 0;
}

int32_t wsa_cleanup() {
    int32_t count = startup_count.load();
    while (count > 0) {
        // Decrements only while the count is above zero, and a failed compare-exchange reloads
        // count, so a racing call is seen. With a count of 1, a first cleanup returns 0; a second
        // sets wsa_not_initialised and returns socket_error.
        if (startup_count.compare_exchange_weak(count, count - 1)) {
            return 0;
        }
    }
    thread_last_socket_error = wsa_not_initialised;
    return socket_error;
}

int32_t wsa_startup_count() {
    return startup_count.load();
}

socket_handle tcp_socket() {
    // SOCK_CLOEXEC keeps the descriptor out of any program this process execs.
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return handle < 0 ? fail_with_errno(invalid_socket) : handle;
}

int32_t close_socket(socket_handle handle) {
    // A close interrupted by a signal has still released the descriptor: never close it again.
    if (::close(handle) != 0 && errno != EINTR) {
        return fail_with_errno(socket_error);
    }
    return 0;
}

int32_t bind_socket(socket_handle handle, const ipv4_endpoint& local) {
    const sockaddr_in address = to_sockaddr(local);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return fail_with_errno(socket_error);
    }
    return 0;
}

int32_t listen_socket(socket_handle handle, int32_t backlog) {
    return ::listen(handle, backlog) != 0 ? fail_with_errno(socket_error) : 0;
}

int32_t connect_socket(socket_handle handle, const ipv4_endpoint& remote) {
    const sockaddr_in address = to_sockaddr(remote);
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return fail_with_errno(socket_error);
    }
    return 0;
}

socket_handle accept_socket(socket_handle handle, ipv4_endpoint* peer) {
    for (;;) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        const int accepted =
            ::accept4(handle, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
        // Transient errors loop back into accept4, so the function returns only with a connection
        // or a lasting failure. peer is written only on success, and only when it was asked for.
        if (accepted < 0) {
            if (accept_error_is_transient(errno)) {
                continue;
            }
            return fail_with_errno(invalid_socket);
        }
        // Without it the connection still works, only slower; a failure here is not reported.
        const int on = 1;
        ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (peer != nullptr) {
            *peer = from_sockaddr(address);
        }
        return accepted;
    }
}

int32_t send_socket(socket_handle handle, const void* data, int32_t length) {
    const send_piece whole{data, length};
    return send_socket_pieces(handle, &whole, 1);
}

// Gathers the pieces into one iovec array and repeats sendmsg until every byte has gone, so a
// short send never reaches the caller. The result is the sum of the lengths, with negative lengths
// counted as zero. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
int32_t send_socket_pieces(socket_handle handle, const send_piece* pieces, int32_t count) {
    iovec parts[max_send_pieces] = {};
    size_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        parts[i].iov_base = const_cast<void*>(pieces[i].data);
        parts[i].iov_len = pieces[i].length > 0 ? static_cast<size_t>(pieces[i].length) : 0;
        total += parts[i].iov_len;
    }
    iovec* next = parts;
    size_t left = total;
    do {
        msghdr message{};
        message.msg_iov = next;
        message.msg_iovlen = static_cast<size_t>(count);
        const ssize_t sent = ::sendmsg(handle, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                // In a do-while, continue jumps to the condition; left is unchanged, so while
                // bytes remain the same sendmsg is tried again.
                continue;
            }
            if (is_timed_out_send(handle, errno)) {
                // Reported as wsa_timed_out rather than as winsock_code's translation of EAGAIN.
                thread_last_socket_error = wsa_timed_out;
                return socket_error;
            }
            return fail_with_errno(socket_error);
        }
        left -= static_cast<size_t>(sent);
        // Steps over what went out: whole parts, then the front of the next one.
        size_t done = static_cast<size_t>(sent);
        // With pieces of 100 and 50 bytes and 120 sent, the first piece is stepped over, leaving
        // done at 20. The second piece then starts 20 bytes in, with 30 left.
        while (count > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    } while (left > 0);
    return static_cast<int32_t>(total);
}

int32_t shutdown_socket(socket_handle handle) {
    // SHUT_RDWR ends both directions; the descriptor stays open until close_socket.
    return ::shutdown(handle, SHUT_RDWR) != 0 ? fail_with_errno(socket_error) : 0;
}

int32_t recv_socket(socket_handle handle, void* buffer, int32_t length) {
    for (;;) {
        // A result of 0 is returned as it is: the peer has closed its side.
        const ssize_t received = ::recv(handle, buffer, static_cast<size_t>(length), 0);
        if (received >= 0) {
            return static_cast<int32_t>(received);
        }
        if (errno != EINTR) {
            return fail_with_errno(socket_error);
        }
    }
}

int32_t get_socket_option(socket_handle handle, socket_option option, int32_t* value) {
    int result = 0;
    socklen_t length = sizeof result;
    if (::getsockopt(handle, SOL_SOCKET, option_name(option), &result, &length) != 0) {
        return fail_with_errno(socket_error);
    }
    *value = result;
    return 0;
}

int32_t set_socket_option(socket_handle handle, socket_option option, int32_t value) {
    const int setting = value;
    if (::setsockopt(handle, SOL_SOCKET, option_name(option), &setting, sizeof setting) != 0) {
        return fail_with_errno(socket_error);
    }
    return 0;
}

int32_t get_socket_linger(socket_handle handle, uint16_t* on, uint16_t* seconds) {
    linger value{};
    socklen_t length = sizeof value;
    if (::getsockopt(handle, SOL_SOCKET, SO_LINGER, &value, &length) != 0) {
        return fail_with_errno(socket_error);
    }
    *on = static_cast<uint16_t>(value.l_onoff);
    *seconds = static_cast<uint16_t>(value.l_linger);
    return 0;
}

int32_t set_socket_linger(socket_handle handle, uint16_t on, uint16_t seconds) {
    linger value{};
    value.l_onoff = on;
    value.l_linger = seconds;
    if (::setsockopt(handle, SOL_SOCKET, SO_LINGER, &value, sizeof value) != 0) {
        return fail_with_errno(socket_error);
    }
    return 0;
}

int32_t set_non_blocking(socket_handle handle, bool non_blocking) {
    int argument = non_blocking ? 1 : 0;
    // FIONBIO takes its flag through a pointer; a non-zero value turns non-blocking mode on.
    return ::ioctl(handle, FIONBIO, &argument) != 0 ? fail_with_errno(socket_error) : 0;
}

int32_t get_tcp_no_delay(socket_handle handle, bool* on) {
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &value, &length) != 0) {
        return fail_with_errno(socket_error);
    }
    *on = value != 0;
    return 0;
}

int32_t set_send_timeout(socket_handle handle, uint32_t milliseconds) {
    timeval limit{};
    // Milliseconds are split into seconds and microseconds: 2500 gives 2 seconds and 500000
    // microseconds.
    limit.tv_sec = static_cast<time_t>(milliseconds / 1000);
    limit.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    if (::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
        return fail_with_errno(socket_error);
    }
    return 0;
}

int32_t get_send_timeout(socket_handle handle, uint32_t* milliseconds) {
    timeval limit{};
    socklen_t length = sizeof limit;
    if (::getsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &limit, &length) != 0) {
        return fail_with_errno(socket_error);
    }
    *milliseconds = static_cast<uint32_t>(limit.tv_sec * 1000 + limit.tv_usec / 1000);
    return 0;
}

// After a bind to port 0, this reads back the port the system picked.
int32_t local_endpoint(socket_handle handle, ipv4_endpoint* local) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return fail_with_errno(socket_error);
    }
    *local = from_sockaddr(address);
    return 0;
}

uint32_t address_from_text(const std::string& text) {
    return ntohl(::inet_addr(text.c_str()));
}

std::string address_text(uint32_t address) {
    in_addr value;
    // Takes host order, so 0x7F000001 is written as 127.0.0.1.
    value.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

bool host_by_name(const std::string& name, host_entry* entry) {
    // gethostbyname_r fills the caller's buffer, so this look-up shares no static result with
    // other threads.
    return look_up_host(
        [&name](hostent* result, char* buffer, size_t size, hostent** found, int* host_error) {
            return ::gethostbyname_r(name.c_str(), result, buffer, size, found, host_error);
        },
        entry);
}

bool host_by_address(uint32_t address, host_entry* entry) {
    in_addr value;
    // The address goes to the resolver in network order.
    value.s_addr = htonl(address);
    return look_up_host(
        [&value](hostent* result, char* buffer, size_t size, hostent** found, int* host_error) {
            return ::gethostbyaddr_r(&value, sizeof value, AF_INET, result, buffer, size, found,
                                     host_error);
        },
        entry);
}

int32_t local_host_name(char* buffer, int32_t size) {
    // gethostname writes into the caller's buffer of size bytes.
    return ::gethostname(buffer, static_cast<size_t>(size)) != 0 ? fail_with_errno(socket_error)
                                                                 : 0;
}

}  // namespace platform
