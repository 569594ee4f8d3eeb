// Loopback helpers of the network benchmarks: exact reads, connecting, and the plain ping-pong
// against which the server's round trips are compared.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/socket.h"

// Reads exactly length bytes; false when the connection ends first.
bool receive_exactly(platform::socket_handle handle, uint8_t* buffer, int32_t length);

// A connection to the loopback port, tried until it is accepted or about ten seconds passed;
// invalid_socket then.
platform::socket_handle connect_loopback(uint16_t port);

// Times a plain loopback ping-pong: request_size bytes out, reply_size bytes back in one send.
void plain_ping_pong(benchmark::State& state, int32_t request_size, int32_t reply_size);
