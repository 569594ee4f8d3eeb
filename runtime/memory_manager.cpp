#include "runtime/memory_manager.h"

#include "runtime/static_order.h"

mySemaphore memory_manager_semaphore
    QUINDEL_INIT_ORDER(QUINDEL_INIT_MEMORY_MANAGER_SEMAPHORE)("memory_manager_semaphore");
