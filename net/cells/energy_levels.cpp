// The cell energies of the operant and input cells, their sums over the cell lists, and the
// trace rows that a traced sum writes.
#include "net/cells/energy_levels.h"

#include <cmath>
#include <cstddef>

#include "math/debug_trace.h"
#include "net/cells/cell_settings.h"
#include "net/records/record_walks.h"

namespace ai {

// The input energy below is the form that reads the input's table.
static_assert(input_energy_mode == 2, "the input energy is written for input energy mode 2");

namespace {

// The weight of element k + 1's term is this times that of element k's.
constexpr float energy_discount_factor = 2.0f;

// Takes the midpoint of two consecutive cumulative values, and of two consecutive estimates.
constexpr float energy_halving_factor = 0.5f;

// Grows a container to at least n entries of its default value; never shrinks it.
template <class V>
void grow_to_at_least(V& container, std::size_t n) {
    if (container.size() < n) {
        container.resize(n);
    }
}

// The cumulative value of a futureline element, as chain_futureline_values stored it.
template <class E>
const cell_value& cumulative_value(const E& element) {
    return element.fourth_predicted.prediction_state.state;
}

// Writes element k's record into the column: record k + 1, the column grown to k + 2 records.
template <class E>
void trace_element(energy_trace_column& column, std::size_t k, const E& element, float term) {
    grow_to_at_least(column, k + 2);
    const cell_value& third = element.third_predicted.prediction_state.state;
    const cell_value& second = element.second_predicted.prediction_state.state;
    energy_term_record& record = column[k + 1];
    record.first = cumulative_value(element);
    record.second = third;
    record.difference = cell_value(cell_value_ratio(third) - cell_value_ratio(second), 1.0f);
    record.term = term;
}

// Record 0 of a column: the cell's own pair twice and its energy; the difference pair stays.
void trace_cell(energy_trace_column& column, const cell_value& own, float energy) {
    grow_to_at_least(column, 1);
    column[0].first = own;
    column[0].second = own;
    column[0].term = energy;
}

// The weighted sum of one term per futureline element, in list order, the weight doubling after
// each term. term_of(element) gives the element's term; with a column each element's record is
// written.
template <class List, class TermOf>
float weighted_terms(List& futurelines, energy_trace_column* column, TermOf&& term_of) {
    float energy = 0.0f;
    float weight = 1.0f;
    std::size_t k = 0;
    linked_list::for_each_element(futurelines, [&](auto& element) {
        const float term = term_of(element);
        if (column != nullptr) {
            trace_element(*column, k, element, term);
        }
        energy = energy + term * weight;
        weight = weight * energy_discount_factor;
        ++k;
    });
    return energy;
}

template <class List>
void chain_values(const cell_value& base, List& futurelines) {
    cell_value acc = base;
    linked_list::for_each_element(futurelines, [&acc](auto& element) {
        const cell_value& p = element.third_predicted.prediction_state.state;
        const float value = cell_value_ratio(acc) + cell_value_ratio(p);
        const float weight = acc.weight + p.weight;
        acc = cell_value(value * weight, weight);
        element.fourth_predicted.prediction_state.state = acc;
    });
}

// The next row of a traced sum, prepared for the cell: rows grown to row_count + 1, the row's
// column field set and its columns grown to hold the table's column. Returns that column.
energy_trace_column& next_trace_column(energy_trace_table& trace) {
    const auto row_index = static_cast<std::size_t>(trace.row_count);
    const auto column_index = static_cast<std::size_t>(trace.column);
    grow_to_at_least(trace.rows, row_index + 1);
    energy_trace_row& row = trace.rows[row_index];
    row.column = trace.column;
    grow_to_at_least(row.columns, column_index + 1);
    return row.columns[column_index];
}

// The sum over one cell list: energy_of(cell, column or null) gives a cell's energy.
template <class Root, class EnergyOf>
float sum_over(Root& cells, operant_input_energy_level_struct* target, energy_trace_table* trace,
               EnergyOf&& energy_of) {
    float total = 0.0f;
    linked_list::for_each_element(cells, [&](auto& cell) {
        float energy;
        if (trace != nullptr) {
            energy = energy_of(cell, &next_trace_column(*trace));
            trace->row_count += 1;
        } else {
            energy = energy_of(cell, nullptr);
        }
        if (debug_trace_enabled) {
            debug_trace("e: %.7g\t\t", static_cast<double>(energy));
        }
        if (target != nullptr) {
            target->values.emplace_back()->value = energy;
        }
        total = total + energy;
    });
    return total;
}

float sum_operants(pipelines::operants_root& operants, operant_input_energy_level_struct* target,
                   energy_trace_table* trace) {
    return sum_over(operants, target, trace, operant_cell_energy);
}

float sum_inputs(pipelines::inputs_root& inputs, operant_input_energy_level_struct* target,
                 energy_trace_table* trace) {
    return sum_over(inputs, target, trace, input_cell_energy);
}

}  // namespace

// The input's course starts from its trial value while the evaluation classifies trial values.
cell_value& input_course_start(pipelines::input_cell& cell) {
    return classify_trial_values ? cell.trial_value() : cell.input();
}

void chain_futureline_values(const cell_value& base, pipelines::futureline_list<13>& futurelines) {
    chain_values(base, futurelines);
}

void chain_futureline_values(const cell_value& base, pipelines::futureline_list<1>& futurelines) {
    chain_values(base, futurelines);
}

float operant_energy_term(const cell_value& previous, const cell_value& cumulative,
                          const cell_value& target) {
    const cell_value s = cell_value_add(previous, cumulative);
    const float half_weight = s.weight * energy_halving_factor;
    const cell_value midpoint(cell_value_ratio(s) * energy_halving_factor * half_weight,
                              half_weight);
    return std::fabs(cell_value_ratio(cell_value_subtract(midpoint, target)));
}

float input_energy_term(float estimate, float previous) {
    return (estimate + previous) * energy_halving_factor;
}

float energy_level_terms(pipelines::operant_cell& cell, energy_trace_column* column) {
    const cell_value target = cell.value();
    cell_value previous = cell.reference();
    return weighted_terms(cell.echoline_container.futurelines, column, [&](auto& element) {
        const cell_value& cumulative = cumulative_value(element);
        const float term = operant_energy_term(previous, cumulative, target);
        previous = cumulative;
        return term;
    });
}

float input_energy_level_terms(pipelines::input_cell& cell, energy_trace_column* column) {
    const operant_input_energy_levels_struct& table = cell.energy_levels();
    const float start = cell_value_ratio(input_course_start(cell));
    float previous = table.min_level_estimate(start, start);
    return weighted_terms(cell.echoline_container.futurelines, column, [&](auto& element) {
        const float estimate =
            table.min_level_estimate(cell_value_ratio(cumulative_value(element)), start);
        const float term = input_energy_term(estimate, previous);
        previous = estimate;
        return term;
    });
}

float operant_cell_energy(pipelines::operant_cell& cell, energy_trace_column* column) {
    chain_futureline_values(cell.reference(), cell.echoline_container.futurelines);
    const float energy = energy_level_terms(cell, column);
    if (column != nullptr) {
        trace_cell(*column, cell.reference(), energy);
    }
    return energy;
}

float input_cell_energy(pipelines::input_cell& cell, energy_trace_column* column) {
    chain_futureline_values(input_course_start(cell), cell.echoline_container.futurelines);
    const float energy = input_energy_level_terms(cell, column);
    if (column != nullptr) {
        trace_cell(*column, cell.input(), energy);
    }
    return energy;
}

float sum_energy_levels(pipelines::operants_root& operants,
                        const operant_input_energy_level_struct&,
                        operant_input_energy_level_struct& target, uint8_t,
                        energy_trace_table* trace) {
    return sum_operants(operants, &target, trace);
}

float sum_energy_levels(pipelines::inputs_root& inputs, const operant_input_energy_level_struct&,
                        operant_input_energy_level_struct& target, uint8_t,
                        energy_trace_table* trace) {
    return sum_inputs(inputs, &target, trace);
}

float sum_energy_levels(pipelines::operants_root& operants,
                        const operant_input_energy_level_struct&, uint8_t,
                        energy_trace_table* trace) {
    return sum_operants(operants, nullptr, trace);
}

float sum_energy_levels(pipelines::inputs_root& inputs, const operant_input_energy_level_struct&,
                        uint8_t, energy_trace_table* trace) {
    return sum_inputs(inputs, nullptr, trace);
}

float sum_energy_levels(pipelines::operants_root& operants, uint8_t, energy_trace_table* trace) {
    return sum_operants(operants, nullptr, trace);
}

float sum_energy_levels(pipelines::inputs_root& inputs, uint8_t, energy_trace_table* trace) {
    return sum_inputs(inputs, nullptr, trace);
}

}  // namespace ai
