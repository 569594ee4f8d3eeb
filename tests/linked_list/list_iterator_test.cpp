// Walking a list element by element: the position and the end flag after each kind of step, in
// plain and in ring (wrap) mode, at segment boundaries and around a kept empty tail; the reads,
// searches and position tests of the iterator.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "linked_list/list_iterator.h"
#include "linked_list/value_element_traits.h"
#include "walk_subjects.h"

namespace {

using linked_list::segmented_linked_list_iterator;
using list_test::fill_numbered;
using list_test::hooked_value;
using list_test::item_number;
using list_test::numbered_list;
using list_test::owned_list;

using numbered_iterator = segmented_linked_list_iterator<numbered_list>;
using list_test::numbered_capacity;
// 3: boundaries come after a handful of elements.
static_assert(numbered_capacity == 3);

// go_to_last takes no flag, so every go_to_last case expects the caller's flag to be unwritten.
enum class step { advance, advance_by, retreat, go_to_last };
// unwritten is detected by running each step with the flag preset both ways and expecting the
// preset back.
enum class flag { stores_false, stores_true, unwritten };

struct walk_case {
    const char* name;
    int size;
    // Adds an empty item after the elements. For example, with capacity 3 and kept, element 2 is
    // in item 0 and item 1 holds nothing.
    bool kept_empty_tail;
    bool wrap;
    int start;  // element position the iterator is put on first
    step op;
    int n;  // for advance_by
    // Expected afterwards:
    int item;  // number of the item in the chain, -1 for null
    // The cursor's count of items from the head. It is -1 before the head. After stepping off a
    // full tail it equals the item count, e.g. 1 for a single full item.
    int number;
    // The slot within the current item's segment.
    int index;
    flag end_flag;
    bool past_end;
};

void PrintTo(const walk_case& c, std::ostream* os) {
    *os << c.name;
}

// Dispatches the table's step onto a copy of the positioned iterator. The n column matters only
// for advance_by.
void apply(numbered_iterator& it, const walk_case& c, bool* flag_out) {
    switch (c.op) {
        case step::advance:
            it.advance(flag_out);
            break;
        case step::advance_by:
            it.advance_by(c.n, flag_out);
            break;
        case step::retreat:
            it.retreat(flag_out);
            break;
        case step::go_to_last:
            it.go_to_last();
            break;
    }
}

// In plain mode, advancing off a full tail leaves a null item numbered past it. A partial or kept
// empty tail keeps the item and marks past end, and both store true. In ring mode, advance returns
// to slot 0 and leaves the flag unwritten.
class IteratorSteps : public testing::TestWithParam<walk_case> {};

// Each step runs twice, with the caller's flag preset false and preset true, so that a flag the
// step does not write shows as unchanged in both runs.
TEST_P(IteratorSteps, LeaveThePositionAndFlagOfTheTable) {
    const walk_case& c = GetParam();
    owned_list<numbered_list> owner;
    numbered_list& list = owner.list;
    fill_numbered(list, c.size, c.kept_empty_tail);

    // Positioned once and copied per run, so both presets start from the same place. The ASSERT
    // stops the test if go_to did not reach c.start.
    numbered_iterator start(&list);
    start.set_wrap(c.wrap);
    start.go_to(c.start);
    ASSERT_EQ(start.position(), c.start);

    for (const bool preset : {false, true}) {
        SCOPED_TRACE(preset ? "flag preset true" : "flag preset false");
        numbered_iterator it = start;
        bool end_flag = preset;
        apply(it, c, &end_flag);
        // item_number gives -1 for a null item. The extra check then confirms the cursor is truly
        // null and not some unlisted item.
        EXPECT_EQ(item_number(list, it.cursor.item), c.item);
        if (c.item == -1) {
            EXPECT_EQ(it.cursor.item, nullptr);
        }
        EXPECT_EQ(it.cursor.number, c.number);
        EXPECT_EQ(it.index, c.index);
        EXPECT_EQ(it.is_past_end(), c.past_end);
        // No step may change the wrap mode.
        EXPECT_EQ(it.wrap, c.wrap);
        switch (c.end_flag) {
            case flag::stores_false:
                EXPECT_FALSE(end_flag);
                break;
            case flag::stores_true:
                EXPECT_TRUE(end_flag);
                break;
            case flag::unwritten:
                EXPECT_EQ(end_flag, preset);
                break;
        }
    }
}

// Names for the wrap and kept_empty_tail columns, so the tables read as words.
constexpr bool plain = false;
constexpr bool ring = true;
constexpr bool kept = true;
constexpr bool none = false;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Advance, IteratorSteps, testing::Values(
    walk_case{"one_element_then_the_end", 1, none, plain, 0, step::advance, 0,
              0, 0, 1, flag::stores_true, true},
    walk_case{"ring_of_one_returns_to_it", 1, none, ring, 0, step::advance, 0,
              0, 0, 0, flag::unwritten, false},
    walk_case{"off_a_full_tail_item_becomes_null", numbered_capacity, none, plain, numbered_capacity - 1, step::advance, 0,
              -1, 1, 0, flag::stores_true, true},
    walk_case{"ring_off_a_full_tail_back_to_0", numbered_capacity, none, ring, numbered_capacity - 1, step::advance, 0,
              0, 0, 0, flag::unwritten, false},
    walk_case{"onto_a_kept_empty_tail_is_the_end", numbered_capacity, kept, plain, numbered_capacity - 1, step::advance, 0,
              1, 1, 0, flag::stores_true, true},
    walk_case{"ring_past_a_kept_empty_tail_back_to_0", numbered_capacity, kept, ring, numbered_capacity - 1, step::advance, 0,
              0, 0, 0, flag::unwritten, false},
    walk_case{"across_a_segment_boundary", numbered_capacity + 2, none, plain, numbered_capacity - 1, step::advance, 0,
              1, 1, 0, flag::stores_false, false},
    walk_case{"within_a_segment", numbered_capacity + 2, none, plain, numbered_capacity, step::advance, 0,
              1, 1, 1, flag::stores_false, false},
    walk_case{"no_items_is_the_end", 0, none, plain, 0, step::advance, 0,
              -1, 0, 1, flag::stores_true, true},
    walk_case{"ring_without_items_stays_on_slot_0", 0, none, ring, 0, step::advance, 0,
              -1, 0, 0, flag::unwritten, true}));

// Ring moves reduce modulo the size. 3-8 = -5 becomes 95 of 100, which with capacity 3 is item 31,
// index 2. 203 becomes 3, so item 1, index 0. 4+10 becomes 4, so item 1, index 1. On a kept empty
// tail, 1+2 = 3 wraps to 0, skipping the empty item. In plain mode, 0+6 over two full items gives
// a null item numbered 2. 0+7 over 7 elements stays on item 2 at index 1, past end. Both store
// true.
INSTANTIATE_TEST_SUITE_P(AdvanceBy, IteratorSteps, testing::Values(
    walk_case{"ring_back_8_from_3_of_100_is_95", 100, none, ring, 3, step::advance_by, -8,
              31, 31, 2, flag::stores_false, false},
    walk_case{"ring_on_200_from_3_of_100_is_3", 100, none, ring, 3, step::advance_by, 200,
              1, 1, 0, flag::stores_false, false},
    walk_case{"ring_on_by_the_size_stays", 10, none, ring, 4, step::advance_by, 10,
              1, 1, 1, flag::stores_false, false},
    walk_case{"ring_back_past_the_first_wraps", 10, none, ring, 4, step::advance_by, -14,
              0, 0, 0, flag::stores_false, false},
    walk_case{"ring_over_a_kept_empty_tail", numbered_capacity, kept, ring, 1, step::advance_by, 2,
              0, 0, 0, flag::stores_false, false},
    walk_case{"by_the_size_onto_a_full_tail_end", 2 * numbered_capacity, none, plain, 0, step::advance_by, 2 * numbered_capacity,
              -1, 2, 0, flag::stores_true, true},
    walk_case{"by_the_size_inside_a_partial_tail", 2 * numbered_capacity + 1, none, plain, 0, step::advance_by,
              2 * numbered_capacity + 1, 2, 2, 1, flag::stores_true, true},
    walk_case{"to_the_last_element", 2 * numbered_capacity + 1, none, plain, 1, step::advance_by, 2 * numbered_capacity - 1,
              2, 2, 0, flag::stores_false, false},
    walk_case{"forwards_across_items", 10, none, plain, 1, step::advance_by, 5,
              2, 2, 0, flag::stores_false, false},
    walk_case{"backwards_across_items", 10, none, plain, 8, step::advance_by, -7,
              0, 0, 1, flag::stores_false, false},
    walk_case{"ring_without_elements_stays_at_its_end", 0, none, ring, 0, step::advance_by, 5,
              -1, 0, 0, flag::stores_true, true},
    walk_case{"ring_on_an_only_empty_item_stays_at_its_end", 0, kept, ring, 0, step::advance_by,
              -3, 0, 0, 0, flag::stores_true, true}));

// Retreat stores true only on arriving at the first element and false on leaving the list. Leaving
// gives number -1 and index 2 with capacity 3. In ring mode, the first element steps to element 4
// of 5 (item 1, index 1), or past a kept empty tail to index 2 of item 0.
INSTANTIATE_TEST_SUITE_P(Retreat, IteratorSteps, testing::Values(
    walk_case{"from_the_second_arrives_at_the_first", 5, none, plain, 1, step::retreat, 0,
              0, 0, 0, flag::stores_true, false},
    walk_case{"from_the_first_leaves_the_list", 5, none, plain, 0, step::retreat, 0,
              -1, -1, numbered_capacity - 1, flag::stores_false, true},
    walk_case{"across_a_segment_boundary", 5, none, plain, numbered_capacity, step::retreat, 0,
              0, 0, numbered_capacity - 1, flag::stores_false, false},
    walk_case{"ring_from_the_first_to_the_last", 5, none, ring, 0, step::retreat, 0,
              1, 1, 1, flag::unwritten, false},
    walk_case{"ring_from_the_first_behind_a_kept_empty_tail", numbered_capacity, kept, ring, 0, step::retreat, 0,
              0, 0, numbered_capacity - 1, flag::unwritten, false},
    walk_case{"ring_from_the_second_reports_the_first", 5, none, ring, 1, step::retreat, 0,
              0, 0, 0, flag::stores_true, false}));

// With no items, go_to_last gives number and index -1 and past end. An only empty item gives item
// 0, index -1. Five elements end at item 1, index 1. Six end at item 1, index 2, never on a kept
// empty tail.
INSTANTIATE_TEST_SUITE_P(GoToLast, IteratorSteps, testing::Values(
    walk_case{"no_items", 0, none, plain, 0, step::go_to_last, 0,
              -1, -1, -1, flag::unwritten, true},
    walk_case{"only_an_empty_item", 0, kept, plain, 0, step::go_to_last, 0,
              0, 0, -1, flag::unwritten, false},
    walk_case{"behind_a_kept_empty_tail", numbered_capacity, kept, plain, 0, step::go_to_last, 0,
              0, 0, numbered_capacity - 1, flag::unwritten, false},
    walk_case{"in_a_partial_tail", numbered_capacity + 2, none, plain, 0, step::go_to_last, 0,
              1, 1, 1, flag::unwritten, false},
    walk_case{"in_a_full_tail", 2 * numbered_capacity, none, ring, 0, step::go_to_last, 0,
              1, 1, numbered_capacity - 1, flag::unwritten, false}));
// clang-format on

TEST(IteratorConstruction, StoresWhetherTheListHoldsNoElement) {
    owned_list<numbered_list> no_items, only_empty_item, one_element;
    fill_numbered(only_empty_item.list, 0, kept);
    fill_numbered(one_element.list, 1, none);

    struct row {
        numbered_list* list;
        bool at_end;
    };
    for (const row& r : {row{nullptr, true}, row{&no_items.list, true},
                         row{&only_empty_item.list, true}, row{&one_element.list, false}}) {
        // Preset to the opposite of the expected value, so the check proves the constructor wrote
        // it.
        bool flag = !r.at_end;
        numbered_iterator it(r.list, &flag);
        EXPECT_EQ(flag, r.at_end);
        EXPECT_EQ(it.at_end(), r.at_end);
        EXPECT_FALSE(it.wrap);
        EXPECT_EQ(it.position(), 0);
        // In the only-empty-item row an item exists, yet current hands out null because the list
        // holds no element.
        EXPECT_EQ(it.current(true, false) == nullptr, r.at_end);
    }
}

// The element address in what current hands out.
template <class T>
T* address_of(T* element) {
    // Element pointers compare as they are.
    return element;
}
type_array::NT_W<float>* address_of(type_array::NT_W_pointer<type_array::NT_W<float>> holder) {
    // current on a float list hands out a holder, so its address is taken through get().
    return holder.get();
}

// A walk with advance over lists of the net's own capacities visits every element once, in
// order, and steps from item to item at the capacity.
template <class T>
void walk_visits_every_element(int size) {
    using value_list = linked_list::segmented_linked_list_customsize<T>;
    owned_list<value_list> owner;
    owner.list.grow_to(size);
    bool at_end = false;
    segmented_linked_list_iterator<value_list> it(&owner.list, &at_end);
    int visited = 0;
    while (!at_end) {
        // Asserted first, so a walk that never sets at_end stops here instead of reading past
        // size.
        ASSERT_LT(visited, size);
        ASSERT_EQ(address_of(it.current(true, false)), owner.list.at(visited))
            << "element " << visited;
        // Position p lies in item p / capacity at slot p % capacity. For example, with capacity 3,
        // element 7 is item 2, slot 1.
        EXPECT_EQ(it.cursor.number, visited / value_list::capacity);
        EXPECT_EQ(it.index, visited % value_list::capacity);
        ++visited;
        it.advance(&at_end);
    }
    EXPECT_EQ(visited, size);
}

TEST(IteratorWalk, VisitsEveryElementOfListsOfTheNetsCapacities) {
    walk_visits_every_element<ai::cell_value>(2 * 510 + 1);
    walk_visits_every_element<type_array::NT_W<float>>(1021 + 5);
    walk_visits_every_element<type_array::NT_W<float>>(1021);
}

// At position 2, one past the two elements, current(true, false) hands out a null holder.
// current(false, false) hands out the slot's address, at(0) + 2.
TEST(IteratorRead, AFloatListHandsOutTheHolderOfTheElementsAddress) {
    using float_list = linked_list::segmented_linked_list_customsize<type_array::NT_W<float>>;
    owned_list<float_list> owner;
    owner.list.grow_to(2);
    segmented_linked_list_iterator<float_list> it(&owner.list);
    type_array::NT_W_pointer<type_array::NT_W<float>> holder = it.current(true, false);
    EXPECT_EQ(holder.get(), owner.list.at(0));
    it.advance_by(2, nullptr);
    EXPECT_EQ(it.current(true, false).get(), nullptr);
    EXPECT_EQ(it.current(false, false).get(), owner.list.at(0) + 2);
}

// peek offsets count from position 4 (-3 gives 1, 5 gives 9), while peek_at counts from element 0.
// Neither moves the iterator, which stays in item 1.
TEST(IteratorRead, PeekReadsAroundTheCurrentElementWithoutMoving) {
    owned_list<numbered_list> owner;
    fill_numbered(owner.list, 10, none);
    numbered_iterator it(&owner.list);
    it.go_to(4);
    EXPECT_EQ(it.peek(-3)->value, 1);
    EXPECT_EQ(it.peek(5)->value, 9);
    EXPECT_EQ(it.peek(0)->value, 4);
    EXPECT_EQ(it.peek_at(7)->value, 7);
    EXPECT_EQ(it.peek_at(0)->value, 0);
    EXPECT_EQ(it.position(), 4);
    EXPECT_EQ(item_number(owner.list, it.cursor.item), 1);
}

TEST(IteratorRead, SetCurrentAssignsTheElementItStandsOn) {
    owned_list<numbered_list> owner;
    fill_numbered(owner.list, 5, none);
    numbered_iterator it(&owner.list);
    it.advance_by(3, nullptr);
    hooked_value v;
    v.value = 77;
    it.set_current(v);
    EXPECT_EQ(owner.list.at(3)->value, 77);
}

// Builds a search key or stored value carrying the given value and the in_use state.
hooked_value numbered(int value) {
    hooked_value v;
    v.value = value;
    v.state = hooked_value::in_use;
    return v;
}

// The search starts at the head whatever the position, so 2 is found at 2, not at 6. With 7
// elements in three items, no match gives 3*3-1 = 8.
TEST(IteratorSearch, IndexOfFindsTheFirstEqualElementFromTheHead) {
    owned_list<numbered_list> owner, no_items;
    fill_numbered(owner.list, 7, none);
    owner.list.set(6, numbered(2));  // 2 now also in the last element
    numbered_iterator it(&owner.list);
    it.go_to(5);
    EXPECT_EQ(it.index_of(numbered(2)), 2);
    EXPECT_EQ(it.index_of(numbered(5)), 5);
    // No match: the last slot of the tail segment, item count * capacity - 1.
    EXPECT_EQ(it.index_of(numbered(99)), 3 * numbered_capacity - 1);
    EXPECT_EQ(numbered_iterator(&no_items.list).index_of(numbered(0)), -1);
}

// From position 4, the search starts at slot 3. 6 is at position 6, a distance of 2. 3 lies before
// the current position, so -1. A miss gives 8 - 4 = 4.
TEST(IteratorSearch, DistanceToSearchesFromTheStartOfTheCurrentSegment) {
    owned_list<numbered_list> owner;
    fill_numbered(owner.list, 7, none);
    numbered_iterator it(&owner.list);
    it.go_to(4);  // item 1, slot 1
    EXPECT_EQ(it.distance_to(numbered(6)), 2);
    EXPECT_EQ(it.distance_to(numbered(3)), -1) << "earlier in the current segment";
    // Not found from the current segment on: to the last slot of the tail segment.
    EXPECT_EQ(it.distance_to(numbered(1)), 3 * numbered_capacity - 1 - 4);
    it.advance_to(numbered(6));
    EXPECT_EQ(it.position(), 6);
    EXPECT_EQ(it.current(true, false)->value, 6);
}

// With 5 elements, a miss moves one past the last element, to 5. With 6 elements in full items, a
// miss stays on the last element.
TEST(IteratorSearch, GoToElementOfAMissingValueLeavesAPartialTailPastItsEnd) {
    owned_list<numbered_list> partial, full;
    fill_numbered(partial.list, 2 * numbered_capacity - 1, none);
    fill_numbered(full.list, 2 * numbered_capacity, none);

    numbered_iterator in_partial(&partial.list);
    in_partial.go_to_element(numbered(99));
    EXPECT_EQ(in_partial.position(), 2 * numbered_capacity - 1);
    EXPECT_TRUE(in_partial.is_past_end());

    numbered_iterator in_full(&full.list);
    in_full.go_to_element(numbered(99));
    EXPECT_TRUE(in_full.is_at_last());
    EXPECT_FALSE(in_full.is_past_end());

    in_full.go_to_element(numbered(1));
    EXPECT_EQ(in_full.position(), 1);
}

// With 3 elements and a kept empty tail, only position 2 is last. One advance moves onto the empty
// item, which is at the end but not last. With 4 elements, position 3 is last.
TEST(IteratorPosition, IsAtLastStandsBeforeAKeptEmptyTail) {
    owned_list<numbered_list> kept_tail, no_items, partial;
    fill_numbered(kept_tail.list, numbered_capacity, kept);
    fill_numbered(partial.list, numbered_capacity + 1, none);

    numbered_iterator it(&kept_tail.list);
    for (int p = 0; p < numbered_capacity - 1; ++p) {
        EXPECT_FALSE(it.is_at_last()) << p;
        it.advance(nullptr);
    }
    EXPECT_TRUE(it.is_at_last());
    EXPECT_FALSE(it.at_end());
    it.advance(nullptr);
    EXPECT_FALSE(it.is_at_last());
    EXPECT_TRUE(it.at_end());

    numbered_iterator in_partial(&partial.list);
    in_partial.go_to(numbered_capacity);
    EXPECT_TRUE(in_partial.is_at_last());
    in_partial.go_to(numbered_capacity - 1);
    EXPECT_FALSE(in_partial.is_at_last());

    EXPECT_FALSE(numbered_iterator(&no_items.list).is_at_last());
}

// An only empty item holds no element, so first_segment is null.
TEST(IteratorPosition, FirstSegmentIsTheHeadOnlyWhenTheListHoldsAnElement) {
    owned_list<numbered_list> only_empty_item, two_items;
    fill_numbered(only_empty_item.list, 0, kept);
    fill_numbered(two_items.list, numbered_capacity + 1, none);
    EXPECT_EQ(numbered_iterator(&only_empty_item.list).first_segment(), nullptr);
    EXPECT_EQ(numbered_iterator(&two_items.list).first_segment(), two_items.list.head);
}

// bind moves to the new list's head but keeps ring mode. On two elements, two advances come back
// to position 0.
TEST(IteratorPosition, BindAndGoToFirstKeepWrapMode) {
    owned_list<numbered_list> first, second;
    fill_numbered(first.list, 5, none);
    fill_numbered(second.list, 2, none);
    numbered_iterator it(&first.list);
    it.set_wrap(true);
    it.go_to(4);
    it.bind(&second.list);
    EXPECT_EQ(it.get_list(), &second.list);
    EXPECT_EQ(it.cursor.item, second.list.head);
    EXPECT_EQ(it.position(), 0);
    EXPECT_TRUE(it.wrap);
    it.advance(nullptr);
    it.advance(nullptr);  // around the ring of two
    EXPECT_TRUE(it.is_at_first());
    it.advance(nullptr);
    it.go_to_first();
    EXPECT_TRUE(it.is_at_first());
    EXPECT_TRUE(it.wrap);
}

// A ring read backwards from its write position, once per entry, passes from the first entry to
// the last and ends where it began.
TEST(IteratorWalk, ARingReadBackwardsVisitsEveryEntryOnce) {
    owned_list<numbered_list> owner;
    fill_numbered(owner.list, 8, none);
    numbered_iterator it(&owner.list);
    it.set_wrap(true);
    // In ring mode, -3 from 0 wraps to 8 - 3 = 5. Eight retreats read 5 down to 0, then 7 and 6,
    // and end back at 5.
    it.advance_by(-3, nullptr);  // the write position counts from the end: entry 5
    std::vector<int> read;
    for (int k = 0; k < 8; ++k) {
        read.push_back(it.current(true, false)->value);
        it.retreat(nullptr);
    }
    EXPECT_EQ(read, (std::vector<int>{5, 4, 3, 2, 1, 0, 7, 6}));
    EXPECT_EQ(it.position(), 5);
}

}  // namespace
