// Many thousands of mixed growing, shrinking and clearing operations from a fixed seed, each
// checked against a plain vector: the elements, the items the list must own (kept empty tails
// included), the blocks allocated and freed, the element hooks that ran, and the thread's hints.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "linked_list/segmented_linked_list.h"
#include "list_probe.h"
#include "random_subjects.h"
#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"

namespace {

using linked_list::segmented_linked_list_customsize;
using list_test::random_subject;

// count is the number of real operations and serves only as the bound for picking one at random.
// Its case in the switch does nothing.
enum class operation {
    emplace_back,
    push_back,
    pop_back,
    truncate,
    grow_to,
    resize_with_flags,
    resize,
    clear,
    clear_with_flag,
    count
};

// The names are indexed by enum value, so they must stay in the same order as the enumerators.
const char* name_of(operation op) {
    static const char* const names[] = {"emplace_back", "push_back", "pop_back",
                                        "truncate",     "grow_to",   "resize (n, d, f)",
                                        "resize (n)",   "clear",     "clear (d)"};
    return names[static_cast<int>(op)];
}

// What the list should be after each operation.
template <class T>
struct list_model {
    static constexpr int N = segmented_linked_list_customsize<T>::capacity;

    std::vector<T> elements;
    // The number of items the list should own, kept empty tails included.
    int items = 0;
    int64_t inits = 0;
    std::vector<int32_t> destroyed;  // keys of the destroyed elements, in order
    bool destroy_counts = true;      // false for element types whose destroy does nothing

    int size() const { return static_cast<int>(elements.size()); }
    // The tail is empty when the elements exactly fill every item but the last. For example, with
    // N = 510, two items and 510 elements, the second item is an empty tail.
    bool tail_empty() const { return items > 0 && size() == (items - 1) * N; }

    // A new item is needed only when there is none or every item is full. With N = 510, the 511th
    // element raises items from 1 to 2. Each taken slot counts one init.
    void take_slot(const T& value) {
        if (items == 0 || size() == items * N) {
            ++items;
        }
        elements.push_back(value);
        ++inits;
    }
    // The model expects every kept empty tail to be freed before the pop, whatever free_empty
    // says. A pop with no items left does nothing. After removing the last element, the item that
    // became empty is freed only when free_empty is set.
    void pop(bool destroy, bool free_empty) {
        while (tail_empty()) {
            --items;
        }
        if (items == 0) {
            return;
        }
        if (destroy && destroy_counts) {
            destroyed.push_back(random_subject<T>::key(elements.back()));
        }
        elements.pop_back();
        if (free_empty && tail_empty()) {
            --items;
        }
    }
    // When n is at least the current size, pops is zero or negative and nothing changes.
    void truncate(int n, bool destroy, bool free_empty) {
        const int pops = size() - n;
        for (int k = 0; k < pops; ++k) {
            pop(destroy, free_empty);
        }
    }
    // The model expects each slot grow_to adds to hold the subject's empty value and to count one
    // init.
    void grow_to(int n) {
        while (size() < n) {
            take_slot(random_subject<T>::empty());
        }
    }
};

template <class T>
void run_mixed_operations(uint32_t seed, int operations) {
    using subject = random_subject<T>;
    using list_type = segmented_linked_list_customsize<T>;
    constexpr int N = list_type::capacity;
    // For hooked_value this is 20 items' worth of elements, so sizes reach twenty items.
    const int max_size = subject::max_items * N;

    std::mt19937 random(seed);
    // Returns a value in 0..bound-1.
    auto below = [&](int bound) {
        return static_cast<int>(random() % static_cast<uint32_t>(bound));
    };

    list_model<T> model;
    model.destroy_counts = subject::records_hooks;
    model.elements.reserve(max_size + 1);
    // Room for 2^22 destroy keys, so the model's log does not have to grow during the run.
    model.destroyed.reserve(std::size_t{1} << 22);
    subject::reset_hooks(std::size_t{1} << 22);
    const int64_t blocks_at_start = live_block_count();
    list_type list;
    // The number of destroy-log entries already compared, so each step checks only the new ones.
    std::size_t destroyed_checked = 0;

    for (int step = 0; step < operations; ++step) {
        const auto op = static_cast<operation>(below(static_cast<int>(operation::count)));
        const bool destroy = below(2) == 0;
        const bool free_empty = below(2) == 0;
        // Sizes reach past the current size and sometimes to multiples of N.
        int n = below(max_size + 1);
        if (below(4) == 0) {
            // One draw in four rounds n down to an item boundary. For example, with N = 510, n =
            // 1234 becomes 1020, which brings empty-tail cases into play.
            n -= n % N;
        }
        // A value is drawn on every step, even when the operation does not use it, so each step
        // takes the same number of draws from the generator.
        const T value = subject::make(static_cast<uint32_t>(random()));

        // Hints a caller might have left set.
        const uint8_t pool_hint = below(3) == 0 ? 12 : 0;
        const uint8_t keep_pool_hint = below(2) == 0 ? 1 : 0;
        const uint8_t free_check_bits = below(3) == 0 ? 12 : 0;
        const uint32_t alignment = below(2) == 0 ? 16 : 4;
        const uint8_t keep_alignment = below(2) == 0 ? 1 : 0;
        thread_allocation_hints.pool_hint = pool_hint;
        thread_allocation_hints.keep_pool_hint = keep_pool_hint;
        thread_allocation_hints.free_check_bits = free_check_bits;
        thread_allocation_hints.alignment = alignment;
        thread_allocation_hints.keep_alignment = keep_alignment;

        const int items_before = list.count;
        const int64_t blocks_before = live_block_count();
        switch (op) {
            case operation::emplace_back:
                // Appends stop at max_size so the list never grows past the cap.
                if (list.size() < max_size) {
                    list.emplace_back();
                    model.take_slot(subject::empty());
                }
                break;
            case operation::push_back:
                if (list.size() < max_size) {
                    list.push_back(value);
                    model.take_slot(value);
                }
                break;
            case operation::pop_back:
                list.pop_back(destroy, free_empty);
                model.pop(destroy, free_empty);
                break;
            case operation::truncate:
                list.truncate(n, destroy, free_empty);
                model.truncate(n, destroy, free_empty);
                break;
            case operation::grow_to:
                list.grow_to(n);
                model.grow_to(n);
                break;
            case operation::resize_with_flags:
                // A size below the model's truncates with the same flags; any other size grows,
                // and an equal size changes nothing.
                list.resize(n, destroy, free_empty);
                if (n < model.size()) {
                    model.truncate(n, destroy, free_empty);
                } else {
                    model.grow_to(n);
                }
                break;
            case operation::resize:
                list.resize(n);
                if (n < model.size()) {
                    // Plain resize is modeled as shrinking without destroy and without freeing
                    // empty items.
                    model.truncate(n, false, false);
                } else {
                    model.grow_to(n);
                }
                break;
            case operation::clear:
                list.clear();
                // On a list with no elements, clear is expected to leave the items alone, so a
                // kept empty tail survives. Otherwise every element is popped and every item
                // freed.
                if (model.size() > 0) {
                    model.truncate(0, true, true);
                }
                break;
            case operation::clear_with_flag:
                list.clear(destroy);
                if (model.size() > 0) {
                    // Only the destroy flag is passed through; clear is still expected to free
                    // every item.
                    model.truncate(0, destroy, true);
                }
                break;
            case operation::count:
                break;
        }
        const int64_t blocks_after = live_block_count();
        // Read before anything of the test allocates: an allocation consumes the hints.
        const uint8_t pool_hint_after = thread_allocation_hints.pool_hint;
        const uint8_t free_check_bits_after = thread_allocation_hints.free_check_bits;
        const uint32_t alignment_after = thread_allocation_hints.alignment;
        const uint8_t keep_pool_hint_after = thread_allocation_hints.keep_pool_hint;
        const uint8_t keep_alignment_after = thread_allocation_hints.keep_alignment;
        // Resetting the hints right after reading them keeps the test's own allocations (strings,
        // assertion messages) from seeing the values the step set.
        thread_allocation_hints.pool_hint = 0;
        thread_allocation_hints.keep_pool_hint = 0;
        thread_allocation_hints.alignment = 4;
        thread_allocation_hints.keep_alignment = 0;

        const std::string where = "step " + std::to_string(step) + ", " + name_of(op) +
                                  " n=" + std::to_string(n) + " d=" + std::to_string(destroy) +
                                  " f=" + std::to_string(free_empty);
        ASSERT_TRUE(list_test::list_is_sound(list)) << where;
        ASSERT_EQ(list.count, model.items) << where;
        // Each item is one block, so the change in live blocks must equal the change in the item
        // count.
        ASSERT_EQ(blocks_after - blocks_before, list.count - items_before) << where;
        ASSERT_EQ(list.size(), model.size()) << where;
        ASSERT_EQ(list.tail_is_empty(), model.tail_empty()) << where;
        ASSERT_EQ(list.is_empty(), model.size() == 0) << where;
        for (int i = 0; i < model.size(); ++i) {
            // The elements are compared byte for byte, so floats and SSE lanes must match
            // bit-exactly.
            ASSERT_EQ(std::memcmp(list.at(i), &model.elements[i], sizeof(T)), 0)
                << where << ", element " << i;
        }
        if (model.size() > 0) {
            ASSERT_EQ(std::memcmp(list.last(), &model.elements.back(), sizeof(T)), 0) << where;
        } else {
            ASSERT_EQ(list.last(), nullptr) << where;
        }
        if (subject::records_hooks) {
            ASSERT_EQ(subject::inits(), model.inits) << where;
            const std::vector<int32_t>& destroyed = subject::destroyed();
            // The whole log length is checked every step, but its contents only from
            // destroyed_checked onward.
            ASSERT_EQ(destroyed.size(), model.destroyed.size()) << where;
            for (std::size_t k = destroyed_checked; k < destroyed.size(); ++k) {
                ASSERT_EQ(destroyed[k], model.destroyed[k]) << where << ", destroy " << k;
            }
            destroyed_checked = destroyed.size();
        }

        // Hints: an item allocation clears pool_hint, an item release clears free_check_bits,
        // the alignment reads as the caller set it, and nothing else is touched.
        const bool allocated = list.count > items_before;
        const bool freed = list.count < items_before;
        // allocated and freed come only from the net change in the item count.
        ASSERT_EQ(pool_hint_after, allocated ? 0 : pool_hint) << where;
        ASSERT_EQ(free_check_bits_after, freed ? 0 : free_check_bits) << where;
        ASSERT_EQ(alignment_after, alignment) << where;
        ASSERT_EQ(keep_pool_hint_after, keep_pool_hint) << where;
        ASSERT_EQ(keep_alignment_after, keep_alignment) << where;
        // Every item must come from the heap, never from the page pool, whatever pool hint was
        // set.
        for (auto* item = list.head; item != nullptr; item = item->next) {
            ASSERT_FALSE(pointer_in_pool(item)) << where;
        }
    }

    // Clearing free_check_bits first means the final frees run with no hint left over from the
    // last step.
    thread_allocation_hints.free_check_bits = 0;
    list.clear(false);
    // clear(false) can leave a kept empty item, and release_all frees it, so every block taken
    // during the run is returned.
    list_test::release_all(list);
    EXPECT_EQ(live_block_count(), blocks_at_start);
}

// The fixed seed makes each run, and any failing step it reports, repeat exactly.
TEST(RandomizedList, MixedOperationsOnASmallRecordMatchAVector) {
    run_mixed_operations<list_test::hooked_value>(20240607u, 20000);
}

TEST(RandomizedList, MixedOperationsOnCellValuesMatchAVector) {
    run_mixed_operations<ai::cell_value>(510u, 5000);
}

TEST(RandomizedList, MixedOperationsOnSseRecordsMatchAVector) {
    run_mixed_operations<list_test::sse_block>(7u, 3000);
}

}  // namespace
