// Operant input energy levels: the energy by which the input annealing judges a configuration of
// the net's inputs and outputs (the lower, the better), as the sum of one energy per operant cell
// and one per input cell, and the optional trace of those energies that the controller keeps.
//
// Each cell's energy looks ahead along the cell's futureline list (element k is the window of
// the newest 2^k steps): chain_futureline_values turns the predictions of the elements' third
// cells (the cells that the evaluation passes feed) into cumulative values, stored in the
// prediction state of each element's fourth cell, and the cell's walk weighs one term per
// element with the weights 1, 2, 4, 8 ... (each twice the one before).
// - An operant's energy is how far its predicted course strays from the operant's `value`: the
//   term of element k is |value(midpoint of the previous and this cumulative value) − value(
//   `value`)|, the first previous value being the operant's `reference`.
// - An input's energy is read from its energy-level table (the form of input energy mode 2): the
//   course starts from the input's `trial_value` (the annealing's trial, classified in place of
//   the input), each cumulative value is estimated with the table's min_level_estimate as a move
//   from the trial value, and the term of element k is the midpoint of this and the previous
//   estimate, the first previous estimate being that of no move (the table's current level).
//
// The sums exist in the three forms of the three evaluation passes, each once for the operant
// list and once for the input list; a pass runs the operant sum, then the input sum. Only the
// form with a target entry appends each cell's energy to that entry's values, so the entry holds
// the operant cells' energies followed by the input cells'. The values entry and the pass flag
// that the passes hand down are not read here: the energies of mode 2 need neither.
//
// The trace (energy_trace_table) is the controller's: one row per cell, operant cells first,
// then input cells, counted across both lists by the table's row count (the evaluation pass sets
// it to 0 before the sums). A traced sum grows the rows and each row's columns as it needs them
// and overwrites column `column` of every row it reaches; it never shrinks anything and never
// writes a row's six operant-record values (collect_operant_records of the net does).
//
// Every operation works in single precision in the order written and reports nothing: a cell
// value of weight 0.0 gives an infinite or undefined energy, and the sums carry on. The walks
// allocate nothing but the growth of the trace and of the target entry's values. When
// debug_trace_enabled is set every cell energy is also traced as "e: %.7g\t\t".
//
// Thread safety: none of their own; the evaluation passes run in the thread of the controller's
// step, under its lock. The energies write the cumulative values into the cells' futureline
// elements (they stay there and are saved with the net).
#pragma once

#include <cstdint>
#include <vector>

#include "math/cell_value.h"
#include "net/records/element_records.h"

namespace ai {

// --- the trace ---

// One record of a trace column. Record 0 of a column summarises the cell, record k + 1 describes
// futureline element k. A new record is {empty, empty, empty, 0.0}.
struct energy_term_record {
    // Element: its cumulative value. Record 0: the operant's `reference`, or the input's `input`.
    cell_value first;
    // Element: the prediction state of its third cell. Record 0: the same pair as `first`.
    cell_value second;
    // Element: {value(third cell's prediction state) − value(second cell's), 1.0}. Record 0
    // keeps what it held.
    cell_value difference;
    // Element: its term, before its weight. Record 0: the cell's energy.
    float term = 0.0f;
};

using energy_trace_column = std::vector<energy_term_record>;

// One row of the trace: the controller's operant record of one cell (the six values, written by
// collect_operant_records for the operant rows and empty in a new row), then the column that a
// traced evaluation wrote last and the columns.
struct energy_trace_row {
    cell_value value;                 // the operant's `value` (the preferred value)
    cell_value reference;             // its `reference` (the actual value)
    cell_value difference;            // its `difference` (the discrepancy)
    cell_value reference_change;      // `reference` − `previous_reference`
    cell_value anticipated_change;    // the prediction of its first futureline element's value
    cell_value unanticipated_change;  // that value minus its prediction
    int32_t column = 0;
    std::vector<energy_trace_column> columns;
};

// The controller's energy trace: the column that the next traced evaluation writes, the rows
// written by the current traced evaluation, and the rows (the controller's operant records).
struct energy_trace_table {
    int32_t column = 0;
    int32_t row_count = 0;
    std::vector<energy_trace_row> rows;
};

// --- the parts of a cell's energy ---

// Walks the futureline list from a running pair acc := base: for each element in list order,
// with p the prediction state of its third cell, acc := {(value(acc) + value(p)) × (weight(acc)
// + weight(p)), weight(acc) + weight(p)} (values add, weights add), stored into the prediction
// state of the element's fourth cell.
void chain_futureline_values(const cell_value& base, pipelines::futureline_list<13>& futurelines);
void chain_futureline_values(const cell_value& base, pipelines::futureline_list<1>& futurelines);

// The term of one element of an operant: s := previous + cumulative (cell_value_add); m := s
// with value and weight halved; |value(m − target)| (cell_value_subtract).
float operant_energy_term(const cell_value& previous, const cell_value& cumulative,
                          const cell_value& target);

// The term of one element of an input: (estimate + previous estimate) × 0.5.
float input_energy_term(float estimate, float previous);

// The weighted terms of an operant's futureline elements, read from the cumulative values that
// chain_futureline_values stored: previous := `reference`, target := `value`. With a column,
// record k + 1 receives element k's record (the column grown to k + 2 records first).
float energy_level_terms(pipelines::operant_cell& cell, energy_trace_column* column);

// The weighted terms of an input's futureline elements against its table, as above; the
// previous estimate starts as the table's estimate of no move from value(`trial_value`).
float input_energy_level_terms(pipelines::input_cell& cell, energy_trace_column* column);

// --- the cell energies ---

// The energy of an operant: chain_futureline_values from its `reference`, then its terms. With
// a column, the element records and then record 0 := {reference, reference, kept, energy}.
float operant_cell_energy(pipelines::operant_cell& cell, energy_trace_column* column);

// The energy of an input: chain_futureline_values from its `trial_value`, then its terms; 0.0
// when its table has no entry. With a column, the element records and then record 0 :=
// {input, input, kept, energy} (its `input`, not its trial value).
float input_cell_energy(pipelines::input_cell& cell, energy_trace_column* column);

// Where an input's course starts: its `trial_value` while the evaluation classifies trial
// values, else its `input`.
cell_value& input_course_start(pipelines::input_cell& cell);

// --- the sums over a cell list ---

// The sum, in list order from 0.0, of the energies of the list's cells; 0.0 for a list without
// cells. With a trace, each cell takes the next row (rows grown to row_count + 1 with new rows,
// the row's column := the table's column, its columns grown to column + 1) and its traced energy
// goes into column `column`; row_count grows by one per cell.
// REQUIRES: trace is null, or its column and row count are not negative.
//
// The form of the evaluation pass with a values entry and a target entry: each cell's energy is
// also appended to the target's values. The values entry and the pass flag are not read.
float sum_energy_levels(pipelines::operants_root& operants,
                        const operant_input_energy_level_struct& values,
                        operant_input_energy_level_struct& target, uint8_t pass_flag,
                        energy_trace_table* trace);
float sum_energy_levels(pipelines::inputs_root& inputs,
                        const operant_input_energy_level_struct& values,
                        operant_input_energy_level_struct& target, uint8_t pass_flag,
                        energy_trace_table* trace);

// The form of the evaluation pass with a values entry only. Nothing is appended.
float sum_energy_levels(pipelines::operants_root& operants,
                        const operant_input_energy_level_struct& values, uint8_t pass_flag,
                        energy_trace_table* trace);
float sum_energy_levels(pipelines::inputs_root& inputs,
                        const operant_input_energy_level_struct& values, uint8_t pass_flag,
                        energy_trace_table* trace);

// The form of the evaluation pass without values. Nothing is appended.
float sum_energy_levels(pipelines::operants_root& operants, uint8_t pass_flag,
                        energy_trace_table* trace);
float sum_energy_levels(pipelines::inputs_root& inputs, uint8_t pass_flag,
                        energy_trace_table* trace);

}  // namespace ai
