// The list header, its items and its segments: construction, the header reset, and what owns
// and frees memory.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "hooked_list.h"
#include "linked_list/segmented_linked_list.h"
#include "linked_list/value_element_traits.h"
#include "list_probe.h"
#include "runtime/memory_manager.h"
#include "test_elements.h"

namespace {

using linked_list::segmented_linked_list_customsize;
using list_test::hooked_value;
using list_test::raw_word;
using list_test::sse_block;

using list_test::hooked_capacity;
using list_test::hooked_list;

TEST(ListLayout, ANewListIsEmptyWithNoItemsAndNoCache) {
    hooked_list list;
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.cached_index, -1);
    EXPECT_EQ(list.cached_item, nullptr);
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(list.is_empty());
}

// The links of an item follow its segment, on the item's alignment.
using sse_item = segmented_linked_list_customsize<sse_block>::item_type;
using list_test::hooked_item;
static_assert(alignof(sse_item) == 16);
static_assert(offsetof(sse_item, segment) == 0);
static_assert(offsetof(sse_item, prev) % 16 == 0);
static_assert(offsetof(sse_item, prev) >= sizeof(sse_item::segment_type));
static_assert(offsetof(hooked_item, next) > offsetof(hooked_item, prev));

// A new item's slots hold what the element's constructor made, before any init; a value without
// a constructor reads as zero even when its memory held other bytes.
TEST(ListLayout, ANewItemHoldsConstructedSlotsAndNoElement) {
    using word_item = segmented_linked_list_customsize<raw_word>::item_type;
    // Leave non-zero bytes in the heap where the item will probably be placed.
    void* dirty = std::malloc(sizeof(word_item));
    std::memset(dirty, 0xA5, sizeof(word_item));
    std::free(dirty);

    segmented_linked_list_customsize<raw_word> words;
    auto* item = words.append_new_item();
    EXPECT_EQ(item->segment.count, 0);
    EXPECT_EQ(item->prev, nullptr);
    EXPECT_EQ(item->next, nullptr);
    for (const raw_word& slot : item->segment.elements) {
        ASSERT_EQ(slot.bits, 0u);
    }

    hooked_list hooked;
    auto* hooked_item = hooked.append_new_item();
    for (const hooked_value& slot : hooked_item->segment.elements) {
        EXPECT_EQ(slot.value, -1);
        EXPECT_EQ(slot.state, hooked_value::constructed);
    }
    list_test::release_all(words);
    list_test::release_all(hooked);
}

TEST(ListLayout, ANewCellValueItemHoldsEmptyValues) {
    segmented_linked_list_customsize<ai::cell_value> values;
    auto* item = values.append_new_item();
    EXPECT_EQ(item->segment.count, 0);
    ASSERT_EQ(std::size(item->segment.elements), 510u);
    for (const ai::cell_value& slot : item->segment.elements) {
        ASSERT_EQ(slot.sum, 0.0f);
        ASSERT_EQ(slot.weight, FLT_MIN);
    }
    list_test::release_all(values);
}

TEST(ListLayout, The511thCellValueStartsASecondItem) {
    segmented_linked_list_customsize<ai::cell_value> values;
    for (int k = 0; k < 510; ++k) {
        values.push_back(ai::cell_value(static_cast<float>(k), 1.0f));
    }
    EXPECT_EQ(values.count, 1);
    EXPECT_TRUE(values.head->segment.segment_is_full());
    values.push_back(ai::cell_value(510.0f, 1.0f));
    EXPECT_EQ(values.count, 2);
    EXPECT_EQ(values.size(), 511);
    EXPECT_EQ(values.at(510), &values.tail->segment.elements[0]);
    EXPECT_EQ(values.last()->sum, 510.0f);
    values.clear();
}

TEST(ListLayout, ResetHeaderAbandonsTheItemsWithoutFreeingThem) {
    hooked_list list;
    list.grow_to(2 * hooked_capacity);
    (void)list.get(1);
    const hooked_list owner_copy = list;  // shares the items, so the test can free them
    const int64_t before = live_block_count();

    list.reset_header();
    EXPECT_EQ(live_block_count(), before);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.cached_index, -1);
    EXPECT_EQ(list.cached_item, nullptr);

    hooked_list rescue = owner_copy;
    EXPECT_EQ(rescue.size(), 2 * hooked_capacity);
    list_test::release_all(rescue);
    EXPECT_EQ(live_block_count(), before - 2);
}

TEST(ListLayout, DestroyingAListThatHoldsElementsFreesNothing) {
    auto list = std::make_unique<hooked_list>();
    list->grow_to(hooked_capacity + 1);
    hooked_list rescue = *list;
    const int64_t before = live_block_count();
    list_test::hooked_value_hooks.reset();

    list.reset();
    EXPECT_EQ(live_block_count(), before - 1);  // only the list object itself
    EXPECT_TRUE(list_test::hooked_value_hooks.destroyed_values.empty());
    EXPECT_EQ(rescue.size(), hooked_capacity + 1);
    list_test::release_all(rescue);
}

}  // namespace
