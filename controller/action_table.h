// The action table: the controller's actions tied to the net's outputs.
//
// An action is identified by its id, which equals the controller state that carries it out
// (0 TURN_LEFT, 1 STRAIGHT, 2 TURN_RIGHT, and the other states as the step meets them). Each
// registered action owns one output cell of the net, in the order of registration (0, 1, 2, ...),
// whose predicted value the step shows per action; each has a level in [0, 0.75] that climbs while
// the action is carried out and falls while another turn is. Evaluating an action moves the
// levels, teaches output 0 (the output from which the step decides) a target beyond the dead zone
// in the action's direction, and runs the net's classification pass.
//
// Invariants: `count` is the number of entries ever made, and each entry's output index is below
// it; entries are never removed (a reset registers the first three again, which keeps them).
// An output index that the net lacks (the net built after a failed load has one output) is never
// written, and its prediction reads as NaN.
//
// Thread safety: none; the table belongs to the controller and is used by its step and its reset
// (both under "execSemaphore"). The net is used without a lock, as the step uses it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

#include "math/cell_value.h"
#include "net/net_object.h"

namespace quindel {

struct action_entry {
    int32_t output_index = 0;
    // The action's motor values by key; set when the action is added, read by nothing.
    std::map<int32_t, ai::cell_value> motor_values;
    float level = 0.0f;
};

class action_table {
  public:
    // The net whose outputs the actions own; null until setup_action_table.
    ai::operant_net* net = nullptr;
    std::map<int32_t, action_entry> entries;
    int32_t count = 0;

    // Binds the table to the net and adds actions 0, 1 and 2 with their motor values (those
    // already there keep their outputs and levels).
    void setup_action_table(ai::operant_net* net_to_bind);

    // Registers the action (see find_or_register_action), then sets its motor values, inserting
    // missing keys and overwriting present ones.
    void add_action(int32_t id, std::initializer_list<std::pair<int32_t, ai::cell_value>> values);

    // The action's output index; for an unregistered id -1 without create, and with create a new
    // entry {output index count, level 0} whose output the net sets to 0.0, count + 1.
    // REQUIRES (with create): the table is bound to a net.
    int32_t find_or_register_action(int32_t id, bool create);

    // The action's level; an unregistered id gets a new entry (its output is not written) and
    // the level 0.
    float action_level(int32_t id);

    // Sets the level of a registered action; nothing for an unregistered id.
    void set_action_level(int32_t id, float level);

    // The levels of actions 0, 1 and 2 := 0, for those registered.
    void clear_action_levels();

    // Every output that an action owns := 0 (value, pending prediction and alternative value
    // {0, 1.0}), as far as the net has it. REQUIRES: the table is bound to a net.
    void zero_action_outputs();

    // The predicted value of the action's output; NaN for an unregistered action or an output
    // that the net lacks. REQUIRES: the table is bound to a net.
    float action_prediction(int32_t id);

    // Carries out action t for one evaluation. B := its level + r, r the reciprocal estimate of
    // 300. For t = 0, 1, 2 its level becomes min(B, 0.75) and the levels of the other two fall
    // by B to at least 0; other actions move no level. Output 0 := the target, max(−B − 0.25, −1)
    // for a left turn, min(B + 0.25, 1) for a right turn, 0 otherwise; then the net's
    // classification pass. Returns the target. REQUIRES: the table is bound to a net.
    float evaluate_action(int32_t t);
};

}  // namespace quindel
