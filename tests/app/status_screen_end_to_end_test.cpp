// The status screen end to end: the server program runs in a real pseudo-terminal (a detached
// tmux session on a tmux server of the test's own), a scene steps it over loopback, and the test
// reads the screen back with capture-pane and types with send-keys. tmux is a dependency of the
// tests (scripts/install-deps.sh installs it): without it these tests fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/scene_client.h"
#include "tests/stepping_scene.h"

namespace {

using steady = std::chrono::steady_clock;

// Deadlines, generous for the sanitizer build; the waits end as soon as their condition holds.
constexpr int terminal_start_timeout_ms = 20000;
constexpr int screen_timeout_ms = 15000;
constexpr int exit_timeout_ms = 20000;

// A terminal's size; the full one shows the whole window, with all of the grid's blocks.
struct terminal_size {
    int columns = 319;
    int rows = 127;
};

// The result of one tmux command: its exit code (127 when tmux could not be run) and what it
// wrote on its standard output.
struct tmux_result {
    int exit_code = 127;
    std::string output;
};

// Runs tmux on the named server socket with the arguments, in the servers' environment.
tmux_result run_tmux(const std::string& socket, const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        return {};
    }
    std::vector<std::string> words = {"tmux", "-L", socket, "-f", "/dev/null"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = c_string_array(words);
    std::vector<std::string> environment = server_environment();
    std::vector<char*> envp = c_string_array(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    tmux_result result;
    if (spawned != 0) {
        ::close(pipe_ends[0]);
        return result;
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls the condition until it holds or the time runs out.
bool within(int milliseconds, const std::function<bool()>& condition) {
    const auto deadline = steady::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (steady::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The server program in a terminal: a fresh directory, the scene port claimed, and a tmux
// server of its own (a socket name no other test uses) whose one pane runs the server with its
// console output in "console.txt" and writes the server's exit code to "exit_code". The tmux
// server goes with the object.
class TerminalServer {
  public:
    explicit TerminalServer(terminal_size size = {}) : size_(size) {
        char pattern[] = "/tmp/quindel_screen_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("no temporary directory");
        }
        directory_ = pattern;
        static std::atomic<int> sessions{0};
        socket_ = "quindel_screen_" + std::to_string(::getpid()) + "_" +
                  std::to_string(sessions.fetch_add(1));
    }
    ~TerminalServer() {
        run_tmux(socket_, {"kill-server"});
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    TerminalServer(const TerminalServer&) = delete;
    TerminalServer& operator=(const TerminalServer&) = delete;

    // Starts the session; "" when it runs, else what went wrong.
    std::string start() {
        const tmux_result version = run_tmux(socket_, {"-V"});
        if (version.exit_code != 0) {
            return "tmux cannot be run (exit code " + std::to_string(version.exit_code) +
                   "); scripts/install-deps.sh installs it";
        }
        // The seamed server with its pauses shortened: the end after the exit button takes
        // milliseconds.
        const std::string command = "cd '" + directory_ + "' && '" + QUINDEL_SEAMED_SERVER_PATH +
                                    "' short-pauses > console.txt 2>&1; echo $? > exit_code";
        const tmux_result started = run_tmux(
            socket_, {"new-session", "-d", "-s", "screen", "-x", std::to_string(size_.columns),
                      "-y", std::to_string(size_.rows), command});
        if (started.exit_code != 0) {
            return "tmux new-session failed with " + std::to_string(started.exit_code);
        }
        return "";
    }

    std::string console() const { return file_text(directory_ + "/console.txt"); }
    std::string file(const std::string& name) const { return file_text(directory_ + "/" + name); }
    bool has_file(const std::string& name) const {
        return std::filesystem::exists(directory_ + "/" + name);
    }

    // The lines that the terminal shows now.
    std::vector<std::string> screen() const {
        return text_lines(run_tmux(socket_, {"capture-pane", "-p", "-t", "screen"}).output);
    }
    std::string screen_text() const {
        std::string all;
        for (const std::string& line : screen()) {
            all += line + "\n";
        }
        return all;
    }
    // Line n of the screen ("" beyond its end).
    std::string screen_line(std::size_t n) const {
        const std::vector<std::string> lines = screen();
        return n < lines.size() ? lines[n] : "";
    }
    // Whether the terminal shows the alternate screen, on which curses draws.
    bool alternate_screen_on() const {
        return run_tmux(socket_, {"display-message", "-p", "-t", "screen", "#{alternate_on}"})
                   .output.rfind("1", 0) == 0;
    }

    void send_key(const std::string& key) const {
        run_tmux(socket_, {"send-keys", "-t", "screen", key});
    }

    // Gives the terminal another size, as a person resizing it does; "" when tmux did.
    std::string resize(terminal_size size) const {
        const tmux_result resized =
            run_tmux(socket_, {"resize-window", "-t", "screen", "-x", std::to_string(size.columns),
                               "-y", std::to_string(size.rows)});
        return resized.exit_code == 0
                   ? ""
                   : "tmux resize-window failed with " + std::to_string(resized.exit_code);
    }

  private:
    terminal_size size_;
    ScenePortClaim port_;
    std::string directory_;
    std::string socket_;
};

// Whether the text stands on the line at the column.
bool shows_at(const std::string& line, std::size_t column, const std::string& text) {
    return line.size() >= column + text.size() && line.compare(column, text.size(), text) == 0;
}

// The screen's rows: the header on line 1, the first row block's record label and column labels
// on line 3 (its first column at 34), the first value row 6 lines below; the next row block 36
// lines below.
constexpr std::size_t header_line = 1;
constexpr std::size_t block_line = 3;
constexpr std::size_t first_grid_column = 34;
constexpr std::size_t first_value_row = 6;
constexpr std::size_t block_lines = 36;

testing::AssertionResult screen_shows(const TerminalServer& server,
                                      const std::function<bool(const std::string&)>& condition,
                                      const std::string& what) {
    if (within(screen_timeout_ms, [&] { return condition(server.screen_text()); })) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << what << " not shown; the screen:\n"
                                       << server.screen_text();
}

testing::AssertionResult block_shows(const TerminalServer& server, const std::string& label,
                                     const std::string& first_column,
                                     std::size_t line_number = block_line) {
    const bool shown = within(screen_timeout_ms, [&] {
        const std::string line = server.screen_line(line_number);
        return shows_at(line, 1, label) && shows_at(line, first_grid_column, first_column);
    });
    if (shown) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "line " << line_number << " does not show \"" << label
                                       << "\" and \"" << first_column << "\"; the screen:\n"
                                       << server.screen_text();
}

// The server in a terminal of the given size, serving a scene of ours.
class ScreenSession {
  public:
    explicit ScreenSession(terminal_size size = {}) : server(size) {}

    // Starts the server and waits until it serves, connects the scene and steps it twelve times:
    // the warm-up, then the first two steps of the net's.
    testing::AssertionResult start() {
        const std::string started = server.start();
        if (!started.empty()) {
            return testing::AssertionFailure() << started;
        }
        if (!within(terminal_start_timeout_ms, [&] {
                return contains(server.console(), "server is waiting for client calls");
            })) {
            return testing::AssertionFailure() << "the server does not serve; its console:\n"
                                               << server.console();
        }
        scene_ = std::make_unique<SceneClient>(scene_port);
        if (!scene_->connected()) {
            return testing::AssertionFailure() << "the scene cannot connect";
        }
        robot_ = std::make_unique<stepping_scene>(robot_on(*scene_));
        for (int k = 0; k < 12; ++k) {
            if (!robot_->step().completed) {
                return testing::AssertionFailure() << "step " << k << " did not complete";
            }
        }
        return testing::AssertionSuccess();
    }

    // The scene's exit button ends the server in order, and the terminal is given back.
    // REQUIRES: start succeeded.
    void expect_orderly_exit() {
        robot_->buttons[exit_button] = true;
        EXPECT_TRUE(robot_->step().completed);
        scene_->close();
        ASSERT_TRUE(within(exit_timeout_ms, [&] { return server.has_file("exit_code"); }))
            << server.console();
        EXPECT_EQ(server.file("exit_code"), "0\n") << server.console();
        EXPECT_FALSE(server.alternate_screen_on());
    }

    TerminalServer server;

  private:
    std::unique_ptr<SceneClient> scene_;
    std::unique_ptr<stepping_scene> robot_;
};

// A key and the first block's record label and first column label that it leads to. Each key
// waits for its effect, so that no key is read twice in a row. An empty label is a page past the
// last record; a key that moves nothing (no label) waits for nothing, and the next key's effect
// shows that it moved nothing.
struct key_move {
    const char* key;
    const char* label;
    const char* first_column;
};

void expect_moves(const TerminalServer& server, const std::vector<key_move>& moves) {
    for (const key_move& move : moves) {
        server.send_key(move.key);
        if (move.label == nullptr) {
            continue;
        }
        if (*move.label != '\0') {
            EXPECT_TRUE(block_shows(server, move.label, move.first_column)) << move.key;
        } else {
            EXPECT_TRUE(screen_shows(
                server,
                [](const std::string& text) {
                    return !contains(text, " R 0 ") && !contains(text, " R 1 ") &&
                           !contains(text, " R 2 ") && contains(text, "preferred value:");
                },
                "a page without records"))
                << move.key;
        }
    }
}

TEST(StatusScreenEndToEnd, TheScreenShowsTheStepAndModeAndScrollsWithTheKeys) {
    ScreenSession session;
    ASSERT_TRUE(session.start());
    const TerminalServer& server = session.server;
    ASSERT_TRUE(screen_shows(
        server,
        [](const std::string& text) {
            return contains(text, " step: 11 complete") && contains(text, "mode: MODE_LEARN");
        },
        "\"step: 11 complete\" and \"mode: MODE_LEARN\""));
    EXPECT_TRUE(shows_at(server.screen_line(header_line), 1, "step: 11 complete"));
    EXPECT_TRUE(shows_at(server.screen_line(header_line), 30, "mode: MODE_LEARN"));
    EXPECT_TRUE(server.alternate_screen_on());

    // The default net's records: record 0 shows its output cell, records 1 and 2 their inputs,
    // in the grid's three row blocks.
    // Each key waits for its effect, so that no key is read twice in a row.
    ASSERT_TRUE(block_shows(server, "R 0", "O 0"));
    EXPECT_TRUE(block_shows(server, "R 2", "I 0", block_line + 2 * block_lines));
    expect_moves(server,
                 {
                     {"Down", "R 1", "I 0"},   // one record down
                     {"Right", "R 1", "I 1"},  // one column right
                     {"End", "R 1", "I 5"},    // four columns right: the blocks beyond four
                     {"Home", "R 1", "I 1"},   // and back
                     {"Left", "R 1", "I 0"},
                     {"Up", "R 0", "O 0"},
                     {"NPage", "", ""},        // a page of three records down: past the last record
                     {"PPage", "R 0", "O 0"},  // and back
                 });

    session.expect_orderly_exit();
}

// At 80 × 24 the grid has 2 column blocks and 1 row block: Page Down and Page Up move by one
// record, End by 2 - 4 columns and Home by 4 - 2. Resized to the full size, the grid has its 8
// column blocks again.
TEST(StatusScreenEndToEnd, TheKeysMoveByTheBlocksThatFitASmallTerminalAndFollowAResize) {
    ScreenSession session({80, 24});
    ASSERT_TRUE(session.start());
    const TerminalServer& server = session.server;
    ASSERT_TRUE(block_shows(server, "R 0", "O 0"));
    expect_moves(server, {
                             {"NPage", "R 1", "I 0"},
                             {"Right", "R 1", "I 1"},
                             {"Home", "R 1", "I 3"},
                             {"End", "R 1", "I 1"},
                             {"Down", "R 2", "I 1"},
                             {"PPage", "R 1", "I 1"},
                             {"Up", "R 0", "O 1"},
                             {"Left", "R 0", "O 0"},
                         });

    // The grid's third row block shows once the resize has been taken in.
    ASSERT_EQ(server.resize({319, 127}), "");
    ASSERT_TRUE(block_shows(server, "R 2", "I 0", block_line + 2 * block_lines));
    expect_moves(server, {
                             {"End", "R 0", "O 4"},
                             {"Home", "R 0", "O 0"},
                             {"NPage", "", ""},
                             {"PPage", "R 0", "O 0"},
                         });

    session.expect_orderly_exit();
}

// At 150 × 60 the grid has 4 column blocks and 1 row block: End and Home move nothing, the page
// keys move by one record, and the second row block's lines show no grid.
TEST(StatusScreenEndToEnd, AMidSizedTerminalShowsOneRowBlockOfFourColumnBlocks) {
    ScreenSession session({150, 60});
    ASSERT_TRUE(session.start());
    const TerminalServer& server = session.server;
    ASSERT_TRUE(block_shows(server, "R 0", "O 0"));
    expect_moves(server, {
                             {"NPage", "R 1", "I 0"},
                             {"End", nullptr, nullptr},
                             {"Right", "R 1", "I 1"},
                             {"Home", nullptr, nullptr},
                             {"Left", "R 1", "I 0"},
                             {"PPage", "R 0", "O 0"},
                         });
    EXPECT_TRUE(shows_at(server.screen_line(block_line + first_value_row), 1, "preferred value:"));
    const std::string second_block = server.screen_line(block_line + block_lines);
    const std::string second_values =
        server.screen_line(block_line + block_lines + first_value_row);
    EXPECT_FALSE(shows_at(second_block, 1, "R 1")) << server.screen_text();
    EXPECT_FALSE(shows_at(second_values, 1, "preferred value:")) << server.screen_text();

    session.expect_orderly_exit();
}

}  // namespace
