// The association passes of the input annealer and their selection by step mode and flag.
#include "net/cells/association_passes.h"

namespace ai {

template <int Variant>
void assoc_cells_pass(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                      pipelines::inputs_root& inputs, int32_t step_mode) {
    for_each_activated_splitter<assoc_pass_shape<Variant>>(
        entry, outputs, inputs, step_mode,
        [step_mode](pipelines::assoc_splitter& splitter, const activations_t<32>& a,
                    int32_t /*l*/) {
            add_to_predictions(splitter.operants_side.classifiers, a, step_mode);
            add_to_predictions(splitter.inputs_side.classifiers, a, step_mode);
        });
}

template void assoc_cells_pass<1>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);
template void assoc_cells_pass<2>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);
template void assoc_cells_pass<3>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);
template void assoc_cells_pass<4>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);
template void assoc_cells_pass<5>(pipelines::assoc_cells_root&, pipelines::outputs_root&,
                                  pipelines::inputs_root&, int32_t);

void select_assoc_pass(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                       pipelines::inputs_root& inputs, int32_t step_mode, bool flag) {
    const auto m = static_cast<uint32_t>(step_mode);
    if (m > static_cast<uint32_t>(step_mode_evaluate)) {
        return;
    }
    switch (static_cast<int32_t>(m)) {
        case step_mode_step:
            assoc_cells_pass<1>(entry, outputs, inputs, step_mode);
            break;
        case step_mode_evaluate:
            if (flag) {
                assoc_cells_pass<4>(entry, outputs, inputs, step_mode);
            } else {
                assoc_cells_pass<5>(entry, outputs, inputs, step_mode);
            }
            break;
        default:  // step_mode_anneal, step_mode_none
            if (assoc_first_output_element) {
                return;
            }
            if (flag) {
                assoc_cells_pass<2>(entry, outputs, inputs, step_mode);
            } else {
                assoc_cells_pass<3>(entry, outputs, inputs, step_mode);
            }
            break;
    }
}

}  // namespace ai
