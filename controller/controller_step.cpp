// The controller's step, in the order of its phases:
//   numbering: the scene's step counter, shown as the step's number;
//   buttons:   exit sets the shutdown flag; a new press of load, save, predict or learn acts and
//              ends the step;
//   display:   a display state holds the step until its countdown has run out and the screen
//              has shown it;
//   main work: the pending command and the reference level, the test-series line, the net's
//              operants; after the warm-up and outside a turn's recovery (which writes its data
//              line and stays in its step) the net's inputs, its update by mode (the screen's
//              value rows published before and after it), the predictions text, the decision
//              and its re-seeding; then the data line and the end of the net's step;
//   end:       on every path the four wheel velocities of the state and the state's text.
// Every scene request is one of Controller_Server's, over the connection of the scene being
// served; a request that fails leaves the step as myException, and its remaining phases do not
// run.
#include <cstdio>
#include <string>

#include "controller/data_files.h"
#include "controller/quindel_controller.h"
#include "math/float_helpers.h"
#include "platform/wait.h"
#include "runtime/my_semaphore.h"
#include "server/process_state.h"

using namespace quindel;

namespace {

// The number as the C library's "%f" writes it (NaN as "nan").
std::string fixed_text(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

// A turn total after one more step in the turn's direction: 1/300, in single precision, times
// the factor, added in double and stored as float.
float grown_turn_total(float total) {
    const float per_step = 1.0f / level_period;
    return static_cast<float>(static_cast<double>(total) +
                              static_cast<double>(per_step) * turn_total_factor);
}

}  // namespace

template <class ValueList>
void QuindelController_Server_base<ValueList>::step() {
    number_step();
    if (!read_buttons() && !hold_display_state()) {
        run_main_work();
    }
    end_step();
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::number_step() {
    const int32_t scene_step = get_scene_step();
    if (first_scene_step == -1) {
        first_scene_step = scene_step;
        step_number = 0;
    } else {
        // The difference of two counters of the scene, wrapping around as they do.
        step_number = static_cast<int32_t>(static_cast<uint32_t>(scene_step) -
                                           static_cast<uint32_t>(first_scene_step));
    }
    step_complete = false;
    send_scene_text("--> step nr: " + std::to_string(step_number));
    send_switch_on();
}

template <class ValueList>
bool QuindelController_Server_base<ValueList>::read_button(button which) {
    const bool before = button_states[which];
    const int32_t handle = get_read_handle(button_paths[which]);
    get_bool_value(handle, &button_states[which]);
    return button_states[which] && !before;
}

template <class ValueList>
bool QuindelController_Server_base<ValueList>::read_buttons() {
    // Exit acts whenever it reads as pressed, and the step goes on.
    read_button(button_exit);
    if (button_states[button_exit]) {
        shutdownFlag.store(true);
    }
    if (read_button(button_load)) {
        saved_state = controller_state;
        create_or_load_net();
        ensure_net(0);
        enter_display_state(NET_LOADED);
        return true;
    }
    if (read_button(button_save)) {
        saved_state = controller_state;
        net_not_saved = !net_instance->save_net(nullptr);
        enter_display_state(NET_SAVED);
        return true;
    }
    if (read_button(button_predict) && mode != MODE_PREDICT) {
        mode = MODE_PREDICT;
        action_table.zero_action_outputs();
        enter_display_state(MODE_SWITCHING);
        return true;
    }
    if (read_button(button_learn) && mode != MODE_LEARN) {
        mode = MODE_LEARN;
        enter_display_state(MODE_SWITCHING);
        return true;
    }
    return false;
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::enter_display_state(int32_t state) {
    controller_state = state;
    display_countdown = display_steps;
    // Last: the redraw that clears it must come after the state it shows.
    force_redraw = true;
}

template <class ValueList>
bool QuindelController_Server_base<ValueList>::hold_display_state() {
    if (!is_display_state(controller_state)) {
        return false;
    }
    // The message stays until its countdown has run out and a redraw has shown it.
    if (display_countdown > 0 || force_redraw) {
        --display_countdown;
        return true;
    }
    controller_state = saved_state;
    return false;
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::apply_pending_command(bool& forced, bool& raised) {
    switch (pending_command) {
        case 0:
            stage_flags[0] = 0.0f;
            break;
        case 1:
            stage_flags[0] = 1.0f;
            break;
        case 2:
            stage_flags[1] = 0.0f;
            break;
        case 3:
            stage_flags[2] = 1.0f;
            break;
        case 4:
            reference_level -= reference_level_step;
            break;
        case 5:
            stage_flags[1] = 1.0f;
            break;
        case 6:
            reference_level += reference_level_step;
            raised = true;
            break;
        case 7:
            controller_state = TURN_LEFT;
            forced = true;
            break;
        case 8:
            controller_state = STRAIGHT;
            forced = true;
            break;
        case 9:
            controller_state = TURN_RIGHT;
            forced = true;
            break;
        case 10:
            stage_flags[2] = 0.0f;
            break;
        default:
            break;
    }
    pending_command = -1;
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::run_main_work() {
    ai::operant_net& net = *net_instance;
    send_switch_off();
    send_switch_on();
    const main_step_flags flags = apply_commands_and_reference_level();
    const input_record inputs = stage_inputs();
    count_turn_step();
    write_test_series_line(inputs, flags.raised);
    feed_operants(net);

    // The first steps only warm the net's values up: no passes.
    if (step_number < warm_up_steps) {
        controller_state = WAIT_FOR_START;
        finish_net_step(net);
        return;
    }
    if (controller_state == TURN_RECOVERY) {
        recover_from_turn();
        return;
    }
    feed_inputs(net, inputs);
    update_net_by_mode(net, flags.forced);
    send_switch_off();
    send_scene_text(predictions_text());
    decide_motion(net.output_prediction_value(0), flags.forced);
    close_or_reopen_decision(push_and_evaluate_action(controller_state));
    finish_net_step(net);
}

template <class ValueList>
typename QuindelController_Server_base<ValueList>::main_step_flags
QuindelController_Server_base<ValueList>::apply_commands_and_reference_level() {
    main_step_flags flags;
    // A right turn under way when the main work begins moves the stage cycle on when it ends.
    if (controller_state == TURN_RIGHT) {
        stage_advance = true;
    }
    apply_pending_command(flags.forced, flags.raised);
    if (reference_level > max_reference_level) {
        flags.raised = true;
        max_reference_level = reference_level;
        beep_flag = true;
    }
    level_ramp = flags.raised ? 0.0f : level_ramp + approximate_reciprocal(level_period);
    level_ramp = float_min(float_max(level_ramp, 0.0f), 1.0f);
    // A raised level starts the stage cycle again.
    if (flags.raised) {
        stage_flags[0] = stage_flags[1] = stage_flags[2] = 0.0f;
        stage_counter = 0;
        stage_advance = false;
        stage_raise = false;
    }
    return flags;
}

template <class ValueList>
input_record QuindelController_Server_base<ValueList>::stage_inputs() const {
    input_record inputs{};
    inputs[0] = stage_flags[0];
    inputs[1] = stage_flags[1];
    inputs[2] = stage_flags[2];
    return inputs;
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::count_turn_step() {
    // The turn totals count the step that began turning.
    if (controller_state == TURN_RIGHT) {
        right_turn_total = grown_turn_total(right_turn_total);
    } else if (controller_state == TURN_LEFT) {
        left_turn_total = grown_turn_total(left_turn_total);
    }
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::feed_operants(ai::operant_net& net) {
    net.set_operant_value({operant_value, 1.0f});
    value_ring.push(reference_level);
    // The second value has no weight and adds nothing to the previous reference.
    net.set_operant_reference({value_ring.newest(), 1.0f}, {0.0f, 0.0f});
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::recover_from_turn() {
    if (recovery_countdown == -1) {
        recovery_countdown = recovery_steps;
    }
    if (--recovery_countdown == 0) {
        recovery_countdown = -1;
        controller_state = STOP;
    }
    push_and_evaluate_action(controller_state);
    write_data_line();
    force_redraw = true;
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::feed_inputs(ai::operant_net& net,
                                                           const input_record& inputs) {
    history_ring.push(inputs);
    net.set_pipeline_inputs<8>(history_ring.newest().data());
    net.net_level2_pass();
    publish_rows_before_update();
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::update_net_by_mode(ai::operant_net& net,
                                                                  bool forced) {
    // Learning, and a forced motion in either mode, run the net's update step while a decision
    // is pending; predicting does not.
    if ((mode == MODE_LEARN || forced) && decision_pending) {
        net.update_step();
    }
    net.update_output_lines_pass();
    if (forced) {
        // The forced motion is the decision: the action table teaches it at once.
        decision_pending = true;
        push_and_evaluate_action(controller_state);
    } else if (decision_pending) {
        net.anneal_inputs(&energy_trace_table, dead_zone_callback);
    }
    net.collect_io_records(io_records);
    publish_rows_after_update();
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::decide_motion(float output_value, bool forced) {
    if (decision_pending) {
        decision_value = output_value;
        decision_pending = false;
    }
    if (!forced) {
        // NaN is neither below nor above the dead zone: straight on. A re-seeded decision value
        // keeps a turn going.
        controller_state = decision_value < -dead_zone  ? TURN_LEFT
                           : decision_value > dead_zone ? TURN_RIGHT
                                                        : STRAIGHT;
    }
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::close_or_reopen_decision(float target) {
    if (controller_state == TURN_LEFT) {
        decision_value = float_max(-reseed_magnitude, target_lower_bound);
        if (decision_value >= target) {
            decision_pending = true;
        }
    } else if (controller_state == TURN_RIGHT) {
        decision_value = float_min(reseed_magnitude, target_upper_bound);
        if (decision_value >= target) {
            decision_pending = true;
        }
    } else if (controller_state == STRAIGHT) {
        // Straight on teaches the target 0: the decision always opens again.
        if (target == 0.0f) {
            decision_pending = true;
        }
    }
    if (!decision_pending) {
        return;
    }
    action_table.clear_action_levels();
    if (controller_state == STRAIGHT) {
        controller_state = STOP;
        return;
    }
    // A turn ends in its recovery, and a right turn that began the main work moves the stage
    // cycle on: flag A, then B, then C, then none; the fourth raises the reference level.
    controller_state = TURN_RECOVERY;
    if (stage_advance) {
        ++stage_counter;
        stage_advance = false;
        switch (stage_counter) {
            case 1:
                stage_flags[0] = 1.0f;
                break;
            case 2:
                stage_flags[0] = 0.0f;
                stage_flags[1] = 1.0f;
                break;
            case 3:
                stage_flags[1] = 0.0f;
                stage_flags[2] = 1.0f;
                break;
            case 4:
                stage_flags[2] = 0.0f;
                break;
            default:
                break;
        }
    }
    if (stage_counter == 4) {
        stage_raise = true;
        stage_counter = 0;
    }
    if (stage_raise) {
        reference_level += reference_level_step;
        stage_raise = false;
    }
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::finish_net_step(ai::operant_net& net) {
    write_data_line();
    force_redraw = true;
    net.advance_step();
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::write_test_series_line(const input_record& inputs,
                                                                      bool raised) {
    test_series_fields fields;
    fields.inputs = inputs;
    fields.operant_value = operant_value;
    fields.reference_level = reference_level;
    fields.raised = raised;
    fields.right_turn_total = right_turn_total;
    test_series_log.writeText(test_series_line(fields));
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::publish_rows_before_update() {
    mySemaphoreLock step_completion(*stepCompletionSemaphore);
    published_frame.io_records_before = io_records;
    published_frame.panels[0] = make_trace_panel(energy_trace_table, 0, 0, 0);
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::publish_rows_after_update() {
    mySemaphoreLock step_completion(*stepCompletionSemaphore);
    published_frame.io_records_after = io_records;
    fill_update_panels(energy_trace_table, published_frame.panels);
}

template <class ValueList>
std::string QuindelController_Server_base<ValueList>::predictions_text() {
    std::string text = "net status predictions:";
    for (int32_t id = 0; id < static_cast<int32_t>(prediction_action_names.size()); ++id) {
        text += "\r\n";
        text += prediction_action_names[id];
        text += " = ";
        text += fixed_text(action_table.action_prediction(id));
    }
    return text;
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::end_step() {
    send_switch_off();
    send_scene_text("turn_counter, turn_recovery_counter: " + std::to_string(turn_counter) + " : " +
                    std::to_string(turn_recovery_counter));
    int32_t handles[wheel_count];
    for (int32_t wheel = 0; wheel < wheel_count; ++wheel) {
        handles[wheel] = get_write_handle(wheel_paths[wheel]);
    }
    speed_factor = turn_speed_factor;
    const int32_t state = controller_state;
    const wheel_velocities velocities = wheel_velocities_of(state, speed_factor);
    for (int32_t wheel = 0; wheel < wheel_count; ++wheel) {
        set_double_value(handles[wheel], velocities[wheel]);
    }
    if (state == TURN_RIGHT) {
        ++turn_recovery_counter;
    } else if (state == TURN_LEFT) {
        --turn_recovery_counter;
    }
    send_scene_text(state_text(state));
    send_scene_text("");
    step_complete = true;
    platform::sleep_ms(step_pause_ms);
}

template <class ValueList>
void QuindelController_Server_base<ValueList>::send_scene_text(const std::string& text) {
    send_text(scene_text(text));
}

template void QuindelController_Server_base<ai::cell_value_list>::step();
