// A thousand steps of the controller's net in the order of the controller's main work (without
// the annealing): the learning keeps at most one classifier per target cell in every list of the
// splitters and of the output lines, every target with a value has one in every list that the
// step activated, and the net leaves no block behind when it is freed.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <map>
#include <string>

#include "net/net_object.h"
#include "runtime/memory_manager.h"
#include "scripted_steps.h"

namespace {

// Every futureline element of a population, by address: its cell's position and its own.
struct place {
    int32_t cell;
    int32_t element;
};

template <class Root>
std::map<const void*, place> element_places(Root& cells) {
    std::map<const void*, place> places;
    int32_t k = 0;
    linked_list::for_each_element(cells, [&](auto& cell) {
        int32_t e = 0;
        linked_list::for_each_element(cell.echoline_container.futurelines, [&](auto& element) {
            places[&element] = {k, e++};
        });
        ++k;
    });
    return places;
}

// The checks of one classifier list whose classifiers predict element `line` of the cells of
// the population: every target is element `line` of one of its cells and no cell is a target
// twice; in a list that the step activated, every cell whose element `line` has a value is a
// target. Adds a failure per fault, naming the list.
template <class List, class Root>
void check_list(List& list, Root& cells, const std::map<const void*, place>& places, int32_t line,
                bool activated, const std::string& where) {
    std::map<int32_t, int32_t> targets_per_cell;
    linked_list::for_each_element(list, [&](auto& classifier) {
        const auto found = places.find(classifier.target);
        if (found == places.end() || found->second.element != line) {
            ADD_FAILURE() << where << ": a target that is not element " << line << " of a cell";
            return;
        }
        if (++targets_per_cell[found->second.cell] > 1) {
            ADD_FAILURE() << where << ": cell " << found->second.cell << " is a target twice";
        }
    });
    if (!activated) {
        return;
    }
    int32_t k = 0;
    linked_list::for_each_element(cells, [&](auto& cell) {
        const auto& element = *cell.echoline_container.futurelines.at(line);
        if (element.first_predicted.value.weight > FLT_MIN && targets_per_cell.count(k) == 0) {
            ADD_FAILURE() << where << ": cell " << k << " has a value and no classifier";
        }
        ++k;
    });
}

// Where the targets of the two sides lie.
struct target_places {
    std::map<const void*, place> operants = element_places(*operants_pipeline);
    std::map<const void*, place> inputs = element_places(*inputs_pipeline);
};

// Both lists of a splitter or of an output-line element.
template <class Splitter>
void check_splitter(Splitter& splitter, const target_places& places, int32_t line, bool activated,
                    const std::string& where) {
    check_list(splitter.operants_side.classifiers, *operants_pipeline, places.operants, line,
               activated, where + " operants list");
    check_list(splitter.inputs_side.classifiers, *inputs_pipeline, places.inputs, line, activated,
               where + " inputs list");
}

// Every list of the net. With `after_learning` the activation is the step's: a splitter
// [l][a][o][b][c] is activated when element o of output a's class-vector line l and element c
// (c >= o) of input b's are both active; an output-line element when its own class vector is.
// Otherwise only the targets are checked. (A failure names `when` itself: a scoped trace would
// keep the test framework's per-thread trace storage alive past the count of live blocks.)
void check_every_list(bool after_learning, const std::string& when) {
    const target_places places;
    const auto output_at = [](int32_t a) { return outputs_pipeline->at(a); };
    const auto input_at = [](int32_t b) { return inputs_pipeline->at(b); };
    const int32_t outputs = outputs_pipeline->size();
    const int32_t inputs = inputs_pipeline->size();
    for (int32_t l = 0; l < 4; ++l) {
        for (int32_t a = 0; a < 4; ++a) {
            for (int32_t o = 0; o < 4; ++o) {
                for (int32_t b = 0; b < 4; ++b) {
                    for (int32_t c = 0; c < 4; ++c) {
                        bool activated = false;
                        if (after_learning && a < outputs && b < inputs && c >= o) {
                            auto& t = output_at(a)->input_classifier.echolines.lines;
                            auto& x = input_at(b)->input_classifier().echolines.lines;
                            activated = t.output_lines[l].at(o)->value.any_set() &&
                                        x.output_lines[l].at(c)->value.any_set();
                        }
                        check_splitter(assoc_cells_pipeline->at(l, a, o, b, c), places, l,
                                       activated,
                                       when + ": splitter [" + std::to_string(l) + "][" +
                                           std::to_string(a) + "][" + std::to_string(o) + "][" +
                                           std::to_string(b) + "][" + std::to_string(c) + "]");
                    }
                }
            }
        }
    }
    int32_t a = 0;
    linked_list::for_each_element(*outputs_pipeline, [&](pipelines::output_cell& cell) {
        for (int32_t k = 0; k < 4; ++k) {
            int32_t j = 0;
            linked_list::for_each_element(
                cell.input_classifier.echolines.lines.operant_lines[k], [&](auto& element) {
                    check_splitter(element.splitter, places, k,
                                   after_learning && element.value.any_set(),
                                   when + ": output " + std::to_string(a) + " line " +
                                       std::to_string(k) + " element " + std::to_string(j));
                    ++j;
                });
        }
        ++a;
    });
}

TEST(ScriptedSteps, AThousandStepsKeepOneClassifierPerTargetAndLeaveNoBlockBehind) {
    constexpr int32_t steps = 1000;
    constexpr int32_t check_every = 50;
    const int64_t blocks_before = live_block_count();
    {
        auto net = net_script::controller_net();
        net_script::published_net published(net.get());
        for (int32_t t = 0; t < steps; ++t) {
            net_script::scripted_step(*net, t, [t] {
                if (t % check_every == check_every - 1) {
                    check_every_list(true, "after the learning of step " + std::to_string(t));
                }
            });
        }
        check_every_list(false, "after the last step");
        // The script reached the association cells.
        EXPECT_GT(net_script::classifier_count(false), 0);
    }
    EXPECT_EQ(live_block_count(), blocks_before);
}

}  // namespace
