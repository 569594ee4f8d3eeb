#include "controller/status_screen.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "platform/terminal.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace quindel {

const int32_t key_down = KEY_DOWN;
const int32_t key_up = KEY_UP;
const int32_t key_left = KEY_LEFT;
const int32_t key_right = KEY_RIGHT;
const int32_t key_home = KEY_HOME;
const int32_t key_end = KEY_END;
const int32_t key_next_page = KEY_NPAGE;
const int32_t key_previous_page = KEY_PPAGE;

void* status_window = nullptr;

namespace {

// The curses screen on the controlling terminal, and the terminal's stream.
SCREEN* terminal_screen = nullptr;
FILE* terminal_stream = nullptr;

// Milliseconds that an escape waits for the rest of a key's sequence.
constexpr int escape_delay_ms = 25;

// The colour numbers of the console's bright colours, where the terminal has them.
constexpr short bright = 8;
constexpr short min_colours_for_bright = 16;

// Held by every call here; the exit handler takes it for good, so that no curses call follows
// the terminal's restoration. Never destroyed: the exit handler runs while other threads may
// still wait for it.
std::mutex& curses_lock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

WINDOW* pad() {
    return static_cast<WINDOW*>(status_window);
}

// The pad's top left corner shown in the terminal, as large as both allow.
void refresh_viewport() {
    const int rows = std::min(LINES, status_window_rows);
    const int columns = std::min(COLS, status_window_columns);
    if (rows > 0 && columns > 0) {
        prefresh(pad(), 0, 0, 0, 0, rows - 1, columns - 1);
    }
}

void end_curses() {
    delwin(pad());
    status_window = nullptr;
    endwin();
    delscreen(terminal_screen);
    terminal_screen = nullptr;
    std::fclose(terminal_stream);
    terminal_stream = nullptr;
}

void restore_terminal_at_exit() {
    curses_lock().lock();
    if (status_window != nullptr) {
        end_curses();
    }
}

short colour(short base) {
    return COLORS >= min_colours_for_bright ? static_cast<short>(base + bright) : base;
}

void set_up_colours() {
    const short foregrounds[3] = {colour(COLOR_WHITE), colour(COLOR_YELLOW), colour(COLOR_CYAN)};
    for (short i = 0; i < 3; ++i) {
        init_pair(static_cast<short>(1 + i), foregrounds[i], COLOR_BLACK);
        init_pair(static_cast<short>(5 + i), foregrounds[i], COLOR_BLUE);
    }
    wbkgd(pad(), COLOR_PAIR(1));
}

}  // namespace

bool open_status_screen() {
    std::lock_guard<std::mutex> guard(curses_lock());
    if (!platform::standard_input_is_terminal()) {
        return false;
    }
    terminal_stream = std::fopen(platform::controlling_terminal_path, "r+");
    if (terminal_stream == nullptr) {
        return false;
    }
    terminal_screen = newterm(nullptr, terminal_stream, terminal_stream);
    if (terminal_screen == nullptr) {
        std::fclose(terminal_stream);
        terminal_stream = nullptr;
        return false;
    }
    static const bool exit_handler = std::atexit(restore_terminal_at_exit) == 0;
    (void)exit_handler;
    const bool colours = has_colors();
    if (colours) {
        start_color();
    }
    WINDOW* window = newpad(status_window_rows, status_window_columns);
    if (window == nullptr) {
        endwin();
        delscreen(terminal_screen);
        terminal_screen = nullptr;
        std::fclose(terminal_stream);
        terminal_stream = nullptr;
        std::cout << std::string("\n\nmingi jama akna loomisega\n") << std::flush;
        return false;
    }
    status_window = window;
    if (colours) {
        set_up_colours();
    } else {
        wbkgd(window, A_REVERSE);
    }
    cbreak();
    noecho();
    set_escdelay(escape_delay_ms);
    curs_set(0);
    // Keys are read at the standard screen, which is never drawn on after this refresh.
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    werase(stdscr);
    wrefresh(stdscr);
    werase(window);
    refresh_viewport();
    return true;
}

void close_status_screen() {
    std::lock_guard<std::mutex> guard(curses_lock());
    if (status_window != nullptr) {
        end_curses();
    }
}

int32_t read_status_key() {
    std::lock_guard<std::mutex> guard(curses_lock());
    if (status_window == nullptr) {
        return no_key;
    }
    const int key = wgetch(stdscr);
    if (key == KEY_RESIZE) {
        // The old viewport's contents are gone: show the window anew, in full.
        clearok(curscr, TRUE);
        refresh_viewport();
        return no_key;
    }
    return key == ERR ? no_key : key;
}

bool status_terminal_size(int32_t& columns, int32_t& lines) {
    std::lock_guard<std::mutex> guard(curses_lock());
    if (status_window == nullptr) {
        return false;
    }
    columns = COLS;
    lines = LINES;
    return true;
}

void ring_status_bell() {
    std::lock_guard<std::mutex> guard(curses_lock());
    if (status_window != nullptr) {
        beep();
    }
}

void show_status_texts(const std::vector<screen_text>& texts) {
    std::lock_guard<std::mutex> guard(curses_lock());
    if (status_window == nullptr) {
        return;
    }
    werase(pad());
    for (const screen_text& text : texts) {
        if (text.line < 0 || text.line >= status_window_rows || text.column < 0 ||
            text.column >= status_window_columns) {
            continue;
        }
        const int room = status_window_columns - text.column;
        mvwaddnstr(pad(), text.line, text.column, text.text.c_str(), room);
    }
    refresh_viewport();
}

}  // namespace quindel
