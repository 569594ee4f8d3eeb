// Saving a filled net and loading it back: the loaded net saves to the same bytes, keeps the same
// links between classifiers, cells and association cells, starts every list with an empty cache
// and every energy level at 0.0, points every pointer segment at its own list, and is released
// without a block left behind (kept empty tails included).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/pipeline_roots.h"
#include "persistence/archive_parts.h"
#include "runtime/memory_manager.h"
#include "tests/hint_defaults.h"
#include "tests/persistence/net_archives.h"
#include "tests/persistence/net_filler.h"
#include "tests/persistence/net_walk.h"

namespace {

using ai::net_roots;
using persistence_test::fill_plan;
using persistence_test::for_each_list;
using persistence_test::install;
using persistence_test::link_positions;
using persistence_test::load;
using persistence_test::net_filler;
using persistence_test::save;

class NetRoundTrip : public testing::TestWithParam<fill_plan> {
  protected:
    void SetUp() override {
        reset_thread_allocation_hints();
        blocks_before = live_block_count();
    }
    void TearDown() override {
        ai::free_pipelines();
        EXPECT_EQ(live_block_count(), blocks_before);
    }

    int64_t blocks_before = 0;
};

// Every list with items resolves an index, so that its cache is set when the net is saved.
void touch_caches(const net_roots& net) {
    for_each_list(net, [](auto& list) {
        if (list.count > 0) {
            list.get(list.count - 1);
        }
    });
}

TEST_P(NetRoundTrip, SaveLoadSaveIsByteIdenticalWithTheSameLinks) {
    net_filler(20240611u).fill(GetParam());
    touch_caches(ai::global_net_roots());
    const std::string first = save(ai::global_net_roots());
    const std::vector<int64_t> links = link_positions(ai::global_net_roots());

    install(load(first));
    const net_roots loaded = ai::global_net_roots();
    EXPECT_EQ(link_positions(loaded), links);
    int lists = 0;
    for_each_list(loaded, [&](auto& list) {
        ++lists;
        EXPECT_EQ(list.cached_index, -1);
        EXPECT_EQ(list.cached_item, nullptr);
        using element = typename std::remove_reference_t<decltype(list)>::element_type;
        if constexpr (requires(element & e) { e.cell; }) {
            EXPECT_EQ(list.get_owner(), nullptr);
            for (auto* item = list.head; item != nullptr; item = item->next) {
                EXPECT_EQ(item->segment.container, &list);
            }
        }
        if constexpr (std::is_same_v<element, ai::operant_input_energy_level_struct>) {
            persistence_test::each_element(
                list, [](ai::operant_input_energy_level_struct& l) { EXPECT_EQ(l.level, 0.0f); });
        }
    });
    EXPECT_GT(lists, 2 * pipelines::assoc_cells_root::splitter_count);

    EXPECT_EQ(save(loaded), first);
}

// The element runs of cell values and wrapped floats against the library's per-object way, on a
// net with long energy tables and filled prototype banks (and the plan's special lists): the
// same file either way, and the per-object way loads the file into a net that saves to it again
// (the test above loads by runs).
// While it lives, every element of an array goes through the archive by itself, as before element
// runs; the runs are back however the scope ends.
struct one_by_one_archives {
    one_by_one_archives() { persistence::archive_float_runs = false; }
    ~one_by_one_archives() { persistence::archive_float_runs = true; }
    one_by_one_archives(const one_by_one_archives&) = delete;
    one_by_one_archives& operator=(const one_by_one_archives&) = delete;
};

TEST_P(NetRoundTrip, ElementRunsWriteAndReadThePerObjectBytes) {
    fill_plan filled = GetParam();
    filled.levels = 20;
    filled.values = 40;
    net_filler(7u).fill(filled);
    const std::string runs = save(ai::global_net_roots());
    {
        const one_by_one_archives one_by_one;
        const std::string per_object = save(ai::global_net_roots());
        EXPECT_EQ(runs, per_object);
        install(load(runs));
    }
    EXPECT_EQ(save(ai::global_net_roots()), runs);
}

fill_plan plan(int32_t inputs, int32_t outputs, int32_t operants, bool special) {
    fill_plan p;
    p.inputs = inputs;
    p.outputs = outputs;
    p.operants = operants;
    p.special_lists = special;
    return p;
}

std::string plan_name(const testing::TestParamInfo<fill_plan>& info) {
    const fill_plan& p = info.param;
    return "inputs_" + std::to_string(p.inputs) + "_outputs_" + std::to_string(p.outputs) +
           "_operants_" + std::to_string(p.operants) + (p.special_lists ? "_special_lists" : "");
}

INSTANTIATE_TEST_SUITE_P(Plans, NetRoundTrip,
                         testing::Values(plan(4, 4, 1, true), plan(3, 1, 1, true),
                                         plan(1, 0, 0, false), plan(0, 2, 1, true),
                                         plan(0, 0, 0, false)),
                         plan_name);

}  // namespace
