// Walking a list with a counting iterator: its own end flag, its running position, and starts
// inside, at and past the end of the list.
#include <gtest/gtest.h>

#include <vector>

#include "linked_list/counting_iterator.h"
#include "linked_list/value_element_traits.h"
#include "walk_subjects.h"

namespace {

using linked_list::segmented_linked_list_counting_iterator;
using list_test::fill_numbered;
using list_test::numbered_list;
using list_test::owned_list;

using counting = segmented_linked_list_counting_iterator<numbered_list>;
using float_list = linked_list::segmented_linked_list_customsize<type_array::NT_W<float>>;
using list_test::numbered_capacity;

// The values a loop from `start` visits, and where it ends.
struct loop_result {
    std::vector<int> visited;
    int end_position;
};

loop_result loop_from(numbered_list& list, int start) {
    loop_result r;
    counting it(&list, start);
    while (!it.at_end()) {
        r.visited.push_back(it.current()->value);
        it.advance();
        if (r.visited.size() > 1000) {
            break;
        }
    }
    r.end_position = it.position();
    return r;
}

TEST(CountingIterator, ALoopVisitsFromItsStartToTheEnd) {
    owned_list<numbered_list> owner;
    fill_numbered(owner.list, 2 * numbered_capacity + 1, false);

    loop_result whole = loop_from(owner.list, 0);
    EXPECT_EQ(whole.visited, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(whole.end_position, 2 * numbered_capacity + 1);

    loop_result from_4 = loop_from(owner.list, 4);
    EXPECT_EQ(from_4.visited, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(from_4.end_position, 7);
}

// At or past the size the iterator is at its end at once and its position is the start, also
// when the start lies items beyond the last one.
TEST(CountingIterator, AStartAtOrPastTheSizeIsAtTheEndAtOnce) {
    owned_list<numbered_list> three, full_item, kept_tail, no_items;
    fill_numbered(three.list, 3, false);
    fill_numbered(full_item.list, numbered_capacity, false);
    fill_numbered(kept_tail.list, numbered_capacity, true);

    struct row {
        numbered_list* list;
        int start;
    };
    for (const row& r :
         {row{&three.list, 3}, row{&full_item.list, numbered_capacity},
          row{&full_item.list, numbered_capacity + 1}, row{&full_item.list, 4 * numbered_capacity},
          row{&kept_tail.list, numbered_capacity}, row{&kept_tail.list, 3 * numbered_capacity + 2},
          row{&no_items.list, 0}, row{&no_items.list, 5},
          row{&no_items.list, 4 * numbered_capacity}}) {
        SCOPED_TRACE(testing::Message() << "size " << r.list->size() << ", start " << r.start);
        counting it(r.list, r.start);
        EXPECT_TRUE(it.at_end());
        EXPECT_EQ(it.position(), r.start);
        EXPECT_FALSE(it.iterator.wrap);
    }
}

TEST(CountingIterator, AFloatListOfFiveValuesIsVisitedThroughTheHolder) {
    owned_list<float_list> owner;
    for (int k = 0; k < 5; ++k) {
        owner.list.emplace_back()->value = static_cast<float>(k) + 0.5f;
    }
    std::vector<float> seen;
    segmented_linked_list_counting_iterator<float_list> it(&owner.list, 0);
    while (!it.at_end()) {
        type_array::NT_W_pointer<type_array::NT_W<float>> holder = it.current();
        seen.push_back(*holder.get()->get());
        it.advance();
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f}));
    EXPECT_EQ(it.position(), 5);
    EXPECT_TRUE(it.at_end());
}

// Across a full item of the float lists' capacity, the loop steps into the next item.
TEST(CountingIterator, CrossesTheFloatListsItemBoundary) {
    owned_list<float_list> owner;
    owner.list.grow_to(1021 + 2);
    segmented_linked_list_counting_iterator<float_list> it(&owner.list, 1020);
    EXPECT_EQ(it.current().get(), owner.list.at(1020));
    it.advance();
    EXPECT_EQ(it.current().get(), owner.list.at(1021));
    EXPECT_EQ(it.iterator.cursor.number, 1);
    EXPECT_EQ(it.position(), 1021);
    it.advance();
    it.advance();
    EXPECT_TRUE(it.at_end());
    EXPECT_EQ(it.position(), 1023);
}

}  // namespace
