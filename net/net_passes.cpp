// The net passes: the robot step's pass and the annealer's evaluation pass.
#include "net/net_passes.h"

#include "net/cells/association_passes.h"
#include "net/cells/cell_settings.h"
#include "net/cells/class_vector_echolines.h"
#include "net/cells/classify_steps.h"
#include "net/cells/echolines.h"
#include "net/cells/input_classifiers.h"
#include "net/records/record_walks.h"

namespace ai {

namespace {

// Step 1 of an evaluation on one list: the third cell of every futureline element starts from the
// second cell's prediction state.
template <class Root>
void restart_list_predictions(Root& cells) {
    linked_list::for_each_element(cells, [](auto& cell) {
        linked_list::for_each_element(cell.echoline_container.futurelines, [](auto& element) {
            element.third_predicted.prediction_state = element.second_predicted.prediction_state;
        });
    });
}

// The energy sum of one list in the form of the evaluation's record.
template <class Root>
float energy_sum(Root& cells, const main_step_with_target& args) {
    return sum_energy_levels(cells, args.values, args.target, args.pass_flag, args.trace);
}
template <class Root>
float energy_sum(Root& cells, const main_step_with_values& args) {
    return sum_energy_levels(cells, args.values, args.pass_flag, args.trace);
}
template <class Root>
float energy_sum(Root& cells, const main_step_without_values& args) {
    return sum_energy_levels(cells, args.pass_flag, args.trace);
}

// One evaluation, in the form of its record (net_passes.h gives the steps).
// The classification of steps 2 and 3 touches no predicted cell and the predictions of steps 3
// and 4 read nothing but the classes, so the classifications run before the predictions.
template <class Args>
float evaluate(const net_roots& net, const Args& args) {
    restart_evaluation_predictions(net);
    classify_evaluation_trials(net);
    predict_evaluation(net, args.pass_flag);
    if (args.trace != nullptr) {
        args.trace->row_count = 0;
    }
    const float operants_energy = energy_sum(*net.operants, args);
    const float inputs_energy = energy_sum(*net.inputs, args);
    return inputs_energy + operants_energy;
}

}  // namespace

void restart_evaluation_predictions(const net_roots& net) {
    restart_list_predictions(*net.operants);
    restart_list_predictions(*net.inputs);
}

void classify_evaluation_trials(const net_roots& net) {
    linked_list::for_each_element(*net.inputs,
                                  [](pipelines::input_cell& cell) { classify_trial_input(cell); });
    linked_list::for_each_element(
        *net.outputs, [](pipelines::output_cell& cell) { classify_output_trial(cell); });
}

void predict_evaluation(const net_roots& net, bool pass_flag) {
    linked_list::for_each_element(*net.outputs,
                                  [](pipelines::output_cell& cell) { predict_output_lines(cell); });
    select_assoc_pass(*net.assoc_cells, *net.outputs, *net.inputs, step_mode_evaluate, pass_flag);
}

void net_level2_pass(const net_roots& net) {
    linked_list::for_each_element(*net.inputs,
                                  [](pipelines::input_cell& cell) { classify_input_step(cell); });
    linked_list::for_each_element(*net.outputs, [](pipelines::output_cell& cell) {
        auto& classifier = cell.input_classifier;
        classify_output_class_mask(classifier, cell.current_value());
        push_class_vector(classifier.echolines, classifier.class_mask);
    });
    linked_list::for_each_element(*net.operants, [](pipelines::operant_cell& cell) {
        const cell_value change = cell_value_subtract(cell.reference(), cell.previous_reference());
        auto& container = cell.echoline_container;
        push_value(container.ring, &change);
        update_echolines(container.ring, container.futurelines);
    });
}

float net_main_step(const net_roots& net, const main_step_with_target& args) {
    return evaluate(net, args);
}

float net_main_step(const net_roots& net, const main_step_with_values& args) {
    return evaluate(net, args);
}

float net_main_step(const net_roots& net, const main_step_without_values& args) {
    return evaluate(net, args);
}

float run_main_step_with_values(const net_roots& net,
                                const operant_input_energy_level_struct& values,
                                operant_input_energy_level_struct* target, bool pass_flag,
                                energy_trace_table* trace) {
    if (target != nullptr) {
        return net_main_step(net, main_step_with_target{values, *target, pass_flag, trace});
    }
    return net_main_step(net, main_step_with_values{values, pass_flag, trace});
}

float run_main_step(const net_roots& net, bool pass_flag, energy_trace_table* trace) {
    return net_main_step(net, main_step_without_values{pass_flag, trace});
}

}  // namespace ai
