// The net's value access over its three list roots.
#include "net/net_value_access.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "net/cells/class_vector_echolines.h"
#include "net/records/record_walks.h"

namespace ai {

namespace {

// What a float getter gives for a cell the list does not hold.
constexpr float no_such_cell = std::numeric_limits<float>::quiet_NaN();

// Cell a of the list, or null when a lies outside 0 .. count - 1.
template <class L>
typename L::element_type* cell_at(L& list, int32_t a) {
    // The negative test runs first, so `at` is never reached with a negative index; any index
    // equal to or above the size also gives null.
    if (a < 0 || a >= list.size()) {
        return nullptr;
    }
    return list.at(a);
}

// The value of a cell value, or NaN for a missing cell.
template <class Cell, class Field>
float value_of(Cell* cell, Field field) {
    // NaN compares unequal to every number, itself included, so callers must test a missing cell
    // with std::isnan rather than ==.
    return cell == nullptr ? no_such_cell : cell_value_ratio(field(*cell));
}

// A cell value of a cell, or the empty value for a missing cell.
template <class Cell, class Field>
cell_value cell_value_of(Cell* cell, Field field) {
    return cell == nullptr ? empty_cell_value : field(*cell);
}

// Grows the vector to n default entries when it holds fewer; never shrinks it.
template <class T>
void grow_to(std::vector<T>& entries, int32_t n) {
    // A zero or negative n leaves the vector untouched, and the cast runs only after that test, so
    // a negative n never becomes a huge size. For example, with 5 entries, n 3 changes nothing,
    // while n 7 appends 2 default entries and keeps the first 5.
    if (n > 0 && entries.size() < static_cast<size_t>(n)) {
        entries.resize(static_cast<size_t>(n));
    }
}

// The class ring of an input cell's or an output cell's input classifier.
pipelines::class_ring<2>& class_ring_of(pipelines::input_cell& cell) {
    // The input and output rings have different template arguments, so two overloads stand in for
    // one template; an input cell reaches its classifier through a call, an output cell through a
    // member.
    return cell.input_classifier().echolines.ring;
}
pipelines::class_ring<3>& class_ring_of(pipelines::output_cell& cell) {
    return cell.input_classifier.echolines.ring;
}

// Writes the class history of every cell of the list into entry k of the histories, growing
// them to k + 1 entries.
template <class L>
void collect_class_histories(L& cells, std::vector<std::vector<int32_t>>& histories) {
    // The vector grows one entry per visited cell, so it ends with at least as many entries as the
    // list has cells. Entries beyond that count, left by a longer list, keep their old contents.
    int32_t k = 0;
    linked_list::for_each_element(cells, [&](typename L::element_type& cell) {
        grow_to(histories, k + 1);
        read_class_history(class_ring_of(cell), histories[static_cast<size_t>(k)]);
        ++k;
    });
}

// Grows the records to the number of cells of the list, then fills record k from cell k, for
// every cell in list order.
template <class Root, class Record, class Fill>
void collect_records(Root& cells, std::vector<Record>& records, Fill&& fill) {
    // Records past the list's size are kept as they were; the fill callback receives each record
    // by index k in list order.
    grow_to(records, cells.size());
    size_t k = 0;
    linked_list::for_each_element(cells, [&](auto& cell) { fill(records[k++], cell); });
}

// The trial-input step: only in input energy mode 1 does a trial input reach `trial_input`
// (with its difference to the input); the compiled-in mode 2 takes trial inputs through
// `trial_value` alone.
void trial_input_step(pipelines::input_cell& cell, const cell_value& t) {
    // The branch is chosen at compile time; in any other mode nothing is written, and the casts
    // keep the unused parameters from raising warnings.
    if constexpr (input_energy_mode == 1) {
        cell.trial_input() = t;
        cell.input_difference() = cell_value_subtract(cell.input(), cell.trial_input());
    } else {
        (void)cell;
        (void)t;
    }
}

// An index outside the list is ignored. With to_trial_input set, only t is used, and it reaches
// the cell only in input energy mode 1. Otherwise `trial_value` becomes (v, 1.0) and t is not
// read, so the weighted setter's weight has no effect on that path.
void set_trial(pipelines::inputs_root& inputs, int32_t a, float v, bool to_trial_input,
               const cell_value& t) {
    pipelines::input_cell* cell = cell_at(inputs, a);
    if (cell == nullptr) {
        return;
    }
    if (to_trial_input) {
        trial_input_step(*cell, t);
    } else {
        cell->trial_value() = cell_value(v, 1.0f);
    }
}

// An output cell's `prediction` when it has weight, else its `pending_prediction`.
cell_value prediction_of(const pipelines::output_cell& cell) {
    return cell.prediction_cell.value_with_fallback();
}

// difference := reference − value.
void update_difference(pipelines::operant_cell& operant) {
    // Each setter of `value` or `reference` calls this right after its write, so `difference`
    // stays in step with both.
    operant.difference() = cell_value_subtract(operant.reference(), operant.value());
}

// The number of screen records that the net fills: one per cell of the first three inputs and
// of the first three outputs.
constexpr int32_t display_record_count = 3;

// The four numbers of the first min(cell_count, display_record_count) records := the tag, the
// source and the owner's two words.
void mark_display_records(display_records& owner, int32_t cell_count, int32_t source) {
    // The count is min(cell_count, 3): 5 cells mark 3 records, 2 cells mark 2, and an empty list
    // marks none.
    const int32_t n = cell_count < display_record_count ? cell_count : display_record_count;
    for (int32_t k = 0; k < n; ++k) {
        // The charts must hold at least n entries; collect_display_records grows them to
        // display_record_count before this runs.
        int32_t* numbers = owner.charts[static_cast<size_t>(k)].numbers;
        numbers[0] = display_record_tag;
        numbers[1] = source;
        numbers[2] = owner.numbers[0];
        numbers[3] = owner.numbers[1];
    }
}

}  // namespace

float input_value(pipelines::inputs_root& inputs, int32_t a) {
    return value_of(cell_at(inputs, a), [](pipelines::input_cell& c) { return c.input(); });
}

float previous_input_value(pipelines::inputs_root& inputs, int32_t a) {
    return value_of(cell_at(inputs, a),
                    [](pipelines::input_cell& c) { return c.previous_input(); });
}

// The pointer is to the cell's own levels, and it is null for an index outside the list.
operant_input_energy_levels_struct* input_record(pipelines::inputs_root& inputs, int32_t a) {
    pipelines::input_cell* cell = cell_at(inputs, a);
    return cell == nullptr ? nullptr : &cell->energy_levels();
}

void set_input_trial_value(pipelines::inputs_root& inputs, int32_t a, float v,
                           bool to_trial_input) {
    set_trial(inputs, a, v, to_trial_input, cell_value(v, 1.0f));
}

void set_input_trial_value_weighted(pipelines::inputs_root& inputs, int32_t a, float v,
                                    bool to_trial_input, float w) {
    // The stored pair is (v * w, w); for example, v 2 and w 0.5 give (1.0, 0.5).
    set_trial(inputs, a, v, to_trial_input, cell_value(v * w, w));
}

cell_value output_prediction(pipelines::outputs_root& outputs, int32_t a) {
    return cell_value_of(cell_at(outputs, a), prediction_of);
}

float output_prediction_value(pipelines::outputs_root& outputs, int32_t a) {
    return value_of(cell_at(outputs, a), prediction_of);
}

float previous_output_prediction(pipelines::outputs_root& outputs, int32_t a) {
    return value_of(cell_at(outputs, a),
                    [](pipelines::output_cell& c) { return c.previous_prediction(); });
}

// Computes `pending_sum` minus `previous_value`; a missing cell gives the empty value rather than
// NaN.
cell_value output_discrepancy(pipelines::outputs_root& outputs, int32_t a) {
    return cell_value_of(cell_at(outputs, a), [](pipelines::output_cell& c) {
        return cell_value_subtract(c.pending_sum(), c.previous_value());
    });
}

void set_output_value(pipelines::outputs_root& outputs, int32_t a, float v) {
    if (pipelines::output_cell* cell = cell_at(outputs, a)) {
        cell->set_value(cell_value(v, 1.0f));
    }
}

// Both fields get the same weight-1 value: `pending_prediction` feeds the current value while
// `value` is empty, and `alternative_value` is what an evaluation classifies.
void set_output_trial_value(pipelines::outputs_root& outputs, int32_t a, float v) {
    if (pipelines::output_cell* cell = cell_at(outputs, a)) {
        cell->pending_prediction() = cell_value(v, 1.0f);
        cell->alternative_value = cell_value(v, 1.0f);
    }
}

operant_input_energy_levels_struct* output_record(pipelines::outputs_root& outputs, int32_t a) {
    pipelines::output_cell* cell = cell_at(outputs, a);
    return cell == nullptr ? nullptr : &cell->energy_levels;
}

// Only operant 0 is written; with an empty list nothing happens.
void set_operant_value(pipelines::operants_root& operants, const cell_value& v) {
    if (pipelines::operant_cell* operant = cell_at(operants, 0)) {
        operant->value() = v;
        update_difference(*operant);
    }
}

void set_operant_reference(pipelines::operants_root& operants, const cell_value& r,
                           const cell_value& extra) {
    if (pipelines::operant_cell* operant = cell_at(operants, 0)) {
        // An extra with positive weight is added to `previous_reference` before `reference` is
        // replaced. In this way it enters reference − previous_reference, which net_level2_pass
        // pushes and collect_operant_records reports.
        if (extra.weight > 0.0f) {
            operant->previous_reference() = cell_value_add(operant->previous_reference(), extra);
        }
        operant->reference() = r;
        update_difference(*operant);
    }
}

cell_value operant_previous_reference(pipelines::operants_root& operants, int32_t a) {
    return cell_value_of(cell_at(operants, a),
                         [](pipelines::operant_cell& c) { return c.previous_reference(); });
}

// Sums the absolute ratio of every operant's difference; an empty list gives 0.
float total_operant_difference(pipelines::operants_root& operants) {
    float total = 0.0f;
    linked_list::for_each_element(operants, [&](pipelines::operant_cell& operant) {
        total += std::fabs(cell_value_ratio(operant.difference()));
    });
    return total;
}

// An empty difference passes through unchanged. Otherwise the ratio is kept and stored as (ratio *
// weight_to, weight_to).
cell_value reweighted(const cell_value& difference, float weight_to) {
    if (!difference.has_value()) {
        return difference;
    }
    return cell_value(cell_value_ratio(difference) * weight_to, weight_to);
}

// Values are appended, never cleared: operants first, then inputs, in the same order in which the
// energy sums append to a target.
void collect_step_values(pipelines::operants_root& operants, pipelines::inputs_root& inputs,
                         operant_input_energy_level_struct& entry) {
    linked_list::for_each_element(operants, [&](pipelines::operant_cell& operant) {
        entry.values.push_back({std::fabs(cell_value_ratio(operant.difference()))});
    });
    linked_list::for_each_element(inputs, [&](pipelines::input_cell& cell) {
        entry.values.push_back({cell.energy_levels().current_level});
    });
}

void collect_operant_records(pipelines::operants_root& operants,
                             std::vector<energy_trace_row>& rows) {
    collect_records(operants, rows, [](energy_trace_row& row, pipelines::operant_cell& operant) {
        row.value = operant.value();
        row.reference = operant.reference();
        row.difference = operant.difference();
        row.reference_change =
            cell_value_subtract(operant.reference(), operant.previous_reference());
        auto& futurelines = operant.echoline_container.futurelines;
        // Without futurelines, the two change fields keep whatever an earlier call left in this
        // row.
        if (futurelines.is_empty()) {
            return;
        }
        // The anticipated change is the first futureline element's first predicted state. The
        // unanticipated change is that cell's value minus this state, reweighted to the value's
        // weight.
        const auto& first = futurelines.at(0)->first_predicted;
        const cell_value& anticipated = first.prediction_state.state;
        row.anticipated_change = anticipated;
        row.unanticipated_change =
            reweighted(cell_value_subtract(first.value, anticipated), first.value.weight);
    });
}

void collect_output_records(pipelines::outputs_root& outputs,
                            std::vector<output_value_record>& records) {
    collect_records(
        outputs, records, [](output_value_record& record, pipelines::output_cell& cell) {
            // `pending_sum` is read once and used for both the record field and the difference.
            const cell_value pending = cell.pending_sum();
            record.current_value = cell.current_value();
            record.value = cell.value();
            record.pending_sum = pending;
            record.value_minus_pending =
                reweighted(cell_value_subtract(cell.value(), pending), cell.value().weight);
        });
}

void collect_output_predictions(pipelines::outputs_root& outputs, cell_value_list& predictions,
                                int32_t count) {
    // The list is emptied first. A negative count collects every output; any other count asks for
    // the first count outputs.
    predictions.clear();
    const int32_t limit = count < 0 ? outputs.size() : count;
    linked_list::for_each_of_first(outputs, limit, [&](pipelines::output_cell& cell) {
        predictions.push_back(prediction_of(cell));
    });
}

void collect_input_values(pipelines::inputs_root& inputs, std::vector<input_value_record>& records,
                          int32_t n) {
    // The check runs before records is touched, so a throw leaves it unchanged.
    if (n < 1) {
        throw std::out_of_range("collect_input_values: the number of inputs must be at least 1");
    }
    const int32_t size = inputs.size();
    // Records grow to min(n, size): with n 5 and 3 inputs, they grow to 3.
    grow_to(records, n < size ? n : size);
    size_t k = 0;
    linked_list::for_each_of_first(inputs, n, [&](pipelines::input_cell& cell) {
        input_value_record& record = records[k++];
        record.input = cell.input();
        record.change = cell_value_subtract(cell.input(), cell.previous_input());
    });
}

void collect_io_records(pipelines::inputs_root& inputs, pipelines::outputs_root& outputs,
                        std::vector<energy_level_pairs>& records) {
    // Outputs fill records 0 .. output_count − 1 and inputs follow, all through one k. For
    // example, 2 outputs and 3 inputs fill 0–1 and then 2–4.
    const int32_t output_count = outputs.size();
    grow_to(records, output_count);
    size_t k = 0;
    linked_list::for_each_element(outputs, [&](pipelines::output_cell& cell) {
        operant_input_energy_levels_struct::sorted_levels(records[k++], cell.energy_levels);
    });
    grow_to(records, output_count + inputs.size());
    linked_list::for_each_element(inputs, [&](pipelines::input_cell& cell) {
        operant_input_energy_levels_struct::sorted_levels(records[k++], cell.energy_levels());
    });
}

void collect_display_records(const pipelines::inputs_root& inputs,
                             const pipelines::outputs_root& outputs, display_records& owner) {
    // Grows the charts to 3 first, so that both marking calls index within the vector.
    grow_to(owner.charts, display_record_count);
    mark_display_records(owner, inputs.size(), display_source_inputs);
    mark_display_records(owner, outputs.size(), display_source_outputs);
}

void collect_input_echolines(pipelines::inputs_root& inputs,
                             std::vector<std::vector<int32_t>>& histories) {
    collect_class_histories(inputs, histories);
}

void collect_output_echolines(pipelines::outputs_root& outputs,
                              std::vector<std::vector<int32_t>>& histories) {
    collect_class_histories(outputs, histories);
}

}  // namespace ai
