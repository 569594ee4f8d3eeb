/*
 * Defines each thread's hint block, constant-initialised to the declared defaults.
 */
#include "runtime/allocation_hints.h"

thread_local constinit allocation_hints thread_allocation_hints{};
