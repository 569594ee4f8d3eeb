// Address space for the page pool: one large range reserved without access, and committed
// (made readable and writable) piece by piece as the pool grows. Committed memory is never
// given back while the process runs.
#pragma once

#include <cstddef>

namespace platform {

// Reserves the range without access. Returns null and sets the last error when refused.
void* reserve_address_space(std::size_t size);

// Makes part of a reserved range readable and writable. Returns false and sets the last error
// when refused.
bool commit_address_space(void* address, std::size_t size);

// Under LeakSanitizer, has the leak check scan a committed range for pointers to heap blocks, as
// it scans the heap itself, so that a block whose only pointer lies in the range is not taken for
// a leak; elsewhere does nothing. The scan reads the whole range at every check (and at exit), so
// a caller registers only what is in use.
void scan_for_heap_pointers(void* address, std::size_t size);

}  // namespace platform
