// Host look-ups of the server: the peer of an accepted connection, the host of a connect, and the
// local host's name and address that the accept thread shows. A failed look-up gives no entry
// and prints nothing.
//
// Thread safety: may run in several threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/socket.h"

// How resolve_host reads its host text.
inline constexpr int32_t resolveByName = 0;
inline constexpr int32_t resolveByAddress = 1;

// Resolves a host name (resolveByName) or a dotted address (resolveByAddress) to its entry.
// False for another mode, a text that is not a dotted address, or a failed look-up.
bool resolve_host(int32_t mode, const std::string& host, platform::host_entry* entry);

// The entry of the local host's name; false when the name cannot be had or looked up.
bool local_host_info(platform::host_entry* entry);
