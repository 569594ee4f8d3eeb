// A scripted robot step for the tests and benchmarks of the net's passes: the net's operations
// in the order of the controller's main work when it learns without annealing, on a net of the
// controller's shape (3 inputs, 1 output, 1 operant), with values that change from step to step
// the way the controller's do: the operant's value and a reference that moves up and down, three
// stage flags as inputs, and the action table's target in output 0 followed by the classify pass;
// and the next step up to its decision, for the tests and benchmarks of the annealing.
#pragma once

#include <cstdint>
#include <memory>

#include "math/cell_value.h"
#include "math/random15.h"
#include "net/net_object.h"
#include "net/records/record_walks.h"

namespace net_script {

// The controller's net: 3 inputs, 1 output, 1 operant.
inline std::unique_ptr<ai::operant_net> controller_net() {
    auto net = std::make_unique<ai::operant_net>();
    net->set_input_count(3);
    net->set_output_count(1);
    net->set_operant_count();
    return net;
}

// Publishes a net as `net_instance` for as long as it lives, and clears it again.
class published_net {
  public:
    explicit published_net(ai::operant_net* net) { net_instance = net; }
    ~published_net() { net_instance = nullptr; }
    published_net(const published_net&) = delete;
    published_net& operator=(const published_net&) = delete;
};

// Step t of the script (t = 0, 1, ...):
//   set_operant_value, set_operant_reference (a level that climbs and falls back in steps of
//   0.1), the inputs (stage flag t / 5 mod 4 among three, the rest 0), net_level2_pass,
//   update_step, after_update (the caller's look at the net right after the learning),
//   update_output_lines_pass, set_output_value of output 0 with the action's target (-0.2, 0.3
//   or 0.9 by t / 7 mod 3), classify_pass, advance_step.
template <class AfterUpdate>
void scripted_step(ai::operant_net& net, int32_t t, AfterUpdate&& after_update) {
    const int32_t stage = t / 5 % 4;
    const float flags[8] = {stage == 1 ? 1.0f : 0.0f,
                            stage == 2 ? 1.0f : 0.0f,
                            stage == 3 ? 1.0f : 0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f};
    const float level = 0.1f * static_cast<float>(t / 3 % 7) - 0.3f;
    constexpr float targets[3] = {-0.2f, 0.3f, 0.9f};

    net.set_operant_value(ai::cell_value(0.25f, 1.0f));
    net.set_operant_reference(ai::cell_value(level, 1.0f), ai::cell_value(0.0f, 0.0f));
    net.set_pipeline_inputs<8>(flags);
    net.net_level2_pass();
    net.update_step();
    after_update();
    net.update_output_lines_pass();
    net.set_output_value(0, targets[t / 7 % 3]);
    net.classify_pass();
    net.advance_step();
}

inline void scripted_step(ai::operant_net& net, int32_t t) {
    scripted_step(net, t, [] {});
}

// The number of classifiers in the lists of the global net's splitters and, with the output
// lines, in those of its output cells' output-line elements too.
inline int32_t classifier_count(bool with_output_lines) {
    int32_t n = 0;
    for (int32_t i = 0; i < 1024; ++i) {
        auto& s = assoc_cells_pipeline->at(i / 256, i / 64 % 4, i / 16 % 4, i / 4 % 4, i % 4);
        n += s.operants_side.classifiers.size() + s.inputs_side.classifiers.size();
    }
    if (!with_output_lines) {
        return n;
    }
    linked_list::for_each_element(*outputs_pipeline, [&n](pipelines::output_cell& cell) {
        for (auto& line : cell.input_classifier.echolines.lines.operant_lines.data) {
            linked_list::for_each_element(line, [&n](auto& element) {
                n += element.splitter.operants_side.classifiers.size() +
                     element.splitter.inputs_side.classifiers.size();
            });
        }
    });
    return n;
}

// The next step of the script up to its decision, as the controller runs it when a decision is
// pending: set_operant_value, set_operant_reference (-0.1), the inputs (the second stage flag),
// net_level2_pass, update_step, update_output_lines_pass; the annealing comes next.
inline void step_to_decision(ai::operant_net& net) {
    const float flags[8] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    net.set_operant_value(ai::cell_value(0.25f, 1.0f));
    net.set_operant_reference(ai::cell_value(-0.1f, 1.0f), ai::cell_value(0.0f, 0.0f));
    net.set_pipeline_inputs<8>(flags);
    net.net_level2_pass();
    net.update_step();
    net.update_output_lines_pass();
}

// Steps first .. first + count - 1 of the script.
inline void scripted_steps(ai::operant_net& net, int32_t first, int32_t count) {
    for (int32_t t = first; t < first + count; ++t) {
        scripted_step(net, t);
    }
}

// The controller's net, published as `net_instance`, after the script's steps 0 .. learned - 1
// with the thread generator seeded with 4321, at the decision of the next step
// (step_to_decision); the generator is then seeded with `seed` for the decision. The caller
// releases any net before (the nets share the global roots).
inline std::unique_ptr<ai::operant_net> net_at_decision(int32_t learned, uint32_t seed) {
    auto net = controller_net();
    net_instance = net.get();
    seed_random15(4321);
    scripted_steps(*net, 0, learned);
    step_to_decision(*net);
    seed_random15(seed);
    return net;
}

}  // namespace net_script
