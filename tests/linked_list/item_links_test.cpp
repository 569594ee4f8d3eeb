// Making and unmaking one item: the links, the cache, the thread's allocation hints around the
// allocation and release, the alignment of SSE items, and an allocation that fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <ostream>
#include <vector>

#include "hooked_list.h"
#include "linked_list/segmented_linked_list.h"
#include "list_probe.h"
#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"
#include "test_elements.h"
#include "tests/hint_defaults.h"

// An element that counts its destructor runs.
struct counted_element {
    // Shared by every instance and never reset by the type itself, so a test must zero it before
    // the part whose destructor runs it counts.
    static inline int destructed = 0;
    ~counted_element() { ++destructed; }
    int32_t payload = 0;
};
// With this capacity of 5, a list grown to only 2 elements still expects 5 destructor runs when
// its one segment is removed.
constexpr int counted_element_capacity = 5;

// Makes the segmented list store counted_element through plain_value_traits, with
// counted_element_capacity slots per segment.
template <>
struct linked_list::element_traits<counted_element>
    : linked_list::plain_value_traits<counted_element, counted_element_capacity> {};

namespace {

using linked_list::segmented_linked_list_customsize;
using list_test::hooked_value;
using list_test::sse_block;

using list_test::hooked_item;
using list_test::hooked_list;
using sse_list = segmented_linked_list_customsize<sse_block>;

// Puts the calling thread's hints back to their defaults after each test.
class ItemHints : public testing::Test {
  protected:
    // The tests write thread_allocation_hints directly, so resetting them here keeps one test's
    // values from reaching later tests on the same thread.
    void TearDown() override { reset_thread_allocation_hints(); }
};

// The first append makes head and tail the same item with null links. The second links behind the
// tail while head stays put. release_all frees the items at the end.
TEST(ItemLinks, AppendedItemsAreLinkedBothWaysBehindTheTail) {
    hooked_list list;
    hooked_item* first = list.append_new_item();
    EXPECT_EQ(list.head, first);
    EXPECT_EQ(list.tail, first);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(first->prev, nullptr);
    EXPECT_EQ(first->next, nullptr);

    hooked_item* second = list.append_new_item();
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(list.head, first);
    EXPECT_EQ(list.tail, second);
    EXPECT_EQ(list.count, 2);
    list_test::release_all(list);
}

// As the cases show, an index of -1 selects the last item. remaining holds indexes into the items
// in append order, e.g. {0, 2} after the middle of three is removed.
struct removal_case {
    const char* name;
    int items;
    int index;
    std::vector<int> remaining;  // original item numbers, in chain order
};

void PrintTo(const removal_case& c, std::ostream* os) {
    *os << c.name;
}

class ItemRemoval : public testing::TestWithParam<removal_case> {};

// get(0) fills the cache before the removal, so the check of cached_index == -1 shows that the
// removal cleared it. The block count is read after all appends, so the expected drop of one shows
// this call frees the removed item.
TEST_P(ItemRemoval, UnlinksTheItemAndClearsTheCache) {
    const removal_case& c = GetParam();
    hooked_list list;
    std::vector<hooked_item*> made;
    for (int k = 0; k < c.items; ++k) {
        made.push_back(list.append_new_item());
    }
    (void)list.get(0);
    const int64_t before = live_block_count();

    list.remove_item(c.index, true);
    EXPECT_EQ(live_block_count(), before - 1);
    EXPECT_EQ(list.cached_index, -1);
    EXPECT_EQ(list.count, static_cast<int>(c.remaining.size()));
    std::vector<hooked_item*> expected;
    for (int k : c.remaining) {
        expected.push_back(made[k]);
    }
    EXPECT_EQ(list_test::items_of(list), expected);
    EXPECT_TRUE(list_test::list_is_sound(list, false));
    list_test::release_all(list);
}

// Each case leaves the listed survivors. For example, head_of_three leaves {1, 2}, and both
// one-item cases leave an empty chain.
INSTANTIATE_TEST_SUITE_P(Positions, ItemRemoval,
                         testing::Values(removal_case{"last_of_three_from_the_end", 3, -1, {0, 1}},
                                         removal_case{"middle_of_three", 3, 1, {0, 2}},
                                         removal_case{"head_of_three", 3, 0, {1, 2}},
                                         removal_case{"only_item", 1, 0, {}},
                                         removal_case{"only_item_from_the_end", 1, -1, {}}),
                         [](const testing::TestParamInfo<removal_case>& info) {
                             return info.param.name;
                         });

// grow_to(2) fills only two of the five slots. The counter is zeroed after growth, so only
// remove_segment's destructor runs are counted.
TEST(ItemLinks, RemovingAnItemRunsTheElementDestructorOnEverySlotUsedOrNot) {
    segmented_linked_list_customsize<counted_element> list;
    list.grow_to(2);
    counted_element::destructed = 0;
    list.remove_segment(-1);
    EXPECT_EQ(counted_element::destructed, counted_element_capacity);
}

// The hints that a caller may have left set, and what they read after a segment was appended
// and removed: pool_hint and free_check_bits cleared, the alignment as the caller had it.
struct hint_case {
    const char* name;
    uint8_t pool_hint;
    // Even in a case that sets this to 1, the test expects pool_hint to read 0 after each growth.
    // Only the keep flags and the alignment are expected back as the caller set them.
    uint8_t keep_pool_hint;
    uint32_t alignment;
    uint8_t keep_alignment;
    // Set only before the frees. It must survive a pop_back that frees nothing and read 0 after
    // truncate frees items.
    uint8_t free_check_bits;
};

void PrintTo(const hint_case& c, std::ostream* os) {
    *os << c.name;
}

// Takes ItemHints' TearDown reset and adds the hint_case parameter.
class SegmentHints : public ItemHints, public testing::WithParamInterface<hint_case> {};

TEST_P(SegmentHints, ItemsComeFromTheHeapAndTheHintsAreClearedOrRestored) {
    const hint_case& c = GetParam();
    sse_list list;
    const int64_t before = live_block_count();
    for (int round = 0; round < 3; ++round) {
        // The hints are set again each round because every growth clears pool_hint.
        thread_allocation_hints.pool_hint = c.pool_hint;
        thread_allocation_hints.keep_pool_hint = c.keep_pool_hint;
        thread_allocation_hints.alignment = c.alignment;
        thread_allocation_hints.keep_alignment = c.keep_alignment;
        // With capacity c, round 0 grows to c+1 elements (two items), round 1 to 2c+1 (three), and
        // round 2 to 3c+1 (four).
        list.grow_to((round + 1) * sse_list::capacity + 1);  // appends one or two items
        EXPECT_EQ(thread_allocation_hints.pool_hint, 0);
        EXPECT_EQ(thread_allocation_hints.keep_pool_hint, c.keep_pool_hint);
        EXPECT_EQ(thread_allocation_hints.alignment, c.alignment);
        EXPECT_EQ(thread_allocation_hints.keep_alignment, c.keep_alignment);
    }
    // Every item must come from outside the pool, even when pool_hint 12 was set. Both the item
    // and the address of its element 1 must be 16-aligned.
    for (auto* item : list_test::items_of(list)) {
        EXPECT_FALSE(pointer_in_pool(item));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&item->segment.elements[1]) % 16, 0u);
    }
    thread_allocation_hints.free_check_bits = c.free_check_bits;
    list.pop_back(false, false);  // frees nothing
    EXPECT_EQ(thread_allocation_hints.free_check_bits, c.free_check_bits);
    list.truncate(1, false, true);
    EXPECT_EQ(thread_allocation_hints.free_check_bits, 0);
    // After clear, the live block count must equal the count taken before any growth, so every
    // block the list took was released.
    list.clear();
    EXPECT_EQ(live_block_count(), before);
}

INSTANTIATE_TEST_SUITE_P(
    CallerHints, SegmentHints,
    testing::Values(hint_case{"defaults", 0, 0, 4, 0, 0},
                    hint_case{"pool_request_left_set", 12, 0, 4, 0, 12},
                    hint_case{"pool_request_kept", 12, 1, 4, 0, 12},
                    hint_case{"alignment_16_for_one_request", 0, 0, 16, 0, 0},
                    hint_case{"alignment_16_kept_as_by_a_net_load", 12, 1, 16, 1, 12}),
    [](const testing::TestParamInfo<hint_case>& info) { return info.param.name; });

// Alignment reads as set both times: 4 without the keep flag and 16 with it.
TEST_F(ItemHints, AppendNewItemLeavesTheThreadsAlignmentAsItWas) {
    sse_list list;
    thread_allocation_hints.alignment = 4;
    list.append_new_item();
    EXPECT_EQ(thread_allocation_hints.alignment, 4u);
    thread_allocation_hints.alignment = 16;
    thread_allocation_hints.keep_alignment = 1;
    list.append_new_item();
    EXPECT_EQ(thread_allocation_hints.alignment, 16u);
    list_test::release_all(list);
}

// The failed emplace_back must throw bad_alloc, leave the list empty with null head and tail, and
// clear pool_hint. The kept alignment of 16 must stay.
TEST_F(ItemHints, AnItemThatCannotBeAllocatedThrowsAndLeavesTheListAsItWas) {
    segmented_linked_list_customsize<list_test::impossible_element> list;
    thread_allocation_hints.pool_hint = 12;
    thread_allocation_hints.alignment = 16;
    thread_allocation_hints.keep_alignment = 1;
    EXPECT_THROW(list.emplace_back(), std::bad_alloc);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(thread_allocation_hints.pool_hint, 0);
    EXPECT_EQ(thread_allocation_hints.alignment, 16u);
}

}  // namespace
