// The echoline structures of the input classifiers: the nested sizes that the init builds, in
// pipeline 3 (4-lane vectors, operant line cells with association lines) and pipeline 2 (8-lane
// vectors, no association lines), the operant line cell's states, and the release of every list
// the structure holds, the association lines' classifiers included.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "net/records/element_records.h"
#include "record_fixtures.h"
#include "runtime/memory_manager.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace echoline_structure_test {
namespace {

using namespace pipelines;
using records_test::expect_rows;
using records_test::on_pattern;
using records_test::rows;

// Every cell of a line holds a zero vector.
template <class Line>
void zero_vector_rows(rows& table, const std::string& name, Line& line) {
    for (int i = 0; i < line.size(); ++i) {
        const auto& vector = line.at(i)->value;
        for (int lane = 0; lane < vector.length; ++lane) {
            table.number(name + "[" + std::to_string(i) + "] lane " + std::to_string(lane),
                         vector[lane], 0.0f);
        }
    }
}

template <int P>
void check_built_structure(echoline_structure<P>& s) {
    rows table;
    table.word("outputcells_state", static_cast<int32_t>(s.lines.outputcells_state), 0)
        .word("ring.size", s.ring.size(), 33)
        .word("ring.items", s.ring.count, 1)
        .word("ring.write_position", s.ring.write_position, -1);
    zero_vector_rows(table, "ring", s.ring);
    for (int k = 0; k < 4; ++k) {
        auto& line = s.lines.output_lines[k];
        table.word("output_line " + std::to_string(k) + ".size", line.size(), 4);
        zero_vector_rows(table, "output_line " + std::to_string(k), line);
    }
    table.word("operant_output_line.size", s.lines.operant_output_line.size(), 4);
    zero_vector_rows(table, "operant_output_line", s.lines.operant_output_line);
    for (int k = 0; k < 4; ++k) {
        auto& line = s.lines.operant_lines[k];
        const std::string name = "operant_line " + std::to_string(k);
        table.word(name + ".size", line.size(), 4);
        zero_vector_rows(table, name, line);
        for (int i = 0; i < line.size(); ++i) {
            table.word(name + "[" + std::to_string(i) + "].index", line.at(i)->index, i);
        }
    }
    expect_rows(table, "built");
}

TEST(EcholineStructure, OutputCellClassifierInitBuildsRingLinesAndNumberedOperantLines) {
    const int64_t before = live_block_count();
    auto* c = new input_classifier<3>();
    c->init();
    check_built_structure(c->echolines);
    // The operant line cells of an output cell start with two empty association lines.
    for (auto& line : c->echolines.lines.operant_lines.data) {
        for (int i = 0; i < line.size(); ++i) {
            auto& splitter = line.at(i)->splitter;
            EXPECT_EQ(splitter.operants_side.classifiers.head, nullptr);
            EXPECT_EQ(splitter.inputs_side.classifiers.head, nullptr);
            EXPECT_EQ(splitter.operants_side.classifiers.cached_index, -1);
        }
    }
    c->destroy();
    delete c;
    EXPECT_EQ(live_block_count(), before);
}

TEST(EcholineStructure, InputCellClassifierInitBuildsTheSameSizesWithEightLaneVectors) {
    const int64_t before = live_block_count();
    auto* c = new input_classifier<2>();
    c->init();
    check_built_structure(c->echolines);
    EXPECT_EQ(c->echolines.ring.at(0)->value.length, 8);
    EXPECT_FALSE(operant_line_cell<2>::splitter_type::has_lists);
    c->destroy();
    delete c;
    EXPECT_EQ(live_block_count(), before);
}

TEST(EcholineStructure, ConstructorBuildsNoListAndLeavesEveryHeaderEmpty) {
    on_pattern<echoline_structure<3>> s;
    rows table;
    records_test::header_rows(table, "ring", s->ring);
    for (int k = 0; k < 4; ++k) {
        records_test::header_rows(table, "output_line " + std::to_string(k),
                                  s->lines.output_lines[k]);
        records_test::header_rows(table, "operant_line " + std::to_string(k),
                                  s->lines.operant_lines[k]);
    }
    records_test::header_rows(table, "operant_output_line", s->lines.operant_output_line);
    expect_rows(table, "constructed");
}

TEST(OperantLineCell, ConstructsWithIndexMinusOneAndInitZeroesLanesAndKeepsTheIndex) {
    on_pattern<operant_line_cell<3>> cell;
    rows constructed;
    constructed.word("index", cell->index, -1);
    records_test::header_rows(constructed, "operants", cell->splitter.operants_side.classifiers);
    records_test::header_rows(constructed, "inputs", cell->splitter.inputs_side.classifiers);
    expect_rows(constructed, "constructed");

    for (int lane = 0; lane < 4; ++lane) {
        cell->value[lane] = 1.5f;
    }
    cell->index = 2;
    cell->splitter.operants_side.classifiers.cached_index = 5;
    cell->init();
    rows initialised;
    for (int lane = 0; lane < 4; ++lane) {
        initialised.number("lane " + std::to_string(lane), cell->value[lane], 0.0f);
    }
    initialised.word("index", cell->index, 2);
    records_test::header_rows(initialised, "operants", cell->splitter.operants_side.classifiers);
    expect_rows(initialised, "empty");
}

TEST(EcholineStructure, DestroyReleasesTheAssociationLinesOfEveryOperantLineCell) {
    const int64_t before = live_block_count();
    auto* c = new input_classifier<3>();
    c->init();
    c->echolines.lines.outputcells_state = static_cast<ai::outputcells_state_t>(2);
    c->echolines.ring.write_position = 7;
    c->class_mask[1] = 1.0f;
    // Classifiers in the association lines of two operant line cells; 80 of them need a second
    // classifier item.
    auto& cell0 = *c->echolines.lines.operant_lines[0].at(0);
    auto& cell3 = *c->echolines.lines.operant_lines[3].at(3);
    for (int k = 0; k < 80; ++k) {
        cell0.splitter.operants_side.classifiers.emplace_back();
    }
    cell3.splitter.inputs_side.classifiers.emplace_back();
    EXPECT_EQ(cell0.splitter.operants_side.classifiers.count, 2);

    c->destroy();
    EXPECT_EQ(live_block_count(), before + 1);  // only the classifier object itself is left
    auto& s = c->echolines;
    EXPECT_EQ(s.ring.head, nullptr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.lines.output_lines[k].head, nullptr);
        EXPECT_EQ(s.lines.operant_lines[k].head, nullptr);
    }
    EXPECT_EQ(s.lines.operant_output_line.head, nullptr);
    // The destroy hook keeps the state word, the write position, the prototypes and the mask.
    EXPECT_EQ(static_cast<int32_t>(s.lines.outputcells_state), 2);
    EXPECT_EQ(s.ring.write_position, 7);
    EXPECT_EQ(c->class_mask[1], 1.0f);
    EXPECT_EQ(c->prototypes[3].sum, 1.0f);
    // Run again, it frees nothing; then the structure can be built again.
    c->destroy();
    c->init();
    check_built_structure(c->echolines);
    c->destroy();
    delete c;
    EXPECT_EQ(live_block_count(), before);
}

}  // namespace
}  // namespace echoline_structure_test
