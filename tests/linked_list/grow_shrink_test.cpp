// Growing, shrinking and clearing at the end of a list: which items are allocated, kept or
// freed, and which element hooks run.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "hooked_list.h"
#include "linked_list/segmented_linked_list.h"
#include "linked_list/value_element_traits.h"
#include "list_probe.h"
#include "runtime/memory_manager.h"
#include "test_elements.h"
#include "walk_subjects.h"

namespace {

using linked_list::segmented_linked_list_customsize;
using list_test::hooked_value;
using list_test::hooked_value_hooks;

using list_test::hooked_capacity;
using list_test::hooked_list;

// A list holding the values 0 .. size - 1; with a kept empty tail, one more element was pushed
// and popped without freeing its item.
hooked_list make_list(int size, bool kept_empty_tail) {
    hooked_list list;
    list_test::fill_numbered(list, size, kept_empty_tail);
    return list;
}

struct change_case {
    const char* name;
    int size;
    bool kept_empty_tail;
    // Called once on the list built from size and kept_empty_tail; it is the only thing the test
    // does between measuring the list and checking it.
    std::function<void(hooked_list&)> change;
    // Expected afterwards:
    int items;
    // The element count after the change, as size() reports it; growth adds elements whose value
    // reads 0.
    int new_size;
    bool tail_is_empty;
    // How many times the element init hook ran during the change, one for each slot taken into
    // use.
    int64_t inits;
    std::vector<int32_t> destroyed;  // values, in the order the destroy hooks ran
};

// Lets the test output name a failing row by its name field instead of printing the whole struct.
void PrintTo(const change_case& c, std::ostream* os) {
    *os << c.name;
}

class ListChanges : public testing::TestWithParam<change_case> {};

// Builds the row's starting list, measures its items and live blocks, applies the change, and then
// checks items, size, tail state, hook counts, destroy order, cache and element contents before
// freeing what remains.
TEST_P(ListChanges, LeaveTheExpectedItemsAndRunTheExpectedHooks) {
    const change_case& c = GetParam();
    hooked_list list = make_list(c.size, c.kept_empty_tail);
    // The starting list must match the row before the change, or the checks below would measure
    // the wrong thing, so a mismatch stops this row here.
    ASSERT_EQ(list.size(), c.size);
    ASSERT_EQ(list.tail_is_empty(), c.kept_empty_tail);
    // Resolving item 0 fills the item cache, so the check below that freeing an item resets
    // cached_index to -1 has a value to reset; a list without items has nothing to resolve.
    if (list.count > 0) {
        (void)list.get(0);
    }
    const int items_before = list.count;
    const int64_t blocks_before = live_block_count();
    // The reserve comes after the reset and before the change, so the destroy hook's records made
    // during the change need no allocation; any block the reserve itself takes is counted in
    // blocks_reserved and left out of the check below.
    hooked_value_hooks.reset();
    hooked_value_hooks.destroyed_values.reserve(64);
    const int64_t blocks_reserved = live_block_count() - blocks_before;

    c.change(list);

    EXPECT_EQ(list.count, c.items);
    // Only items may come or go: with capacity 3, growing from 0 to 4 elements must add exactly 2
    // live blocks, and freeing a kept empty tail must remove exactly 1.
    EXPECT_EQ(live_block_count() - blocks_before - blocks_reserved, c.items - items_before)
        << "blocks allocated or freed other than the items";
    EXPECT_EQ(list.size(), c.new_size);
    EXPECT_EQ(list.tail_is_empty(), c.tail_is_empty);
    EXPECT_EQ(hooked_value_hooks.inits, c.inits);
    // Compared in order, so the order the destroy hooks ran in matters as much as which values
    // they saw.
    EXPECT_EQ(hooked_value_hooks.destroyed_values, c.destroyed);
    // Only a change that freed an item is required to clear the cache; appending may keep it.
    if (c.items < items_before) {
        EXPECT_EQ(list.cached_index, -1);
    }
    EXPECT_TRUE(list_test::list_is_sound(list));
    // Every remaining element must be in use; those below the old size keep their value i, and
    // slots added by growth read 0, e.g. resize_up_grows goes from 3 to 5 elements and elements 3
    // and 4 read 0.
    for (int i = 0; i < list.size(); ++i) {
        const hooked_value* v = list.at(i);
        EXPECT_EQ(v->state, hooked_value::in_use);
        EXPECT_EQ(v->value, i < c.size ? i : 0) << "element " << i;
    }
    // Frees whatever items remain after the checks, so that no row leaves its items allocated.
    list_test::release_all(list);
}

// Destroy hooks run from the last element backward, so the expected order is built from high to
// low: descending(5, 0) gives 5, 4, 3, 2, 1, 0, which is what truncating six elements to zero
// records.
std::vector<int32_t> descending(int from, int to) {
    std::vector<int32_t> values;
    for (int v = from; v >= to; --v) {
        values.push_back(v);
    }
    return values;
}

// Each row is named in the test output by its name field. With capacity 3,
// pop_frees_a_kept_empty_tail_first starts from 3 elements plus an empty second item:
// pop_back(true, false) frees that empty item, then destroys value 2, leaving 1 item and 2
// elements.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListChanges,
    testing::Values(change_case{"grow_past_one_item_allocates_two",
                                0,
                                false,
                                [](hooked_list& l) { l.grow_to(hooked_capacity + 1); },
                                2,
                                hooked_capacity + 1,
                                false,
                                hooked_capacity + 1,
                                {}},
                    change_case{"pop_of_the_only_element_keeps_its_item",
                                1,
                                false,
                                [](hooked_list& l) { l.pop_back(false, false); },
                                1,
                                0,
                                true,
                                0,
                                {}},
                    change_case{"emplace_reuses_a_kept_empty_tail",
                                0,
                                true,
                                [](hooked_list& l) { l.emplace_back(); },
                                1,
                                1,
                                false,
                                1,
                                {}},
                    change_case{"pop_frees_a_kept_empty_tail_first",
                                hooked_capacity,
                                true,
                                [](hooked_list& l) { l.pop_back(true, false); },
                                1,
                                hooked_capacity - 1,
                                false,
                                0,
                                {hooked_capacity - 1}},
                    change_case{"pop_with_free_empty_frees_the_emptied_item",
                                hooked_capacity + 1,
                                false,
                                [](hooked_list& l) { l.pop_back(false, true); },
                                1,
                                hooked_capacity,
                                false,
                                0,
                                {}},
                    change_case{"truncate_to_zero_keeps_only_the_first_item", 2 * hooked_capacity,
                                false, [](hooked_list& l) { l.truncate(0, true, false); }, 1, 0,
                                true, 0, descending(2 * hooked_capacity - 1, 0)},
                    change_case{"truncate_to_size_changes_nothing",
                                hooked_capacity + 1,
                                false,
                                [](hooked_list& l) { l.truncate(hooked_capacity + 1, true, true); },
                                2,
                                hooked_capacity + 1,
                                false,
                                0,
                                {}},
                    change_case{"truncate_above_size_changes_nothing",
                                hooked_capacity + 1,
                                false,
                                [](hooked_list& l) { l.truncate(hooked_capacity + 5, true, true); },
                                2,
                                hooked_capacity + 1,
                                false,
                                0,
                                {}},
                    change_case{"grow_to_size_changes_nothing",
                                hooked_capacity + 1,
                                false,
                                [](hooked_list& l) { l.grow_to(hooked_capacity + 1); },
                                2,
                                hooked_capacity + 1,
                                false,
                                0,
                                {}},
                    change_case{"grow_below_size_changes_nothing",
                                hooked_capacity + 1,
                                false,
                                [](hooked_list& l) { l.grow_to(1); },
                                2,
                                hooked_capacity + 1,
                                false,
                                0,
                                {}},
                    change_case{"grow_fills_a_kept_empty_tail_before_allocating",
                                hooked_capacity,
                                true,
                                [](hooked_list& l) { l.grow_to(2 * hooked_capacity + 1); },
                                3,
                                2 * hooked_capacity + 1,
                                false,
                                hooked_capacity + 1,
                                {}},
                    change_case{"resize_down_to_a_multiple_keeps_the_last_emptied_item",
                                3 * hooked_capacity,
                                false,
                                [](hooked_list& l) { l.resize(hooked_capacity); },
                                2,
                                hooked_capacity,
                                true,
                                0,
                                {}},
                    change_case{"resize_down_to_zero_keeps_the_first_item",
                                3 * hooked_capacity,
                                false,
                                [](hooked_list& l) { l.resize(0); },
                                1,
                                0,
                                true,
                                0,
                                {}},
                    change_case{"resize_down_between_multiples",
                                2 * hooked_capacity + 1,
                                false,
                                [](hooked_list& l) { l.resize(hooked_capacity + 1); },
                                2,
                                hooked_capacity + 1,
                                false,
                                0,
                                {}},
                    change_case{"resize_with_hooks_and_freeing", 2 * hooked_capacity + 1, false,
                                [](hooked_list& l) { l.resize(hooked_capacity, true, true); }, 1,
                                hooked_capacity, false, 0,
                                descending(2 * hooked_capacity, hooked_capacity)},
                    change_case{"resize_up_grows",
                                hooked_capacity,
                                false,
                                [](hooked_list& l) { l.resize(hooked_capacity + 2, true, true); },
                                2,
                                hooked_capacity + 2,
                                false,
                                2,
                                {}},
                    change_case{"clear_destroys_and_frees_everything", 2 * hooked_capacity + 1,
                                false, [](hooked_list& l) { l.clear(); }, 0, 0, false, 0,
                                descending(2 * hooked_capacity, 0)},
                    change_case{"clear_without_destroy_frees_everything",
                                hooked_capacity,
                                true,
                                [](hooked_list& l) { l.clear(false); },
                                0,
                                0,
                                false,
                                0,
                                {}},
                    change_case{"clear_leaves_an_only_kept_empty_tail",
                                0,
                                true,
                                [](hooked_list& l) { l.clear(); },
                                1,
                                0,
                                true,
                                0,
                                {}},
                    change_case{"clear_of_a_list_without_items_does_nothing",
                                0,
                                false,
                                [](hooked_list& l) { l.clear(); },
                                0,
                                0,
                                false,
                                0,
                                {}},
                    // A pop on a list without elements removes nothing: it frees the empty items it
                    // meets and stops, never reading outside the list.
                    change_case{"pop_without_items_does_nothing",
                                0,
                                false,
                                [](hooked_list& l) { l.pop_back(true, true); },
                                0,
                                0,
                                false,
                                0,
                                {}},
                    change_case{"pop_of_an_only_kept_empty_tail_frees_it_and_stops",
                                0,
                                true,
                                [](hooked_list& l) { l.pop_back(true, false); },
                                0,
                                0,
                                false,
                                0,
                                {}}),
    [](const testing::TestParamInfo<change_case>& info) { return info.param.name; });

// push_back takes a fresh slot, which runs the init hook once, and then copies the value in; the
// slot reading 77 shows the copy came after the init, which would otherwise have left 0. With 3
// elements filling the first item, the new slot is element 3, the first slot of a second item.
TEST(ListChanges, PushBackAssignsTheValueAfterTheInit) {
    hooked_list list = make_list(hooked_capacity, false);
    hooked_value_hooks.reset();
    hooked_value v;
    v.value = 77;
    v.state = hooked_value::in_use;
    hooked_value* slot = list.push_back(v);
    EXPECT_EQ(slot, list.at(hooked_capacity));
    EXPECT_EQ(slot->value, 77);
    EXPECT_EQ(hooked_value_hooks.inits, 1);
    list.clear();
}

// Popping the only element leaves its item as the head; the next emplace_back takes slot 0 of that
// same item rather than allocating a new one.
TEST(ListChanges, AKeptEmptyTailIsTheItemThatHeldTheElement) {
    hooked_list list = make_list(1, false);
    auto* item = list.head;
    list.pop_back(false, false);
    EXPECT_EQ(list.head, item);
    EXPECT_EQ(list.emplace_back(), &item->segment.elements[0]);
    list.clear();
}

// pop_back without destroy leaves the old value in the slot; emplace_back must initialise it
// again, so the slot reads 0 and in_use, not the stale 1.
TEST(ListChanges, ATakenSlotIsInitialisedAgainEvenIfItHeldAnElementBefore) {
    hooked_list list = make_list(2, false);
    list.pop_back(false, false);  // value 1 stays in slot 1, not in use
    EXPECT_EQ(list.head->segment.elements[1].value, 1);
    hooked_value* slot = list.emplace_back();
    EXPECT_EQ(slot->value, 0);
    EXPECT_EQ(slot->state, hooked_value::in_use);
    list.clear();
}

// Plain value lists have no hooks, yet a slot taken into use again after a pop still comes back as
// the element's empty value: sum 0 and weight FLT_MIN for cell_value, 0 for a float.
TEST(ListChanges, SlotsOfPlainValueListsAreTakenIntoUseEmpty) {
    segmented_linked_list_customsize<ai::cell_value> values;
    values.push_back(ai::cell_value(3.0f, 1.0f));
    values.pop_back(false, false);
    values.grow_to(1);
    EXPECT_EQ(values.at(0)->sum, 0.0f);
    EXPECT_EQ(values.at(0)->weight, FLT_MIN);
    values.clear();

    segmented_linked_list_customsize<type_array::NT_W<float>> floats;
    const float two = 2.0f;
    *floats.emplace_back() = &two;
    // Whatever was written into the slot above stays there after this pop; the emplace_back below
    // must still read 0.
    floats.pop_back(false, false);
    EXPECT_EQ(floats.emplace_back()->value, 0.0f);
    floats.clear();
}

}  // namespace
