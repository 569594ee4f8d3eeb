// The input annealer: the net's decision. When the controller's step has a decision pending, the
// annealer explores by simulated annealing what the net's energy (energy_levels.h: the lower, the
// better) would be if the inputs took other values and the outputs were chosen well for each of
// them. It writes what it finds into the energy-level tables of every input and, in its last
// step, of every output, scales the input tables to the operants' present discrepancy, and ends
// by choosing trial values for the outputs, which is the decision that the controller reads back.
//
// The annealer is a template over its net, so that the real net and a test's counting net run
// the same search; annealable_net below lists what it calls. It never changes an input's `input`:
// it moves the inputs' `trial_value` and the outputs' `pending_prediction` and
// `alternative_value` through the trial setters, and it obtains energies from the net's
// evaluation passes.
//
// A run (run):
// - with at least one input, anneal_sweeps (4) sweeps, the last of which ends with the final
//   output search (with the controller's trace and its test series) and the classify pass;
// - with no input, one final output search without values, with the trace and the classify pass
//   at its end, and no sweep.
//
// A sweep (n inputs, m outputs): a values entry collected from the net (collect_step_values) and
// handed to every evaluation of the sweep; an inner output search from the outputs' predictions;
// then, for every input in turn, anneal_iterations (25) trial values (the first its present value,
// each later one a random move from the accepted value), each measured by an inner output search
// whose evaluation at the best values appends the cell energies to the trial's entry of a new
// table; the entry's level is the sum of those energies and its values become their changes against
// the energies of trial 0 with the outputs at their predictions. The new tables are made relative,
// their current excesses taken at the inputs' values, moved into the inputs, and scaled so that the
// inputs' excesses add up to the operants' total difference. Each sweep re-measures every input's
// table from scratch; only the last sweep's tables remain.
//
// An output search, of one of four kinds (search_outputs_inner at a sweep's opening,
// search_outputs_for_trial for an input's trial, search_outputs_final after the last sweep,
// search_outputs_without_inputs as the whole run of a net without inputs), for every output in
// turn, 25 trial values (the first its starting value, then random moves), each one evaluation:
// 1 + m × 25 + 2 evaluations, or 3 when an inner search's starting energy is at or below
// anneal_stop_energy (0.0). An inner search starts from the outputs' predictions and records
// nothing; the final search starts from random outputs and records a table per output, which it
// moves into the output, and then decides: for every output whose current excess is at least
// min_output_gain (0.003), 25 candidates, each estimated with the table as a move from the output's
// prediction to the controller's answer for the candidate (invoke_callback); the best estimate
// wins, ties going to the smaller candidate. Only the output or outputs whose best estimate is the
// lowest keep their chosen value; every other output gets 0.0. With a trace the final search first
// evaluates a test series of eight configurations into trace columns 1 to 8 (input 0 at 0.0 and
// 1.0, every output at -0.28, 0.0, 0.28 and 1.2); without an input there is no input 0 and the
// series is skipped. Its evaluation with the outputs at their best values fills column 0.
//
// With 3 inputs and 1 output a sweep costs 76 searches × 28 = 2,128 evaluations and a decision
// 4 × 2,128 + 36 = 8,548 (when no inner search stops early).
//
// Acceptance (both levels): a trial better than the best so far (strictly) becomes the best; it
// is accepted when metropolis_acceptance at the trial's temperature exp(−h / 25) exceeds a fresh
// uniform draw in [0, 1). Best and current energies start at 1.8446743e19, so trial 0 is both
// unless its energy is NaN: a NaN energy or estimate loses every comparison and is never best,
// chosen or accepted.
//
// Random draws come from the annealer's source, by default the calling thread's 15-bit
// generator (thread_random15): the net's constructor seeds it on the thread that builds the net,
// and any other thread starts from seed 1, so two runs give the same search only when the
// generator is in the same state.
//
// Thread safety: none of its own. The annealer runs in the thread of the controller's step,
// inside the step's serialisation, and takes no lock; it writes the two range globals (the same
// constants every time) and the debug-trace gate.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <vector>

#include "math/float_helpers.h"
#include "math/random15.h"
#include "net/cells/annealing_callback.h"
#include "net/cells/energy_levels.h"
#include "net/records/energy_levels.h"

namespace ai {

// --- the compiled-in settings of the annealing ---

// The number of sweeps of a run with inputs.
inline constexpr int32_t anneal_sweeps = 4;

// Trial values per input and per output, and candidates per output in the decision.
inline constexpr int32_t anneal_iterations = 25;

// The range of every random trial value and candidate.
inline constexpr float anneal_range_low = -0.25f;
inline constexpr float anneal_range_high = 1.25f;

// An inner output search does no output trial when its starting energy is at or below this.
inline constexpr float anneal_stop_energy = 0.0f;

// The number that the annealer's reader of a compiled-in number gives; nothing reads it.
inline constexpr int32_t annealer_compiled_in_number = 75;

// An output whose current excess is below this is set to 0.0 without a candidate search.
inline constexpr float min_output_gain = 0.003f;

// The test series of a traced final search: input 0's trial values, and every output's.
inline constexpr float test_series_input_values[2] = {0.0f, 1.0f};
inline constexpr float test_series_output_values[4] = {-0.28f, 0.0f, 0.28f, 1.2f};

// The starting best and current energy of every annealed variable: the float with the bits
// 0x5F7FFFFF, just below 2^64.
inline constexpr float anneal_start_energy = 1.8446743e19f;

// The range that the random moves of the search read: anneal_range_low and anneal_range_high,
// copied in by every annealer's construction.
extern float search_range_low;
extern float search_range_high;

// --- the acceptance rule ---

// 1.0 when current ≥ candidate (an ordered comparison), else exp((current − candidate) / T); a
// NaN on either side takes the second form and gives NaN, which no draw is below.
float metropolis_acceptance(float current, float candidate, float T);

// The temperature of trial x of 1 (x = h / anneal_iterations): exp(−x).
float annealing_temperature(float x);

// --- the net and the controller's answer ---

// The controller's answer for a candidate: annealing_callback (net/cells/annealing_callback.h).

// What the annealer calls on its net: the counts, the inputs' values and the outputs' previous
// predictions, the cells' energy-level tables (by address, null out of range), the trial
// setters, the operants' total difference, the collection of a values entry, the classify pass
// and the two evaluations of the net's energy.
template <class Net>
concept annealable_net = requires(Net& net, int32_t i, float x, bool flag,
                                  operant_input_energy_level_struct& entry,
                                  operant_input_energy_level_struct* target,
                                  energy_trace_table* trace) {
    { net.input_count() } -> std::convertible_to<int32_t>;
    { net.output_count() } -> std::convertible_to<int32_t>;
    { net.operant_count() } -> std::convertible_to<int32_t>;
    { net.input_value(i) } -> std::convertible_to<float>;
    { net.previous_output_prediction(i) } -> std::convertible_to<float>;
    { net.input_record(i) } -> std::same_as<operant_input_energy_levels_struct*>;
    { net.output_record(i) } -> std::same_as<operant_input_energy_levels_struct*>;
    net.set_input_trial_value(i, x, flag);
    net.set_input_trial_value_weighted(i, x, flag, x);
    net.set_output_trial_value(i, x);
    { net.total_operant_difference() } -> std::convertible_to<float>;
    net.collect_step_values(entry);
    net.classify_pass();
    { net.run_main_step_with_values(entry, target, flag, trace) } -> std::convertible_to<float>;
    { net.run_main_step(flag, trace) } -> std::convertible_to<float>;
};

// A source of 15-bit random draws (0..32767).
template <class Random>
concept random15_source = requires(Random& random) {
    { random() } -> std::convertible_to<int32_t>;
};

// The annealer of one decision: built on a net, run once, dropped.
template <annealable_net Net, random15_source Random = thread_random15>
class input_annealer {
  public:
    // Stores the net (not owned) and the random source, leaves the callback empty, copies the
    // range constants into the range globals and works out the temperatures of the trials.
    explicit input_annealer(Net* net, Random random = Random());

    input_annealer(const input_annealer&) = delete;
    input_annealer& operator=(const input_annealer&) = delete;

    // Stores a copy of the callback, then runs the sweeps (above); the trace, which may be null,
    // goes to the final output search. Throws std::bad_function_call out of the decision when
    // the callback is empty, and std::bad_alloc when a table or a value list cannot grow; what
    // the search held is freed either way.
    void run(energy_trace_table* trace, annealing_callback callback);

    // The controller's answer for candidate x of output i. Throws std::bad_function_call when
    // the callback is empty.
    float invoke_callback(float x, int32_t i) const { return callback_(x, i); }

    // --- the output search (above), by kind; each returns the energy of its last evaluation ---

    // The opening search of a sweep, an inner search: from the outputs' predictions, every
    // evaluation with the sweep's values and the inner flag; it records nothing and leaves every
    // output at the best value it found.
    float search_outputs_inner(const operant_input_energy_level_struct& values);

    // The search of an input's trial, an inner search as the opening one, that also measures the
    // trial: its evaluation at the best values appends the cell energies to the trial's entry,
    // and its starting evaluation appends those of the starting configuration to the baseline
    // (given for the input's trial 0 only, else null).
    float search_outputs_for_trial(const operant_input_energy_level_struct& values,
                                   operant_input_energy_level_struct& trial_entry,
                                   operant_input_energy_level_struct* baseline);

    // The final search after the last sweep: from random outputs, every evaluation with the
    // fresh values and the flag clear; it records a table per output, which it moves into the
    // output, and decides. The trace, which may be null, receives the test series and the
    // evaluation at the best values.
    float search_outputs_final(const operant_input_energy_level_struct& values,
                               energy_trace_table* trace);

    // The whole run of a net without inputs: the final search with evaluations without values,
    // no test series, and the classify pass at its end.
    float search_outputs_without_inputs(energy_trace_table* trace);

    // A random move from the centre c within the search range [low, high]: u := a draw in
    // [-1, 1); below 0 a value uniform between low and c (linear_map (u, low, c, -1, 0)), else
    // between c and high (linear_map (u, c, high, 0, 1)). A centre outside the range gives
    // values outside it on that side.
    float random_trial_value(float c);

    // --- operations that nothing in the system calls ---

    // The output count plus the input count.
    int32_t total_count() const { return net_->output_count() + net_->input_count(); }

    // The net's weighted input trial setter.
    void set_input_trial_value_weighted(int32_t i, float x, bool flag, float w) {
        net_->set_input_trial_value_weighted(i, x, flag, w);
    }

    // A trial value by kind: -1 addresses the outputs first and then the inputs (i below the
    // output count sets output i, otherwise input i − output count), 1 an output, 2 an input;
    // inputs with the flag clear. Any other kind does nothing.
    void set_trial_value(int32_t i, float x, int32_t kind);

    // A compiled-in number that nothing else reads.
    static constexpr int32_t compiled_in_number() { return annealer_compiled_in_number; }

  private:
    // What sets the kinds of output search apart (a field left out is clear or null).
    struct output_search {
        // An inner search: from the predictions, recording no table and deciding nothing. It is
        // also the flag of every evaluation of the search but the test series'.
        bool inner = false;
        // The classify pass at the end.
        bool classify = false;
        // The entry that every evaluation receives; null: evaluations without values.
        const operant_input_energy_level_struct* values = nullptr;
        // The entry that the evaluation at the best values fills (an inner search's only).
        operant_input_energy_level_struct* target = nullptr;
        // The entry that the starting evaluation fills.
        operant_input_energy_level_struct* baseline = nullptr;
        // The controller's trace (a final search's only): the test series, when the net has an
        // input, and the evaluation at the best values.
        energy_trace_table* trace = nullptr;
    };

    // The output search of every kind (above).
    float search_outputs(const output_search& search);

    // Output o's trials, from its accepted value `current`, each one evaluation (best and
    // accepted values kept in `best` and `current`); the table, when given (a final search's),
    // records them. The output ends on its prediction.
    void anneal_output(int32_t o, const output_search& search, float& current, float& best,
                       operant_input_energy_levels_struct* table);

    // The running best and accepted energies of one annealed variable.
    struct schedule {
        float best_energy = anneal_start_energy;
        float current_energy = anneal_start_energy;
    };

    // Trial h of a variable measured at energy e: best (strictly lower) and acceptance
    // (metropolis at exp(−h / 25) above a fresh draw in [0, 1)).
    void judge(schedule& s, int32_t h, float trial, float e, float& best_value,
               float& current_value);

    // A fresh draw in [a, b).
    float draw(float a, float b) { return random_in_range(a, b, static_cast<int32_t>(random_())); }

    // One evaluation of the net's energy: with values, the evaluation with values (and the
    // target when given); without, the evaluation without values.
    float evaluate_net_energy(const operant_input_energy_level_struct* values,
                              operant_input_energy_level_struct* target, bool flag,
                              energy_trace_table* trace);

    // evaluate_net_energy between the debug trace's "energies: " and its "s: <energy>" line.
    float evaluate_with_debug_lines(const operant_input_energy_level_struct* values,
                                    operant_input_energy_level_struct* target, bool flag,
                                    energy_trace_table* trace);

    // One sweep; the last one ends with the final output search and the classify pass.
    void sweep(energy_trace_table* trace, bool last);

    // The test series of a traced search (columns 1 to 8 of the trace).
    void run_test_series(const operant_input_energy_level_struct* values,
                         std::vector<float>& current, std::vector<float>& best,
                         energy_trace_table& trace);

    // The decision of the final search over its new tables (which it moves into the outputs).
    void decide_outputs(std::vector<operant_input_energy_levels_struct*>& tables);

    Net* net_;
    Random random_;
    annealing_callback callback_;
    // The temperature of trial h: annealing_temperature(h / anneal_iterations), worked out once
    // by the construction, in the thread that runs the search.
    float temperatures_[anneal_iterations];
};

}  // namespace ai
