// Address space for the page pool: one large range reserved without access, and committed
// (made readable and writable) piece by piece as the pool grows. Committed memory is never
// given back while the process runs.
#pragma once

#include <cstddef>

namespace platform {

// Reserves the range without access. Returns null and sets the last error when refused.
void* reserve_address_space(std::size_t size);

// Makes part of a reserved range readable and writable. Returns false and sets the last error
// when refused. Under LeakSanitizer the committed range is also scanned for pointers to heap
// blocks, as the heap itself is.
bool commit_address_space(void* address, std::size_t size);

}  // namespace platform
