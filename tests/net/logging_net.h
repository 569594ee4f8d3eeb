// A net as the annealer sees it (net/cells/input_annealer.h) that passes every call on to the
// net it wraps (the controller's net, or a memoized one) and logs the energy of every evaluation
// in call order.
#pragma once

#include <cstdint>
#include <vector>

#include "net/cells/energy_levels.h"
#include "net/records/energy_levels.h"

namespace net_test {

template <class Net>
struct logging_net {
    Net& net;
    std::vector<float> energies;

    int32_t input_count() { return net.input_count(); }
    int32_t output_count() { return net.output_count(); }
    int32_t operant_count() { return net.operant_count(); }
    float input_value(int32_t i) { return net.input_value(i); }
    float previous_output_prediction(int32_t i) { return net.previous_output_prediction(i); }
    ai::operant_input_energy_levels_struct* input_record(int32_t i) { return net.input_record(i); }
    ai::operant_input_energy_levels_struct* output_record(int32_t i) {
        return net.output_record(i);
    }
    void set_input_trial_value(int32_t i, float x, bool flag) {
        net.set_input_trial_value(i, x, flag);
    }
    void set_input_trial_value_weighted(int32_t i, float x, bool flag, float w) {
        net.set_input_trial_value_weighted(i, x, flag, w);
    }
    void set_output_trial_value(int32_t i, float x) { net.set_output_trial_value(i, x); }
    float total_operant_difference() { return net.total_operant_difference(); }
    void collect_step_values(ai::operant_input_energy_level_struct& values) {
        net.collect_step_values(values);
    }
    void classify_pass() { net.classify_pass(); }
    float run_main_step_with_values(const ai::operant_input_energy_level_struct& values,
                                    ai::operant_input_energy_level_struct* target, bool flag,
                                    ai::energy_trace_table* trace) {
        energies.push_back(net.run_main_step_with_values(values, target, flag, trace));
        return energies.back();
    }
    float run_main_step(bool flag, ai::energy_trace_table* trace) {
        energies.push_back(net.run_main_step(flag, trace));
        return energies.back();
    }
    // The annealing entry's association pass (only on a net that offers it).
    void select_assoc_pass(int32_t mode, bool flag) { net.select_assoc_pass(mode, flag); }
};

}  // namespace net_test
