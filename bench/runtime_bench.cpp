// Costs of the runtime's locks: the net's re-entrant lock is entered around every redraw, data
// line and net operation, often nested.
#include <benchmark/benchmark.h>

#include "runtime/my_flexi_semaphore.h"
#include "runtime/my_semaphore.h"

static void BM_SemaphoreWaitRelease(benchmark::State& state) {
    mySemaphore semaphore("bench_semaphore");
    for (auto _ : state) {
        semaphore.wait();
        semaphore.release();
    }
}
BENCHMARK(BM_SemaphoreWaitRelease);

static void BM_FlexiLockNested(benchmark::State& state) {
    for (auto _ : state) {
        flexi_lock();
        flexi_lock();
        flexi_unlock();
        flexi_unlock();
    }
}
BENCHMARK(BM_FlexiLockNested);
