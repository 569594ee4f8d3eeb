// The controller's start-up routine and its two worker threads, which live as long as the
// process serves: the keyboard thread, which owns the status screen's terminal (it opens the
// window that a controller asks for, sizes the screen's grid to the terminal, reads the keys,
// moves the scroll position, asks the controller to redraw and rings the bell), and the beep
// thread, which answers the step's beep flag by handing a bell to the keyboard thread. Both outlive
// every controller: they find the controller and the net, under "net_exist_semaphore", before they
// use them.
#include <atomic>

#include "controller/quindel_controller.h"
#include "controller/status_screen.h"
#include "platform/wait.h"
#include "runtime/my_semaphore.h"
#include "runtime/my_thread.h"
#include "server/process_state.h"

namespace quindel {

namespace {

constexpr uint32_t keyboard_pause_ms = 30;
constexpr uint32_t beep_pause_ms = 10;
// The bell's length: the beep thread rests this long after handing one over.
constexpr uint32_t bell_length_ms = 200;
// The keyboard thread redraws every this many rounds, and after a key that moved the screen.
constexpr int32_t redraw_rounds = 10;
// The column blocks that a home or end key keeps in view.
constexpr int32_t home_end_blocks = 4;

// A bell that the beep thread has handed to the keyboard thread.
std::atomic<bool> bell_requested{false};

// Whether the last opening of the window failed (or found no terminal): it is tried again only
// for a controller that asks anew.
bool window_refused = false;

// Opens the window that a controller asks for and closes the one that no controller wants.
// REQUIRES: "net_exist_semaphore" is held.
void keep_status_window() {
    const bool wanted = status_window_wanted.load();
    if (wanted && status_window == nullptr && !window_refused) {
        window_refused = !open_status_screen();
    } else if (!wanted) {
        window_refused = false;
        if (status_window != nullptr) {
            close_status_screen();
        }
    }
}

// The grid's blocks fit the terminal while the window is open, and follow it when it is
// resized; without a window they are those of the full window.
// REQUIRES: "net_exist_semaphore" is held.
void size_grid_to_terminal() {
    status_grid grid;
    int32_t columns = 0;
    int32_t lines = 0;
    if (status_terminal_size(columns, lines)) {
        grid = grid_for_terminal(columns, lines);
    }
    grid_page_rows = grid.page_rows;
    grid_columns = grid.columns;
}

// Counts the thread as live, then starts it; a thread that cannot start is uncounted again.
myThread* start_counted_thread(myThreadRoutine routine) {
    auto* thread = new myThread(routine, nullptr);
    liveThreadCount.fetch_add(1);
    try {
        thread->create();
    } catch (...) {
        liveThreadCount.fetch_sub(1);
        delete thread;
        throw;
    }
    return thread;
}

}  // namespace

bool apply_scroll_key(int32_t key, int32_t& column, int32_t& row, int32_t page_rows,
                      int32_t columns) {
    if (key == key_down) {
        row += 1;
    } else if (key == key_up) {
        row -= 1;
    } else if (key == key_left) {
        column -= 1;
    } else if (key == key_right) {
        column += 1;
    } else if (key == key_home) {
        column += home_end_blocks - columns;
    } else if (key == key_end) {
        column += columns - home_end_blocks;
    } else if (key == key_next_page) {
        row += page_rows;
    } else if (key == key_previous_page) {
        row -= page_rows;
    } else {
        return false;
    }
    return true;
}

}  // namespace quindel

using namespace quindel;

void startup_callback() {
    if (netExistSemaphore != nullptr) {
        return;
    }
    netExistSemaphore = new mySemaphore("net_exist_semaphore");
    stepCompletionSemaphore = new mySemaphore("step_completion_semaphore");
    delete keyboardThreadRecord;
    delete beepThreadRecord;
    keyboardThreadRecord = nullptr;
    beepThreadRecord = nullptr;
    keyboardThreadRecord = start_counted_thread(keyboard_thread);
    beep_flag = false;
    beepThreadRecord = start_counted_thread(beep_thread);
}

uint32_t keyboard_thread(void* /*parameter*/) {
    int32_t previous_key = no_key;
    int32_t rounds = 0;
    while (!shutdownFlag.load()) {
        int32_t key = no_key;
        {
            mySemaphoreLock net_exist(*netExistSemaphore);
            keep_status_window();
            key = read_status_key();
            size_grid_to_terminal();
            if (bell_requested.exchange(false)) {
                ring_status_bell();
            }
        }
        // A key held down, or read twice in a row, acts once.
        const bool acted = key != previous_key && apply_scroll_key(key, scroll_column, scroll_row,
                                                                   grid_page_rows, grid_columns);
        previous_key = key;
        ++rounds;
        if (rounds >= redraw_rounds || acted) {
            rounds = 0;
            // The controller and the net are read, and the controller used, only while no reset
            // or destructor can delete them.
            mySemaphoreLock net_exist(*netExistSemaphore);
            Controller_Server* controller = controllerInstance.load();
            if (controller != nullptr && net_instance != nullptr) {
                controller->show_status(&scroll_column, &scroll_row);
            }
        }
        platform::sleep_ms(keyboard_pause_ms);
    }
    {
        // The terminal is given back before the thread counts itself out, so that the process
        // ends with the terminal as it found it.
        mySemaphoreLock net_exist(*netExistSemaphore);
        close_status_screen();
    }
    liveThreadCount.fetch_sub(1);
    return 1;
}

uint32_t beep_thread(void* /*parameter*/) {
    while (!shutdownFlag.load()) {
        if (beep_flag.exchange(false)) {
            // The keyboard thread, which owns the terminal, rings its bell.
            bell_requested = true;
            platform::sleep_ms(bell_length_ms);
        }
        platform::sleep_ms(beep_pause_ms);
    }
    liveThreadCount.fetch_sub(1);
    return 1;
}
