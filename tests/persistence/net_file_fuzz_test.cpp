// A saved net cut short at many offsets and changed at random bytes, from a fixed seed and in a
// fixed number of cases (the same cases on every run): each file is either refused, leaving no
// block behind, or loads into a net that saves, loads again and saves to the same bytes, and is
// released without a block left behind. Most changes hit the bytes that carry the file's
// structure (class ids, tracking and version bytes, object ids, counts) rather than its values.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "net/pipeline_roots.h"
#include "persistence/net_archive.h"
#include "persistence/net_file_passes.h"
#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"
#include "tests/hint_defaults.h"
#include "tests/persistence/net_archives.h"
#include "tests/persistence/net_filler.h"

namespace {

using ai::net_roots;
using persistence_test::release;
using persistence_test::save;

// The archive's header: its length-prefixed signature, library version and type sizes.
constexpr std::size_t header_size = persistence::net_file_header_size;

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
        file = save(ai::global_net_roots());
        ai::free_pipelines();
    }

    std::string file;
};

uint32_t word_at(const std::string& bytes, std::size_t at) {
    uint32_t word = 0;
    for (std::size_t k = 0; k < 4 && at + k < bytes.size(); ++k) {
        word |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + k])) << (8 * k);
    }
    return word;
}

// The bytes that may carry the file's structure, as far as the bytes show it: the header's, the
// low bytes of every little-endian word that holds a small number (a class id, an object id, a
// count; the values are floats of 1e-3 and more, or zero), and every 1 followed by a 0 (a
// tracking byte and its version byte). About a fifth of the file.
std::vector<std::size_t> structural_positions(const std::string& bytes) {
    std::vector<std::size_t> positions;
    for (std::size_t at = 0; at < header_size && at < bytes.size(); ++at) {
        positions.push_back(at);
    }
    for (std::size_t at = header_size; at < bytes.size(); ++at) {
        const uint32_t word = word_at(bytes, at);
        const bool small_number = word >= 1 && word <= 0xFFFF;
        const bool tracked_class = (word & 0xFFFF) == 1;
        if (small_number || tracked_class) {
            positions.push_back(at);
        }
    }
    return positions;
}

// A new value for a structural byte: the edges of counts and ids, its neighbours, or any byte.
char structural_change(char old, std::mt19937& random) {
    const auto byte = static_cast<uint8_t>(old);
    const uint8_t choices[] = {0x00,
                               0x01,
                               0x02,
                               0x7F,
                               0x80,
                               0xFF,
                               static_cast<uint8_t>(byte + 1),
                               static_cast<uint8_t>(byte - 1)};
    const std::size_t pick = random() % (std::size(choices) + 1);
    return static_cast<char>(pick < std::size(choices) ? choices[pick] : random());
}

TEST_F(NetFileFuzz, EveryTruncationIsRefusedWithoutALeak) {
    ASSERT_TRUE(load_and_check(file, "whole", file.size()));
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n < 600 && n < file.size(); ++n) {
        cuts.push_back(n);
    }
    for (std::size_t n = 600; n < file.size(); n += 97) {
        cuts.push_back(n);
    }
    cuts.push_back(file.size() - 1);
    for (std::size_t n : cuts) {
        EXPECT_FALSE(load_and_check(file.substr(0, n), "cut at", n));
    }
}

TEST_F(NetFileFuzz, RandomByteChangesAreRefusedOrLoadIntoACheckedNet) {
    const std::vector<std::size_t> structural = structural_positions(file);
    ASSERT_FALSE(structural.empty());
    std::mt19937 random(31337u);
    constexpr int cases = 300;
    int refusals = 0;
    for (int n = 0; n < cases; ++n) {
        std::string changed = file;
        const int bytes = 1 + static_cast<int>(random() % 4);
        std::size_t first = 0;
        for (int k = 0; k < bytes; ++k) {
            std::size_t at = 0;
            if (n % 4 < 3) {
                // Three cases of four change the structure's bytes.
                at = structural[random() % structural.size()];
                changed[at] = structural_change(changed[at], random);
            } else {
                // The fourth changes any byte, the header's too.
                at = random() % changed.size();
                changed[at] = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
            }
            first = k == 0 ? at : first;
        }
        if (!load_and_check(changed, "change at", first)) {
            ++refusals;
        }
    }
    EXPECT_GT(refusals, 0);
    EXPECT_LT(refusals, cases);
}

}  // namespace
