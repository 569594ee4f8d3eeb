// Test helper: visits every list of a net (every root list, ring, line, futureline list, pointer
// list, classifier list, levels list and values list) and reads the links between the net's
// cells: each output classifier's target and each association-cell pointer, as positions that
// do not depend on where the net lies in memory.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "net/records/element_records.h"
#include "net/records/net_roots.h"

namespace persistence_test {

template <class L, class Work>
void each_element(L& list, Work&& work) {
    for (auto* item = list.head; item != nullptr; item = item->next) {
        for (int32_t k = 0; k < item->segment.count; ++k) {
            work(item->segment.elements[k]);
        }
    }
}

// Calls visit(list) for every list of the net, in a fixed order.
template <class Visit>
void for_each_list(const ai::net_roots& net, Visit&& visit) {
    const auto table = [&](ai::operant_input_energy_levels_struct& levels) {
        visit(levels.levels);
        each_element(levels.levels, [&](auto& level) { visit(level.values); });
    };
    const auto futurelines = [&](auto& structure) {
        visit(structure.ring);
        visit(structure.futurelines);
        each_element(structure.futurelines,
                     [&](auto& element) { visit(element.fourth_predicted.assoc_cells); });
    };
    const auto echolines = [&](auto& structure) {
        visit(structure.ring);
        for (auto& line : structure.lines.output_lines.data) {
            visit(line);
        }
        visit(structure.lines.operant_output_line);
        for (auto& line : structure.lines.operant_lines.data) {
            visit(line);
            each_element(line, [&](auto& cell) {
                if constexpr (std::remove_reference_t<decltype(cell)>::splitter_type::has_lists) {
                    visit(cell.splitter.operants_side.classifiers);
                    visit(cell.splitter.inputs_side.classifiers);
                }
            });
        }
    };
    visit(*net.inputs);
    each_element(*net.inputs, [&](pipelines::input_cell& cell) {
        echolines(cell.input_classifier().echolines);
        table(cell.energy_levels());
        futurelines(cell.echoline_container);
    });
    visit(*net.outputs);
    each_element(*net.outputs, [&](pipelines::output_cell& cell) {
        echolines(cell.input_classifier.echolines);
        table(cell.energy_levels);
    });
    pipelines::assoc_splitter* splitters = &net.assoc_cells->at(0, 0, 0, 0, 0);
    for (int k = 0; k < pipelines::assoc_cells_root::splitter_count; ++k) {
        visit(splitters[k].operants_side.classifiers);
        visit(splitters[k].inputs_side.classifiers);
    }
    visit(*net.operants);
    each_element(*net.operants,
                 [&](pipelines::operant_cell& cell) { futurelines(cell.echoline_container); });
}

// The links of a net as positions: for every classifier its target as (cell number × 4 +
// futureline number) in the population it predicts (-1 for none, -2 for a target outside the
// net), and for every association-cell pointer the number of the splitter it points to; every
// classifier list and pointer list also contributes its length.
inline std::vector<int64_t> link_positions(const ai::net_roots& net) {
    std::vector<int64_t> positions;
    const auto position_in = [](auto& cells, const void* target) -> int64_t {
        if (target == nullptr) {
            return -1;
        }
        int64_t number = 0;
        int64_t found = -2;
        each_element(cells, [&](auto& cell) {
            int64_t k = 0;
            each_element(cell.echoline_container.futurelines, [&](auto& element) {
                if (&element == target) {
                    found = number * 4 + k;
                }
                ++k;
            });
            ++number;
        });
        return found;
    };
    const pipelines::assoc_splitter* splitters = &net.assoc_cells->at(0, 0, 0, 0, 0);
    for_each_list(net, [&](auto& list) {
        using element = typename std::remove_reference_t<decltype(list)>::element_type;
        if constexpr (requires(element & e) { e.target; }) {
            positions.push_back(list.size());
            each_element(list, [&](auto& classifier) {
                if constexpr (std::is_same_v<typename element::target_type,
                                             pipelines::futureline_element<13>>) {
                    positions.push_back(position_in(*net.operants, classifier.target));
                } else {
                    positions.push_back(position_in(*net.inputs, classifier.target));
                }
            });
        } else if constexpr (requires(element & e) { e.cell; }) {
            positions.push_back(list.size());
            each_element(list, [&](auto& pointer) {
                positions.push_back(pointer.cell == nullptr ? -1 : pointer.cell - splitters);
            });
        }
    });
    return positions;
}

}  // namespace persistence_test
