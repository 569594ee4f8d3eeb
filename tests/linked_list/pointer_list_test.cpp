// The pointer lists: segments of 1020 pointers that know their list, the owner back-pointer,
// and items that come from the heap without touching the page pool or leaving a pool request
// set behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "linked_list/list_iterator.h"
#include "linked_list/pointer_list.h"
#include "list_probe.h"
#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"
#include "tests/hint_defaults.h"

namespace {

// Stand-ins for the association cells pointed to and for the cell that owns a list.
struct stand_in_assoc_cell {
    int id;
};
struct stand_in_owner_cell {
    int id;
};

using cell_pointer = stand_in_assoc_cell*;
using pointer_list = linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base2<
    cell_pointer, stand_in_owner_cell>;
using pointer_item = pointer_list::item_type;
constexpr int pointer_capacity = pointer_list::capacity;

static_assert(pointer_capacity == 1020);
static_assert(pointer_capacity == (4096 - 16) / 4,
              "one item per 4096-byte page with 4-byte pointers");
static_assert(sizeof(pointer_item) > pool_page_size,
              "with 8-byte pointers an item is larger than a pool page");

// Restores the calling thread's hints after each test.
class PointerList : public testing::Test {
  protected:
    void TearDown() override { reset_thread_allocation_hints(); }
    std::vector<stand_in_assoc_cell> cells = std::vector<stand_in_assoc_cell>(pointer_capacity + 5);
};

TEST_F(PointerList, ANewListIsEmptyWithANullOwner) {
    pointer_list list;
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.cached_index, -1);
    EXPECT_EQ(list.get_owner(), nullptr);
    EXPECT_EQ(list.size(), 0);
}

TEST_F(PointerList, GrowingPastOneSegmentTakesASecondItemOfTheListFromTheHeap) {
    const int64_t blocks_before = live_block_count();
    const std::size_t free_pages_before = pool_free_page_count();
    // A pool request left set by a caller reaches neither item.
    thread_allocation_hints.pool_hint = 12;

    pointer_list list;
    list.grow_to(pointer_capacity + 1);

    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.size(), pointer_capacity + 1);
    EXPECT_EQ(list.tail->segment.count, 1);
    EXPECT_TRUE(list_test::list_is_sound(list));
    for (pointer_item* item : list_test::items_of(list)) {
        EXPECT_EQ(item->segment.container, &list);
        EXPECT_FALSE(pointer_in_pool(item));
    }
    EXPECT_EQ(live_block_count() - blocks_before, 2);
    EXPECT_EQ(pool_free_page_count(), free_pages_before);
    EXPECT_EQ(thread_allocation_hints.pool_hint, 0);

    list.clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(live_block_count(), blocks_before);
    EXPECT_EQ(pool_free_page_count(), free_pages_before);
    EXPECT_EQ(thread_allocation_hints.pool_hint, 0);
    EXPECT_EQ(thread_allocation_hints.free_check_bits, 0);
}

// grow_to takes slots into use as they are; popping ignores destroy; the pointers stored with
// push_back are walked in order across the item boundary.
TEST_F(PointerList, SlotsKeepWhatTheyHoldAndAreWalkedInOrder) {
    pointer_list list;
    for (int k = 0; k < pointer_capacity + 3; ++k) {
        list.push_back(&cells[k]);
    }
    list.pop_back(true, false);
    list.pop_back(true, false);
    list.grow_to(pointer_capacity + 3);
    EXPECT_EQ(*list.at(pointer_capacity + 1), &cells[pointer_capacity + 1])
        << "grow_to initialised a slot";
    EXPECT_EQ(*list.at(pointer_capacity + 2), &cells[pointer_capacity + 2]);

    bool at_end = false;
    linked_list::segmented_linked_list_iterator<pointer_list> it(&list, &at_end);
    int visited = 0;
    while (!at_end) {
        ASSERT_LT(visited, pointer_capacity + 3);
        EXPECT_EQ(*it.current(true, false), &cells[visited]);
        ++visited;
        it.advance(&at_end);
    }
    EXPECT_EQ(visited, pointer_capacity + 3);

    EXPECT_EQ(list.tail->segment.segment_find(&cells[pointer_capacity + 2]), 2);
    EXPECT_EQ(it.index_of(&cells[pointer_capacity]), pointer_capacity);
    list.truncate(0, true, true);
    EXPECT_EQ(list.count, 0);
}

TEST_F(PointerList, OwnerAndContainerAccessorsStoreTheBackPointers) {
    stand_in_owner_cell owner{7};
    pointer_list list;
    list.set_owner(&owner);
    EXPECT_EQ(list.get_owner(), &owner);

    pointer_item* item = list.append_segment();
    item->segment.set_container(nullptr);
    EXPECT_EQ(list.set_container(item), item);
    EXPECT_EQ(item->segment.container, &list);

    // A copied header records the same owner and shares the items.
    pointer_list copy = list;
    EXPECT_EQ(copy.get_owner(), &owner);
    list.clear();  // holds no element: the one empty item stays
    EXPECT_EQ(list.count, 1);
    list_test::release_all(list);
}

}  // namespace
