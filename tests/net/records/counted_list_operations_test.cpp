// The counted list operations on the records' lists: emptying a header in place, resizing with
// the destroy hooks, numbering new elements by position, and the counted clear, with the edge
// cases of lists without items and of a kept empty tail.
#include <gtest/gtest.h>

#include <cstdint>

#include "net/records/element_records.h"
#include "runtime/memory_manager.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace counted_list_operations_test {
namespace {

using namespace pipelines;

uint32_t destroyed_values() {
    return statistics.values_destroyed_counter.load();
}

TEST(InitCounted, EmptiesTheHeaderWithoutFreeing) {
    value_ring<13> ring;
    ring.cached_index = 5;
    linked_list::init_counted(ring);
    EXPECT_EQ(ring.cached_index, -1);
    EXPECT_EQ(ring.head, nullptr);
    EXPECT_EQ(ring.count, 0);
}

TEST(ResizeCounted, ShrinkingInsideOneItemFreesNothingAndShrinkingToZeroFreesIt) {
    value_ring<1> ring;
    linked_list::resize_counted(ring, 33);
    ASSERT_EQ(ring.count, 1);
    const int64_t with_item = live_block_count();
    linked_list::resize_counted(ring, 3);
    EXPECT_EQ(ring.size(), 3);
    EXPECT_EQ(live_block_count(), with_item);
    linked_list::resize_counted(ring, 0);
    EXPECT_EQ(ring.head, nullptr);
    EXPECT_EQ(live_block_count(), with_item - 1);
}

TEST(ResizeIndexed, OnAKeptEmptyTailReusesTheItemAndNumbersFromZero) {
    operant_line<2> line;
    linked_list::resize_indexed(line, 1);
    line.pop_back(true, false);  // leaves the emptied item as a kept empty tail
    ASSERT_TRUE(line.tail_is_empty());
    auto* item = line.head;
    linked_list::resize_indexed(line, 4);
    EXPECT_EQ(line.head, item);
    EXPECT_EQ(line.count, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line.at(i)->index, i);
    }
    linked_list::clear_counted(line);
    EXPECT_EQ(line.head, nullptr);
}

TEST(ResizeIndexed, ShrinkingDestroysTheRemovedElementsAndNumbersNothing) {
    const int64_t before = live_block_count();
    operant_line<3> line;
    linked_list::resize_indexed(line, 4);
    line.at(1)->index = 10;
    // The last cell's association line holds a classifier, freed when the cell is removed.
    line.at(3)->splitter.operants_side.classifiers.emplace_back();
    const int64_t with_classifier = live_block_count();
    linked_list::resize_indexed(line, 2);
    EXPECT_EQ(line.size(), 2);
    EXPECT_EQ(live_block_count(), with_classifier - 1);
    EXPECT_EQ(line.at(0)->index, 0);
    EXPECT_EQ(line.at(1)->index, 10);
    linked_list::resize_indexed(line, 2);  // same size: nothing changes
    EXPECT_EQ(line.at(1)->index, 10);
    linked_list::clear_counted(line);
    EXPECT_EQ(live_block_count(), before);
}

TEST(CountedResizes, ANegativeCountIsRefusedAndChangesNothing) {
    futureline_list<13> list;
    linked_list::resize_indexed(list, 3);
    const uint32_t removed = statistics.elements_removed.load();
    const uint32_t added = statistics.elements_added.load();
    linked_list::resize_counted(list, -1);
    linked_list::resize_indexed(list, -5);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(2)->index, 2);
    EXPECT_EQ(statistics.elements_removed.load(), removed);
    EXPECT_EQ(statistics.elements_added.load(), added);
    linked_list::clear_counted(list);
}

TEST(ClearCounted, WalksEveryElementBeforePoppingItWithItsDestroyHook) {
    value_ring<13> ring;
    linked_list::resize_counted(ring, 33);
    const uint32_t before = destroyed_values();
    linked_list::clear_counted(ring);
    // Once by the walk and once more by each pop.
    EXPECT_EQ(destroyed_values() - before, 66u);
    EXPECT_EQ(ring.head, nullptr);
    EXPECT_EQ(ring.tail, nullptr);
    EXPECT_EQ(ring.cached_index, -1);
}

TEST(ClearCounted, ListsWithoutElementsKeepWhatTheyHave) {
    value_ring<1> none;
    const uint32_t before = destroyed_values();
    linked_list::clear_counted(none);
    EXPECT_EQ(none.head, nullptr);

    value_ring<1> kept_tail;
    linked_list::resize_counted(kept_tail, 1);
    kept_tail.pop_back(true, false);
    const uint32_t after_pop = destroyed_values();
    auto* item = kept_tail.head;
    linked_list::clear_counted(kept_tail);
    EXPECT_EQ(kept_tail.head, item);  // a kept empty tail stays, as with clear
    EXPECT_EQ(destroyed_values(), after_pop);
    EXPECT_EQ(after_pop - before, 1u);
    kept_tail.pop_back(true, true);  // frees the empty item
    EXPECT_EQ(kept_tail.head, nullptr);
}

TEST(ClearCounted, OneElementFreesItsOnlyItem) {
    const int64_t before = live_block_count();
    classifier_list<6> list;
    list.emplace_back();
    list.get(0);  // fills the cache
    linked_list::clear_counted(list);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.cached_index, -1);
    EXPECT_EQ(live_block_count(), before);
}

}  // namespace
}  // namespace counted_list_operations_test
