// The robot controller: the one controller of the server. The server creates it through the
// factory hook, resets it once, and then calls its step for every step message of a scene and
// its pending-command operation for every command message. In a step the controller numbers the
// step, reads the scene's five buttons, acts on a new press (load, save, predict, learn), applies
// the pending command, feeds the net and runs its passes, shows the net's per-action predictions,
// decides the robot's motion from output 0 and ends by setting the four wheel velocities
// (controller_step.cpp tells the phases).
//
// Ownership: the controller owns the net (`net_instance`). It creates the net when it is missing
// and loads the default net file into it; reset and the destructor delete it. Nothing saves the
// net but the save button: unsaved learning ends with every reset and with the controller.
//
// Threads and locks:
// - Client threads call reset_controller, step, set_pending_command and the destructor while
//   they hold "execSemaphore", so these never overlap. The keyboard thread calls show_status at
//   any time, also during a step, while it holds "net_exist_semaphore".
// - "net_exist_semaphore" guards `net_instance`, `status_window` and the controller object's
//   life: reset, ensure_net and the destructor hold it while they check, create or delete the
//   net; the destructor takes it before anything is torn down, so a redraw that has the
//   controller in hand finishes first. It is not re-entrant; ensure_net takes a flag that tells
//   whether its caller holds it.
// - The net's flexi lock guards the net's shape: reset, ensure_net, creating and loading the
//   net, the destructor, and the step's data line (which collects the net's records) take it.
// - Lock order: "net_exist_semaphore" before the flexi lock; the flexi lock before
//   "step_completion_semaphore".
// - The status screen: the keyboard thread alone calls curses, opening the window that a
//   controller asks for, reading keys and drawing (status_screen.h). The step only publishes
//   what the screen shows (the frame, under "step_completion_semaphore"); the redraw reads the
//   frame and the header's atomics, never the net or the step's own vectors, which a load frees
//   and rebuilds while a redraw may run.
// - The fields that the keyboard thread reads during a step (force_redraw, step_complete,
//   controller_state, mode, net_not_saved, step_number) are atomics; everything else belongs to
//   the step.
// - The data file and the test-series file are written by the step alone (data_files.h).
//
// REQUIRES of every controller: the start-up routine has made "net_exist_semaphore" and
// "step_completion_semaphore".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "controller/action_table.h"
#include "controller/controller_rings.h"
#include "controller/controller_states.h"
#include "controller/status_screen.h"
#include "controller/status_view.h"
#include "math/cell_value.h"
#include "net/cells/energy_levels.h"
#include "net/net_object.h"
#include "net/net_value_access.h"
#include "runtime/my_log.h"
#include "server/controller_server.h"

namespace quindel {

// The records of the net's cells that the redraw fills (collect_display_records).
using display_record_set = ai::display_records;

// --- module state: one of each in the process ---

// Set while a controller wants the status window: its construction asks for it, its
// destruction gives it up. The keyboard thread opens and closes the window by it.
extern std::atomic<bool> status_window_wanted;

// Set by a step that saw a new maximum reference level; the beep thread clears it.
extern std::atomic<bool> beep_flag;

// The scene's counter at the first step of the newest controller (-1 before it), and the step's
// number counted from there.
extern int32_t first_scene_step;
extern std::atomic<int32_t> step_number;

// Output 0's value at the last decision, re-seeded while a turn goes on.
extern float decision_value;

// Recovery steps left after a turn; -1 while not counting.
extern int32_t recovery_countdown;

// The value last read of each button, in button order; 1 at program start, so that a button
// already pressed then does not act.
extern bool button_states[button_count];

// The status screen's scroll position, which the keyboard moves, and the numbers of row blocks
// and column blocks of its grid: those that fit the terminal while the window is open, set by
// the keyboard thread at the window's opening and again after every resize; the full window's
// (3 and 8) without a window.
extern int32_t scroll_column;
extern int32_t scroll_row;
extern std::atomic<int32_t> grid_page_rows;
extern std::atomic<int32_t> grid_columns;

// The pause that ends every step, in milliseconds (step_end_pause_ms; tests and benchmarks
// shorten it).
extern std::atomic<uint32_t> step_pause_ms;

// The scene sees at most this many bytes of a text.
inline constexpr std::size_t scene_text_limit = 255;

// The text cut to what the scene is shown.
std::string scene_text(std::string text);

// x when it lies outside the dead zone (below −0.25 or above 0.25), else 0; the annealer's
// output search asks it for each trial output value. The index is not used.
float dead_zone_callback(float x, int index);

}  // namespace quindel

template <class ValueList>
class QuindelController_Server_base : public Controller_Server {
  public:
    // Every field at its value in the table below; the rings cleared; the test-series log open
    // (it opens "syslog.log", then appends to "testseries <UTC time>.txt"); the step numbering
    // and the recovery countdown restarted; the status window asked for.
    QuindelController_Server_base();
    // Takes "net_exist_semaphore", then the flexi lock; gives the status window up (the
    // keyboard thread closes it), deletes the net and empties the prediction lists; releases
    // both; then the members go, the test-series log with its footer.
    ~QuindelController_Server_base() override;

    // The keyboard thread's redraw: nothing when no redraw is forced and the scroll
    // position and the grid's row blocks are those drawn last. Otherwise clears force_redraw (a
    // display state ends only after this, with a window or without), remembers the position,
    // corrects a negative scroll position to 0, composes the screen's texts from the published
    // frame (under "step_completion_semaphore") and shows them when the window is open.
    // REQUIRES: the caller holds "net_exist_semaphore"; the caller is the keyboard thread (or,
    // without a window, any one thread at a time).
    void show_status(int32_t* column, int32_t* row) override;

    // Asks for the status window (319 × 127); the keyboard thread opens it on the terminal and
    // sizes the grid's blocks to the terminal, or the controller runs headless.
    void open_status_window();

    // Within a running step (step_complete clear; nothing otherwise), under the flexi lock and
    // then "step_completion_semaphore": collects the net's echolines, its output predictions
    // (twice), the data line from them, its operant, output and input records and its display
    // records, and publishes for the screen what it shows of them.
    void write_data_line();

    // Deletes the net under "net_exist_semaphore" and the flexi lock, restarts the state
    // machine (WAIT_FOR_START, a decision pending, the counters and the step number restarted)
    // and builds the net again from the default net file; binds the action table to it.
    // Throws std::bad_alloc when the net cannot be built; a missing or unreadable net file is
    // not an error (the net is then the empty one, sized 3, 1, 1).
    void reset_controller() override;

    // One robot step (controller_step.cpp). Throws the scene requests' myException
    // (code 10054 for a lost scene); the rest of the step does not run then.
    // REQUIRES: the caller holds "execSemaphore"; the net exists.
    void step() override;

    // Remembers a command 0 to 10 for the next main step; ignores every other value. A
    // later command replaces one that no step has used yet.
    void set_pending_command(int32_t command) override;

    // Creates the net and loads the default file into it when there is none, then
    // forces the next redraw. Takes "net_exist_semaphore" unless the caller (non-zero flag)
    // holds it, then the flexi lock.
    void ensure_net(int32_t caller_holds_net_exist) override;

    // Builds the net if there is none, gives it its two settings and loads the default net file
    // into it. A loaded net brings back the reference level (the reference of the last step
    // before it was saved) and stage flags A and B; a failed load leaves the empty net sized to
    // 3 inputs, 1 output and 1 operant. Under the flexi lock.
    void create_or_load_net();

    // Records the action as the newest of the action ring and evaluates it; the target that the
    // action table taught output 0.
    float push_and_evaluate_action(int32_t id);

    // --- fields, in their order; reset restarts some of them (see reset_controller) ---

    std::atomic<int32_t> controller_state{quindel::WAIT_FOR_START};
    // The state to return to when a display state ends.
    int32_t saved_state = quindel::WAIT_FOR_START;
    int32_t turn_counter = 0;
    // +1 per step that ends turning right, -1 per step that ends turning left.
    int32_t turn_recovery_counter = 0;
    // Cleared while a step runs.
    std::atomic<bool> step_complete{true};
    quindel::action_table action_table;
    // The next main step turns output 0 into a motion.
    bool decision_pending = true;
    // Per-step copies of every output's prediction (filled with the data line).
    ValueList output_predictions_1;
    ValueList output_predictions_2;
    // The trace of the annealer's energy evaluations; its rows are the operant records.
    ai::energy_trace_table energy_trace_table;
    std::vector<ai::output_value_record> output_records;
    std::vector<ai::input_value_record> input_values;
    // Every output's, then every input's sorted energy levels, collected after the net's update.
    std::vector<ai::energy_level_pairs> io_records;
    std::vector<std::vector<int32_t>> output_echolines;
    std::vector<std::vector<int32_t>> input_echolines;
    // The next show_status draws even when the scroll position is unchanged.
    std::atomic<bool> force_redraw{true};
    std::atomic<int32_t> mode{quindel::MODE_LEARN};
    // Steps left in a display state.
    int32_t display_countdown = 0;
    // Set when the last save press could not replace the net file: the save's display state then
    // says "NET NOT SAVED".
    std::atomic<bool> net_not_saved{false};
    // The command for the next main step; -1 for none.
    int32_t pending_command = -1;
    quindel::display_record_set display_records{};
    // What the screen shows, as the step last published it. Guarded by
    // "step_completion_semaphore".
    quindel::status_frame published_frame;
    // The texts of the last redraw (with a window or without).
    std::vector<quindel::screen_text> status_texts;
    quindel::record_ring<quindel::input_record> history_ring;
    quindel::record_ring<quindel::action_record> action_ring;
    quindel::record_ring<float> value_ring;
    // Grows by about 1/300 per main step, back to 0 when the reference level is raised.
    float level_ramp = 0.0f;
    // Operant 0's value in every main step.
    float operant_value = 0.0f;
    // Operant 0's reference, and the highest reference seen.
    float reference_level = -1.0f;
    float max_reference_level = -1.0f;
    float speed_factor = quindel::turn_speed_factor;
    // The net's inputs 0, 1 and 2 (0 or 1): stage flags A, B and C.
    float stage_flags[3] = {0.0f, 0.0f, 0.0f};
    myLog test_series_log;
    float right_turn_total = 0.0f;
    float left_turn_total = 0.0f;
    bool stage_raise = false;
    bool stage_advance = false;
    int32_t stage_counter = 0;
    // The size asked for the status window.
    int32_t window_columns = 0;
    int32_t window_rows = 0;

  protected:
    // The destructor's work before the members go; also safe to run twice.
    void tear_down();

  private:
    // The phases of a step (controller_step.cpp). Each of the middle three returns true when
    // the step skips to its end.
    void number_step();
    bool read_buttons();
    bool hold_display_state();
    void run_main_work();
    void end_step();

    // Shows the display state's message: the state, its countdown, and a redraw forced.
    void enter_display_state(int32_t state);

    // What the start of a main step made of it: a motion forced by command 7, 8 or 9; the
    // reference level raised (command 6, or a new maximum).
    struct main_step_flags {
        bool forced = false;
        bool raised = false;
    };

    // The phases of the main work, in their order (run_main_work):
    // The pending command and the reference level: a right turn under way marks the stage
    // cycle's advance; the command applied; a new maximum level beeps; the level ramp grows,
    // or restarts at 0 with the stage cycle when the level was raised.
    main_step_flags apply_commands_and_reference_level();
    // Applies the pending command and clears it; sets forced for 7, 8, 9 and raised for 6.
    void apply_pending_command(bool& forced, bool& raised);
    // The net's inputs of this step: the stage flags A, B, C, then zeros.
    quindel::input_record stage_inputs() const;
    // A turning step adds to its direction's turn total.
    void count_turn_step();
    // The operant's value and its reference (the reference level through the value ring).
    void feed_operants(ai::operant_net& net);
    // A recovery step: the countdown (a stop when it runs out), the action taught, the data
    // line; no passes, and the net stays in its step.
    void recover_from_turn();
    // The inputs through the history ring into the net, the level-2 pass, the rows before the
    // update published.
    void feed_inputs(ai::operant_net& net, const quindel::input_record& inputs);
    // The net's update by mode (learning, and a forced motion in either mode, run the update step
    // of a pending decision; predicting does not), the forced motion taught or the inputs annealed
    // for a pending decision, then the in/out records collected and the rows after the update
    // published.
    void update_net_by_mode(ai::operant_net& net, bool forced);
    // A pending decision takes output 0's value; unless forced, the state follows the decision
    // value and the dead zone.
    void decide_motion(float output_value, bool forced);
    // The end of the net's step: the data line, the next redraw forced, every cell moved to the
    // next step.
    void finish_net_step(ai::operant_net& net);
    // The test-series line of a main step, written and flushed.
    void write_test_series_line(const quindel::input_record& inputs, bool raised);
    // Publishes the value rows for the screen: before the net's update, the in/out records as
    // the last step left them and entry 0 of the energy trace; after it, the new in/out records
    // and entries 0 to 8.
    void publish_rows_before_update();
    void publish_rows_after_update();
    // After a decision: the re-seeding of the decision and, when the decision is open again,
    // the end of the motion (a stop, or a turn's recovery with the stage cycle).
    void close_or_reopen_decision(float target);
    // "net status predictions:" and each action's predicted value.
    std::string predictions_text();
    // Reads the button into its stored value; true when that is a new press.
    bool read_button(quindel::button which);
    void send_scene_text(const std::string& text);

    // The last drawn scroll position (none before the first redraw).
    int32_t drawn_column_ = INT32_MIN;
    int32_t drawn_row_ = INT32_MIN;
    // The grid's row blocks of the last redraw.
    int32_t drawn_page_rows_ = 0;
};

// The controller that the server makes; nothing beyond its base.
class QuindelController_Server final : public QuindelController_Server_base<ai::cell_value_list> {
  public:
    QuindelController_Server() = default;
    // The same work as the base's, done here first, while the object is still whole.
    ~QuindelController_Server() override { tear_down(); }
};

// The factory hook: makes the controller through the memory manager's non-throwing allocation
// and stores it in controllerInstance; both null when the allocation fails. The server resets it
// right after.
Controller_Server* create_controller();

// The start-up hook, once per process (nothing when "net_exist_semaphore" exists already): makes
// "net_exist_semaphore" and "step_completion_semaphore", and starts the keyboard and beep
// threads, each counted as live before it starts. Throws myException when a semaphore or a
// thread cannot be made. The server's stop frees all four.
void startup_callback();

// Thread routines, started with parameter 0; each runs until the shutdown flag is set, then
// uncounts itself and returns 1. The keyboard thread moves the scroll position by the keys read
// and asks the controller to redraw every tenth round and after a key; the beep thread answers
// the beep flag.
uint32_t keyboard_thread(void* parameter);
uint32_t beep_thread(void* parameter);

namespace quindel {

// A key's move of the scroll position, given the grid's blocks: the cursor keys move by one,
// page up and down by the row blocks that fit, home and end by the column blocks beyond four.
// Other keys move nothing. Returns whether the key is one of these.
bool apply_scroll_key(int32_t key, int32_t& column, int32_t& row, int32_t page_rows,
                      int32_t columns);

}  // namespace quindel
