// Walking the items of a list with a cursor: moves and seeks from the current item, the steps
// item by item with their flags, and walks that leave the list.
#include <gtest/gtest.h>

#include "linked_list/list_cursor.h"
#include "walk_subjects.h"

namespace {

using list_test::fill_numbered;
using list_test::item_number;
using list_test::numbered_list;
using list_test::owned_list;

using item_cursor = linked_list::base_linked_list_cursor<numbered_list>;
using list_test::numbered_capacity;

// A list of three items, as the cursor walks it.
class ThreeItems : public testing::Test {
  protected:
    ThreeItems() { fill_numbered(owner.list, 3 * numbered_capacity, false); }
    int number_of(const numbered_list::item_type* item) const {
        return item_number(owner.list, item);
    }
    owned_list<numbered_list> owner;
    numbered_list& list = owner.list;
};

TEST(ListCursor, ACursorBuiltWithoutAListHasNoItem) {
    item_cursor cursor;
    EXPECT_TRUE(cursor.has_no_item());
    item_cursor from_null(nullptr);
    EXPECT_TRUE(from_null.has_no_item());
}

TEST_F(ThreeItems, SeekMoveByAndItemNumberedWalkFromTheCurrentItem) {
    item_cursor cursor(&list);
    EXPECT_EQ(cursor.get_item(), list.head);
    EXPECT_EQ(cursor.get_number(), 0);
    EXPECT_TRUE(cursor.is_at_head());

    EXPECT_EQ(number_of(cursor.item_numbered(1)), 1);
    EXPECT_EQ(cursor.get_item(), list.head) << "item_numbered does not move";

    cursor.seek(2);
    EXPECT_EQ(cursor.get_item(), list.tail);
    EXPECT_EQ(cursor.get_number(), 2);
    EXPECT_TRUE(cursor.is_at_tail());
    EXPECT_EQ(number_of(cursor.item_at_offset(-1)), 1);

    cursor.move_by(-2);
    EXPECT_EQ(cursor.get_item(), list.head);
    EXPECT_EQ(cursor.get_number(), 0);

    // The walks never consult the list's cache.
    EXPECT_EQ(list.cached_index, -1);
}

TEST_F(ThreeItems, NextItemFromTheTailLeavesTheListAndSaysSo) {
    item_cursor cursor(&list);
    bool left = true;
    cursor.next_item(&left);
    EXPECT_FALSE(left);
    cursor.go_to_tail();
    EXPECT_EQ(cursor.get_number(), 2);
    cursor.next_item(&left);
    EXPECT_TRUE(left);
    EXPECT_TRUE(cursor.has_no_item());
    EXPECT_EQ(cursor.get_number(), 3);
}

TEST_F(ThreeItems, PrevItemReportsArrivingAtTheHead) {
    item_cursor cursor(&list);
    cursor.seek(1);
    bool at_head = false;
    cursor.prev_item(&at_head);
    EXPECT_TRUE(at_head);
    EXPECT_EQ(cursor.get_item(), list.head);

    cursor.prev_item(&at_head);
    EXPECT_FALSE(at_head);
    EXPECT_TRUE(cursor.has_no_item());
    EXPECT_EQ(cursor.get_number(), -1);
    EXPECT_FALSE(cursor.is_at_head());

    cursor.go_to_head();
    EXPECT_EQ(cursor.get_item(), list.head);
    EXPECT_EQ(cursor.get_number(), 0);
}

TEST_F(ThreeItems, IsBeforeTailOnlyOnTheItemBeforeTheTail) {
    item_cursor cursor(&list);
    EXPECT_FALSE(cursor.is_before_tail());
    cursor.seek(1);
    EXPECT_TRUE(cursor.is_before_tail());
    cursor.seek(2);
    EXPECT_FALSE(cursor.is_before_tail());
    cursor.seek(3);  // off the end
    EXPECT_FALSE(cursor.is_before_tail());
}

// A walk that runs more than one step off the list stays off it and keeps counting, without
// following a link of the missing item.
TEST_F(ThreeItems, AWalkFarOffTheListStaysOffIt) {
    item_cursor cursor(&list);
    cursor.move_by(5);
    EXPECT_TRUE(cursor.has_no_item());
    EXPECT_EQ(cursor.get_number(), 5);
    EXPECT_EQ(cursor.item_at_offset(-2), nullptr);

    item_cursor back(&list);
    EXPECT_EQ(back.item_numbered(-4), nullptr);
}

TEST(ListCursor, GoToTailOfAListWithoutItemsHasNoItemAndNumberMinusOne) {
    owned_list<numbered_list> no_items, one_item;
    fill_numbered(one_item.list, 1, false);
    item_cursor cursor(&no_items.list);
    EXPECT_TRUE(cursor.has_no_item());
    cursor.go_to_tail();
    EXPECT_TRUE(cursor.has_no_item());
    EXPECT_EQ(cursor.get_number(), -1);
    EXPECT_FALSE(cursor.is_before_tail());

    cursor.bind(&one_item.list);
    EXPECT_EQ(cursor.get_list(), &one_item.list);
    EXPECT_EQ(cursor.get_item(), one_item.list.head);
    EXPECT_FALSE(cursor.is_before_tail());
    EXPECT_TRUE(cursor.is_at_tail());
}

}  // namespace
