// Test fixtures of the cell algorithms that work on whole cells: the net's cell populations as its
// roots hold them (operant, input and output cells, each built by its init), and bitwise checks of
// cell values and class vectors.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "math/aligned_array.h"
#include "math/cell_value.h"
#include "net/records/element_records.h"

namespace cells_test {

using ai::cell_value;

inline const cell_value empty{0.0f, FLT_MIN};

// A class vector of N lanes.
template <int N>
using vec = sse_vector::aligned_array<N, float, 16>;

// Operant, input and output cells as the net's roots hold them, each in its empty state.
struct populations {
    pipelines::operants_root operants;
    pipelines::inputs_root inputs;
    pipelines::outputs_root outputs;

    populations(int32_t operant_count, int32_t input_count, int32_t output_count) {
        linked_list::resize_indexed(operants, operant_count);
        linked_list::resize_indexed(inputs, input_count);
        linked_list::resize_indexed(outputs, output_count);
    }
    ~populations() {
        linked_list::clear_counted(operants);
        linked_list::clear_counted(inputs);
        linked_list::clear_counted(outputs);
    }
    populations(const populations&) = delete;
    populations& operator=(const populations&) = delete;

    pipelines::operant_cell& operant(int cell) { return *operants.at(cell); }
    pipelines::input_cell& input(int cell) { return *inputs.at(cell); }
    pipelines::output_cell& output(int cell) { return *outputs.at(cell); }

    // Futureline element k of an operant or input cell.
    pipelines::futureline_element<13>& op(int cell, int k) {
        return *operant(cell).echoline_container.futurelines.at(k);
    }
    pipelines::futureline_element<1>& in(int cell, int k) {
        return *input(cell).echoline_container.futurelines.at(k);
    }
};

// Equal bits, field by field.
inline testing::AssertionResult same_value(const cell_value& actual, const cell_value& expected) {
    if (std::memcmp(&actual, &expected, sizeof(cell_value)) == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got {" << actual.sum << ", " << actual.weight << "}, expected {" << expected.sum
           << ", " << expected.weight << "}";
}

// The lanes of a class vector equal the expected floats bit for bit; lanes past the expected
// ones are 0.0.
template <int L>
testing::AssertionResult same_lanes(const sse_vector::aligned_array<L, float, 16>& actual,
                                    const std::vector<float>& expected) {
    std::vector<float> want(expected);
    want.resize(L, 0.0f);
    for (int i = 0; i < L; ++i) {
        if (std::memcmp(&actual[i], &want[static_cast<size_t>(i)], sizeof(float)) != 0) {
            return testing::AssertionFailure()
                   << "lane " << i << ": got " << actual[i] << ", expected " << want[i];
        }
    }
    return testing::AssertionSuccess();
}

// A class vector with the given lanes, the rest 0.0.
template <int L>
void set_lanes(sse_vector::aligned_array<L, float, 16>& v, std::initializer_list<float> lanes) {
    int i = 0;
    for (float x : lanes) {
        v[i++] = x;
    }
    for (; i < L; ++i) {
        v[i] = 0.0f;
    }
}

// One classifier appended to an output-line element's list, bound to the target, its first bank's
// prototype i = {i + 1, 1} and its second bank's {10·(i + 1), 1}, every w 0: a prediction of
// prototype i with activation a adds the weight a and the value a·(i + 1) to a prediction state.
template <class List, class Target>
void add_classifier(List& list, Target* target) {
    auto* c = list.emplace_back_locked(target);
    for (int i = 0; i < 4; ++i) {
        c->first_bank.prototypes[i] = {static_cast<float>(i + 1), 1.0f};
        c->second_bank.prototypes[i] = {static_cast<float>(10 * (i + 1)), 1.0f};
    }
}

// The targets of a list's classifiers, in list order.
template <class List>
std::vector<const void*> targets_of(List& list) {
    std::vector<const void*> targets;
    linked_list::for_each_element(list, [&targets](auto& c) { targets.push_back(c.target); });
    return targets;
}

// Every class vector of an echoline structure (its ring, then the class-vector lines, the operant
// line and the output lines), in a fixed order, as raw bits.
template <class Structure>
std::vector<uint32_t> vector_bits(Structure& s) {
    std::vector<uint32_t> all;
    const auto add = [&all](const auto& v) {
        const size_t words = sizeof(v.data) / sizeof(uint32_t);
        const size_t at = all.size();
        all.resize(at + words);
        std::memcpy(&all[at], v.data, sizeof(v.data));
    };
    linked_list::for_each_element(s.ring, [&](auto& e) { add(e.value); });
    for (auto& line : s.lines.output_lines.data) {
        linked_list::for_each_element(line, [&](auto& e) { add(e.value); });
    }
    linked_list::for_each_element(s.lines.operant_output_line, [&](auto& e) { add(e.value); });
    for (auto& line : s.lines.operant_lines.data) {
        linked_list::for_each_element(line, [&](auto& e) { add(e.value); });
    }
    return all;
}

}  // namespace cells_test
