// Appending output classifiers to a classifier list: where the new classifier lands in each of
// the four classifier instances, the state it starts in, and the net's lock that the append
// holds.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "net/records/element_records.h"
#include "runtime/allocation_hints.h"
#include "runtime/my_flexi_semaphore.h"
#include "tests/blocked_thread.h"
#include "tests/runtime/flexi_probe.h"

namespace {

// A classifier side: its pipeline, the classifiers per segment and the prototypes per bank, as
// the net file's segment table gives them.
template <int P, int Capacity, int Prototypes>
struct side {
    static constexpr int pipeline = P;
    static constexpr int capacity = Capacity;
    static constexpr int prototypes = Prototypes;
};

template <class Side>
class ClassifierAppend : public testing::Test {};

using sides = testing::Types<side<5, 73, 4>, side<6, 73, 4>, side<11, 12, 32>, side<12, 12, 32>>;
TYPED_TEST_SUITE(ClassifierAppend, sides);

TYPED_TEST(ClassifierAppend, FillsTheTailAndStartsASegmentOnlyWhenTheTailIsFullOrMissing) {
    constexpr int cap = TypeParam::capacity;
    using list_type = pipelines::classifier_list<TypeParam::pipeline>;
    using target_type = typename list_type::target_type;

    struct row {
        std::string name;
        int before;      // classifiers in the list before the append
        bool kept_tail;  // the last of them popped again, its slot left as it was used
        int items;       // items after the append
        int slot;        // the new classifier's slot in the tail
    };
    const std::vector<row> rows = {
        {"an empty list", 0, false, 1, 0},
        {"a tail one short of full", cap - 1, false, 1, cap - 1},
        {"a full tail", cap, false, 2, 0},
        {"a used slot behind the tail's count", cap, true, 1, cap - 1},
    };
    for (const row& r : rows) {
        list_type list;
        target_type earlier;
        target_type target;
        for (int i = 0; i < r.before; ++i) {
            list.emplace_back_locked(&earlier);
        }
        if (r.kept_tail) {
            // Leave the last slot dirty: every field away from its empty state.
            auto* used = list.last();
            used->first_bank.prototypes[0] = {5.0f, 2.0f};
            used->second_bank.count = 1;
            used->activation_weights[0] = 0.5f;
            list.pop_back(true, false);
        }
        const bool new_item = list.count < r.items;
        if (new_item) {
            // A pool request left set by someone else must not make the item a pool page.
            thread_allocation_hints.pool_hint = 12;
        }

        auto* c = list.emplace_back_locked(&target);

        EXPECT_EQ(thread_allocation_hints.pool_hint, 0) << r.name;
        EXPECT_EQ(list.count, r.items) << r.name;
        EXPECT_EQ(list.size(), r.before + (r.kept_tail ? 0 : 1)) << r.name;
        EXPECT_EQ(c, &list.tail->segment.elements[r.slot]) << r.name;
        EXPECT_EQ(list.tail->segment.count, r.slot + 1) << r.name;
        if (r.items == 1) {
            EXPECT_EQ(list.head, list.tail) << r.name;
        }
        EXPECT_EQ(c->target, &target) << r.name;
        EXPECT_EQ(c->first_bank.count, TypeParam::prototypes) << r.name;
        EXPECT_EQ(c->second_bank.count, TypeParam::prototypes) << r.name;
        for (int k = 0; k < TypeParam::prototypes; ++k) {
            EXPECT_EQ(c->first_bank.prototypes[k].sum, 0.0f) << r.name << " " << k;
            EXPECT_EQ(c->first_bank.prototypes[k].weight, FLT_MIN) << r.name << " " << k;
            EXPECT_EQ(c->second_bank.prototypes[k].weight, FLT_MIN) << r.name << " " << k;
            EXPECT_EQ(c->activation_weights[k], 0.0f) << r.name << " " << k;
        }
        if (r.before > 0) {
            // The classifiers before it keep their target.
            EXPECT_EQ(list.at(0)->target, &earlier) << r.name;
        }
        EXPECT_EQ(flexi_semaphore.entryCount(), 0) << r.name;
        linked_list::clear_counted(list);
    }
}

TEST(ClassifierAppendLock, TwoAppendsForOneElementGiveTwoClassifiersWithTheSameTarget) {
    pipelines::classifier_list<6> list;
    pipelines::futureline_element<1> target;
    auto* first = list.emplace_back_locked(&target);
    auto* second = list.emplace_back_locked(&target);
    EXPECT_NE(first, second);
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(first->target, &target);
    EXPECT_EQ(second->target, &target);
    linked_list::clear_counted(list);
}

TEST(ClassifierAppendLock, AThreadThatHoldsTheLockAppendsWithoutWaitingAndStillHoldsItAfter) {
    pipelines::classifier_list<5> list;
    pipelines::futureline_element<13> target;
    flexi_lock();
    flexi_lock();
    // Were the append to wait for the lock, this thread would wait for itself here.
    list.emplace_back_locked(&target);
    EXPECT_EQ(flexi_semaphore.entryCount(), 2);
    EXPECT_FALSE(freeForOthers());
    flexi_unlock();
    flexi_unlock();
    EXPECT_TRUE(freeForOthers());
    EXPECT_EQ(list.size(), 1);
    linked_list::clear_counted(list);
}

TEST(ClassifierAppendLock, AnAppendAndAnotherHolderOfTheLockExcludeEachOther) {
    pipelines::classifier_list<11> list;
    pipelines::futureline_element<13> target;
    std::atomic<bool> appended{false};
    std::atomic<int32_t> count_after{-1};
    std::atomic<pid_t> appending{0};
    std::thread appender;
    {
        myFlexiSemaphoreLock held;
        appender = std::thread([&] {
            appending = this_thread_id();
            list.emplace_back_locked(&target);
            appended = true;
            count_after = flexi_semaphore.entryCount();
        });
        EXPECT_TRUE(waits_within(appending, 5000));
        EXPECT_FALSE(appended.load());
        EXPECT_EQ(list.count, 0);  // nothing allocated while the holder is in
    }
    appender.join();
    EXPECT_TRUE(appended.load());
    EXPECT_EQ(count_after.load(), 0);
    EXPECT_EQ(list.size(), 1);
    EXPECT_TRUE(freeForOthers());
    linked_list::clear_counted(list);
}

}  // namespace
