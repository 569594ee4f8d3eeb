/*
 * Reserves an inaccessible address range with mmap, then opens parts of it for reading and writing
 * with mprotect, and can register such parts with LeakSanitizer.
 */
#include "platform/virtual_memory.h"

#include <sys/mman.h>

#include <cerrno>

#include "platform/errors.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

void* reserve_address_space(std::size_t size) {
    // PROT_NONE with MAP_NORESERVE claims only addresses, taking no memory until committed.
    void* address =
        mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (address == MAP_FAILED) {
        return fail_with(errno, static_cast<void*>(nullptr));
    }
    return address;
}

bool commit_address_space(void* address, std::size_t size) {
    // mprotect requires a page-aligned address.
    if (mprotect(address, size, PROT_READ | PROT_WRITE) != 0) {
        return fail_with(errno, false);
    }
    return true;
}

void scan_for_heap_pointers([[maybe_unused]] void* address, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_register_root_region(address, size);
#endif
}

}  // namespace platform
