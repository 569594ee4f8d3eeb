// A probe for the tests of the net's lock and of its holders: whether another thread could take
// flexi_semaphore at this moment (it tries without waiting and gives the semaphore back at once).
#pragma once

#include <thread>

#include "runtime/my_flexi_semaphore.h"

inline bool freeForOthers() {
    bool taken = false;
    std::thread probe([&] {
        taken = flexi_semaphore.wait(0);
        if (taken) {
            flexi_semaphore.release();
        }
    });
    probe.join();
    return taken;
}
