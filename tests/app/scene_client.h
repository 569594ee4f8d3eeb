// Test tool: a scene as the simulator speaks to the server, over real loopback TCP, and the
// server program itself, started in a directory of its own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

using byte_string = std::vector<uint8_t>;

// A little-endian header {header size, id, payload length} followed by the payload.
byte_string scene_frame(int32_t headerSize, int32_t cmdId, int32_t payloadLen,
                        const byte_string& payload = {});
byte_string scene_frame(int32_t cmdId, const byte_string& payload = {});
byte_string int32_bytes(int32_t value);

struct scene_reply {
    int32_t header_size = 0;
    int32_t cmd_id = 0;
    byte_string payload;
};

class SceneClient {
  public:
    // Connects to 127.0.0.1 at the port, retrying until the server listens or the time is up.
    SceneClient(uint16_t port, int timeoutMs);
    ~SceneClient();
    SceneClient(const SceneClient&) = delete;
    SceneClient& operator=(const SceneClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void send(const byte_string& bytes);
    // Exactly count bytes, or fewer when the server closed or the time ran out.
    byte_string receive(std::size_t count, int timeoutMs = 5000);
    // One whole message (header and payload); cmd_id -1 when it did not come in time.
    scene_reply receiveMessage(int timeoutMs = 5000);
    // True when nothing at all arrives within the time.
    bool silentFor(int timeoutMs);
    void close();

  private:
    int fd_ = -1;
};

// The server program, started in a fresh directory with its console output in "console.txt".
// While any ServerProcess of this test program exists, it holds a lock file that every test
// program of this machine takes before it starts servers: the scene port is one for all.
class ServerProcess {
  public:
    ServerProcess();
    ~ServerProcess();  // kills the process if it still runs, removes the directory
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void start();
    void signal(int signalNumber);
    // The exit code, -1 when it had not ended within the time, or 128 + signal when killed.
    int waitForExit(int timeoutMs);
    bool running();
    pid_t pid() const { return pid_; }
    std::string file(const std::string& name) const;
    std::string console() const { return file("console.txt"); }
    // Open descriptors of the process.
    int descriptorCount() const;

  private:
    std::string directory_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// The lines of a text, without their line ends (CR LF or LF).
std::vector<std::string> text_lines(const std::string& text);
