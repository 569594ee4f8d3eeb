// The net's step operations: the update of the cells, the update step's learning, the
// update-output-lines pass and the classify pass.
#include "net/net_step_operations.h"

#include "net/cells/association_cells.h"
#include "net/cells/class_vector_echolines.h"
#include "net/cells/input_classifiers.h"
#include "net/cells/output_lines.h"
#include "net/records/record_walks.h"

namespace ai {

// Input cells step their class-vector lines alone, while output cells also hand the operant and
// input roots to step, so the outputs' line elements can reach cells in those two lists.
void update_io_cells(const net_roots& net) {
    linked_list::for_each_element(*net.inputs, [](pipelines::input_cell& cell) {
        step(cell.input_classifier().echolines.lines);
    });
    linked_list::for_each_element(*net.outputs, [&net](pipelines::output_cell& cell) {
        step(cell.input_classifier.echolines.lines, *net.operants, *net.inputs);
    });
}

// The input and output cells' line steps run before the association cells' step; step_splitters
// receives the output, input and operant lists besides the association cells.
void update_cells(const net_roots& net) {
    update_io_cells(net);
    step_splitters(*net.assoc_cells, *net.outputs, *net.inputs, *net.operants, step_mode_step);
}

// Inputs run the step form of update_output_lines without any list roots; outputs also pass the
// operants and inputs, as in update_io_cells, and the association cells learn last.
void update_step_learning(const net_roots& net) {
    linked_list::for_each_element(*net.inputs, [](pipelines::input_cell& cell) {
        update_output_lines(output_lines_step_form, cell.input_classifier());
    });
    linked_list::for_each_element(*net.outputs, [&net](pipelines::output_cell& cell) {
        update_output_lines(output_lines_step_form, cell.input_classifier, *net.operants,
                            *net.inputs);
    });
    update_splitters(*net.assoc_cells, *net.outputs, *net.inputs, *net.operants, step_mode_step);
}

// Unlike update_step_learning, both inputs and outputs here use the pass form and pass no list
// roots.
void update_output_lines_pass(const net_roots& net) {
    linked_list::for_each_element(*net.inputs, [](pipelines::input_cell& cell) {
        update_output_lines(output_lines_pass_form, cell.input_classifier());
    });
    linked_list::for_each_element(*net.outputs, [](pipelines::output_cell& cell) {
        update_output_lines(output_lines_pass_form, cell.input_classifier);
    });
}

// Outputs are classified before inputs; the output side uses `value()` rather than
// `current_value()`, so a pending value does not enter the class here.
void classify_pass(const net_roots& net) {
    linked_list::for_each_element(*net.outputs, [](pipelines::output_cell& cell) {
        auto& classifier = cell.input_classifier;
        classify_output_class_mask(classifier, cell.value());
        write_class_vector(classifier.echolines, classifier.class_mask, false);
    });
    linked_list::for_each_element(*net.inputs, [](pipelines::input_cell& cell) {
        classify_input(cell.input_classifier(), cell.input());
    });
}

}  // namespace ai
