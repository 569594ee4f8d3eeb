// The status screen's terminal side: the curses window on the controlling terminal, its keys
// and its bell. The window is a pad of status_window_rows × status_window_columns; the terminal
// shows its top left corner through a viewport of the terminal's own size, which follows the
// terminal when it is resized.
//
// One thread owns curses: the keyboard thread makes every call here, while it holds
// "net_exist_semaphore". A controller only asks for a window (and gives it up when it goes);
// the keyboard thread opens and closes it. Without a terminal (the standard input is not one,
// the controlling terminal cannot be opened or its type is unknown) nothing opens and the
// server runs headless: no window, no key reading.
//
// A process that exits while the window is open (a fatal socket failure, say) gives the
// terminal back first: the window is closed at exit, and no curses call runs after that.
#pragma once

#include <cstdint>
#include <vector>

#include "controller/status_view.h"

namespace quindel {

// The window; null while there is none. Written only by the keyboard thread, under
// "net_exist_semaphore".
extern void* status_window;

// What a key read gives when there is no key (also without a window).
inline constexpr int32_t no_key = -1;

// The keys that move the screen: curses' KEY_DOWN, KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_HOME,
// KEY_END, KEY_NPAGE and KEY_PPAGE, with the codes that curses reads them as.
extern const int32_t key_down;
extern const int32_t key_up;
extern const int32_t key_left;
extern const int32_t key_right;
extern const int32_t key_home;
extern const int32_t key_end;
extern const int32_t key_next_page;
extern const int32_t key_previous_page;

// Opens the window on the controlling terminal: keypad and no-delay input without echo, the
// colour pairs (bright white, yellow and cyan on black as pairs 1 to 3 and on blue as pairs 5 to
// 7, the window's background pair 1) or reverse video on a terminal without colours, the window
// cleared and shown. False, with nothing open, when there is no terminal; false too when the
// window cannot be made, which is said on standard output.
// REQUIRES: no window is open.
bool open_status_screen();

// The terminal's size (columns and lines) as curses knows it after the last key read, which
// takes in every resize; false, with nothing set, while no window is open.
bool status_terminal_size(int32_t& columns, int32_t& lines);

// Deletes the window and ends curses on the terminal, which is left as it was found.
void close_status_screen();

// The key waiting at the terminal, or no_key. A change of the terminal's size shows the window
// anew in the new viewport and is not a key that moves anything.
int32_t read_status_key();

// Rings the terminal's bell.
void ring_status_bell();

// Shows the texts: the window is cleared, every text put in its place (cut at the window's
// edge; a text outside it is dropped) and the viewport refreshed.
void show_status_texts(const std::vector<screen_text>& texts);

}  // namespace quindel
