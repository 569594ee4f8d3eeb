// The step's own operations of the association cells: prediction with the accounting of the
// unpredicted targets, and learning with the creation of missing classifiers.
#include "net/cells/association_cells.h"

namespace ai {

void step_splitters(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                    pipelines::inputs_root& inputs, pipelines::operants_root& operants,
                    int32_t step_mode) {
    // For each activated splitter, both lists first add their predictions, then each list counts,
    // on line l, the targets of its own population that it leaves uncovered.
    for_each_activated_splitter<splitter_step_shape>(
        entry, outputs, inputs, step_mode,
        [&](pipelines::assoc_splitter& splitter, const activations_t<32>& a, int32_t l) {
            auto& operants_list = splitter.operants_side.classifiers;
            auto& inputs_list = splitter.inputs_side.classifiers;
            add_to_predictions(operants_list, a, step_mode);
            add_to_predictions(inputs_list, a, step_mode);
            // The operants list is counted against the operant cells and the inputs list against
            // the input cells, the populations their targets belong to.
            count_unpredicted(operants_list, operants, l, step_mode);
            count_unpredicted(inputs_list, inputs, l, step_mode);
        });
}

void update_splitters(pipelines::assoc_cells_root& entry, pipelines::outputs_root& outputs,
                      pipelines::inputs_root& inputs, pipelines::operants_root& operants,
                      int32_t step_mode) {
    // Learning walks the nest with the same shape as step_splitters, and neither operation changes
    // a line, so it reaches the splitters that the prediction reached.
    for_each_activated_splitter<splitter_step_shape>(
        entry, outputs, inputs, step_mode,
        [&](pipelines::assoc_splitter& splitter, const activations_t<32>& a, int32_t l) {
            learn_output_classifiers(splitter.operants_side.classifiers, a, l, operants);
            learn_output_classifiers(splitter.inputs_side.classifiers, a, l, inputs);
        });
}

}  // namespace ai
