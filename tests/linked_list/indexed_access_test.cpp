// Indexed access: which end an item index is walked from, the cache of the last item resolved,
// the element queries, the searches, and reads from a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <ostream>
#include <thread>

#include "hooked_list.h"
#include "linked_list/segmented_linked_list.h"
#include "linked_list/value_element_traits.h"
#include "list_probe.h"
#include "test_elements.h"

namespace {

using linked_list::segmented_linked_list_customsize;
using list_test::hooked_value;

using list_test::hooked_capacity;
using list_test::hooked_item;
using list_test::hooked_list;

// A header over two separate chains of stand-in items: walking `next` from the head meets only
// forward[k], walking `prev` from the tail meets only backward[k], so the item that `get`
// returns tells which end it walked from. `cache_mark` is an item on neither chain.
struct two_chain_list {
    explicit two_chain_list(int items)
        : forward(new hooked_item[items]), backward(new hooked_item[items]) {
        for (int k = 0; k + 1 < items; ++k) {
            forward[k].next = &forward[k + 1];
            backward[k + 1].prev = &backward[k];
        }
        list.count = items;
        list.head = &forward[0];
        list.tail = &backward[items - 1];
    }
    std::unique_ptr<hooked_item[]> forward;
    std::unique_ptr<hooked_item[]> backward;
    hooked_item cache_mark;
    hooked_list list;
};

enum class walked { from_head, from_tail };

struct nearer_end_case {
    int items;
    int index;
    walked from;
    int reached;  // the item number reached
};

void PrintTo(const nearer_end_case& c, std::ostream* os) {
    *os << "get(" << c.index << ") of " << c.items << " items";
}

class GetWalksFromTheNearerEnd : public testing::TestWithParam<nearer_end_case> {};

TEST_P(GetWalksFromTheNearerEnd, AndRemembersTheItem) {
    const nearer_end_case c = GetParam();
    two_chain_list chains(c.items);
    hooked_item* expected =
        c.from == walked::from_head ? &chains.forward[c.reached] : &chains.backward[c.reached];
    EXPECT_EQ(chains.list.get(c.index), expected);
    EXPECT_EQ(chains.list.cached_index, c.reached);
    EXPECT_EQ(chains.list.cached_item, expected);
}

INSTANTIATE_TEST_SUITE_P(
    ItemIndices, GetWalksFromTheNearerEnd,
    testing::Values(nearer_end_case{3, -1, walked::from_tail, 2},  // the tail
                    nearer_end_case{3, -3, walked::from_head, 0},  // the head
                    nearer_end_case{4, 1, walked::from_head, 1},   // below half
                    nearer_end_case{4, 2, walked::from_tail, 2},  // half itself walks from the tail
                    nearer_end_case{5, 1, walked::from_head, 1},  // half of 5 is 2
                    nearer_end_case{5, 2, walked::from_tail, 2},
                    nearer_end_case{1, 0, walked::from_tail, 0},  // half of 1 is 0
                    nearer_end_case{2, 0, walked::from_head, 0},
                    nearer_end_case{7, -4, walked::from_tail, 3}));

struct cache_case {
    int items;
    int first;
    int second;
    bool answered_from_cache;
};

void PrintTo(const cache_case& c, std::ostream* os) {
    *os << "get(" << c.first << ") then get(" << c.second << ") of " << c.items << " items";
}

class GetCache : public testing::TestWithParam<cache_case> {};

TEST_P(GetCache, AnswersARepeatedIndexWithoutWalking) {
    const cache_case c = GetParam();
    two_chain_list chains(c.items);
    (void)chains.list.get(c.first);
    // Only an answer from the cache can return the mark.
    chains.list.cached_item = &chains.cache_mark;
    EXPECT_EQ(chains.list.get(c.second) == &chains.cache_mark, c.answered_from_cache);
}

INSTANTIATE_TEST_SUITE_P(IndexPairs, GetCache,
                         testing::Values(cache_case{3, 1, 1, true},
                                         cache_case{3, 1, -2, true},  // the same item from the end
                                         cache_case{3, -1, 2, true}, cache_case{3, 0, 1, false},
                                         cache_case{4, 2, 1, false}));

TEST(GetCache, TheUncachedReadNeitherUsesNorWritesTheCache) {
    two_chain_list chains(4);
    (void)chains.list.get(1);
    chains.list.cached_item = &chains.cache_mark;
    EXPECT_EQ(chains.list.get_uncached(1), &chains.forward[1]);
    EXPECT_EQ(chains.list.get_uncached(-1), &chains.backward[3]);
    EXPECT_EQ(chains.list.cached_index, 1);
    EXPECT_EQ(chains.list.cached_item, &chains.cache_mark);
}

TEST(GetCache, AppendingKeepsTheCacheAndFreeingAnItemClearsIt) {
    hooked_list list;
    list.grow_to(hooked_capacity);
    hooked_item* first = list.get(0);
    list.grow_to(2 * hooked_capacity);  // appends a second item
    EXPECT_EQ(list.cached_index, 0);
    EXPECT_EQ(list.cached_item, first);

    hooked_item* second = list.get(1);
    EXPECT_EQ(second, list.tail);
    list.truncate(hooked_capacity, false, true);  // frees the second item
    EXPECT_EQ(list.cached_index, -1);
    list.grow_to(hooked_capacity + 1);  // a new second item
    EXPECT_EQ(list.get(1), list.tail);
    EXPECT_TRUE(list_test::list_is_sound(list));
    list.clear();
}

// The states of the element queries. Values are pushed as 100, 101, ...
struct query_case {
    const char* name;
    int pushed;  // elements pushed
    int popped;  // then popped with pop_back (false, false)
    int items;
    int size;
    int last_index;
    bool is_empty;
    bool tail_is_empty;
    int last_value;  // -1: last() is null
};

void PrintTo(const query_case& c, std::ostream* os) {
    *os << c.name;
}

class ElementQueries : public testing::TestWithParam<query_case> {};

TEST_P(ElementQueries, DescribeTheList) {
    const query_case c = GetParam();
    hooked_list list;
    for (int k = 0; k < c.pushed; ++k) {
        hooked_value v;
        v.value = 100 + k;
        list.push_back(v);
    }
    for (int k = 0; k < c.popped; ++k) {
        list.pop_back(false, false);
    }
    EXPECT_EQ(list.count, c.items);
    EXPECT_EQ(list.size(), c.size);
    EXPECT_EQ(list.last_index(), c.last_index);
    EXPECT_EQ(list.is_empty(), c.is_empty);
    EXPECT_EQ(list.tail_is_empty(), c.tail_is_empty);
    const hooked_list& reader = list;
    if (c.last_value < 0) {
        EXPECT_EQ(list.last(), nullptr);
        EXPECT_EQ(reader.last(), nullptr);
    } else {
        ASSERT_NE(list.last(), nullptr);
        EXPECT_EQ(list.last()->value, c.last_value);
        EXPECT_EQ(reader.last(), list.last());
        EXPECT_EQ(list.last(), list.at(c.size - 1));
    }
    for (int i = 0; i < c.size; ++i) {
        ASSERT_EQ(list.at(i)->value, 100 + i);
        ASSERT_EQ(reader.at_uncached(i), list.at(i));
    }
    if (c.items == 0) {
        EXPECT_EQ(list.at(0), nullptr);
        EXPECT_EQ(reader.at_uncached(0), nullptr);
    }
    EXPECT_TRUE(list_test::list_is_sound(list));
    list_test::release_all(list);
}

INSTANTIATE_TEST_SUITE_P(
    States, ElementQueries,
    testing::Values(query_case{"never_had_an_item", 0, 0, 0, 0, -1, true, false, -1},
                    query_case{"one_element", 1, 0, 1, 1, 0, false, false, 100},
                    query_case{"one_full_item", hooked_capacity, 0, 1, hooked_capacity,
                               hooked_capacity - 1, false, false, 100 + hooked_capacity - 1},
                    query_case{"one_past_a_full_item", hooked_capacity + 1, 0, 2,
                               hooked_capacity + 1, hooked_capacity, false, false,
                               100 + hooked_capacity},
                    // size 0 but one item owned
                    query_case{"only_a_kept_empty_tail", 1, 1, 1, 0, -1, true, true, -1},
                    // the last element sits in the item before the kept empty tail
                    query_case{"full_item_and_kept_empty_tail", hooked_capacity + 1, 1, 2,
                               hooked_capacity, hooked_capacity - 1, false, true,
                               100 + hooked_capacity - 1}),
    [](const testing::TestParamInfo<query_case>& info) { return info.param.name; });

TEST(ElementQueries, ElementNOfNPlusOneIsTheFirstSlotOfTheSecondItem) {
    hooked_list list;
    list.grow_to(hooked_capacity + 1);
    EXPECT_EQ(list.at(hooked_capacity), &list.tail->segment.elements[0]);
    EXPECT_EQ(list.tail->prev, list.head);
    list.clear();
}

TEST(ElementQueries, SetWritesOneElementAndNothingWithoutAHead) {
    hooked_list list;
    hooked_value v;
    v.value = 7;
    list.set(0, v);  // no head: nothing happens
    EXPECT_EQ(list.count, 0);
    list.grow_to(hooked_capacity + 2);
    list.set(hooked_capacity + 1, v);
    EXPECT_EQ(list.at(hooked_capacity + 1)->value, 7);
    EXPECT_EQ(list.at(hooked_capacity)->value, 0);
    list.clear();
}

TEST(Search, FindsTheFirstMatchAmongTheUsedSlotsOnly) {
    hooked_list list;
    list.grow_to(2 * hooked_capacity + 2);
    hooked_value target;
    target.value = 42;
    target.state = hooked_value::in_use;
    list.set(hooked_capacity + 1, target);
    list.set(2 * hooked_capacity + 1, target);
    EXPECT_EQ(list.get(1)->segment.segment_find(target), 1);  // present twice: the lower slot
    EXPECT_EQ(list.find(target), hooked_capacity + 1);

    // After the pop, the tail's copy sits only in a slot beyond its fill count.
    list.pop_back(false, false);
    EXPECT_EQ(list.tail->segment.segment_find(target), -1);
    hooked_value stray;
    stray.value = 9;
    stray.state = hooked_value::in_use;
    list.tail->segment.elements[hooked_capacity - 1] = stray;
    EXPECT_EQ(list.find(stray), -1);

    hooked_list none;
    EXPECT_EQ(none.find(target), -1);
    list.clear();
}

TEST(Search, ComparesBytesNotValues) {
    // +0.0 and -0.0 differ; one NaN pattern matches itself and no other.
    segmented_linked_list_customsize<ai::cell_value> values;
    const float nan_a = std::bit_cast<float>(0x7FC00001u);
    const float nan_b = std::bit_cast<float>(0x7FC00002u);
    values.push_back(ai::cell_value(0.0f, 1.0f));
    values.push_back(ai::cell_value(nan_a, 1.0f));
    EXPECT_EQ(values.find(ai::cell_value(-0.0f, 1.0f)), -1);
    EXPECT_EQ(values.find(ai::cell_value(0.0f, 1.0f)), 0);
    EXPECT_EQ(values.find(ai::cell_value(nan_a, 1.0f)), 1);
    EXPECT_EQ(values.find(ai::cell_value(nan_b, 1.0f)), -1);
    values.clear();
}

// The status screen reads a list while a step resolves items of the same list on another
// thread: each side must always get the element it asked for.
TEST(ConcurrentReads, AnUncachedReaderBesideACachedReaderAlwaysGetsTheRightElement) {
    hooked_list list;
    constexpr int elements = 64 * hooked_capacity;
    for (int k = 0; k < elements; ++k) {
        hooked_value v;
        v.value = k;
        list.push_back(v);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> redraw_errors{0};
    std::thread redraw([&] {
        const hooked_list& reader = list;
        int i = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            i = (i + 7 * hooked_capacity + 1) % elements;
            if (reader.at_uncached(i)->value != i) {
                redraw_errors.fetch_add(1);
            }
        }
    });
    int step_errors = 0;
    for (int round = 0; round < 200000; ++round) {
        const int i = (round * 5 * hooked_capacity + round % hooked_capacity) % elements;
        if (list.at(i)->value != i) {
            ++step_errors;
        }
    }
    stop.store(true);
    redraw.join();
    EXPECT_EQ(step_errors, 0);
    EXPECT_EQ(redraw_errors.load(), 0);
    list.clear();
}

}  // namespace
