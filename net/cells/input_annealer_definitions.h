// The input annealer's definitions (input_annealer.h tells what it does). Include this where the
// annealer is instantiated: the net's annealing entry (net/input_annealing.h) and the tests that
// run it on stand-in nets; everything else sees the declarations only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "linked_list/segmented_linked_list.h"
#include "math/debug_trace.h"
#include "math/float_helpers.h"
#include "math/random15.h"
#include "net/cells/cell_settings.h"
#include "net/cells/energy_levels.h"
#include "net/cells/input_annealer.h"
#include "net/records/cells_with_futurelines.h"
#include "net/records/energy_levels.h"

namespace ai {

namespace annealer_detail {

// The working list of new tables of a sweep or a search, one per cell. A table that was moved
// into its cell is left empty, so releasing the list at the end (or on the way out of a failure)
// frees the list's items and whatever a table that was not moved still holds, never a moved
// table's levels.
class table_list {
  public:
    using list_type =
        linked_list::segmented_linked_list_customsize<operant_input_energy_levels_struct>;

    // Throws std::bad_alloc when the list cannot grow; nothing is left behind.
    explicit table_list(int32_t n) {
        // The list is grown to n tables first; their addresses are then collected once, so that
        // operator[] and addresses() reach a table without walking the segmented list.
        try {
            tables_.grow_to(n);
            addresses_.reserve(static_cast<std::size_t>(n));
            for (int32_t k = 0; k < n; ++k) {
                addresses_.push_back(tables_.at(k));
            }
        } catch (...) {
            // Any failure, whether in growing the list or in reserving the address vector,
            // releases what was already grown before the exception is passed on, so a half-built
            // list never escapes.
            tables_.clear(true);
            throw;
        }
    }
    // Runs on normal exit and on unwinding alike, so a sweep or search that throws still frees its
    // working tables.
    ~table_list() { tables_.clear(true); }
    table_list(const table_list&) = delete;
    table_list& operator=(const table_list&) = delete;

    // k must be below the count given to the constructor; an inner search builds the list with 0
    // tables and never indexes it.
    operant_input_energy_levels_struct& operator[](int32_t k) { return *addresses_[k]; }
    std::vector<operant_input_energy_levels_struct*>& addresses() { return addresses_; }

  private:
    list_type tables_;
    std::vector<operant_input_energy_levels_struct*> addresses_;
};

// An entry of the annealer's own (the values entry of a sweep, a baseline), whose values are
// released when it goes.
class owned_entry {
  public:
    owned_entry() = default;
    // Releasing here covers the exception paths; the explicit free_values calls in sweep come
    // before it on the normal path.
    ~owned_entry() { entry.release(); }
    owned_entry(const owned_entry&) = delete;
    owned_entry& operator=(const owned_entry&) = delete;

    operant_input_energy_level_struct entry;
};

}  // namespace annealer_detail

// --- the annealer ---

template <annealable_net Net, random15_source Random>
input_annealer<Net, Random>::input_annealer(Net* net, Random random)
    : net_(net), random_(std::move(random)) {
    // Written on every construction, so random_trial_value and the final search's starting draws
    // read the range from the globals.
    search_range_low = anneal_range_low;
    search_range_high = anneal_range_high;
    // h = 0 gives 1.0, h = 5 gives exp(−0.2) ≈ 0.819, and h = 24 gives exp(−0.96) ≈ 0.383. Later
    // trials are therefore judged at lower temperatures, and a worse energy is accepted less
    // often.
    for (int32_t h = 0; h < anneal_iterations; ++h) {
        temperatures_[h] =
            annealing_temperature(static_cast<float>(h) / static_cast<float>(anneal_iterations));
    }
}

template <annealable_net Net, random15_source Random>
void input_annealer<Net, Random>::run(energy_trace_table* trace, annealing_callback callback) {
    // The callback is stored before any search, since decide_outputs in the last sweep or in the
    // no-input search reads it through invoke_callback.
    callback_ = std::move(callback);
    for (int32_t i = 0; i < anneal_sweeps; ++i) {
        // Both conditions are checked on every pass. If either fails on the first pass, the
        // no-input search runs once and the run returns without a sweep, even for a net that has
        // inputs.
        if (classify_trial_values && net_->input_count() > 0) {
            sweep(trace, i == anneal_sweeps - 1);
        } else {
            search_outputs_without_inputs(trace);
            return;
        }
    }
}

template <annealable_net Net, random15_source Random>
float input_annealer<Net, Random>::random_trial_value(float c) {
    const float low = search_range_low;
    const float high = search_range_high;
    // Example with the range [−0.25, 1.25] and c = 0.5: u = −0.5 lands halfway between low and c,
    // at 0.125, and u = 0.5 lands halfway between c and high, at 0.875.
    const float u = draw(-1.0f, 1.0f);
    if (u < 0.0f) {
        return linear_map(u, low, c, -1.0f, 0.0f);
    }
    return linear_map(u, c, high, 0.0f, 1.0f);
}

template <annealable_net Net, random15_source Random>
void input_annealer<Net, Random>::set_trial_value(int32_t i, float x, int32_t kind) {
    switch (kind) {
        case -1:
            if (i < net_->output_count()) {
                net_->set_output_trial_value(i, x);
            } else {
                net_->set_input_trial_value(i - net_->output_count(), x, false);
            }
            break;
        case 1:
            net_->set_output_trial_value(i, x);
            break;
        case 2:
            net_->set_input_trial_value(i, x, false);
            break;
        default:
            break;
    }
}

template <annealable_net Net, random15_source Random>
void input_annealer<Net, Random>::judge(schedule& s, int32_t h, float trial, float e,
                                        float& best_value, float& current_value) {
    // Strict comparison: on equal energies the earlier trial stays best, and a NaN energy never
    // replaces the best.
    if (s.best_energy > e) {
        best_value = trial;
        s.best_energy = e;
    }
    const float T = temperatures_[h];
    // A draw is taken on every trial, improving or not, so each trial consumes the same number of
    // draws from the random source.
    const float u = draw(0.0f, 1.0f);
    // Example: current energy 1.0, trial energy 1.2, h = 5 (T ≈ 0.819). The acceptance is exp(−0.2
    // / 0.819) ≈ 0.78, so the trial is accepted when the draw is below that.
    if (metropolis_acceptance(s.current_energy, e, T) > u) {
        current_value = trial;
        s.current_energy = e;
    }
}

template <annealable_net Net, random15_source Random>
float input_annealer<Net, Random>::evaluate_net_energy(
    const operant_input_energy_level_struct* values, operant_input_energy_level_struct* target,
    bool flag, energy_trace_table* trace) {
    if (values != nullptr) {
        return net_->run_main_step_with_values(*values, target, flag, trace);
    }
    return net_->run_main_step(flag, trace);
}

template <annealable_net Net, random15_source Random>
void input_annealer<Net, Random>::sweep(energy_trace_table* trace, bool last) {
    const int32_t n = net_->input_count();
    std::vector<float> current(static_cast<std::size_t>(n));
    std::vector<float> best(static_cast<std::size_t>(n));
    // Each level of an input's table holds one value per input and one per operant.
    const int32_t value_count = net_->input_count() + net_->operant_count();

    annealer_detail::owned_entry values;
    // The values entry and the total difference are both taken before this sweep calls any trial
    // setter, and each serves every evaluation and the scaling of the whole sweep.
    net_->collect_step_values(values.entry);
    const float total_difference = net_->total_operant_difference();
    annealer_detail::table_list tables(n);

    for (int32_t i = 0; i < n; ++i) {
        current[i] = net_->input_value(i);
    }
    // Every input is placed at its own value before any input is annealed, so each input's trials
    // run with all the other inputs at their values.
    for (int32_t j = 0; j < n; ++j) {
        net_->set_input_trial_value(j, current[j], false);
        best[j] = current[j];
    }
    search_outputs_inner(values.entry);

    for (int32_t e = 0; e < n; ++e) {
        annealer_detail::owned_entry baseline;
        operant_input_energy_levels_struct& table = tables[e];
        table.set_values_per_level(value_count);
        table.set_level_count(anneal_iterations);
        schedule s;
        for (int32_t h = 0; h < anneal_iterations; ++h) {
            const float x = h == 0 ? current[e] : random_trial_value(current[e]);
            net_->set_input_trial_value(e, x, false);
            // The entry exists because set_level_count(anneal_iterations) sized the table above.
            operant_input_energy_level_struct& entry = *table.levels.at(h);
            entry.key = x;
            // Only trial 0 fills the baseline. Its starting evaluation, with the outputs at their
            // predictions, is the reference that every later trial's values are subtracted from.
            search_outputs_for_trial(values.entry, entry, h == 0 ? &baseline.entry : nullptr);
            // The level is summed before the subtraction, so it keeps the trial's whole energy,
            // while the values become differences against the baseline.
            entry.level = entry.value_sum();
            entry.subtract_values(baseline.entry);
            judge(s, h, x, entry.level, best[e], current[e]);
        }
        table.lowest_level = s.best_energy;
        table.best_key = best[e];
        baseline.entry.free_values();
        // The input is put back on its value before the next input is annealed, so each input's
        // trials see the others unmoved.
        net_->set_input_trial_value(e, net_->input_value(e), false);
        current[e] = best[e];
    }

    float excess_sum = 0.0f;
    for (int32_t f = 0; f < n; ++f) {
        operant_input_energy_levels_struct& table = tables[f];
        // Example: if the entry nearest the input's value has level 2.0 and the table's lowest
        // level is 1.5, the excess is 0.5.
        const operant_input_energy_level_struct* nearest =
            table.nearest_key_in_table(net_->input_value(f));
        if (nearest != nullptr) {
            table.current_level = nearest->level - table.lowest_level;
            excess_sum = excess_sum + table.current_level;
        } else {
            table.current_level = 0.0f;
        }
        // The table is made relative only in input energy mode 2; in every other mode its levels
        // stay as measured.
        if (input_energy_mode == 2) {
            table.make_relative();
        }
        net_->input_record(f)->move_from(table);
    }
    // Example: a total difference of 0.3 and an excess sum of 0.6 give a factor of 0.5 for every
    // input's table. When the sum is 0 or below, the tables keep their measured scale.
    if (excess_sum > 0.0f) {
        const float factor = total_difference / excess_sum;
        for (int32_t f = 0; f < n; ++f) {
            net_->input_record(f)->scale(factor);
        }
    }
    values.entry.free_values();

    if (last) {
        // The final search gets values collected after the inputs' new tables have been moved and
        // scaled, not the entry that the sweep used.
        annealer_detail::owned_entry fresh;
        net_->collect_step_values(fresh.entry);
        search_outputs_final(fresh.entry, trace);
        fresh.entry.free_values();
    }
    // The debug trace is switched off at the end of every sweep, so after the first sweep it stays
    // off unless something turns it on again.
    debug_trace_enabled = false;
    if (last) {
        net_->classify_pass();
    }
}

template <annealable_net Net, random15_source Random>
void input_annealer<Net, Random>::run_test_series(const operant_input_energy_level_struct* values,
                                                  std::vector<float>& current,
                                                  std::vector<float>& best,
                                                  energy_trace_table& trace) {
    const int32_t m = static_cast<int32_t>(current.size());
    // Column = q + 4t + 1; for example, input 0 at 1.0 (t = 1) with the outputs at 0.28 (q = 2)
    // fills column 7.
    for (int32_t t = 0; t < 2; ++t) {
        net_->set_input_trial_value(0, test_series_input_values[t], false);
        for (int32_t q = 0; q < 4; ++q) {
            const float y = test_series_output_values[q];
            for (int32_t k = 0; k < m; ++k) {
                current[k] = y;
            }
            for (int32_t k = 0; k < m; ++k) {
                net_->set_output_trial_value(k, y);
                best[k] = y;
            }
            trace.column = q + 4 * t + 1;
            evaluate_with_debug_lines(values, nullptr, true, &trace);
        }
    }
    // Input 0 goes back to its value, and column 0 is set for the later evaluation at the best
    // values. The overwritten current and best arrays are reset by search_outputs before the
    // search itself begins.
    net_->set_input_trial_value(0, net_->input_value(0), false);
    trace.column = 0;
}

template <annealable_net Net, random15_source Random>
float input_annealer<Net, Random>::evaluate_with_debug_lines(
    const operant_input_energy_level_struct* values, operant_input_energy_level_struct* target,
    bool flag, energy_trace_table* trace) {
    if (debug_trace_enabled) {
        debug_trace("energies: ");
    }
    const float e = evaluate_net_energy(values, target, flag, trace);
    if (debug_trace_enabled) {
        debug_trace("s: %.7g", static_cast<double>(e));
        debug_trace("\n");
    }
    return e;
}

template <annealable_net Net, random15_source Random>
float input_annealer<Net, Random>::search_outputs_inner(
    const operant_input_energy_level_struct& values) {
    return search_outputs({.inner = true, .values = &values});
}

template <annealable_net Net, random15_source Random>
float input_annealer<Net, Random>::search_outputs_for_trial(
    const operant_input_energy_level_struct& values, operant_input_energy_level_struct& trial_entry,
    operant_input_energy_level_struct* baseline) {
    return search_outputs(
        {.inner = true, .values = &values, .target = &trial_entry, .baseline = baseline});
}

template <annealable_net Net, random15_source Random>
float input_annealer<Net, Random>::search_outputs_final(
    const operant_input_energy_level_struct& values, energy_trace_table* trace) {
    // Leaving inner clear makes every evaluation of this search pass a clear flag, start from
    // random outputs, and record a table per output.
    return search_outputs({.values = &values, .trace = trace});
}

template <annealable_net Net, random15_source Random>
float input_annealer<Net, Random>::search_outputs_without_inputs(energy_trace_table* trace) {
    // With no values entry, every evaluation goes to run_main_step.
    return search_outputs({.classify = true, .trace = trace});
}

template <annealable_net Net, random15_source Random>
float input_annealer<Net, Random>::search_outputs(const output_search& search) {
    const int32_t m = net_->output_count();
    std::vector<float> current(static_cast<std::size_t>(m));
    std::vector<float> best(static_cast<std::size_t>(m));
    // An inner search records nothing: its tables would stay empty.
    annealer_detail::table_list tables(search.inner ? 0 : m);

    if (search.trace != nullptr && net_->input_count() > 0) {
        run_test_series(search.values, current, best, *search.trace);
    }

    for (int32_t k = 0; k < m; ++k) {
        // A final search starts each output from a uniform draw in the search range, by default
        // [−0.25, 1.25).
        current[k] = search.inner ? net_->previous_output_prediction(k)
                                  : draw(search_range_low, search_range_high);
    }
    for (int32_t k = 0; k < m; ++k) {
        net_->set_output_trial_value(k, current[k]);
        best[k] = current[k];
    }
    // The baseline, when one is given, is filled here at the starting configuration, which is
    // never traced.
    const float start_energy =
        evaluate_with_debug_lines(search.values, search.baseline, search.inner, nullptr);
    const bool debug_output = debug_trace_enabled;
    // The debug trace is silenced for the individual output trials and restored afterwards, so
    // only the starting evaluation and the test series reach it.
    debug_trace_enabled = false;

    // An inner search whose starting energy is already low enough tries no output at all.
    if (!(search.inner && anneal_stop_energy >= start_energy)) {
        for (int32_t o = 0; o < m; ++o) {
            // Each output ends on its prediction, so later outputs are tried with the earlier ones
            // back at their predictions rather than at their best values.
            anneal_output(o, search, current[o], best[o], search.inner ? nullptr : &tables[o]);
        }
    }
    debug_trace_enabled = debug_output;

    // The configuration found: the trial's entry and the trace's column 0 are taken there.
    // (Only an inner search records into a trial's entry.)
    if (search.inner || search.trace != nullptr) {
        for (int32_t k = 0; k < m; ++k) {
            net_->set_output_trial_value(k, best[k]);
        }
        // A final search without a trace skips this evaluation.
        evaluate_net_energy(search.values, search.target, search.inner, search.trace);
    }
    // A final search decides from the outputs' predictions.
    if (!search.inner) {
        // Without a trace the outputs already stand on their predictions, because anneal_output
        // puts each one back there.
        if (search.trace != nullptr) {
            for (int32_t k = 0; k < m; ++k) {
                net_->set_output_trial_value(k, net_->previous_output_prediction(k));
            }
        }
        decide_outputs(tables.addresses());
    }
    // After a decision this evaluation measures the decided outputs. For an inner search it
    // measures the best values again, with a null target so nothing is recorded twice.
    const float result = evaluate_net_energy(search.values, nullptr, search.inner, nullptr);

    if (search.classify) {
        net_->classify_pass();
    }
    return result;
}

template <annealable_net Net, random15_source Random>
void input_annealer<Net, Random>::anneal_output(int32_t o, const output_search& search,
                                                float& current, float& best,
                                                operant_input_energy_levels_struct* table) {
    schedule s;
    for (int32_t v = 0; v < anneal_iterations; ++v) {
        if (table != nullptr) {
            // The table grows by one level before each trial, so levels.at(v) exists when it is
            // written.
            table->set_level_count(v + 1);
        }
        const float x = v == 0 ? current : random_trial_value(current);
        net_->set_output_trial_value(o, x);
        const float e = evaluate_net_energy(search.values, nullptr, search.inner, nullptr);
        if (table != nullptr) {
            operant_input_energy_level_struct& entry = *table->levels.at(v);
            entry.key = x;
            entry.level = e;
        }
        judge(s, v, x, e, best, current);
    }
    if (table != nullptr) {
        table->lowest_level = s.best_energy;
        table->best_key = best;
    }
    net_->set_output_trial_value(o, net_->previous_output_prediction(o));
}

template <annealable_net Net, random15_source Random>
void input_annealer<Net, Random>::decide_outputs(
    std::vector<operant_input_energy_levels_struct*>& tables) {
    const int32_t m = static_cast<int32_t>(tables.size());
    std::vector<float> centre(static_cast<std::size_t>(m), 0.0f);
    std::vector<float> chosen(static_cast<std::size_t>(m), 0.0f);
    std::vector<float> estimate(static_cast<std::size_t>(m), 0.0f);
    float lowest = anneal_start_energy;

    for (int32_t o = 0; o < m; ++o) {
        operant_input_energy_levels_struct& fresh = *tables[o];
        const float prediction = net_->previous_output_prediction(o);
        const operant_input_energy_level_struct* nearest = fresh.nearest_key_in_table(prediction);
        // The excess is taken at the prediction and before the table is made relative, against the
        // lowest level found by the search.
        fresh.current_level = nearest != nullptr ? nearest->level - fresh.lowest_level : 0.0f;
        fresh.make_relative();
        // The new table goes into the output; from here on it is read there.
        operant_input_energy_levels_struct& table = *net_->output_record(o);
        table.move_from(fresh);
        if (min_output_gain > table.current_level) {
            chosen[o] = 0.0f;
            continue;
        }
        float best_estimate = anneal_start_energy;
        float current_estimate = anneal_start_energy;
        for (int32_t c = 0; c < anneal_iterations; ++c) {
            float K;
            // The first candidate is a random draw, not the prediction, and it also serves as the
            // initial centre and chosen value.
            if (c == 0) {
                K = draw(search_range_low, search_range_high);
                centre[o] = K;
                chosen[o] = K;
            } else {
                K = random_trial_value(centre[o]);
            }
            const float answer = invoke_callback(K, o);
            // The estimate is read from the table after the move into the output, through the
            // output's own record.
            const float M = table.min_level_estimate(answer, prediction);
            if (M < best_estimate) {
                chosen[o] = K;
                best_estimate = M;
            } else if (M == best_estimate && chosen[o] > K) {
                chosen[o] = K;
            }
            const float T = temperatures_[c];
            const float u = draw(0.0f, 1.0f);
            // Acceptance moves only the centre of later candidates; the chosen value follows the
            // best estimate alone.
            if (metropolis_acceptance(current_estimate, M, T) > u) {
                centre[o] = K;
                current_estimate = M;
            }
        }
        net_->set_output_trial_value(o, prediction);
        estimate[o] = best_estimate;
        lowest = float_min(lowest, best_estimate);
    }

    for (int32_t k = 0; k < m; ++k) {
        // Example: estimates 0.4, 0.2 and 0.2 give a lowest of 0.2, so output 0 gets 0.0 and
        // outputs 1 and 2 keep their chosen values. An output skipped for low gain gets 0.0 either
        // way, since its chosen value is 0.0.
        net_->set_output_trial_value(k, estimate[k] > lowest ? 0.0f : chosen[k]);
    }
}

}  // namespace ai
