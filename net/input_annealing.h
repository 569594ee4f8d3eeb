// The net's annealing entry: anneal_inputs, which the controller's step runs when a decision is
// pending, after the update-output-lines pass and before it collects the energy-level tables.
//
// anneal_inputs (net, trace, callback), in this order:
//   1. the association dispatch with step_mode_anneal and the flag clear (the annealing's
//      association pass): every splitter that the cells' operant lines activate predicts into
//      the second predicted cells, which every evaluation of the annealing starts from;
//   2. an input annealer (net/cells/input_annealer.h) on the net, run once with the trace and
//      the callback, then dropped.
// (The walks of the operants' and inputs' value rings that change nothing are left out.)
//
// What it reads: the cells' values, predictions and previous predictions, the operants'
// differences, the energy-level tables of the inputs (the energies read them) and the state the
// step's passes left in the cells' lines. What it writes:
// - every input: `energy_levels` replaced by a table of 25 entries (keys the trial values in the
//   order tried, the first its `input`; levels relative to the lowest and scaled so that the
//   inputs' current excesses add up to the operants' total difference); `trial_value` back on
//   `input`; `input` unchanged;
// - every output: `energy_levels` replaced by the final search's 25 entries (levels relative to
//   the lowest, current excess at its previous prediction); `pending_prediction` and
//   `alternative_value` := the decided trial value (the chosen candidate for the output or
//   outputs with the lowest estimate, 0.0 for every other);
// - the trace, when given: column 0 of every row (the operants' rows, then the inputs') with
//   the outputs at their best values, columns 1 to 8 the test series (input 0 at 0.0 and 1.0,
//   every output at -0.28, 0.0, 0.28, 1.2; only when the net has an input), the column field 0;
// - the classify pass at the end (every output's `value` and every input's `input` stored into
//   its class history);
// - the evaluation passes' scratch state (third and fourth predicted cells, class vectors, first
//   cells), which the end-of-step advance clears;
// - the debug-trace gate off; the thread's random generator moved on (with 3 inputs and 1 output
//   about 15,600 draws).
//
// What the callback is asked: for each of the 25 candidates of every output whose current excess
// is at least 0.003, callback (candidate, output index) must return the value the output would
// actually take if the candidate were decided (the controller's dead-zone callback returns the
// candidate below -0.25 and above 0.25, and 0.0 in between). It is called on the caller's thread,
// inside the run, with the output's new table already in place; it must not change the net.
// An empty callback throws std::bad_function_call out of anneal_inputs (the net keeps the
// tables moved so far; nothing leaks).
//
// Cost: with 3 inputs and 1 output, 8,548 evaluations of the net's energy. On the net object
// they go through the decision's evaluation memo (net/evaluation_memo.h), which gives every
// evaluation's result and state bit for bit and works out only the parts it has not met yet in
// the decision (after some learning, about a hundred association passes and a couple of thousand
// cell energies).
//
// Thread safety: none of its own. It runs in the thread of the controller's step, inside the
// step's serialisation, and draws from that thread's random generator, which the net's
// constructor seeds only on the thread that built the net (any other thread starts from seed 1).
#pragma once

#include <utility>

#include "net/cells/input_annealer.h"
#include "net/cells/input_annealer_definitions.h"
#include "net/evaluation_memo.h"
#include "net/records/prediction_walks.h"

namespace ai {

// The net's annealing (above) on a net of any annealable kind that also offers the association
// dispatch select_assoc_pass (step mode, flag); draws come from the random source (by default
// the calling thread's generator). The trace may be null.
// On a net whose evaluations run on the global roots, the evaluations go through a memo of the
// decision (net/evaluation_memo.h) unless evaluation_memo_setting turns it off.
template <annealable_net Net, random15_source Random = thread_random15>
void anneal_inputs(Net& net, energy_trace_table* trace, annealing_callback callback,
                   Random random = Random()) {
    net.select_assoc_pass(step_mode_anneal, false);
    if constexpr (net_on_global_roots<Net>) {
        if (evaluation_memo_setting != evaluation_memo_mode::off) {
            memoized_net<Net> memoized(net,
                                       evaluation_memo_setting == evaluation_memo_mode::verify);
            input_annealer<memoized_net<Net>, Random> annealer(&memoized, std::move(random));
            annealer.run(trace, std::move(callback));
            return;
        }
    }
    input_annealer<Net, Random> annealer(&net, std::move(random));
    annealer.run(trace, std::move(callback));
}

}  // namespace ai
