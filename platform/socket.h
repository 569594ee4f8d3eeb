// IPv4 TCP sockets with Winsock's results and error codes.
//
// Every call that fails returns socket_error (or invalid_socket) and stores the Winsock code of
// the failure as the calling thread's last socket error, which wsa_get_last_error reads; a call
// that succeeds leaves it as it was. The Winsock codes come from errno (winsock_code).
//
// A send never raises SIGPIPE: a peer that has gone shows as code 10054. A blocking send that
// waits longer than the socket's send time-out fails with 10060. Calls interrupted by a signal
// are restarted. Addresses and ports are in host byte order throughout.
//
// Thread safety: every function may be called from any thread; one socket is used by one thread
// at a time. The start-up count of wsa_startup/wsa_cleanup is shared by all threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using socket_handle = int32_t;

inline constexpr socket_handle invalid_socket = -1;
inline constexpr int32_t socket_error = -1;

// The Winsock codes that the socket layer's callers act on.
inline constexpr int32_t wsa_connection_aborted = 10053;
inline constexpr int32_t wsa_connection_reset = 10054;
inline constexpr int32_t wsa_timed_out = 10060;
inline constexpr int32_t wsa_not_initialised = 10093;

// inet_addr's result for a text that is not a dotted address.
inline constexpr uint32_t address_none = 0xFFFFFFFFu;
// Every local interface.
inline constexpr uint32_t address_any = 0;
inline constexpr uint32_t address_loopback = 0x7F000001u;

// An IPv4 address and port.
struct ipv4_endpoint {
    uint32_t address = address_any;
    uint16_t port = 0;
};

// A host's official name and its IPv4 addresses.
struct host_entry {
    std::string name;
    std::vector<uint32_t> addresses;
};

// The calling thread's last socket error, and setting it.
int32_t wsa_get_last_error();
void wsa_set_last_error(int32_t code);

// The Winsock code for an errno value; a value without a Winsock counterpart stays as it is.
int32_t winsock_code(int errno_value);

// Counts a start-up of the socket library; always 0.
int32_t wsa_startup();
// Counts a clean-up: 0, or socket_error with 10093 when there is no start-up left to end.
int32_t wsa_cleanup();
// The start-ups not yet cleaned up.
int32_t wsa_startup_count();

// A new TCP socket, or invalid_socket.
socket_handle tcp_socket();

// Closes the socket: 0 or socket_error.
int32_t close_socket(socket_handle handle);

// 0 or socket_error.
int32_t bind_socket(socket_handle handle, const ipv4_endpoint& local);
int32_t listen_socket(socket_handle handle, int32_t backlog);
int32_t connect_socket(socket_handle handle, const ipv4_endpoint& remote);

// Waits for a connection and gives its socket with TCP_NODELAY set (an answer often comes as two
// small messages, and delayed acknowledgements would stall the second), storing the peer's
// address. The errors that belong to the pending connection rather than to the listening socket
// (it went away or its network failed: ECONNABORTED, EPROTO, ENETDOWN, ENOPROTOOPT, EHOSTDOWN,
// ENONET, EHOSTUNREACH, EOPNOTSUPP, ENETUNREACH) and an interrupted wait are not failures: the
// wait goes on. Returns invalid_socket on failure; 10024 when the process or the system has no
// descriptor left.
socket_handle accept_socket(socket_handle handle, ipv4_endpoint* peer);

// Sends all the bytes, completing short sends. Returns the length or socket_error.
int32_t send_socket(socket_handle handle, const void* data, int32_t length);

// One piece of a gathered send; a length of 0 or less sends nothing of it.
struct send_piece {
    const void* data = nullptr;
    int32_t length = 0;
};
// The most pieces that one gathered send takes.
inline constexpr int32_t max_send_pieces = 4;

// Sends the pieces in their order in one system call, completing short sends (only those take
// further calls). Returns the sum of the lengths or socket_error.
// REQUIRES: count is at most max_send_pieces.
int32_t send_socket_pieces(socket_handle handle, const send_piece* pieces, int32_t count);

// Ends the connection both ways while the descriptor stays open: later sends fail with 10054,
// and receives (also one that is waiting) give 0. 0 or socket_error.
int32_t shutdown_socket(socket_handle handle);

// One receive of at most length bytes: the count, 0 when the peer has closed the connection,
// or socket_error.
int32_t recv_socket(socket_handle handle, void* buffer, int32_t length);

// The socket-level options read and written as 4-byte integers.
enum class socket_option { debug, reuse_address, keep_alive, send_buffer, receive_buffer };

// 0 or socket_error.
int32_t get_socket_option(socket_handle handle, socket_option option, int32_t* value);
int32_t set_socket_option(socket_handle handle, socket_option option, int32_t value);
int32_t get_socket_linger(socket_handle handle, uint16_t* on, uint16_t* seconds);
int32_t set_socket_linger(socket_handle handle, uint16_t on, uint16_t seconds);
// Switches the socket between blocking (false) and non-blocking (true) calls.
int32_t set_non_blocking(socket_handle handle, bool non_blocking);
// Whether small sends go out at once (TCP_NODELAY).
int32_t get_tcp_no_delay(socket_handle handle, bool* on);
// How long a blocking send may wait for room in the connection before it fails with 10060;
// 0 for no limit.
int32_t set_send_timeout(socket_handle handle, uint32_t milliseconds);
int32_t get_send_timeout(socket_handle handle, uint32_t* milliseconds);

// The local address that the socket is bound to.
int32_t local_endpoint(socket_handle handle, ipv4_endpoint* local);

// The address of a dotted text, or address_none (also for "255.255.255.255", as inet_addr).
uint32_t address_from_text(const std::string& text);
// The dotted text of an address.
std::string address_text(uint32_t address);

// Host look-ups: false when there is no entry.
bool host_by_name(const std::string& name, host_entry* entry);
bool host_by_address(uint32_t address, host_entry* entry);

// The local host's name into the buffer, zero-terminated when it fits: 0 or socket_error.
int32_t local_host_name(char* buffer, int32_t size);

}  // namespace platform
