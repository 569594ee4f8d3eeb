// Walking and addressing the records' fixed arrays: the cursor's end test at its constant
// length, its flagged and counting forms, and the entry and count accessors.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "math/cell_value.h"
#include "math/type_array.h"
#include "net/records/array_addressing.h"
#include "net/records/array_cursor.h"

namespace {

using type_array::index_counting_cursor;
using type_array::index_cursor;

// With a length of 1 the cursor starts at index 0 and reaches its end after exactly one advance,
// because the end is the index equal to the length.
TEST(ArrayCursor, OverOneEntryIsAtItsEndAfterOneAdvance) {
    float only = 1.0f;
    index_cursor<float, 1> cursor(&only);
    EXPECT_FALSE(cursor.at_end());
    EXPECT_EQ(cursor.get(), &only);
    cursor.advance();
    EXPECT_TRUE(cursor.at_end());
}

// The end of a 32-lane cursor is index 32, so the loop must visit 0 to 31 and leave the cursor's
// index at the length.
TEST(ArrayCursor, OverThirtyTwoLanesVisitsZeroToThirtyOne) {
    sse_vector::aligned_array<32, float, 16> lanes{};
    std::vector<int> visited;
    index_cursor<float, 32> cursor(&lanes);
    for (; !cursor.at_end(); cursor.advance()) {
        // A cap of 40 turns a broken end test into a failure instead of an endless loop.
        ASSERT_LT(visited.size(), 40u);
        EXPECT_EQ(cursor.get(), &lanes[cursor.index]);
        visited.push_back(cursor.index);
        // At index 31 the cursor is still short of its end, so the end test must not fire one
        // entry early.
        if (cursor.index == 31) {
            EXPECT_FALSE(cursor.at_end());
        }
    }
    ASSERT_EQ(visited.size(), 32u);
    EXPECT_EQ(visited.front(), 0);
    EXPECT_EQ(visited.back(), 31);
    EXPECT_EQ(cursor.index, 32);
}

// A cursor built without an array has a null base, so get gives null at index 0.
TEST(ArrayCursor, ADefaultCursorGivesNull) {
    index_cursor<float, 8> cursor;
    EXPECT_EQ(cursor.get(), nullptr);
    EXPECT_EQ(cursor.index, 0);
}

// A cursor's index can go below zero.
TEST(ArrayCursor, TheEndTestIsSignedSoANegativeIndexIsNotAtTheEnd) {
    float entries[4] = {};
    index_cursor<float, 4> cursor(entries);
    bool at_end = true;
    // advance_by also writes the end state through the flag pointer: here the index goes from 0 to
    // −1, which is not at the end.
    cursor.advance_by(-1, &at_end);
    EXPECT_FALSE(at_end);
    EXPECT_FALSE(cursor.at_end());
    // From −1, an advance of 5 gives index 4, which equals the length of 4, so the flag turns
    // true.
    cursor.advance_by(5, &at_end);
    EXPECT_TRUE(at_end);
}

TEST(ArrayCursor, TheFlaggedFormStoresFalseUntilTheLastAdvance) {
    type_array::T_A<4, ai::cell_value> values;
    bool at_end = true;
    // The flagged constructor writes the starting end state through the pointer.
    index_cursor<ai::cell_value, 4> cursor(&values, &at_end);
    EXPECT_FALSE(at_end) << "a fixed array is never empty";
    for (int k = 0; k < 3; ++k) {
        // The flag is reset to true before each advance, so a false result must have been written
        // by that advance.
        at_end = true;
        cursor.advance(&at_end);
        EXPECT_FALSE(at_end) << "advance " << k + 1;
    }
    // After three advances the index is 3, and current gives the last entry.
    EXPECT_EQ(cursor.current(true, false), &values[3]);
    cursor.advance(&at_end);
    EXPECT_TRUE(at_end);
    // The flag is set to false first, so the true result must come from at_end writing it.
    at_end = false;
    cursor.at_end(&at_end);
    EXPECT_TRUE(at_end);
}

TEST(ArrayCursor, ACountingCursorCountsFromItsStart) {
    type_array::T_A<8, ai::cell_value> values;
    for (int k = 0; k < 8; ++k) {
        values[k] = ai::cell_value(static_cast<float>(k), 1.0f);
    }
    std::vector<float> seen;
    // Each sum equals its own index, so starting at 5 the cursor must read 5, 6 and 7 and stop
    // with its position at the length of 8.
    index_counting_cursor<ai::cell_value, 8> from_5(&values, 5);
    for (; !from_5.at_end(); from_5.advance()) {
        ASSERT_LT(seen.size(), 10u);
        seen.push_back(from_5.current()->sum);
    }
    EXPECT_EQ(seen, (std::vector<float>{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(from_5.position(), 8);

    index_counting_cursor<ai::cell_value, 8> from_0(&values, 0);
    EXPECT_FALSE(from_0.at_end());
    EXPECT_EQ(from_0.current(), &values[0]);

    // A start at or past the length is at its end at once, and the position keeps the start as
    // given, so 9 stays 9 and is not clamped to 8.
    for (int start : {8, 9}) {
        index_counting_cursor<ai::cell_value, 8> past(&values, start);
        EXPECT_TRUE(past.at_end()) << start;
        EXPECT_EQ(past.position(), start);
    }
}

TEST(ArrayAddressing, EntriesAndLengths) {
    type_array::T_A<32, ai::cell_value> values;
    // entry_at gives the address that many entries past the first, and array_length gives the
    // template length.
    EXPECT_EQ(type_array::entry_at(&values[0], 17), &values[17]);
    EXPECT_EQ(type_array::array_length(values), 32);
    sse_vector::aligned_array<8, float, 16> lanes{};
    EXPECT_EQ(type_array::entry_at(&lanes[0], 7), &lanes[7]);
    EXPECT_EQ(type_array::array_length(lanes), 8);
    EXPECT_EQ((index_cursor<float, 4>::length), 4);
}

TEST(ArrayAddressing, TheCountOfACellValueListPlusAnOffset) {
    linked_list::segmented_linked_list_customsize<ai::cell_value> list;
    // On a list with no items the result is just the offset.
    EXPECT_EQ(type_array::cell_value_count_plus(list, 3), 3) << "no items";
    list.grow_to(511);
    EXPECT_EQ(type_array::cell_value_count_plus(list, 0), 511);
    // 511 entries with an offset of −2 give 509.
    EXPECT_EQ(type_array::cell_value_count_plus(list, -2), 509);
    list.pop_back(false, false);  // the second item stays as a kept empty tail
    EXPECT_EQ(list.count, 2);
    // After the pop, 510 entries remain, and with the offset of 1 the result is 511. list.count
    // counts items, so it stays at 2.
    EXPECT_EQ(type_array::cell_value_count_plus(list, 1), 511);
    list.clear();
    EXPECT_EQ(list.count, 0);
}

}  // namespace
