// A counting stand-in for the net under the input annealer: cells reduced to their values and
// energy-level tables, an energy in closed form over the trial values, and a log of every call
// that the annealer makes on it (each evaluation with the configuration it saw, the trial
// setters, the collections of step values, the classify passes, the association dispatch).
//
// The energy of an evaluation is the sum of its cell energies, operant cells first and then
// input cells, computed by `cell_energy` (cell k: operant k for k below the operant count, else
// input k − operant count); as in the net, the operants' sum and the inputs' sum are formed
// apart and returned as inputs + operants, and an evaluation with a target appends every cell
// energy to the target's values in cell order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "net/cells/energy_levels.h"
#include "net/records/energy_levels.h"

namespace annealer_test {

using entry = ai::operant_input_energy_level_struct;
using table = ai::operant_input_energy_levels_struct;

// One evaluation as the net saw it.
struct evaluation_record {
    std::vector<float> inputs;   // every input's trial value
    std::vector<float> outputs;  // every output's trial value
    bool with_values;            // the evaluation with a values entry
    bool with_target;
    bool flag;
    bool traced;
    int32_t trace_column;  // the trace's column when traced, else -1
    float energy;
};

// A trial setter's call.
struct trial_call {
    int32_t index;
    float value;
    bool flag;
};

class counting_net {
  public:
    counting_net(int32_t inputs, int32_t outputs, int32_t operants)
        : input_values(static_cast<std::size_t>(inputs), 0.0f),
          input_trials(static_cast<std::size_t>(inputs), 0.0f),
          output_predictions(static_cast<std::size_t>(outputs), 0.0f),
          output_trials(static_cast<std::size_t>(outputs), 0.0f),
          operant_differences(static_cast<std::size_t>(operants), 0.0f),
          input_tables_(std::make_unique<table[]>(static_cast<std::size_t>(inputs))),
          output_tables_(std::make_unique<table[]>(static_cast<std::size_t>(outputs))) {}

    ~counting_net() {
        for (int32_t i = 0; i < input_count(); ++i) {
            input_tables_[i].release();
        }
        for (int32_t i = 0; i < output_count(); ++i) {
            output_tables_[i].release();
        }
    }
    counting_net(const counting_net&) = delete;
    counting_net& operator=(const counting_net&) = delete;

    // --- the cells ---

    std::vector<float> input_values;        // each input's `input`
    std::vector<float> input_trials;        // each input's `trial_value`
    std::vector<float> output_predictions;  // each output's previous prediction
    std::vector<float> output_trials;       // each output's trial value
    std::vector<float> operant_differences;

    // The energy of cell k in the present trial configuration.
    std::function<float(const counting_net&, int32_t)> cell_energy = [](const counting_net&,
                                                                        int32_t) { return 1.0f; };

    // --- the log ---

    std::vector<evaluation_record> evaluations;
    std::vector<trial_call> input_trial_calls;
    std::vector<float> input_trial_weights;  // the weight of each weighted input trial call
    std::vector<trial_call> output_trial_calls;
    std::vector<std::size_t> step_value_collections;  // the evaluation count at each collection
    std::vector<std::size_t> classify_passes;         // the evaluation count at each pass
    std::vector<std::pair<int32_t, bool>> assoc_passes;

    // --- what the annealer calls ---

    int32_t input_count() const { return static_cast<int32_t>(input_values.size()); }
    int32_t output_count() const { return static_cast<int32_t>(output_trials.size()); }
    int32_t operant_count() const { return static_cast<int32_t>(operant_differences.size()); }

    float input_value(int32_t i) const { return input_values[i]; }
    float previous_output_prediction(int32_t i) const { return output_predictions[i]; }
    table* input_record(int32_t i) { return &input_tables_[i]; }
    table* output_record(int32_t i) { return &output_tables_[i]; }

    void set_input_trial_value(int32_t i, float x, bool flag) {
        input_trial_calls.push_back({i, x, flag});
        if (!flag) {
            input_trials[i] = x;
        }
    }
    void set_input_trial_value_weighted(int32_t i, float x, bool flag, float w) {
        input_trial_weights.push_back(w);
        set_input_trial_value(i, x, flag);
    }
    void set_output_trial_value(int32_t i, float x) {
        output_trial_calls.push_back({i, x, false});
        output_trials[i] = x;
    }

    float total_operant_difference() const {
        float total = 0.0f;
        for (const float d : operant_differences) {
            total = total + (d < 0.0f ? -d : d);
        }
        return total;
    }

    // Per operant |difference|, then per input its table's current level, as the net collects.
    void collect_step_values(entry& values) {
        step_value_collections.push_back(evaluations.size());
        for (const float d : operant_differences) {
            values.values.emplace_back()->value = d < 0.0f ? -d : d;
        }
        for (int32_t i = 0; i < input_count(); ++i) {
            values.values.emplace_back()->value = input_tables_[i].current_level;
        }
    }

    void classify_pass() { classify_passes.push_back(evaluations.size()); }

    void select_assoc_pass(int32_t step_mode, bool flag) {
        assoc_passes.emplace_back(step_mode, flag);
    }

    float run_main_step_with_values(const entry&, entry* target, bool flag,
                                    ai::energy_trace_table* trace) {
        return evaluate(true, target, flag, trace);
    }

    float run_main_step(bool flag, ai::energy_trace_table* trace) {
        return evaluate(false, nullptr, flag, trace);
    }

  private:
    float evaluate(bool with_values, entry* target, bool flag, ai::energy_trace_table* trace) {
        float operants = 0.0f;
        float inputs = 0.0f;
        for (int32_t k = 0; k < operant_count() + input_count(); ++k) {
            const float e = cell_energy(*this, k);
            if (target != nullptr) {
                target->values.emplace_back()->value = e;
            }
            if (k < operant_count()) {
                operants = operants + e;
            } else {
                inputs = inputs + e;
            }
        }
        const float energy = inputs + operants;
        evaluations.push_back({input_trials, output_trials, with_values, target != nullptr, flag,
                               trace != nullptr, trace != nullptr ? trace->column : -1, energy});
        return energy;
    }

    std::unique_ptr<table[]> input_tables_;
    std::unique_ptr<table[]> output_tables_;
};

// A scripted source of 15-bit draws: its values in turn, starting again after the last; counts
// its draws in a counter that outlives the copies the annealer makes.
struct scripted_random {
    const std::vector<int32_t>* values;
    int32_t* drawn;

    int32_t operator()() {
        const int32_t r = (*values)[static_cast<std::size_t>(*drawn) % values->size()];
        ++*drawn;
        return r;
    }
};

}  // namespace annealer_test
