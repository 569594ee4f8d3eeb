// The controller's object and life cycle: construction, reset, the net's creation and loading,
// the pending command, the redraw's bookkeeping and the destructor.
#include "controller/quindel_controller.h"

#include <new>
#include <optional>

#include "controller/data_files.h"
#include "net/pipeline_roots.h"
#include "runtime/my_flexi_semaphore.h"
#include "runtime/my_semaphore.h"
#include "server/process_state.h"

namespace quindel {

std::atomic<bool> status_window_wanted{false};
std::atomic<bool> beep_flag{false};
int32_t first_scene_step = -1;
std::atomic<int32_t> step_number{-1};
float decision_value = 0.0f;
int32_t recovery_countdown = -1;
bool button_states[button_count] = {true, true, true, true, true};
int32_t scroll_column = 0;
int32_t scroll_row = 0;
std::atomic<int32_t> grid_page_rows{3};
std::atomic<int32_t> grid_columns{8};
std::atomic<uint32_t> step_pause_ms{step_end_pause_ms};

std::string scene_text(std::string text) {
    if (text.size() > scene_text_limit) {
        text.resize(scene_text_limit);
    }
    return text;
}

float dead_zone_callback(float x, int /*index*/) {
    return x < -dead_zone || x > dead_zone ? x : 0.0f;
}

namespace {

// The net's two settings, which name its default file (net_o_30_6_...).
constexpr int32_t net_setting_0 = 30;
constexpr int32_t net_setting_1 = 6;

// The size of the net that a failed load leaves: the three stage flags in, the decision out.
constexpr int32_t default_input_count = 3;
constexpr int32_t default_output_count = 1;

// The input values that the data line collects: those of the three stage flags.
constexpr int32_t collected_input_values = 3;

// The operant records' six pairs, without the trace's columns, which the screen shows apart.
std::vector<ai::energy_trace_row> six_pairs_of(const std::vector<ai::energy_trace_row>& rows) {
    std::vector<ai::energy_trace_row> pairs(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ai::energy_trace_row& row = rows[i];
        pairs[i].value = row.value;
        pairs[i].reference = row.reference;
        pairs[i].difference = row.difference;
        pairs[i].reference_change = row.reference_change;
        pairs[i].anticipated_change = row.anticipated_change;
        pairs[i].unanticipated_change = row.unanticipated_change;
    }
    return pairs;
}

void give_settings(ai::operant_net& net) {
    net.set_parameter(net_setting_0, 0);
    net.set_parameter(net_setting_1, 1);
}

}  // namespace

}  // namespace quindel

using namespace quindel;

template <class ValueList>
QuindelController_Server_base<ValueList>::QuindelController_Server_base() {
    // The test-series log: opened on "syslog.log" by its construction, then moved, for appending,
    // to this controller's own file, named after the time the controller was made.
    test_series_log.openAppend("testseries " + test_series_log.timeStamp(1) + ".txt");
    first_scene_step = -1;
    step_number = -1;
    // Nor does a new controller inherit what is left of a recovery of the controller before.
    recovery_countdown = -1;
    open_status_window();
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::open_status_window() {
    window_columns = status_window_columns;
    window_rows = status_window_rows;
    // The grid's blocks are the keyboard thread's to set, by the terminal that shows the window.
    status_window_wanted = true;
}

template <class ValueList>
QuindelController_Server_base<ValueList>::~QuindelController_Server_base() {
    tear_down();
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::tear_down() {
    mySemaphoreLock net_exist(*netExistSemaphore);
    myFlexiSemaphoreLock net_lock;
    // The keyboard thread, which owns the terminal, closes the window.
    status_window_wanted = false;
    if (net_instance != nullptr) {
        delete net_instance;
        net_instance = nullptr;
    }
    output_predictions_1.clear(true);
    output_predictions_2.clear(true);
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::reset_controller() {
    right_turn_total = 0.0f;
    left_turn_total = 0.0f;
    mySemaphoreLock net_exist(*netExistSemaphore);
    myFlexiSemaphoreLock net_lock;
    if (net_instance != nullptr) {
        delete net_instance;
        net_instance = nullptr;
    }
    controller_state = WAIT_FOR_START;
    // A mode switch before the first load or save returns to the state of the reset.
    saved_state = WAIT_FOR_START;
    decision_pending = true;
    turn_counter = 0;
    turn_recovery_counter = 0;
    step_number = -1;
    level_ramp = 0.0f;
    ensure_net(1);
    action_table.setup_action_table(net_instance);
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::ensure_net(int32_t caller_holds_net_exist) {
    std::optional<mySemaphoreLock> net_exist;
    if (caller_holds_net_exist == 0) {
        net_exist.emplace(*netExistSemaphore);
    }
    myFlexiSemaphoreLock net_lock;
    if (net_instance == nullptr) {
        create_or_load_net();
    }
    force_redraw = true;
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::create_or_load_net() {
    decision_pending = true;
    right_turn_total = 0.0f;
    left_turn_total = 0.0f;
    stage_raise = false;
    stage_advance = false;
    stage_counter = 0;
    myFlexiSemaphoreLock net_lock;
    if (net_instance == nullptr) {
        net_instance = new ai::operant_net();
    }
    ai::operant_net& net = *net_instance;
    give_settings(net);
    const bool loaded = net.load_net(nullptr);
    net.clear_cell_states();
    if (loaded) {
        if (net.operant_count() > 0) {
            reference_level = ai::cell_value_ratio(net.operant_previous_reference(0));
            max_reference_level = reference_level;
        }
        stage_flags[0] = net.previous_input_value(0);
        stage_flags[1] = net.previous_input_value(1);
    } else {
        net.set_input_count(default_input_count);
        net.set_output_count(default_output_count);
        net.set_operant_count();
    }
    give_settings(net);
    force_redraw = true;
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::set_pending_command(int32_t command) {
    // Compared as unsigned: negative commands are out of range too.
    if (static_cast<uint32_t>(command) <= static_cast<uint32_t>(last_command)) {
        pending_command = command;
    }
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::show_status(int32_t* column, int32_t* row) {
    const int32_t page_rows = grid_page_rows;
    if (!force_redraw && *column == drawn_column_ && *row == drawn_row_ &&
        page_rows == drawn_page_rows_) {
        return;
    }
    force_redraw = false;
    drawn_column_ = *column;
    drawn_row_ = *row;
    drawn_page_rows_ = page_rows;
    if (*column < 0) {
        *column = 0;
    }
    if (*row < 0) {
        *row = 0;
    }
    status_header header;
    header.step_number = step_number;
    header.step_complete = step_complete;
    header.mode = mode;
    header.state = controller_state;
    header.net_not_saved = net_not_saved;
    {
        mySemaphoreLock step_completion(*stepCompletionSemaphore);
        status_texts = status_view(header, published_frame, *column, *row, page_rows);
    }
    show_status_texts(status_texts);
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::write_data_line() {
    myFlexiSemaphoreLock net_lock;
    mySemaphoreLock step_completion(*stepCompletionSemaphore);
    if (step_complete) {
        return;
    }
    ai::collect_output_echolines(*outputs_pipeline, output_echolines);
    ai::collect_input_echolines(*inputs_pipeline, input_echolines);
    ai::collect_output_predictions(*outputs_pipeline, output_predictions_1, -1);
    ai::collect_output_predictions(*outputs_pipeline, output_predictions_2, -1);
    controller_data_log.writeText(data_line(output_predictions_2));
    ai::collect_operant_records(*operants_pipeline, energy_trace_table.rows);
    ai::collect_output_records(*outputs_pipeline, output_records);
    ai::collect_input_values(*inputs_pipeline, input_values, collected_input_values);
    display_records.numbers[0] = display_record_columns;
    display_records.numbers[1] = display_record_rows;
    net_instance->collect_display_records(display_records);

    published_frame.display_records = display_records;
    published_frame.operant_records = six_pairs_of(energy_trace_table.rows);
    published_frame.input_values = input_values;
    published_frame.output_records = output_records;
}

template <class ValueList>
float QuindelController_Server_base<ValueList>::push_and_evaluate_action(int32_t id) {
    action_ring.push(make_action_record(id));
    return action_table.evaluate_action(action_ring.newest()[0].id);
}

template class QuindelController_Server_base<ai::cell_value_list>;

Controller_Server* create_controller() {
    Controller_Server* controller = new (std::nothrow) QuindelController_Server();
    controllerInstance.store(controller);
    return controller;
}
