/*
 * Turns a host text or the local host's name into a host entry through the platform's look-up
 * calls; every failure is answered with false, never thrown.
 */
#include "server/host_lookup.h"

namespace {

// The local host's name takes at most this many bytes and is always zero-terminated.
constexpr int32_t hostNameRoom = 64;

}  // namespace

bool resolve_host(int32_t mode, const std::string& host, platform::host_entry* entry) {
    if (mode == resolveByName) {
        return platform::host_by_name(host, entry);
    }
    if (mode == resolveByAddress) {
        const uint32_t address = platform::address_from_text(host);
        if (address == platform::address_none) {
            return false;
        }
        return platform::host_by_address(address, entry);
    }
    return false;
}

bool local_host_info(platform::host_entry* entry) {
    // One byte beyond the room and zeroed, so the name stays terminated even when the call fills
    // all 64 bytes.
    char name[hostNameRoom + 1] = {};
    if (platform::local_host_name(name, hostNameRoom) != 0) {
        return false;
    }
    return platform::host_by_name(name, entry);
}
