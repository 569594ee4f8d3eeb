// The page pool of the process and its lock.
#pragma once

#include "runtime/my_semaphore.h"

// Guards the page pool. Built before main, before every other ordered static object.
extern mySemaphore memory_manager_semaphore;
