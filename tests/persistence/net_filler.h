// Test and benchmark helper: fills the net's four global roots from a fixed seed so that every
// record kind the net file holds carries values of its own: every cell value, prototype bank,
// class vector, ring (with its write position), line, flag byte, state word, prediction state and
// energy table; output classifiers in all four list kinds, targeting futureline elements of both
// populations; association-cell pointer lists; lists past one segment, lists with a kept empty
// tail after full items and lists whose only item is a kept empty tail.
//
// The net it builds is a net the list code can make (every item full but the tail); its values
// are random bit patterns of finite floats.
#pragma once

#include <cstdint>
#include <random>

#include "net/pipeline_roots.h"
#include "net/records/element_records.h"

namespace persistence_test {

// How large a filled net is.
struct fill_plan {
    int32_t inputs = 4;
    int32_t outputs = 4;
    int32_t operants = 1;
    // Association-cell splitters that receive classifiers, and how many on each side.
    int32_t filled_splitters = 6;
    int32_t classifiers_per_side = 3;
    // Classifiers on each side of every operant line cell of the outputs.
    int32_t line_classifiers = 2;
    // Levels of each energy table and values of each level.
    int32_t levels = 3;
    int32_t values = 5;
    // The special lists: past one segment, kept empty tails, pointer lists.
    bool special_lists = true;
};

class net_filler {
  public:
    explicit net_filler(uint32_t seed) : random_(seed) {}

    // Builds the roots (when missing) and fills them as the plan says.
    void fill(const fill_plan& plan) {
        ai::build_pipelines();
        ai::resize_input_cells(plan.inputs);
        ai::resize_output_cells(plan.outputs);
        ai::resize_operant_cells(plan.operants);
        plan_ = plan;
        for_each(*inputs_pipeline, [&](pipelines::input_cell& cell) { fill_input(cell); });
        for_each(*operants_pipeline, [&](pipelines::operant_cell& cell) { fill_operant(cell); });
        for_each(*outputs_pipeline, [&](pipelines::output_cell& cell) { fill_output(cell); });
        fill_splitters();
        if (plan.special_lists) {
            fill_special_lists();
        }
    }

  private:
    template <class L, class Work>
    static void for_each(L& list, Work&& work) {
        for (int32_t i = 0; i < list.size(); ++i) {
            work(*list.at(i));
        }
    }

    uint32_t next() { return static_cast<uint32_t>(random_()); }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    // A finite float of either sign, from about 1e-3 to 1e3, sometimes zero.
    float number() {
        if (below(16) == 0) {
            return 0.0f;
        }
        const float unit = static_cast<float>(next() & 0xFFFFFF) / 16777216.0f;
        const float magnitude = unit * static_cast<float>(1 << below(11)) / 8.0f;
        return below(2) == 0 ? magnitude : -magnitude;
    }
    ai::cell_value value() {
        if (below(8) == 0) {
            return ai::cell_value();  // empty
        }
        return ai::cell_value(number(), 0.25f + static_cast<float>(below(64)) / 8.0f);
    }
    uint8_t flag() { return static_cast<uint8_t>(below(2)); }

    template <int N>
    void fill_vector(ai::weights_A<N>& vector) {
        for (int k = 0; k < N; ++k) {
            vector[k] = number();
        }
    }
    void fill_payload(ai::cell_value& v) { v = value(); }
    template <int N>
    void fill_payload(ai::weights_A<N>& v) {
        fill_vector(v);
    }

    template <class Bank>
    void fill_bank(Bank& bank) {
        for (auto& prototype : bank.prototypes.data) {
            prototype = value();
        }
        bank.count = below(Bank::prototype_count + 1);
    }

    template <class State>
    void fill_l_prediction(State& state) {
        state.influence_sum = number();
        state.prediction = value();
        state.contribution_count = static_cast<float>(below(100));
    }

    template <class Cell>
    void fill_predicted(Cell& cell) {
        cell.value = value();
        cell.prediction_state.state = value();
        fill_l_prediction(cell.first_l_prediction);
        fill_l_prediction(cell.second_l_prediction);
    }

    template <class Ring>
    void fill_ring(Ring& ring) {
        for_each(ring, [&](auto& cell) { fill_payload(cell.value); });
        ring.write_position = below(ai::echoline_ring_length + 1) - 1;
    }

    template <class Structure>
    void fill_echolines(Structure& structure, bool with_classifiers) {
        fill_ring(structure.ring);
        for (auto& line : structure.lines.output_lines.data) {
            for_each(line, [&](auto& cell) { fill_payload(cell.value); });
        }
        for_each(structure.lines.operant_output_line,
                 [&](auto& cell) { fill_payload(cell.value); });
        for (auto& line : structure.lines.operant_lines.data) {
            for_each(line, [&](auto& cell) {
                fill_payload(cell.value);
                if constexpr (std::remove_reference_t<decltype(cell)>::splitter_type::has_lists) {
                    if (with_classifiers) {
                        add_classifiers(cell.splitter.operants_side.classifiers,
                                        plan_.line_classifiers);
                        add_classifiers(cell.splitter.inputs_side.classifiers,
                                        plan_.line_classifiers);
                    }
                }
            });
        }
        structure.lines.outputcells_state = static_cast<ai::outputcells_state_t>(next());
    }

    void fill_table(ai::operant_input_energy_levels_struct& table) {
        table.levels.grow_to(plan_.levels);
        for_each(table.levels, [&](ai::operant_input_energy_level_struct& level) {
            level.key = number();
            level.level = number();
            level.set_value_count(plan_.values);
            for_each(level.values, [&](type_array::NT_W<float>& v) { v.value = number(); });
        });
        table.values_per_level = plan_.values;
        table.lowest_level = number();
        table.best_key = number();
        table.current_level = number();
    }

    template <class Structure>
    void fill_futurelines(Structure& structure) {
        fill_ring(structure.ring);
        for_each(structure.futurelines, [&](auto& element) {
            element.claimed = flag();
            fill_predicted(element.first_predicted);
            fill_predicted(element.second_predicted);
            fill_predicted(element.third_predicted);
            fill_predicted(element.fourth_predicted);
        });
    }

    void fill_input(pipelines::input_cell& cell) {
        cell.trial_input() = value();
        cell.input() = value();
        cell.previous_input() = value();
        fill_bank(cell.input_classifier());
        fill_echolines(cell.input_classifier().echolines, false);
        cell.trial_value() = value();
        fill_table(cell.energy_levels());
        cell.input_difference() = value();
        cell.previous_input_difference() = value();
        fill_futurelines(cell.echoline_container);
    }

    void fill_operant(pipelines::operant_cell& cell) {
        cell.value() = value();
        cell.reference() = value();
        cell.previous_reference() = value();
        cell.difference() = value();
        cell.previous_difference() = value();
        fill_futurelines(cell.echoline_container);
    }

    void fill_output(pipelines::output_cell& cell) {
        fill_predicted(cell.value_cell);
        cell.previous_value() = value();
        cell.value_cell.flag = flag();
        cell.prediction() = value();
        cell.previous_prediction() = value();
        cell.pending_prediction() = value();
        cell.prediction_cell.flag = flag();
        fill_bank(cell.input_classifier);
        fill_echolines(cell.input_classifier.echolines, true);
        cell.alternative_value = value();
        fill_table(cell.energy_levels);
    }

    // A futureline element of a random cell of the population that the side's classifiers predict.
    template <int P>
    pipelines::futureline_element<pipelines::side_target_pipeline<P>>* target() {
        if constexpr (pipelines::side_target_pipeline<P> == 13) {
            if (operants_pipeline->size() == 0) {
                return nullptr;
            }
            auto& cell = *operants_pipeline->at(below(operants_pipeline->size()));
            return cell.echoline_container.futurelines.at(below(ai::futureline_count));
        } else {
            if (inputs_pipeline->size() == 0) {
                return nullptr;
            }
            auto& cell = *inputs_pipeline->at(below(inputs_pipeline->size()));
            return cell.echoline_container.futurelines.at(below(ai::futureline_count));
        }
    }

    template <class S>
    void add_classifiers(ai::operant_assoc_cell_a<S, 1>& list, int32_t n) {
        for (int32_t k = 0; k < n; ++k) {
            auto& classifier = *list.emplace_back();
            fill_bank(classifier.first_bank);
            fill_bank(classifier.second_bank);
            fill_vector(classifier.activation_weights);
            classifier.target = target<S::pipeline>();
        }
    }

    pipelines::assoc_splitter& splitter(int k) {
        return (&assoc_cells_pipeline->at(0, 0, 0, 0, 0))[k];
    }

    void fill_splitters() {
        for (int32_t s = 0; s < plan_.filled_splitters; ++s) {
            auto& one = splitter(below(pipelines::assoc_cells_root::splitter_count));
            add_classifiers(one.operants_side.classifiers, plan_.classifiers_per_side);
            add_classifiers(one.inputs_side.classifiers, plan_.classifiers_per_side);
        }
    }

    template <class L>
    static void keep_empty_tail(L& list) {
        list.emplace_back();
        list.pop_back(true, false);
    }

    template <class PointerList>
    void add_pointers(PointerList& list, int32_t n) {
        for (int32_t k = 0; k < n; ++k) {
            list.emplace_back()->cell =
                &splitter(below(pipelines::assoc_cells_root::splitter_count));
        }
    }

    // Lists past one segment, with a kept empty tail after full items, and lists whose only item
    // is a kept empty tail, in every list kind whose length the net does not fix.
    void fill_special_lists() {
        // Association-cell classifiers: 30 in one list (12 per segment); 12 and a kept empty
        // tail; a list whose only item is empty.
        add_classifiers(splitter(1).operants_side.classifiers, 30);
        add_classifiers(splitter(2).inputs_side.classifiers, 12);
        keep_empty_tail(splitter(2).inputs_side.classifiers);
        keep_empty_tail(splitter(3).operants_side.classifiers);
        if (outputs_pipeline->size() > 0) {
            // Operant line classifiers: 80 in one list (73 per segment); an empty only item.
            auto& line_cell =
                *outputs_pipeline->at(0)->input_classifier.echolines.lines.operant_lines[1].at(2);
            add_classifiers(line_cell.splitter.inputs_side.classifiers, 80);
            keep_empty_tail(line_cell.splitter.operants_side.classifiers);
            // Energy levels: 150 levels (145 per segment), one with 1030 values (1021 per
            // segment), one whose values list keeps only an empty item.
            auto& table = outputs_pipeline->at(0)->energy_levels;
            table.levels.grow_to(150);
            table.levels.at(149)->set_value_count(1030);
            table.levels.at(148)->set_value_count(0);
            if (plan_.values > 0) {
                table.levels.at(0)->set_value_count(0);  // its values leave a kept empty item
            }
        }
        if (inputs_pipeline->size() > 0) {
            // A levels list whose only item is a kept empty tail.
            auto& table = inputs_pipeline->at(0)->energy_levels();
            table.levels.truncate(0, true, false);
            if (table.levels.head == nullptr) {
                keep_empty_tail(table.levels);
            }
            // Pointer lists: 3 pointers; an empty only item.
            auto& futurelines = inputs_pipeline->at(0)->echoline_container.futurelines;
            add_pointers(futurelines.at(0)->fourth_predicted.assoc_cells, 3);
            auto& empty_only = futurelines.at(1)->fourth_predicted.assoc_cells;
            empty_only.emplace_back();
            empty_only.pop_back(false, false);
        }
        if (operants_pipeline->size() > 0) {
            // A pointer list past one segment (1020 per segment).
            auto& futurelines = operants_pipeline->at(0)->echoline_container.futurelines;
            add_pointers(futurelines.at(2)->fourth_predicted.assoc_cells, 1025);
        }
    }

    std::mt19937 random_;
    fill_plan plan_;
};

}  // namespace persistence_test
