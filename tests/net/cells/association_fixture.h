// Test fixture of the association cells: a splitter array with empty lists and the three cell
// populations as the net's roots hold them, every class vector zero until a test sets it; and
// probes, one classifier in every splitter's operants list bound to a futureline element of its
// own, that show which splitters an operation reached and what it did there.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "math/cell_value.h"
#include "net/records/element_records.h"

namespace association_test {

using ai::cell_value;

// Splitter index (l, a, o, b, c), each 0 to 3, and its flat position (l slowest).
struct splitter_index {
    int l, a, o, b, c;
};

inline int flat(const splitter_index& s) {
    return (((s.l * 4 + s.a) * 4 + s.o) * 4 + s.b) * 4 + s.c;
}

inline splitter_index unflat(int i) {
    return {i / 256, i / 64 % 4, i / 16 % 4, i / 4 % 4, i % 4};
}

inline std::string name(const splitter_index& s) {
    return "[" + std::to_string(s.l) + "][" + std::to_string(s.a) + "][" + std::to_string(s.o) +
           "][" + std::to_string(s.b) + "][" + std::to_string(s.c) + "]";
}

// Sets a class vector: the given lanes, then zeros.
template <int N>
void set_vector(sse_vector::aligned_array<N, float, 16>& v, std::initializer_list<float> lanes) {
    int i = 0;
    for (float x : lanes) {
        v[i++] = x;
    }
    for (; i < N; ++i) {
        v[i] = 0.0f;
    }
}

inline bool same_bits(const cell_value& a, const cell_value& b) {
    return std::memcmp(&a, &b, sizeof(cell_value)) == 0;
}

inline const cell_value empty_value{0.0f, FLT_MIN};

struct association_fixture {
    std::unique_ptr<pipelines::assoc_cells_root> entry =
        std::make_unique<pipelines::assoc_cells_root>();
    pipelines::outputs_root outputs;
    pipelines::inputs_root inputs;
    pipelines::operants_root operants;

    association_fixture(int output_count, int input_count, int operant_count) {
        type_array::init_splitter_lists(entry->splitters);
        linked_list::resize_indexed(outputs, output_count);
        linked_list::resize_indexed(inputs, input_count);
        linked_list::resize_indexed(operants, operant_count);
    }
    ~association_fixture() {
        type_array::free_splitter_lists(entry->splitters);
        linked_list::clear_counted(outputs);
        linked_list::clear_counted(inputs);
        linked_list::clear_counted(operants);
    }
    association_fixture(const association_fixture&) = delete;
    association_fixture& operator=(const association_fixture&) = delete;

    pipelines::assoc_splitter& splitter(const splitter_index& s) {
        return entry->at(s.l, s.a, s.o, s.b, s.c);
    }

    auto& output_lines(int a) { return outputs.at(a)->input_classifier.echolines.lines; }
    auto& input_lines(int b) { return inputs.at(b)->input_classifier().echolines.lines; }

    // Element o of output cell a's class-vector line l, or of its operant line.
    auto& output_element(int a, int l, int o) {
        return output_lines(a).output_lines[l].at(o)->value;
    }
    auto& output_operant_element(int a, int o) {
        return output_lines(a).operant_output_line.at(o)->value;
    }
    // Element c of input cell b's class-vector line l, or of its operant line.
    auto& input_element(int b, int l, int c) { return input_lines(b).output_lines[l].at(c)->value; }
    auto& input_operant_element(int b, int c) {
        return input_lines(b).operant_output_line.at(c)->value;
    }

    // Futureline element k of an operant cell or an input cell: the targets.
    pipelines::futureline_element<13>& op(int cell, int k) {
        return *operants.at(cell)->echoline_container.futurelines.at(k);
    }
    pipelines::futureline_element<1>& in(int cell, int k) {
        return *inputs.at(cell)->echoline_container.futurelines.at(k);
    }
};

// What an operation did at a probed splitter.
enum class probe_effect {
    none,
    learned,           // the probe classifier's activation weights moved
    first_predicted,   // its target's first predicted cell received a prediction
    second_predicted,  // the second
    third_predicted,   // the third
};

inline std::string name(probe_effect e) {
    switch (e) {
        case probe_effect::none:
            return "none";
        case probe_effect::learned:
            return "learned";
        case probe_effect::first_predicted:
            return "first cell";
        case probe_effect::second_predicted:
            return "second cell";
        case probe_effect::third_predicted:
            return "third cell";
    }
    return "?";
}

// One classifier at the head of every splitter's operants list, bound to a futureline element
// of its own (outside the cell populations), with every prototype of both banks {1, 1}, so that
// every activation greater than 0 shows.
struct probes {
    association_fixture& f;
    pipelines::futureline_list<13> targets;

    explicit probes(association_fixture& fixture) : f(fixture) {
        linked_list::resize_indexed(targets, 1024);
        for (int i = 0; i < 1024; ++i) {
            auto* c =
                f.splitter(unflat(i)).operants_side.classifiers.emplace_back_locked(targets.at(i));
            for (int k = 0; k < 32; ++k) {
                c->first_bank.prototypes[k] = {1.0f, 1.0f};
                c->second_bank.prototypes[k] = {1.0f, 1.0f};
            }
        }
    }
    ~probes() { linked_list::clear_counted(targets); }
    probes(const probes&) = delete;
    probes& operator=(const probes&) = delete;

    probe_effect effect(int i) {
        const auto& c = *f.splitter(unflat(i)).operants_side.classifiers.at(0);
        for (int k = 0; k < 32; ++k) {
            if (std::bit_cast<uint32_t>(c.activation_weights[k]) != 0) {
                return probe_effect::learned;
            }
        }
        const auto& t = *targets.at(i);
        if (!same_bits(t.first_predicted.prediction_state.state, empty_value) ||
            t.first_predicted.first_l_prediction.contribution_count != 0.0f) {
            return probe_effect::first_predicted;
        }
        if (!same_bits(t.second_predicted.prediction_state.state, empty_value)) {
            return probe_effect::second_predicted;
        }
        if (!same_bits(t.third_predicted.prediction_state.state, empty_value)) {
            return probe_effect::third_predicted;
        }
        return probe_effect::none;
    }
};

// Every splitter shows the expected effect: `effect` where reached(index) holds, none elsewhere.
inline testing::AssertionResult effects_are(
    probes& p, const std::function<bool(const splitter_index&)>& reached, probe_effect effect) {
    int wrong = 0;
    testing::AssertionResult result = testing::AssertionFailure();
    for (int i = 0; i < 1024; ++i) {
        const probe_effect expected = reached(unflat(i)) ? effect : probe_effect::none;
        const probe_effect actual = p.effect(i);
        if (actual != expected) {
            if (++wrong <= 8) {
                result << "\n  splitter " << name(unflat(i)) << ": " << name(actual)
                       << ", expected " << name(expected);
            }
        }
    }
    if (wrong == 0) {
        return testing::AssertionSuccess();
    }
    return result << "\n  (" << wrong << " splitters wrong)";
}

}  // namespace association_test
