// A saved net cut short at many offsets and changed at random bytes, from a fixed seed: each file
// is either refused, leaving no block behind, or loads into a net that saves, loads again and
// saves to the same bytes, and is released without a block left behind. The loops stop early
// when their time is up (the sanitizer build runs fewer cases of the same sequence).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "net/pipeline_roots.h"
#include "persistence/net_passes.h"
#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"
#include "tests/hint_defaults.h"
#include "tests/persistence/net_archives.h"
#include "tests/persistence/net_filler.h"

namespace {

using persistence::net_roots;
using persistence_test::release;
using persistence_test::save;
using clock_type = std::chrono::steady_clock;

// The time each loop may take.
constexpr std::chrono::seconds loop_budget{20};

// Loads the bytes; a net that loads must save, load and save again to the same bytes. Returns
// whether the bytes loaded. Leaves no block behind either way.
bool load_and_check(const std::string& bytes, const char* what, std::size_t where) {
    const int64_t before = live_block_count();
    bool loaded = false;
    {
        net_roots net;
        {
            try {
                net = persistence_test::load(bytes);
                loaded = true;
            } catch (const std::exception&) {
            }
        }
        if (loaded) {
            const std::string again = save(net);
            net_roots second;
            EXPECT_NO_THROW(second = persistence_test::load(again)) << what << " " << where;
            if (second.inputs != nullptr) {
                EXPECT_EQ(save(second), again) << what << " " << where;
                release(second);
            }
            release(net);
        }
    }
    EXPECT_EQ(live_block_count(), before) << what << " " << where;
    EXPECT_TRUE(thread_allocation_hints_are_defaults()) << what << " " << where;
    return loaded;
}

class NetFileFuzz : public testing::Test {
  protected:
    void SetUp() override {
        reset_thread_allocation_hints();
        persistence_test::fill_plan plan;
        plan.inputs = 2;
        plan.outputs = 1;
        plan.filled_splitters = 3;
        plan.classifiers_per_side = 2;
        plan.line_classifiers = 1;
        plan.levels = 2;
        plan.values = 3;
        plan.special_lists = false;
        persistence_test::net_filler(99u).fill(plan);
        // A kept empty tail and a list of only an empty item, in lists the loader allows them in.
        auto& list = assoc_cells_pipeline->at(1, 2, 3, 0, 1).inputs_side.classifiers;
        for (int k = 0; k < 13; ++k) {
            list.emplace_back()->target = nullptr;
        }
        list.pop_back(true, false);
        inputs_pipeline->at(0)->energy_levels().levels.at(1)->set_value_count(0);
        file = save(persistence_test::current_roots());
        ai::free_pipelines();
    }

    std::string file;
};

TEST_F(NetFileFuzz, EveryTruncationIsRefusedWithoutALeak) {
    ASSERT_TRUE(load_and_check(file, "whole", file.size()));
    const auto start = clock_type::now();
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n < 600 && n < file.size(); ++n) {
        cuts.push_back(n);
    }
    for (std::size_t n = 600; n < file.size(); n += 97) {
        cuts.push_back(n);
    }
    cuts.push_back(file.size() - 1);
    int cases = 0;
    for (std::size_t n : cuts) {
        EXPECT_FALSE(load_and_check(file.substr(0, n), "cut at", n));
        ++cases;
        if (clock_type::now() - start > loop_budget) {
            break;
        }
    }
    RecordProperty("cases", cases);
}

TEST_F(NetFileFuzz, RandomByteChangesAreRefusedOrLoadIntoACheckedNet) {
    std::mt19937 random(31337u);
    const auto start = clock_type::now();
    int cases = 0;
    int refusals = 0;
    for (; cases < 4000; ++cases) {
        std::string changed = file;
        const int bytes = 1 + static_cast<int>(random() % 4);
        std::size_t first = 0;
        for (int k = 0; k < bytes; ++k) {
            // Every other case changes bytes past the header only, where the structure lies.
            const std::size_t span = changed.size() - (cases % 2 == 0 ? 35 : 0);
            const std::size_t at = changed.size() - span + random() % span;
            changed[at] = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
            first = k == 0 ? at : first;
        }
        if (!load_and_check(changed, "change at", first)) {
            ++refusals;
        }
        if (clock_type::now() - start > loop_budget) {
            break;
        }
    }
    RecordProperty("cases", cases);
    RecordProperty("refusals", refusals);
    EXPECT_GT(refusals, 0);
    EXPECT_LT(refusals, cases);
}

}  // namespace
