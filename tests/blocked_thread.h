// Test tool: a positive signal that another thread waits. Every lock, semaphore and condition
// variable of the project blocks in a futex wait of the kernel; /proc shows which system call a
// thread sleeps in. A test hands the waiting thread's id over from that thread and waits for the
// signal instead of sleeping a while and hoping that the thread has got to its wait by then.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// The id of the calling thread, as /proc names it.
inline pid_t this_thread_id() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Whether the thread of the /proc directory ("/proc/self/task/ID", say) sleeps in the system call
// of the number now.
inline bool sleeps_in(const std::string& task, long system_call) {
    std::ifstream call(task + "/syscall");
    long number = -1;
    return static_cast<bool>(call >> number) && number == system_call;
}

// Whether the thread of the id sleeps in a futex wait now.
inline bool waits_in_futex(pid_t thread) {
    return sleeps_in("/proc/self/task/" + std::to_string(thread), SYS_futex);
}

// Asks the condition every millisecond until it holds; false when the time runs out first.
template <class Condition>
bool holds_within(int milliseconds, Condition condition) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until the thread sleeps in a futex wait, once it has set its id (this_thread_id()) in
// the atomic; false when the time runs out first (the thread never waited, or it ended).
inline bool waits_within(const std::atomic<pid_t>& thread, int milliseconds) {
    return holds_within(milliseconds,
                        [&thread] { return thread.load() != 0 && waits_in_futex(thread.load()); });
}
