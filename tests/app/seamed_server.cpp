// Test tool: the server program with its test seams within reach of the command line. It runs
// exactly what the server program runs, after setting what its arguments ask for:
//
//   hold-start               holds the accept thread before it looks up the local host
//   hold-handover            holds the accept thread with the first connection that it accepted,
//                            before the connection gets its client thread
//   descriptors=SOFT:HARD    sets the process's descriptor limits first
//   short-pauses             pauses a hundredth of each of the program's pauses: 10 ms for the
//                            polls of a second, 30 ms after the teardown, 100 ms before the exit
//                            of a fatal socket failure
//
// A held accept thread writes the file "held" into the working directory and goes on once a
// file "release" is there. An argument that it does not understand ends it with exit code 2.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/server_program.h"
#include "server/program_pause.h"
#include "server/tcp_server.h"

namespace {

std::atomic<bool> holdAtStart{false};
std::atomic<bool> holdAtHandover{false};

void holdUntilReleased(acceptThreadPoint point) {
    std::atomic<bool>& wanted =
        point == acceptThreadPoint::startingUp ? holdAtStart : holdAtHandover;
    if (!wanted.exchange(false)) {
        return;
    }
    std::ofstream("held").close();
    while (!std::filesystem::exists("release")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void pauseAHundredth(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 100));
}

bool setDescriptorLimits(const char* limits) {
    char* end = nullptr;
    rlimit limit{};
    limit.rlim_cur = std::strtoul(limits, &end, 10);
    if (*end != ':') {
        return false;
    }
    limit.rlim_max = std::strtoul(end + 1, &end, 10);
    return *end == '\0' && setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* const descriptors = "descriptors=";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "hold-start") == 0) {
            holdAtStart = true;
        } else if (std::strcmp(argv[i], "hold-handover") == 0) {
            holdAtHandover = true;
        } else if (std::strcmp(argv[i], "short-pauses") == 0) {
            programPauseHook = pauseAHundredth;
        } else if (std::strncmp(argv[i], descriptors, std::strlen(descriptors)) == 0 &&
                   setDescriptorLimits(argv[i] + std::strlen(descriptors))) {
            continue;
        } else {
            std::fprintf(stderr, "seamed server: cannot use the argument %s\n", argv[i]);
            return 2;
        }
    }
    acceptThreadHold = holdUntilReleased;
    return run_server_program();
}
