/*
 * Implements the action table over a bound net. Output indices come from count in order of first
 * registration, and each entry's level lives in the table. evaluate_action first moves the three
 * moving actions' levels against each other, then writes output 0 and runs the net's
 * classification pass. setup_action_table must run first, because every path that writes or reads
 * an output goes through net.
 */
#include "controller/action_table.h"

#include <limits>

#include "controller/controller_states.h"
#include "math/float_helpers.h"

namespace quindel {

namespace {

// The weight of every motor value.
constexpr float motor_weight = 1.0f;

// Whether t is one of the three actions whose levels rise and fall against each other.
bool is_moving_action(int32_t t) {
    return t == TURN_LEFT || t == STRAIGHT || t == TURN_RIGHT;
}

}  // namespace

void action_table::setup_action_table(ai::operant_net* net_to_bind) {
    net = net_to_bind;
    add_action(TURN_LEFT, {{0, {-75.0f, motor_weight}}, {1, {-75.0f, motor_weight}}});
    add_action(STRAIGHT, {{0, {100.0f, motor_weight}}, {1, {-100.0f, motor_weight}}});
    add_action(TURN_RIGHT, {{0, {75.0f, motor_weight}}, {1, {75.0f, motor_weight}}});
}

void action_table::add_action(int32_t id,
                              std::initializer_list<std::pair<int32_t, ai::cell_value>> values) {
    find_or_register_action(id, true);
    action_entry& entry = entries.at(id);
    for (const auto& [key, value] : values) {
        entry.motor_values[key] = value;
    }
}

int32_t action_table::find_or_register_action(int32_t id, bool create) {
    const auto found = entries.find(id);
    if (found != entries.end()) {
        return found->second.output_index;
    }
    if (!create) {
        return -1;
    }
    const int32_t index = count;
    // count equals the number of entries ever made, so the new index is unused by any other entry.
    entries.emplace(id, action_entry{index, {}, 0.0f});
    net->set_output_value(index, 0.0f);
    ++count;
    return index;
}

float action_table::action_level(int32_t id) {
    const auto found = entries.find(id);
    if (found != entries.end()) {
        return found->second.level;
    }
    // Takes an index without writing the output, so this path works even before a net is bound.
    entries.emplace(id, action_entry{count, {}, 0.0f});
    ++count;
    return 0.0f;
}

void action_table::set_action_level(int32_t id, float level) {
    const auto found = entries.find(id);
    if (found != entries.end()) {
        found->second.level = level;
    }
}

void action_table::clear_action_levels() {
    for (const int32_t id : {TURN_LEFT, STRAIGHT, TURN_RIGHT}) {
        set_action_level(id, 0.0f);
    }
}

void action_table::zero_action_outputs() {
    for (int32_t index = 0; index < count; ++index) {
        net->set_output_value(index, 0.0f);
    }
}

float action_table::action_prediction(int32_t id) {
    const int32_t index = find_or_register_action(id, false);
    if (index == -1) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return net->output_prediction_value(index);
}

float action_table::evaluate_action(int32_t t) {
    // With level 0, B is about 0 + 1/300 ≈ 0.0033.
    const float b = action_level(t) + approximate_reciprocal(level_period);
    // The levels are read before any are changed, so the other actions fall from their earlier
    // values; indexing by id relies on TURN_LEFT..TURN_RIGHT being 0, 1, 2.
    const float levels[3] = {action_level(TURN_LEFT), action_level(STRAIGHT),
                             action_level(TURN_RIGHT)};
    if (is_moving_action(t)) {
        for (int32_t id = TURN_LEFT; id <= TURN_RIGHT; ++id) {
            // The other actions fall by B, not by r.
            set_action_level(
                id, id == t ? float_min(b, action_level_ceiling) : float_max(levels[id] - b, 0.0f));
        }
    }
    float target = 0.0f;
    float taught = 0.0f;
    if (t == TURN_LEFT) {
        // With B ≈ 0.0033, target = max(−0.2533, −1) = −0.2533, just past the dead zone; STRAIGHT
        // and other actions keep target 0.
        target = float_max(-b - dead_zone, target_lower_bound);
        taught = target - target_offset;
    } else if (t == TURN_RIGHT) {
        target = float_min(b + dead_zone, target_upper_bound);
        taught = target + target_offset;
    }
    net->set_output_value(0, taught);
    net->classify_pass();
    return target;
}

}  // namespace quindel
