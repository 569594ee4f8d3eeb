// The futureline structure of the input and operant cells: the futureline element's constructed
// and empty states, numbering by resize_indexed, the structure's init with its ring and four
// elements, and the release of everything it holds, the pointer lists of the fourth predicted
// cells included.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>

#include "net/records/element_records.h"
#include "record_fixtures.h"
#include "runtime/memory_manager.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace futureline_records_test {
namespace {

using namespace pipelines;
using records_test::empty;
using records_test::expect_rows;
using records_test::on_pattern;
using records_test::rows;

// The fields of a futureline element that its constructor and its init set alike.
template <int P>
rows element_rows(const futureline_element<P>& e, int32_t index) {
    rows table;
    table.word("claimed", e.claimed, 0)
        .value("first.value", e.first_predicted.value, empty)
        .value("second.value", e.second_predicted.value, empty)
        .value("third.value", e.third_predicted.value, empty)
        .value("fourth.value", e.fourth_predicted.value, empty)
        .value("second.prediction_state", e.second_predicted.prediction_state.state, empty)
        .number("third.second_count", e.third_predicted.second_l_prediction.contribution_count,
                0.0f)
        .word("fourth.assoc_cells.count", e.fourth_predicted.assoc_cells.count, 0)
        .pointer("fourth.assoc_cells.owner", e.fourth_predicted.assoc_cells.owner, nullptr)
        .word("index", e.index, index);
    return table;
}

TEST(FuturelineElement, ConstructsWithIndexMinusOneAndInitKeepsTheIndex) {
    on_pattern<futureline_element<13>> e;
    expect_rows(element_rows(*e, -1), "constructed");
    e->claimed = 1;
    e->first_predicted.value = {1.0f, 2.0f};
    e->fourth_predicted.prediction_state.state = {3.0f, 4.0f};
    e->third_predicted.second_l_prediction.contribution_count = 9.0f;
    e->index = 7;
    e->init();
    expect_rows(element_rows(*e, 7), "empty");
}

TEST(FuturelineList, NewSegmentHoldsConstructedElementsAndResizeIndexedNumbersTheFirstFour) {
    futureline_list<1> list;
    linked_list::resize_indexed(list, 4);
    ASSERT_EQ(list.count, 1);
    ASSERT_EQ(list.size(), 4);
    auto& segment = list.head->segment;
    for (int k = 0; k < 4; ++k) {
        expect_rows(element_rows(segment.elements[k], k), "taken into use");
    }
    for (int k = 4; k < futureline_element<1>::segment_capacity; ++k) {
        EXPECT_EQ(segment.elements[k].index, -1) << "slot " << k;
        EXPECT_EQ(segment.elements[k].first_predicted.value.weight, FLT_MIN) << "slot " << k;
    }
    linked_list::clear_counted(list);
    EXPECT_EQ(list.head, nullptr);
}

TEST(FuturelineList, GrowingPastOneSegmentTakesASecondItemAndKeepsEarlierIndices) {
    futureline_list<13> list;
    linked_list::resize_indexed(list, 18);
    ASSERT_EQ(list.count, 1);
    list.at(5)->claimed = 1;
    list.at(17)->index = 100;  // a changed index word stays as it is
    linked_list::resize_indexed(list, 20);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.at(5)->claimed, 1);
    EXPECT_EQ(list.at(17)->index, 100);
    EXPECT_EQ(list.at(18)->index, 18);
    EXPECT_EQ(list.at(19)->index, 19);
    EXPECT_EQ(list.tail->segment.count, 2);
    linked_list::clear_counted(list);
    EXPECT_EQ(list.count, 0);
}

TEST(FuturelineStructure, InitBuildsFourNumberedElementsAndARingOf33EmptyCells) {
    futureline_structure<1> f;
    EXPECT_EQ(f.futurelines.head, nullptr);  // the constructor builds no list
    EXPECT_EQ(f.ring.head, nullptr);
    f.init();
    ASSERT_EQ(f.futurelines.size(), ai::futureline_count);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.futurelines.at(i)->index, i);
        EXPECT_EQ(f.futurelines.at(i)->claimed, 0);
    }
    EXPECT_EQ(f.ring.size(), 33);
    EXPECT_EQ(f.ring.count, 1);
    EXPECT_EQ(f.ring.write_position, -1);
    for (int i = 0; i < 33; ++i) {
        EXPECT_EQ(f.ring.at(i)->value.weight, FLT_MIN);
        EXPECT_EQ(f.ring.at(i)->value.sum, 0.0f);
    }
    f.destroy();
}

// Points the fourth predicted cell of element i at n association cells.
template <int P>
void add_assoc_pointers(futureline_structure<P>& f, int i, int n) {
    static assoc_splitter splitter;
    auto& pointers = f.futurelines.at(i)->fourth_predicted.assoc_cells;
    for (int k = 0; k < n; ++k) {
        pointers.emplace_back()->cell = &splitter;
    }
}

TEST(FuturelineStructure, DestroyFreesRingFuturelinesAndThePointerListsAndKeepsTheValues) {
    const int64_t before = live_block_count();
    futureline_structure<13> f;
    f.init();
    f.ring.write_position = 12;
    f.ring.at(3)->value = {1.0f, 1.0f};
    add_assoc_pointers(f, 2, 3);
    add_assoc_pointers(f, 3, 1100);  // two pointer-list items
    EXPECT_GT(live_block_count(), before);
    f.destroy();
    EXPECT_EQ(live_block_count(), before);
    EXPECT_EQ(f.ring.head, nullptr);
    EXPECT_EQ(f.futurelines.head, nullptr);
    EXPECT_EQ(f.ring.write_position, 12);
    // Once more: nothing is left to free.
    f.destroy();
    EXPECT_EQ(live_block_count(), before);
    // And it can be built again.
    f.init();
    EXPECT_EQ(f.futurelines.size(), 4);
    f.destroy();
    EXPECT_EQ(live_block_count(), before);
}

TEST(FuturelineElement, DestroyEmptiesThePointerListKeepsTheOwnerAndIsIdempotent) {
    futureline_list<1> list;
    linked_list::resize_indexed(list, 19);  // two items
    int owner_stand_in = 0;
    auto* owner = reinterpret_cast<elem_with_index_pct<CS<1, 2>>*>(&owner_stand_in);
    for (int i : {0, 18}) {
        auto& pointers = list.at(i)->fourth_predicted.assoc_cells;
        pointers.set_owner(owner);
        pointers.emplace_back()->cell = nullptr;
    }
    auto* last = list.at(18);
    last->first_predicted.value = {2.0f, 1.0f};
    last->destroy();
    EXPECT_EQ(last->fourth_predicted.assoc_cells.head, nullptr);
    EXPECT_TRUE(last->fourth_predicted.assoc_cells.owner == owner);
    EXPECT_EQ(last->first_predicted.value.sum, 2.0f);
    EXPECT_EQ(last->index, 18);
    last->destroy();
    EXPECT_EQ(last->fourth_predicted.assoc_cells.count, 0);

    const int64_t before = live_block_count();
    linked_list::clear_counted(list);  // frees element 0's pointer list and both items
    EXPECT_EQ(live_block_count(), before - 3);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.cached_index, -1);
}

}  // namespace
}  // namespace futureline_records_test
