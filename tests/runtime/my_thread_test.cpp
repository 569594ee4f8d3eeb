#include "runtime/my_thread.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/thread.h"
#include "platform/wait.h"
#include "runtime/my_exception.h"

namespace {

uint32_t storeParameter(void* parameter) {
    *static_cast<int*>(parameter) += 41;
    return 99;
}

TEST(MyThread, RunsItsRoutineWithItsParameterOnlyOnceCreated) {
    int value = 1;
    myThread thread(storeParameter, &value);
    EXPECT_EQ(thread.getStoredExitCode(), static_cast<uint32_t>(-1));
    EXPECT_EQ(thread.getHandle(), nullptr);
    EXPECT_EQ(value, 1);

    thread.create();
    EXPECT_NE(thread.getHandle(), nullptr);
    EXPECT_NE(thread.getThreadId(), 0u);
    EXPECT_EQ(thread.waitForThread(), platform::wait_object_0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(thread.getExitCode(), 99u);
    thread.freeAttributes();
    thread.freeAttributes();  // a second call finds nothing to free
}

long countThreads() {
    long count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.';
        }
        closedir(tasks);
    }
    return count;
}

long virtualSizeKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stol(line.substr(7));
        }
    }
    return -1;
}

uint32_t countRun(void* parameter) {
    static_cast<std::atomic<int>*>(parameter)->fetch_add(1);
    return 0;
}

TEST(MyThread, AThousandEndedThreadsLeaveNoStacksBehind) {
    const long threadsBefore = countThreads();
    const long sizeBefore = virtualSizeKb();
    std::atomic<int> runs{0};
    for (int i = 0; i < 1000; ++i) {
        myThread thread(countRun, &runs);
        thread.create();
        thread.waitForThread();
    }
    EXPECT_EQ(runs.load(), 1000);
    // The last threads may still be on their way out of the kernel. Threads that earlier tests
    // left on their way out may end meanwhile too, so the count may fall below where it began.
    for (int tries = 0; tries < 500 && countThreads() > threadsBefore; ++tries) {
        platform::sleep_ms(2);
    }
    EXPECT_LE(countThreads(), threadsBefore);
    // A kept stack is at least 8 MB of address space each: 1000 of them would add gigabytes.
    EXPECT_LT(virtualSizeKb() - sizeBefore, 512L * 1024);
}

TEST(MyThread, ControlsThatCannotBePerformedThrowWithTheirTexts) {
    int value = 0;
    myThread thread(storeParameter, &value);
    thread.create();
    thread.waitForThread();
    try {
        thread.suspend();
        FAIL() << "nothing thrown";
    } catch (const myException& caught) {
        EXPECT_EQ(caught.getErrorCode(), ENOTSUP);
        EXPECT_EQ(caught.getErrorMessage(),
                  std::string("SuspendThread() failed: ") + std::strerror(ENOTSUP));
    }
    EXPECT_EQ(thread.resume(), 0);
    EXPECT_EQ(thread.getPriority(), platform::priority_normal);
    thread.setPriority(2);
    EXPECT_EQ(thread.getPriority(), 2);
    thread.setPriorityBoost(true);
    EXPECT_TRUE(thread.getPriorityBoost());
    EXPECT_EQ(thread.setIdealProcessor(1), 0);
    EXPECT_EQ(thread.setIdealProcessor(0), 1);
    uint64_t creation = 0, exit = 0, kernel = 0, user = 0;
    thread.getThreadTimes(&creation, &exit, &kernel, &user);
    EXPECT_GT(creation, 0u);
    EXPECT_GE(exit, creation);
    // The thread has ended: it can no longer be bound to processors.
    EXPECT_THROW(thread.setAffinityMask(1), myException);
}

TEST(MyThread, AControlWithoutAStartedThreadThrows) {
    myThread thread(storeParameter, nullptr);
    try {
        thread.getExitCode();
        FAIL() << "nothing thrown";
    } catch (const myException& caught) {
        EXPECT_EQ(caught.getErrorMessage(),
                  std::string("GetExitCodeThread() failed: ") + std::strerror(EBADF));
    }
}

}  // namespace
