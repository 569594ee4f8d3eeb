// The net's value access: how the controller and the input annealing write values into the
// cells of the net's three list roots and read values, predictions and discrepancies back, cell
// by cell through an index or a population at a time into the caller's containers (the
// energy-level tables included, which the step shows), the row of input values that the
// controller writes into the first input cells each step, and the status screen's records, which
// take only the populations' sizes.
//
// Every operation takes the root list it works on (the net object hands in its globals
// `inputs_pipeline`, `outputs_pipeline`, `operants_pipeline`; the controller's data line calls
// the collectors on those roots directly). Cells are addressed by their position a in the list.
//
// Values are cell values {sum, weight}; a written value v becomes {v, 1.0}; the float read of a
// cell value is sum / weight, an exact division. An output cell's current value is its `value`
// when that has weight, else `pending_value` + `pending_prediction` added component by component
// (pipelines::output_cell::current_value).
//
// Out of range: an index outside 0 .. count - 1 never reaches a list. A getter of a cell value
// gives the empty value {0, FLT_MIN}; a getter of a float gives a positive quiet NaN (so that a
// prediction of an output the net lacks prints as "nan"); a getter of an energy-level table gives
// null; a setter does nothing. The operations on "the operant" act on operant 0 and do nothing on
// a net without operants.
//
// Collectors fill a container of the caller in list order. To grow a container is to resize it
// to the needed count with default entries (every cell value empty) when it holds fewer; it is
// never shrunk, and entries beyond those written keep their content.
//
// Thread safety: no lock. The controller's step runs these one after the other with the net's
// passes, under its own serialisation; the lists must not change shape meanwhile. The indexed
// getters resolve their segment through the list's cache, which they write.
#pragma once

#include <cstdint>
#include <vector>

#include "linked_list/segmented_linked_list.h"
#include "linked_list/value_element_traits.h"
#include "math/cell_value.h"
#include "net/cells/energy_levels.h"
#include "net/records/element_records.h"
#include "persistence/chart_records.h"

namespace ai {

// --- input cells by index ---

// The value of input a's `input`.
float input_value(pipelines::inputs_root& inputs, int32_t a);

// The value of input a's `previous_input`.
float previous_input_value(pipelines::inputs_root& inputs, int32_t a);

// The address of input a's energy-level table.
operant_input_energy_levels_struct* input_record(pipelines::inputs_root& inputs, int32_t a);

// A trial input for input a. Flag clear: `trial_value` := {v, 1.0}. Flag set: the trial-input
// step with {v, 1.0}, which only in input energy mode 1 writes `trial_input` := t and then
// `input_difference` := `input` − `trial_input`; with the compiled-in mode 2 it changes nothing.
void set_input_trial_value(pipelines::inputs_root& inputs, int32_t a, float v, bool to_trial_input);

// As set_input_trial_value; flag clear: `trial_value` := {v, 1.0} (w is not used); flag set: the
// trial-input step with {v × w, w}.
void set_input_trial_value_weighted(pipelines::inputs_root& inputs, int32_t a, float v,
                                    bool to_trial_input, float w);

// --- output cells by index ---

// Output a's `prediction` when it has weight, else its `pending_prediction`.
cell_value output_prediction(pipelines::outputs_root& outputs, int32_t a);

// The value of output_prediction (a).
float output_prediction_value(pipelines::outputs_root& outputs, int32_t a);

// The value of output a's `previous_prediction`.
float previous_output_prediction(pipelines::outputs_root& outputs, int32_t a);

// (`pending_value` + `pending_prediction`, component by component) − `previous_value` of output
// a (cell_value_subtract). Two empty pending values add up to the weight 2 × FLT_MIN, which the
// subtraction treats as a value.
cell_value output_discrepancy(pipelines::outputs_root& outputs, int32_t a);

// Output a's `value`, `pending_prediction` and `alternative_value` := {v, 1.0}.
void set_output_value(pipelines::outputs_root& outputs, int32_t a, float v);

// Output a's `pending_prediction` and `alternative_value` := {v, 1.0}; `value` stays.
void set_output_trial_value(pipelines::outputs_root& outputs, int32_t a, float v);

// The address of output a's energy-level table.
operant_input_energy_levels_struct* output_record(pipelines::outputs_root& outputs, int32_t a);

// --- the operant ---

// The operant's `value` := v, then `difference` := `reference` − `value`.
void set_operant_value(pipelines::operants_root& operants, const cell_value& v);

// The operant: when extra's weight is greater than 0, `previous_reference` :=
// cell_value_add (`previous_reference`, extra); then `reference` := r; then `difference` :=
// `reference` − `value`.
void set_operant_reference(pipelines::operants_root& operants, const cell_value& r,
                           const cell_value& extra);

// Operant a's `previous_reference` (after a load: the reference of the last step before the
// net was saved).
cell_value operant_previous_reference(pipelines::operants_root& operants, int32_t a);

// The sum, in list order and in float, of |value of `difference`| over every operant; 0.0
// without operants.
float total_operant_difference(pipelines::operants_root& operants);

// --- collectors ---

// What collect_output_records writes for one output cell.
struct output_value_record {
    cell_value current_value;        // the cell's current value
    cell_value value;                // its `value`
    cell_value pending_sum;          // `pending_value` + `pending_prediction`
    cell_value value_minus_pending;  // `value` − pending_sum, re-weighted to the weight of `value`
};

// What collect_input_values writes for one input cell.
struct input_value_record {
    cell_value input;   // its `input`
    cell_value change;  // `input` − `previous_input` (cell_value_change)
};

// The list of cell values into which the controller collects the output predictions.
using cell_value_list = linked_list::segmented_linked_list_customsize<cell_value>;

// A difference re-weighted to a cell's weight: when the difference has weight, {(sum / weight) ×
// weight_to, weight_to}; otherwise the difference unchanged.
cell_value reweighted(const cell_value& difference, float weight_to);

// Appends to the entry's values, for every operant, |value of its `difference`|; then, for every
// input, the current level of its energy-level table. Throws std::bad_alloc when the values list
// cannot grow.
void collect_step_values(pipelines::operants_root& operants, pipelines::inputs_root& inputs,
                         operant_input_energy_level_struct& entry);

// Grows the rows (the controller's operant records, the rows of its energy trace) to the operant
// count; then the operant record of row k := for operant k, in this order: `value`,
// `reference`, `difference`, `reference` − `previous_reference`, the prediction state of the
// first predicted cell of its first futureline element, and that cell's value minus that
// prediction state, re-weighted to the weight of the cell's value. The rows' column fields are
// not touched; an operant without futureline elements leaves the last two values as they were.
void collect_operant_records(pipelines::operants_root& operants,
                             std::vector<energy_trace_row>& rows);

// Grows the records to the output count; then record k := the current value, `value`, the
// pending sum and the re-weighted `value` − pending sum of output k.
void collect_output_records(pipelines::outputs_root& outputs,
                            std::vector<output_value_record>& records);

// Empties the list, then appends output_prediction of every output in order, stopping after
// count values; a negative count (the controller passes -1) appends them all. Throws
// std::bad_alloc when the list cannot grow.
void collect_output_predictions(pipelines::outputs_root& outputs, cell_value_list& predictions,
                                int32_t count);

// Grows the records to min(n, input count); then record k := {`input`, `input` −
// `previous_input`} for each of the first n inputs (all of them when n is larger).
// REQUIRES: n >= 1; a smaller n is refused with std::out_of_range, nothing written.
void collect_input_values(pipelines::inputs_root& inputs, std::vector<input_value_record>& records,
                          int32_t n);

// For each input cell k, in list order: grows the histories to k + 1 entries and writes into
// entry k the class history of the cell's 8-lane class ring (ai::read_class_history): one value
// per ring entry from the newest backwards, the first lane (0 to 7) whose float is greater than 0,
// or -1. An entry is grown to the ring's length when it is shorter and never shrunk. The rings are
// read without writing anything, not even a list's cache.
void collect_input_echolines(pipelines::inputs_root& inputs,
                             std::vector<std::vector<int32_t>>& histories);

// The same over the output cells' 4-lane class rings (lanes 0 to 3).
void collect_output_echolines(pipelines::outputs_root& outputs,
                              std::vector<std::vector<int32_t>>& histories);

// For the outputs, then the inputs, in list order: entry k (outputs) and entry output count + k
// (inputs) := the (key, level) pairs of the cell's energy-level table, sorted by key, the
// greatest first (operant_input_energy_levels_struct::sorted_levels: an entry longer than the
// table keeps its further pairs and sorts them in). The records grow to the output count before
// the outputs and to the output count + the input count before the inputs; they never shrink.
// Throws std::bad_alloc when a vector cannot grow.
void collect_io_records(pipelines::inputs_root& inputs, pipelines::outputs_root& outputs,
                        std::vector<energy_level_pairs>& records);

// --- the status screen's records ---

// The status screen's records: one screen record (a chart) per row block of its grid, followed by
// the owner's two layout words, which the screen sets (to 16 and 4) before every fill.
using display_record = CHART_DATA_STRUCT;
using display_records = CHART_DATA_STRUCT_A;

// The four numbers at the end of a screen record: a tag (display_record_tag in every record that
// the net fills), the source of the record's cells, and the owner's two layout words.
inline constexpr int32_t display_record_tag = 3;
inline constexpr int32_t display_source_inputs = 0;
inline constexpr int32_t display_source_outputs = 1;

// Grows the records to at least 3; then, for each of the first 3 inputs, record k's four numbers
// := {display_record_tag, display_source_inputs, the owner's two words}; then the same for each of
// the first 3 outputs, again from record 0, with display_source_outputs (so outputs overwrite
// inputs). Nothing else of a record is written, and no cell is read: only the lists' counts, so
// the status screen may run it while a step writes the cells. Throws std::bad_alloc when the
// records cannot grow.
void collect_display_records(const pipelines::inputs_root& inputs,
                             const pipelines::outputs_root& outputs, display_records& owner);

// --- the row of input values of a step ---

// Input i's `input` := {values[i], 1.0} for i = 0 .. N - 1, walking the list from its first
// cell and stopping early when the inputs run out; inputs beyond N keep their values, and a list
// without inputs is left as it is. The controller writes its 8 input values with N = 8.
// REQUIRES: values points at N floats.
template <int N>
requires(N >= 1) void set_pipeline_inputs(pipelines::inputs_root& inputs, const float* values) {
    int32_t i = 0;
    linked_list::for_each_of_first(inputs, N, [&](pipelines::input_cell& cell) {
        cell.input() = cell_value(values[i], 1.0f);
        ++i;
    });
}

}  // namespace ai
