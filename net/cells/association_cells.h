// Association cells: the 4 × 4 × 4 × 4 × 4 splitters of the association-cell array, which connect
// what the output cells and the input cells have recently been classified as with what comes
// next in every operant cell and every input cell.
//
// The records (net/records):
// - the array `ai::discriminant_assoc_cells_entry` (pipelines::assoc_cells_root): splitter
//   at(l, a, o, b, c) for l the line number, a the position of an output cell in the outputs
//   list, o the position of an element in that cell's line, b the position of an input cell in
//   the inputs list, c the position of an element in that cell's line; each index 0 to 3;
// - each splitter holds two lists of 32-prototype output classifiers: the operants list
//   (`operants_side.classifiers`), whose targets are futureline elements of the operant cells,
//   and the inputs list (`inputs_side.classifiers`), whose targets are futureline elements of the
//   input cells. The classifiers of the splitters with line number l target element l;
// - the lines read are those of each cell's input classifier's echoline structure: the
//   class-vector lines (`output_lines` 0 to 3; 4-lane class vectors t in an output cell, 8-lane
//   ones x in an input cell) and the operant line (`operant_output_line`), four elements each.
//
// The loop nest (for_each_activated_splitter): for l = 0 to 3, every output cell a, every element
// o of its line, every input cell b, every element c of its line from a start position on: when
// both t and x are active (some lane has a non-zero bit pattern, so -0.0 counts as active), the
// activation vector A[8i + j] = t_i · x_j (i = 0..3, j = 0..7) is formed and splitter
// at(l, a, o, b, c) does the work of the operation with it; A[k] is the activation of prototype
// k of every classifier of that splitter. An inactive output element skips its whole input loop.
// Which line is read, which positions take part and which input element supplies x is the nest's
// shape (assoc_nest_shape): the step's own operations below read class-vector line l, pair o with
// the positions c = o .. 3 and use element c's vector.
//
// The array addresses four cells and four line elements along each index: the nest reads only
// the first four output cells, input cells and elements of a line (a fifth one is never read,
// never paired, never addressed), and a shorter list or line simply ends the loop earlier.
//
// The step's own two operations, both called by the net's update step with step_mode_step:
// - step_splitters (the net's update of its cells): every classifier of every activated splitter
//   adds its prediction into its target, then the targets that no classifier of a list covers are
//   counted as unpredicted (add_to_predictions, count_unpredicted of output_classifiers.h);
// - update_splitters (after it, in the same update step): every classifier of every activated
//   splitter learns its target's current value, and every target with a value and no classifier
//   in that list gets one (learn_output_classifiers), so a list holds at most one classifier per
//   target cell however often it learns. A new classifier first predicts in the next step.
// The class-vector lines are the ones read in step_mode_step; in any other step mode the
// operations read no line and change nothing. The annealer's passes over the same array are in
// association_passes.h.
//
// The populations and the array are handed in by the caller (the net's passes); the operations
// change the classifiers, the lists (appends only) and the futureline elements of the targets,
// never a class vector or a line. The `claimed` flags of the futureline elements are scratch
// state: each list's learning or accounting clears and sets them for its line number.
//
// Single precision in the order written. Nothing reports. Thread safety: none of its own; the
// operations run in the thread of the net's step without a lock, but for the append of a
// classifier, which holds the net's lock (flexi_semaphore) for that append only.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "math/aligned_array.h"
#include "math/vector_helpers.h"
#include "net/cells/output_classifiers.h"
#include "net/records/element_records.h"
#include "net/records/prediction_walks.h"
#include "net/records/record_walks.h"

namespace ai {

// Positions along each index of the splitter array: output cells, input cells, line elements
// and line numbers beyond it are not read.
inline constexpr int32_t assoc_array_side = pipelines::assoc_cells_root::side;

// The shape of one walk of the loop nest.
struct assoc_nest_shape {
    // Which line of each cell is read: false, class-vector line l, read in step_mode_step only;
    // true, the operant line, read in step_mode_anneal and step_mode_evaluate only. In any other
    // step mode no line is read and the walk reaches no splitter.
    bool operant_line;
    // The output positions o that take part: first_output_position .. last_output_position.
    int32_t first_output_position;
    int32_t last_output_position;
    // The input positions c that take part: o .. 3 when set, else 0 .. 3.
    bool inputs_from_output_position;
    // When set, x is the input line's element 0 for every position c (c still addresses the
    // splitter); else x is element c.
    bool first_input_vector;
};

// The shape of the step's own operations: class-vector line l, o = 0 .. 3, c = o .. 3, x from
// element c.
inline constexpr assoc_nest_shape splitter_step_shape{false, 0, 3, true, false};

namespace detail {

// The first up to four elements of a line, by position.
template <class Line>
struct line_elements {
    typename Line::element_type* at[assoc_array_side] = {};
    int32_t count = 0;
};

// The line of an echoline structure's lines that the shape reads for line number l in the step
// mode, or null when the mode reads none (select_echoline_by_mode).
template <assoc_nest_shape Shape, class Lines>
auto* selected_line(Lines& lines, int32_t l, int32_t step_mode) {
    if constexpr (Shape.operant_line) {
        decltype(&lines.operant_output_line) line = nullptr;
        select_echoline_by_mode(shared_echoline, step_mode, lines.operant_output_line, &line);
        return line;
    } else {
        decltype(&lines.output_lines[0]) line = nullptr;
        select_echoline_by_mode(lane_echoline, step_mode, l, lines.output_lines, &line);
        return line;
    }
}

// The first up to four elements of the line that the shape reads, none when it reads no line.
template <assoc_nest_shape Shape, class Lines>
auto first_elements(Lines& lines, int32_t l, int32_t step_mode) {
    auto* line = selected_line<Shape>(lines, l, step_mode);
    line_elements<std::remove_pointer_t<decltype(line)>> elements;
    if (line != nullptr) {
        linked_list::for_each_of_first(*line, assoc_array_side, [&elements](auto& element) {
            elements.at[elements.count++] = &element;
        });
    }
    return elements;
}

// The echoline lines of an output cell and of an input cell.
inline auto& echoline_lines(pipelines::output_cell& cell) {
    return cell.input_classifier.echolines.lines;
}
inline auto& echoline_lines(pipelines::input_cell& cell) {
    return cell.input_classifier().echolines.lines;
}

}  // namespace detail

// The loop nest: runs work(splitter, A, l) on every splitter that the shape activates, in the
// nest's order (l, a, o, b, c, the last fastest), with A the 32 activations of that pairing.
// work may change classifiers, lists and futureline elements, never a class vector or a line.
template <assoc_nest_shape Shape, class Work>
void for_each_activated_splitter(pipelines::assoc_cells_root& entry,
                                 pipelines::outputs_root& outputs, pipelines::inputs_root& inputs,
                                 int32_t step_mode, Work&& work) {
    static_assert(Shape.first_output_position >= 0 &&
                  Shape.last_output_position < assoc_array_side);
    using input_lines_t = decltype(detail::first_elements<Shape>(
        detail::echoline_lines(std::declval<pipelines::input_cell&>()), 0, 0));

    for (int32_t l = 0; l < assoc_array_side; ++l) {
        // The elements of the first four input cells' lines, by input position b.
        input_lines_t input_lines[assoc_array_side];
        int32_t input_count = 0;
        linked_list::for_each_of_first(inputs, assoc_array_side, [&](auto& cell) {
            input_lines[input_count++] =
                detail::first_elements<Shape>(detail::echoline_lines(cell), l, step_mode);
        });

        int32_t a = 0;
        linked_list::for_each_of_first(outputs, assoc_array_side, [&](auto& cell) {
            const auto output_line =
                detail::first_elements<Shape>(detail::echoline_lines(cell), l, step_mode);
            for (int32_t o = Shape.first_output_position;
                 o <= Shape.last_output_position && o < output_line.count; ++o) {
                const auto& t = output_line.at[o]->value;
                if (!t.any_set()) {
                    continue;
                }
                for (int32_t b = 0; b < input_count; ++b) {
                    const auto& input_line = input_lines[b];
                    for (int32_t c = Shape.inputs_from_output_position ? o : 0;
                         c < input_line.count; ++c) {
                        const auto& x = input_line.at[Shape.first_input_vector ? 0 : c]->value;
                        if (!x.any_set()) {
                            continue;
                        }
                        activations_t<32> activations;
                        sse_vector::outer_product_4x8(t, x, activations);
                        work(entry.at(l, a, o, b, c), activations, l);
                    }
                }
            }
            ++a;
        });
    }
}

// The prediction of the step: for every splitter that class-vector lines l activate (the nest
// above), every classifier of its operants list, then of its inputs list, adds its prediction
// with A into its target's predicted cell of the step mode (add_to_predictions); then the
// operants list against the operant cells, and the inputs list against the input cells, count
// their unpredicted targets on line l (count_unpredicted: in step_mode_step every element l with
// a value that no classifier of the list targets feeds its l-prediction statistics one empty
// prototype). The net's update of its cells calls it with step_mode_step; any other mode reads no
// line and changes nothing.
void step_splitters(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                    pipelines::inputs_root& inputs, pipelines::operants_root& operants,
                    int32_t step_mode);

// The learning of the step: for every splitter that class-vector lines l activate, its operants
// list learns against the operant cells, then its inputs list against the input cells
// (learn_output_classifiers with A and line number l): every classifier learns its target's
// value, then every cell whose element l has a value and no classifier in the list gets one,
// learned at once. The net's update step calls it with step_mode_step, after step_splitters;
// any other mode reads no line and changes nothing.
void update_splitters(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                      pipelines::inputs_root& inputs, pipelines::operants_root& operants,
                      int32_t step_mode);

}  // namespace ai
