// Test tool: a scene as the simulator speaks to the server, over real loopback TCP, and the
// server program itself, started in a directory of its own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/scene_bytes.h"
#include "tests/stepping_scene.h"

// The exit code of a server whose sanitizers found something: never 0 or 1, the codes that the
// tests expect from a server that ended in order or after a fatal socket failure.
inline constexpr int sanitizer_exit_code = 86;

// The port on which the server listens for scenes.
inline constexpr uint16_t scene_port = 1230;
// How long a scene waits for any one message of a step (a decision of the net takes its time,
// longer in the sanitizer build).
inline constexpr int step_message_timeout_ms = 30000;

class SceneClient {
  public:
    // Connects to 127.0.0.1 at the port, once; connected() tells whether it worked.
    explicit SceneClient(uint16_t port);
    ~SceneClient();
    SceneClient(const SceneClient&) = delete;
    SceneClient& operator=(const SceneClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void send(const byte_string& bytes);
    // Exactly count bytes, or fewer when the server closed or the time ran out.
    byte_string receive(std::size_t count, int timeoutMs = 5000);
    // True when nothing at all arrives within the time (the server may close its end).
    bool silentFor(int timeoutMs);
    // True when the server closes (or resets) its end within the time and nothing arrived
    // before; false as soon as a byte arrives or when the time runs out.
    bool closedUnansweredWithin(int timeoutMs);
    void close();

  private:
    int fd_ = -1;
};

// The scene port for this object's life: an exclusive lock on a file that every test program
// of this machine takes before it starts servers (the scene port is one for all). Nested claims
// in one process share the lock.
class ScenePortClaim {
  public:
    ScenePortClaim();
    ~ScenePortClaim();
    ScenePortClaim(const ScenePortClaim&) = delete;
    ScenePortClaim& operator=(const ScenePortClaim&) = delete;
};

// The words as the null-terminated array of C strings that exec and spawn take; the words must
// outlive it.
std::vector<char*> c_string_array(std::vector<std::string>& words);

// This process's environment, with the sanitizers' exit code (sanitizer_exit_code) added to
// their options: the environment that a server of the tests runs with.
std::vector<std::string> server_environment();

// The server program, started in a fresh directory with its console output in "console.txt".
// While any ServerProcess of this test program exists, it holds a lock file that every test
// program of this machine takes before it starts servers: the scene port is one for all.
// The server runs with the sanitizers' exit code set to sanitizer_exit_code.
class ServerProcess {
  public:
    // The server program itself.
    ServerProcess();
    // Another program that runs the server (the server with its test seams, say), started with
    // the leading arguments before those of each start.
    explicit ServerProcess(std::string program, std::vector<std::string> leadingArguments = {});
    ~ServerProcess();  // kills the process if it still runs, removes the directory
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void start(const std::vector<std::string>& arguments = {});
    // Waits until this server's console shows that it listens ("server is waiting for client
    // calls"). Returns "" then; otherwise what went wrong: "port 1230 busy" when the console shows
    // the code 10048 (another program listens there), the exit code when the server ended first,
    // or the time-out.
    std::string waitUntilListening(int timeoutMs);
    void signal(int signalNumber);
    // The exit code, -1 when it had not ended within the time, or 128 + signal when killed.
    int waitForExit(int timeoutMs);
    bool running();
    // The path of a file in the server's directory, and a file's contents.
    std::string path(const std::string& name) const;
    std::string file(const std::string& name) const;
    std::string console() const { return file("console.txt"); }
    // Waits until the file exists in the server's directory; false when the time ran out.
    bool waitForFile(const std::string& name, int timeoutMs) const;
    // Creates an empty file in the server's directory.
    void createFile(const std::string& name) const;
    // Open descriptors of the process.
    int descriptorCount() const;
    // A file of the process under /proc ("limits", say).
    std::string processFile(const std::string& name) const;
    // Waits until one of the process's threads sleeps in the system call (/proc shows it); false
    // when the time runs out first.
    bool threadSleepsInWithin(long systemCall, int timeoutMs) const;

  private:
    // The path of a file of the process under /proc.
    std::string processPath(const std::string& name) const;

    ScenePortClaim port_;
    std::string program_;
    std::vector<std::string> leadingArguments_;
    std::string directory_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// The lines of a text, without their line ends (CR LF or LF).
std::vector<std::string> text_lines(const std::string& text);

// Whether the text holds the piece.
inline bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// The robot's side of the scene on the client's connection: it answers the controller's
// requests while a step runs.
stepping_scene robot_on(SceneClient& scene);
