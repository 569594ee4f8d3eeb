// Association passes: the input annealer's predictions through the association cells under trial
// inputs. A pass walks the splitter array as the step's prediction does (association_cells.h) and
// lets every classifier of every activated splitter, operants list first, add its prediction
// with the pairing's activations into its target's predicted cell of the step mode
// (add_to_predictions); it neither learns, nor creates classifiers, nor counts unpredicted
// targets. It changes only the targets' prediction states (and, in step_mode_step, the first
// predicted cells' l-prediction states); lists, classifiers and `claimed` flags stay as they are.
//
// Five variants of the pass differ in the lines they read, the positions they pair and the input
// element that supplies x (l, a, o, b, c as in association_cells.h; every variant reads the
// first four cells and line elements only, and runs for l = 0 to 3 whatever line it reads, each
// l addressing its own splitters, whose classifiers predict element l of their targets):
//
//   variant  step mode          line read            o       c       x
//   1        step               class-vector line l  0..3    o..3    element c
//   2        anneal, flag set   operant line         1..3    o..3    element 0, for every c
//   3        anneal, flag clear operant line         1..3    o..3    element c
//   4        evaluate, flag set operant line         0       0..3    element 0, for every c
//   5        evaluate, flag clear operant line       0       0..3    element c
//
// So the annealing pass (variant 3) never uses the first element of an output cell's operant
// line, and the evaluation passes (variants 4 and 5) use only that element. A variant reads its
// line only in the step modes of its row (select_echoline_by_mode): run in step_mode_none, a
// variant reads nothing and has no effect.
//
// select_assoc_pass picks the variant from the step mode and the flag. Callers: the annealing
// entry of the net (step_mode_anneal, flag clear: variant 3, predictions into the second
// predicted cells) and the annealer's evaluation passes (step_mode_evaluate with the
// evaluation's own flag: variant 4 or 5, predictions into the third predicted cells). No caller
// passes step_mode_step or a set flag with step_mode_anneal, yet the selector reaches variants 1
// and 2 for them.
//
// The populations and the array are handed in by the caller. Nothing reports. Thread safety: none
// of its own; the passes run in the thread of the net's step and take no lock.
#pragma once

#include <cstdint>

#include "net/cells/association_cells.h"
#include "net/cells/cell_settings.h"
#include "net/records/element_records.h"

namespace ai {

// The shapes of the five variants (the table above). The evaluation variants 4 and 5 pair only
// output position 0 because assoc_first_output_element is false; their form for the other value
// of the setting is not part of this build.
template <int Variant>
inline constexpr assoc_nest_shape assoc_pass_shape = [] {
    static_assert(Variant >= 1 && Variant <= 5, "the association pass has variants 1 to 5");
    static_assert(!assoc_first_output_element);
    switch (Variant) {
        case 1:
            return splitter_step_shape;
        case 2:
            return assoc_nest_shape{true, 1, 3, true, true};
        case 3:
            return assoc_nest_shape{true, 1, 3, true, false};
        case 4:
            return assoc_nest_shape{true, 0, 0, false, true};
        default:
            return assoc_nest_shape{true, 0, 0, false, false};
    }
}();

// Association pass variant 1 to 5 (the table above) in the given step mode: every classifier of
// every splitter that the variant activates, operants list first, adds its prediction with the
// pairing's activations into the predicted cell of its target that the step mode selects.
template <int Variant>
void assoc_cells_pass(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                      pipelines::inputs_root& inputs, int32_t step_mode);

extern template void assoc_cells_pass<1>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                         pipelines::inputs_root&, int32_t);
extern template void assoc_cells_pass<2>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                         pipelines::inputs_root&, int32_t);
extern template void assoc_cells_pass<3>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                         pipelines::inputs_root&, int32_t);
extern template void assoc_cells_pass<4>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                         pipelines::inputs_root&, int32_t);
extern template void assoc_cells_pass<5>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                         pipelines::inputs_root&, int32_t);

// Runs the variant that the step mode m and the flag select:
// - m greater than 3, read as an unsigned number (so every negative m too): nothing;
// - step_mode_step: variant 1;
// - step_mode_evaluate: variant 4 when the flag is set, else variant 5;
// - step_mode_anneal or step_mode_none: nothing while assoc_first_output_element is set;
//   otherwise variant 2 when the flag is set, else variant 3 (in step_mode_none these read no
//   line, so nothing changes).
void select_assoc_pass(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                       pipelines::inputs_root& inputs, int32_t step_mode, bool flag);

}  // namespace ai
