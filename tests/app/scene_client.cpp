/*
 * Test harness for driving the server over loopback TCP. ServerProcess spawns a server program in
 * a fresh temporary directory, with stdout and stderr both captured in console.txt. A test can
 * then wait for the listening message, signal the server, collect its exit code, and read its
 * files and its /proc entries. SceneClient connects to a port and sends and receives raw bytes
 * against deadlines. ServerProcess declares its ScenePortClaim first, so the cross-process lock is
 * taken before the directory is made and released only after the destructor has killed the server
 * and removed the directory.
 */
#include "tests/app/scene_client.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/blocked_thread.h"
#include "tests/socket_receive.h"

// The environment of this process, which server_environment copies and extends for the server.
extern char** environ;

namespace {

using steady = std::chrono::steady_clock;

// Test runs on one machine (a developer's and a check run, say) share the scene port: they take
// turns through an exclusive lock on this file, held while any server of this program exists.
const char* const scene_port_lock_path = "/tmp/quindel_scene_port_1230.lock";
// The lock file's descriptor while a claim is held; -1 when no claim is held or the open failed.
int scene_port_lock_fd = -1;
// The number of claims alive in this process. Only the first one opens and locks the file, and
// only the last one unlocks and closes it.
int scene_port_users = 0;

void acquire_scene_port() {
    // Post-increment compares the old count: 0→1 takes the lock, while 1→2 only counts. If open
    // fails, the count still rises and the claim goes ahead without a lock. LOCK_EX blocks until
    // another process releases its lock.
    if (scene_port_users++ == 0) {
        scene_port_lock_fd = ::open(scene_port_lock_path, O_RDWR | O_CREAT, 0666);
        if (scene_port_lock_fd >= 0) {
            flock(scene_port_lock_fd, LOCK_EX);
        }
    }
}

void release_scene_port() {
    // Pre-decrement: 2→1 keeps the lock, and only 1→0 unlocks and closes the file.
    if (--scene_port_users == 0 && scene_port_lock_fd >= 0) {
        flock(scene_port_lock_fd, LOCK_UN);
        ::close(scene_port_lock_fd);
        scene_port_lock_fd = -1;
    }
}

}  // namespace

ScenePortClaim::ScenePortClaim() {
    acquire_scene_port();
}

ScenePortClaim::~ScenePortClaim() {
    release_scene_port();
}

// Each pointer points into a word's buffer, so changing or destroying the words invalidates the
// array; the trailing null ends it. Example: {"a","b"} gives three entries. The reference is
// non-const because data() gives char* only for non-const strings.
std::vector<char*> c_string_array(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// A later setting of an option wins over an earlier one.
std::vector<std::string> server_environment() {
    // With sanitizer_exit_code 86, this is "exitcode=86".
    const std::string exitCode = "exitcode=" + std::to_string(sanitizer_exit_code);
    std::vector<std::string> environment;
    bool asan = false;
    bool ubsan = false;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        // rfind from position 0 is a starts-with test. Appending puts this exitcode last, so it
        // overrides one the user set: "ASAN_OPTIONS=halt_on_error=1" becomes
        // "ASAN_OPTIONS=halt_on_error=1:exitcode=86".
        if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
            text += ":" + exitCode;
            asan = true;
        } else if (text.rfind("UBSAN_OPTIONS=", 0) == 0) {
            text += ":" + exitCode;
            ubsan = true;
        }
        environment.push_back(text);
    }
    // A sanitizer whose options are absent from the environment gets a variable of its own that
    // holds only the exit code.
    if (!asan) {
        environment.push_back("ASAN_OPTIONS=" + exitCode);
    }
    if (!ubsan) {
        environment.push_back("UBSAN_OPTIONS=" + exitCode);
    }
    return environment;
}

SceneClient::SceneClient(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect leaves fd_ at -1, so connected() is false and close() does nothing.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    int on = 1;
    // TCP_NODELAY sends small writes at once instead of holding them back to coalesce, so a step's
    // short messages are not delayed.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

SceneClient::~SceneClient() {
    close();
}

void SceneClient::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void SceneClient::send(const byte_string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes writing to a closed peer return an error instead of raising SIGPIPE,
        // which would end the test program. The loop covers partial sends; on an error it gives up
        // silently, and a test notices at its next receive.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

byte_string SceneClient::receive(std::size_t count, int timeoutMs) {
    return receive_count_before(fd_, count, steady::now() + std::chrono::milliseconds(timeoutMs));
}

bool SceneClient::silentFor(int timeoutMs) {
    // At most one byte is read, and a byte that does arrive is consumed, lost to later receives.
    uint8_t byte;
    // Silent: nothing came, or the server closed or reset its end before anything came.
    return receive_before(fd_, &byte, 1, steady::now() + std::chrono::milliseconds(timeoutMs))
               .end != receive_end::received;
}

bool SceneClient::closedUnansweredWithin(int timeoutMs) {
    uint8_t byte;
    const receive_end end =
        receive_before(fd_, &byte, 1, steady::now() + std::chrono::milliseconds(timeoutMs)).end;
    // Only a close or a failure counts; a time-out and an arriving byte both give false.
    return end == receive_end::closed || end == receive_end::failed;
}

ServerProcess::ServerProcess() : ServerProcess(QUINDEL_SERVER_PATH) {}

ServerProcess::ServerProcess(std::string program, std::vector<std::string> leadingArguments)
    : program_(std::move(program)), leadingArguments_(std::move(leadingArguments)) {
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the directory. On
    // failure the constructor throws, so no object exists without a directory.
    char pattern[] = "/tmp/quindel_server_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("no temporary directory");
    }
    directory_ = pattern;
}

ServerProcess::~ServerProcess() {
    // Kills and reaps a server that still runs, so no child outlives the object; one that ended
    // was reaped already by waitForExit.
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(directory_, ignored);
}

void ServerProcess::start(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes into the directory, so files that the server opens by relative name land
    // there; addchdir_np is a glibc extension.
    posix_spawn_file_actions_addchdir_np(&actions, directory_.c_str());
    const std::string console = directory_ + "/console.txt";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, console.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after stdout is opened, so stderr writes into the same console.txt.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // argv[0] is the program path, followed by the leading arguments and then this start's
    // arguments.
    std::vector<std::string> words = {program_};
    words.insert(words.end(), leadingArguments_.begin(), leadingArguments_.end());
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argumentPointers = c_string_array(words);
    std::vector<std::string> environment = server_environment();
    std::vector<char*> environmentPointers = c_string_array(environment);
    // Cleared so that after a restart waitForExit waits on the new child instead of returning the
    // old child's cached status.
    ended_ = false;
    // posix_spawn does not search PATH, so program_ must be a path. On failure pid_ becomes -1,
    // which waitUntilListening reports as "the server did not start".
    if (posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argumentPointers.data(),
                    environmentPointers.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

std::string ServerProcess::waitUntilListening(int timeoutMs) {
    const auto deadline = steady::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Read before the exit test, so that the last words of a server that ended are seen.
        const std::string text = console();
        // Checked first, so a console that shows both the listening line and code 10048 counts as
        // listening.
        if (text.find("server is waiting for client calls") != std::string::npos) {
            return "";
        }
        if (text.find("==> error code: 10048") != std::string::npos) {
            return "port 1230 busy:\n" + text;
        }
        if (pid_ <= 0) {
            return "the server did not start";
        }
        // A zero time-out means one non-blocking waitpid; -1 means the server still runs.
        const int exitCode = waitForExit(0);
        if (exitCode != -1) {
            return "the server ended with " + std::to_string(exitCode) + " before it listened:\n" +
                   text;
        }
        if (steady::now() >= deadline) {
            return "the server did not listen within " + std::to_string(timeoutMs) + " ms:\n" +
                   text;
        }
        // The console is polled every 20 ms until the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Call only after start succeeded: pid_ must name the server.
void ServerProcess::signal(int signalNumber) {
    ::kill(pid_, signalNumber);
}

// Once the child is reaped, ended_ keeps status_, so later calls return the same code at once.
// Example: a server killed by SIGKILL (9) gives 137; with timeoutMs 0 there is one check.
int ServerProcess::waitForExit(int timeoutMs) {
    const auto deadline = steady::now() + std::chrono::milliseconds(timeoutMs);
    while (!ended_) {
        const pid_t done = waitpid(pid_, &status_, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            break;
        }
        if (steady::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status_)) {
        return WEXITSTATUS(status_);
    }
    return 128 + WTERMSIG(status_);
}

bool ServerProcess::running() {
    return waitForExit(0) == -1;
}

std::string ServerProcess::path(const std::string& name) const {
    return directory_ + "/" + name;
}

std::string ServerProcess::file(const std::string& name) const {
    // A missing file gives an empty string; binary mode keeps CR characters.
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ServerProcess::waitForFile(const std::string& name, int timeoutMs) const {
    const auto deadline = steady::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 10 ms and tests only existence, so the file may still be being written.
    while (!std::filesystem::exists(path(name))) {
        if (steady::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ServerProcess::createFile(const std::string& name) const {
    // An existing file is truncated to empty.
    std::ofstream(path(name)).close();
}

std::string ServerProcess::processPath(const std::string& name) const {
    // The Linux /proc path for the server's pid; its contents are there only while the child
    // exists.
    return "/proc/" + std::to_string(pid_) + "/" + name;
}

std::string ServerProcess::processFile(const std::string& name) const {
    std::ifstream in(processPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ServerProcess::threadSleepsInWithin(long systemCall, int timeoutMs) const {
    return holds_within(timeoutMs, [this, systemCall] {
        std::error_code error;
        // With the error_code form, a vanished process yields no entries instead of an exception.
        for (const auto& task : std::filesystem::directory_iterator(processPath("task"), error)) {
            if (sleeps_in(task.path().string(), systemCall)) {
                return true;
            }
        }
        return false;
    });
}

int ServerProcess::descriptorCount() const {
    int count = 0;
    const std::string path = processPath("fd");
    if (DIR* fds = opendir(path.c_str())) {
        while (dirent* entry = readdir(fds)) {
            // Skips "." and ".."; descriptor entries are named by digits. A directory that cannot
            // be opened yields 0.
            count += entry->d_name[0] != '.';
        }
        closedir(fds);
    }
    return count;
}

std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Example: "a\r\nb\n" gives {"a","b"}. A last line without LF is still returned, a text
        // ending in LF adds no empty line, and empty text gives no lines.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

stepping_scene robot_on(SceneClient& scene) {
    // The lambdas capture scene by reference, so the returned stepping_scene must not outlive it;
    // each receive waits up to step_message_timeout_ms.
    return stepping_scene(
        {[&scene](const byte_string& bytes) { scene.send(bytes); },
         [&scene](std::size_t count) { return scene.receive(count, step_message_timeout_ms); }});
}
