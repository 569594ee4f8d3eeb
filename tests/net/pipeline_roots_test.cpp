// The net's four pipeline structures: building them in their empty state (and only while they are
// missing), releasing them completely (and only while they exist), sizing the three list roots
// with numbered cells, and a repeated build, size and release without any growth of live blocks.
#include <gtest/gtest.h>

#include <cstdint>

#include "net/pipeline_roots.h"
#include "runtime/memory_manager.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace pipeline_roots_test {
namespace {

using namespace pipelines;

class PipelineRoots : public testing::Test {
  protected:
    // Counts the live blocks before a test builds anything, so a test can check that releasing the
    // pipelines returns to exactly this count.
    void SetUp() override { blocks_before = live_block_count(); }
    // Frees after every test, including one stopped early by a failed assertion. A test that
    // already freed is harmless here, since a second free does nothing.
    void TearDown() override { ai::free_pipelines(); }

    int64_t blocks_before = 0;
};

// Checks the header of an empty list: zero segments, no head or tail, and a cached index of -1.
template <class L>
void expect_empty_header(const L& list, const char* name) {
    EXPECT_EQ(list.count, 0) << name;
    EXPECT_EQ(list.head, nullptr) << name;
    EXPECT_EQ(list.tail, nullptr) << name;
    EXPECT_EQ(list.cached_index, -1) << name;
}

TEST_F(PipelineRoots, BuildMakesFourEmptyRootsWithEverySplitterListEmpty) {
    ai::build_pipelines();
    ASSERT_NE(inputs_pipeline, nullptr);
    ASSERT_NE(outputs_pipeline, nullptr);
    ASSERT_NE(assoc_cells_pipeline, nullptr);
    ASSERT_NE(operants_pipeline, nullptr);
    expect_empty_header(*inputs_pipeline, "inputs");
    expect_empty_header(*outputs_pipeline, "outputs");
    expect_empty_header(*operants_pipeline, "operants");
    // The splitters form one block addressed by five indices from 0 to 3, so there are 4^5 = 1024
    // entries. (3, 3, 3, 3, 3) is the last of them, 1023 past (0, 0, 0, 0, 0).
    assoc_splitter* splitters = &assoc_cells_pipeline->at(0, 0, 0, 0, 0);
    EXPECT_EQ(&assoc_cells_pipeline->at(3, 3, 3, 3, 3), splitters + 1023);
    for (int k = 0; k < assoc_cells_root::splitter_count; ++k) {
        expect_empty_header(splitters[k].operants_side.classifiers, "operants side");
        expect_empty_header(splitters[k].inputs_side.classifiers, "inputs side");
    }
    // The current_* accessors must hand back the very roots held in the globals.
    EXPECT_EQ(current_inputs_pipeline(), inputs_pipeline);
    EXPECT_EQ(current_operants_pipeline(), operants_pipeline);
}

TEST_F(PipelineRoots, ASecondBuildChangesNothing) {
    ai::build_pipelines();
    auto* inputs = inputs_pipeline;
    auto* outputs = outputs_pipeline;
    auto* assoc = assoc_cells_pipeline;
    auto* operants = operants_pipeline;
    // Cells and a splitter classifier are added before the second build. The block count is taken
    // only afterwards, so the build itself must neither reset these nor allocate anything.
    ai::resize_input_cells(2);
    assoc->at(1, 1, 1, 1, 1).inputs_side.classifiers.emplace_back();
    const int64_t blocks = live_block_count();

    ai::build_pipelines();
    EXPECT_EQ(inputs_pipeline, inputs);
    EXPECT_EQ(outputs_pipeline, outputs);
    EXPECT_EQ(assoc_cells_pipeline, assoc);
    EXPECT_EQ(operants_pipeline, operants);
    EXPECT_EQ(inputs_pipeline->size(), 2);
    EXPECT_EQ(assoc->at(1, 1, 1, 1, 1).inputs_side.classifiers.size(), 1);
    EXPECT_EQ(live_block_count(), blocks);
}

TEST_F(PipelineRoots, FreeLeavesNullRootsAndNoLiveBlockAndASecondFreeDoesNothing) {
    ai::build_pipelines();
    ai::resize_input_cells(9);
    ai::resize_output_cells(10);
    ai::resize_operant_cells(1);
    // Nested lists are filled at several depths: a splitter inside an output's echoline cell, a
    // splitter of the assoc root, the energy levels of an input, and a futureline's assoc cell
    // pointing into the assoc root. Releasing must reach every one of them.
    auto& line_cell =
        *outputs_pipeline->at(9)->input_classifier.echolines.lines.operant_lines[0].at(0);
    line_cell.splitter.inputs_side.classifiers.emplace_back();
    assoc_cells_pipeline->at(2, 0, 1, 3, 2).operants_side.classifiers.emplace_back();
    inputs_pipeline->at(8)->energy_levels().levels.grow_to(3);
    inputs_pipeline->at(8)->energy_levels().levels.at(2)->set_value_count(7);
    operants_pipeline->at(0)
        ->echoline_container.futurelines.at(3)
        ->fourth_predicted.assoc_cells.emplace_back()
        ->cell = &assoc_cells_pipeline->at(0, 0, 0, 0, 1);

    ai::free_pipelines();
    EXPECT_EQ(inputs_pipeline, nullptr);
    EXPECT_EQ(outputs_pipeline, nullptr);
    EXPECT_EQ(assoc_cells_pipeline, nullptr);
    EXPECT_EQ(operants_pipeline, nullptr);
    EXPECT_EQ(live_block_count(), blocks_before);
    // After the roots are null, a second release finds nothing to free and leaves the count
    // unchanged.
    ai::free_pipelines();
    EXPECT_EQ(inputs_pipeline, nullptr);
    EXPECT_EQ(live_block_count(), blocks_before);
}

TEST_F(PipelineRoots, FreeAlsoReleasesAKeptEmptyTailOfARootList) {
    ai::build_pipelines();
    ai::resize_operant_cells(1);
    // Popping with these flags empties the last operant but keeps its segment as the tail.
    // Releasing must free that empty tail as well.
    operants_pipeline->pop_back(true, false);  // the emptied item stays as the tail
    ASSERT_TRUE(operants_pipeline->tail_is_empty());
    ai::free_pipelines();
    EXPECT_EQ(live_block_count(), blocks_before);
}

TEST_F(PipelineRoots, ResizingTheInputsNumbersNewCellsAndKeepsTheOthers) {
    ai::build_pipelines();
    auto& inputs = *inputs_pipeline;
    ai::resize_input_cells(3);
    ASSERT_EQ(inputs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inputs.at(i)->index, i);
    }
    // Ten cells span two segments here. Cells 0 to 7 fill the head segment, so cell 8 is the first
    // element of the tail segment and count is 2.
    ai::resize_input_cells(10);
    ASSERT_EQ(inputs.size(), 10);
    ASSERT_EQ(inputs.count, 2);
    EXPECT_EQ(inputs.at(8), &inputs.tail->segment.elements[0]);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(inputs.at(i)->index, i);
    }
    inputs.at(1)->input() = {0.5f, 1.0f};
    // Shrinking back to 3 drops the second segment (count 1). The surviving cells keep their
    // indices and their values, such as cell 1's sum of 0.5.
    ai::resize_input_cells(3);
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs.count, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inputs.at(i)->index, i);
    }
    EXPECT_EQ(inputs.at(1)->input().sum, 0.5f);
    // A negative size leaves the list as it was.
    ai::resize_input_cells(-1);  // refused
    EXPECT_EQ(inputs.size(), 3);
}

TEST_F(PipelineRoots, ShrinkingTwoOperantsToOneKeepsTheFirstWithIndexZero) {
    ai::build_pipelines();
    ai::resize_operant_cells(2);
    const int64_t two = live_block_count();
    ai::resize_operant_cells(1);
    ASSERT_EQ(operants_pipeline->size(), 1);
    EXPECT_EQ(operants_pipeline->at(0)->index, 0);
    // Removing an operant must free its nested lists, so fewer blocks are live than with two
    // operants.
    EXPECT_LT(live_block_count(), two);  // the removed operant's nested lists are freed
}

TEST_F(PipelineRoots, RepeatedBuildResizeReleaseCyclesLeaveNoLiveBlocks) {
    // Across the rounds the inputs grow to between 1 and 10 cells and then shrink to between 0 and
    // 2, and the outputs run from 0 to 11. Empty lists and shrinking are therefore covered, and
    // every round must end at the starting block count.
    for (int round = 0; round < 20; ++round) {
        ai::build_pipelines();
        ai::resize_input_cells(1 + round % 10);
        ai::resize_output_cells(round % 12);
        ai::resize_operant_cells(1);
        ai::resize_input_cells(round % 3);
        assoc_cells_pipeline->at(round % 4, 3, 2, 1, 0).inputs_side.classifiers.emplace_back();
        ai::free_pipelines();
        ASSERT_EQ(live_block_count(), blocks_before) << "round " << round;
    }
}

}  // namespace
}  // namespace pipeline_roots_test
