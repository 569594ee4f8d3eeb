// The element records give back everything they take: whole populations of records with nested
// lists are built, filled and released a thousand times without the memory manager's count of
// live blocks growing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "net/records/element_records.h"
#include "runtime/memory_manager.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace record_memory_test {
namespace {

using namespace pipelines;

// A futureline list of two items whose fourth predicted cells point at association cells, and
// an echoline structure whose operant line cells hold classifiers in their association lines.
TEST(RecordMemory, BuildingFillingAndReleasingRecordListsLeavesNoLiveBlocks) {
    static assoc_splitter splitter;
    auto classifier = std::make_unique<input_classifier<3>>();
    const int64_t before = live_block_count();
    for (int round = 0; round < 1000; ++round) {
        futureline_list<13> futurelines;
        linked_list::init_counted(futurelines);
        linked_list::resize_indexed(futurelines, 20);
        futurelines.at(round % 20)->fourth_predicted.assoc_cells.emplace_back()->cell = &splitter;

        classifier->init();
        auto& line = classifier->echolines.lines.operant_lines[round % 4];
        line.at(round % 4)->splitter.inputs_side.classifiers.emplace_back();
        line.at(0)->splitter.operants_side.classifiers.emplace_back();

        classifier_list<11> classifiers;
        linked_list::resize_counted(classifiers, 1 + round % 25);

        linked_list::clear_counted(classifiers);
        classifier->destroy();
        linked_list::clear_counted(futurelines);
        ASSERT_EQ(live_block_count(), before) << "round " << round;
    }
}

// A list of operant cells' futureline structures, grown and shrunk through the counted resizes.
TEST(RecordMemory, ShrinkingAListOfEcholineStructuresReleasesTheRemovedOnes) {
    const int64_t before = live_block_count();
    for (int round = 0; round < 1000; ++round) {
        operant_line<3> line;
        linked_list::resize_indexed(line, 60);  // two items of 51
        line.at(55)->splitter.operants_side.classifiers.emplace_back();
        linked_list::resize_indexed(line, 10);
        ASSERT_EQ(line.count, 1);
        linked_list::clear_counted(line);
        ASSERT_EQ(live_block_count(), before) << "round " << round;
    }
}

}  // namespace
}  // namespace record_memory_test
