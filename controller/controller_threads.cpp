// The controller's start-up routine and its two worker threads, which live as long as the
// process serves: the keyboard thread, which moves the status screen's scroll position and asks
// the controller to redraw, and the beep thread, which answers the step's beep flag. Both
// outlive every controller: they find the controller and the net, under "net_exist_semaphore",
// before they use them.
#include "controller/quindel_controller.h"
#include "platform/wait.h"
#include "runtime/my_semaphore.h"
#include "runtime/my_thread.h"
#include "server/process_state.h"

namespace quindel {

namespace {

constexpr uint32_t keyboard_pause_ms = 30;
constexpr uint32_t beep_pause_ms = 10;
// The keyboard thread redraws every this many rounds, and after a key that moved the screen.
constexpr int32_t redraw_rounds = 10;
// What a key read gives when there is no key.
constexpr int32_t no_key = -1;
// The column blocks that a home or end key keeps in view.
constexpr int32_t home_end_blocks = 4;

// The key waiting at the status window, or no_key. The controller runs without a window here,
// so no key is ever read.
// REQUIRES: "net_exist_semaphore" is held.
int32_t read_key() {
    return no_key;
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
    switch (key) {
        case key_down:
            row += 1;
            return true;
        case key_up:
            row -= 1;
            return true;
        case key_left:
            column -= 1;
            return true;
        case key_right:
            column += 1;
            return true;
        case key_home:
            column += home_end_blocks - columns;
            return true;
        case key_end:
            column += columns - home_end_blocks;
            return true;
        case key_next_page:
            row += page_rows;
            return true;
        case key_previous_page:
            row -= page_rows;
            return true;
        default:
            return false;
    }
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
            key = read_key();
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
    liveThreadCount.fetch_sub(1);
    return 1;
}

uint32_t beep_thread(void* /*parameter*/) {
    while (!shutdownFlag.load()) {
        // The flag is taken; this form of the controller has no console bell to ring.
        beep_flag.exchange(false);
        platform::sleep_ms(beep_pause_ms);
    }
    liveThreadCount.fetch_sub(1);
    return 1;
}
