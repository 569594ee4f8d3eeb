// Files the reader refuses, each without a block left behind: headers of another format, the
// stock archives of the archive library both ways, hand-made files whose class ids, class
// information, object ids, counts and chains are wrong, and files saved from nets whose shape or
// links no net may have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "net/pipeline_roots.h"
#include "persistence/archive_parts.h"
#include "persistence/net_passes.h"
#include "runtime/memory_manager.h"
#include "tests/hint_defaults.h"
#include "tests/persistence/archive_bytes.h"
#include "tests/persistence/net_archives.h"
#include "tests/persistence/net_filler.h"

namespace {

using persistence_test::archive_bytes;

using persistence_test::current_roots;
using persistence_test::release;

std::string save_current() {
    return persistence_test::save(current_roots());
}

// Why the reader refuses the bytes ("" when it loads them, and then releases what it loaded); a
// refusal leaves no block the load made behind.
std::string refusal(const std::string& bytes) {
    std::string reason;
    reason.reserve(256);  // so that the reason takes no block of its own
    const int64_t before = live_block_count();
    {
        try {
            release(persistence_test::load(bytes));
        } catch (const std::exception& e) {
            reason = e.what();
            reason += " ";  // a refusal is never empty
        }
    }
    if (!reason.empty()) {
        EXPECT_EQ(live_block_count(), before);
    }
    return reason;
}

bool refused(const std::string& bytes) {
    return !refusal(bytes).empty();
}

class Refusals : public testing::Test {
  protected:
    void SetUp() override { reset_thread_allocation_hints(); }
    void TearDown() override { ai::free_pipelines(); }
};

TEST_F(Refusals, HeadersOfAnotherFormatAreRefused) {
    ai::build_pipelines();
    const std::string good = save_current();
    ASSERT_FALSE(refused(good));
    const struct {
        const char* change;
        std::size_t offset;
        char value;
    } rows[] = {
        {"signature length", 0, 23},      {"signature", 4, 'S'},
        {"signature end", 25, 'f'},       {"library version 4", 26, 4},
        {"library version 2", 26, 2},     {"size of int", 27, 8},
        {"size of long 8", 28, 8},        {"size of float", 29, 8},
        {"size of double", 30, 4},        {"byte order", 31, 0},
        {"byte order, high byte", 34, 1},
    };
    for (const auto& row : rows) {
        std::string file = good;
        file[row.offset] = row.value;
        EXPECT_TRUE(refused(file)) << row.change;
    }
    for (std::size_t length : {0, 1, 34}) {
        EXPECT_TRUE(refused(good.substr(0, length))) << "cut to " << length;
    }
}

TEST_F(Refusals, TheStockArchivesAndTheNetFileRefuseEachOther) {
    ai::build_pipelines();
    const std::string ours = save_current();
    {
        std::istringstream in(ours);
        EXPECT_THROW(
            {
                boost::archive::binary_iarchive stock(in);
                int value = 0;
                stock >> value;
            },
            std::exception);
    }
    std::ostringstream stock_file;
    {
        boost::archive::binary_oarchive stock(stock_file);
        const int value = 7;
        stock << value;
    }
    EXPECT_TRUE(refused(stock_file.str()));
}

// The empty net's first bytes up to the input root's list header, whose count follows.
archive_bytes up_to_input_count() {
    archive_bytes b;
    b.header().new_class_pointer(0, 0).class_info(false);
    return b;
}

TEST_F(Refusals, HandMadeFilesWithWrongIdsCountsAndChainsAreRefused) {
    const struct {
        const char* fault;
        const char* reason;
        std::function<void(archive_bytes&)> write;
    } rows[] = {
        {"a class id past those seen", "names another class",
         [](archive_bytes& b) { b.header().i16(5).class_info(true).u32(0); }},
        {"a negative class id", "names another class",
         [](archive_bytes& b) { b.header().i16(-7).class_info(true).u32(0); }},
        {"a tracking byte of 2", "neither 0 nor 1",
         [](archive_bytes& b) { b.header().i16(0).u8(2).u8(0).u32(0); }},
        {"an untracked root", "wrong tracking",
         [](archive_bytes& b) { b.header().i16(0).u8(0).u8(0).u32(0); }},
        {"a class version of 1", "version other than 0",
         [](archive_bytes& b) { b.header().i16(0).u8(1).u8(1).u32(0); }},
        {"an object id out of sequence", "out of sequence",
         [](archive_bytes& b) { b.header().new_class_pointer(0, 7); }},
        {"no roots", "root is missing",
         [](archive_bytes& b) {
             b.header().null_pointer().null_pointer().null_pointer().null_pointer();
         }},
        {"a reference to an object of another class", "object of another class",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(0).null_pointer().i16(2).class_info(true).u32(0);  // tail: object 0 is the root
         }},
        {"a header counting more items than its list may hold", "more items than its list",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(2).null_pointer().null_pointer();
         }},
        {"a negative item count", "more items than its list",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(-1).null_pointer().null_pointer();
         }},
        {"a count without a chain", "chain shorter",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(1).null_pointer().null_pointer();
         }},
        {"a segment above its capacity", "more elements than its capacity",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(1).new_class_pointer(2, 1).class_info(false).i32(9).null_pointer();
         }},
        {"a negative segment count", "more elements than its capacity",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(1).new_class_pointer(2, 1).class_info(false).i32(-1).null_pointer();
         }},
        {"a chain that loops", "new object must stand",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(1).new_class_pointer(2, 1).class_info(false).i32(0).i16(2).u32(1);
         }},
        {"a chain longer than its count", "more items than its header counts",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(1).new_class_pointer(2, 1).class_info(false).i32(0);
             b.new_object_pointer(2, 2).i32(0).null_pointer();
         }},
        {"a tail that is not the chain's last item", "tail is not the last",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(1).new_class_pointer(2, 1).class_info(false).i32(0).null_pointer();
             b.null_pointer();
         }},
        {"a new object where the tail refers", "only a reference may stand",
         [](archive_bytes& b) {
             b = up_to_input_count();
             b.i32(1).new_class_pointer(2, 1).class_info(false).i32(0).null_pointer();
             b.new_object_pointer(2, 2).i32(0).null_pointer();
         }},
    };
    for (const auto& row : rows) {
        archive_bytes b;
        row.write(b);
        EXPECT_THAT(refusal(b.str()), testing::HasSubstr(row.reason)) << row.fault;
    }
}

// A net of every record kind, small enough to corrupt by hand.
void fill_small_net() {
    persistence_test::fill_plan plan;
    plan.inputs = 2;
    plan.outputs = 1;
    persistence_test::net_filler(7u).fill(plan);
}

TEST_F(Refusals, NetsOfAShapeOrWithLinksNoNetHasAreRefused) {
    using corruption = std::function<std::function<void()>()>;  // corrupts, returns the repair
    const auto nothing = [] {};
    const char* const length = "a length its place does not allow";
    const struct {
        const char* fault;
        const char* reason;
        corruption corrupt;
    } rows[] = {
        {"five inputs", length,
         [&] {
             ai::resize_input_cells(5);
             return nothing;
         }},
        {"five outputs", length,
         [&] {
             ai::resize_output_cells(5);
             return nothing;
         }},
        {"two operants", length,
         [&] {
             ai::resize_operant_cells(2);
             return nothing;
         }},
        {"a value ring of 34", length,
         [&] {
             inputs_pipeline->at(1)->echoline_container.ring.grow_to(34);
             return nothing;
         }},
        {"a class ring of 32", length,
         [&] {
             outputs_pipeline->at(0)->input_classifier.echolines.ring.truncate(32, true, true);
             return nothing;
         }},
        {"an output line of 5", length,
         [&] {
             inputs_pipeline->at(0)->input_classifier().echolines.lines.output_lines[2].grow_to(5);
             return nothing;
         }},
        {"three futureline elements", length,
         [&] {
             operants_pipeline->at(0)->echoline_container.futurelines.truncate(3, true, true);
             return nothing;
         }},
        {"a write position off its ring", "write position off its ring",
         [&] {
             inputs_pipeline->at(0)->echoline_container.ring.write_position = 33;
             return nothing;
         }},
        {"a prototype count of 9 of 8", "prototype count beyond",
         [&] {
             inputs_pipeline->at(1)->input_classifier().count = 9;
             return nothing;
         }},
        {"a negative prototype count", "prototype count beyond",
         [&] {
             assoc_cells_pipeline->at(0, 0, 0, 0, 1).inputs_side.classifiers.emplace_back();
             assoc_cells_pipeline->at(0, 0, 0, 0, 1)
                 .inputs_side.classifiers.at(0)
                 ->second_bank.count = -1;
             return nothing;
         }},
        {"an index word that is not the position", "index word is not its position",
         [&] {
             inputs_pipeline->at(1)->index = 0;
             return nothing;
         }},
        {"a futureline numbered out of place", "index word is not its position",
         [&] {
             inputs_pipeline->at(0)->echoline_container.futurelines.at(3)->index = 2;
             return nothing;
         }},
        {"a negative value count", "negative value count",
         [&] {
             outputs_pipeline->at(0)->energy_levels.values_per_level = -1;
             return nothing;
         }},
        {"a prev that is not the item before", "prev is not the item before",
         [&]() -> std::function<void()> {
             auto& list = assoc_cells_pipeline->at(0, 0, 0, 0, 1).operants_side.classifiers;
             auto* third = list.head->next->next;
             auto* second = third->prev;
             third->prev = list.head;
             return [third, second] { third->prev = second; };
         }},
        {"a segment whose owning list is another list", "names another list",
         [&]() -> std::function<void()> {
             auto& futurelines = inputs_pipeline->at(0)->echoline_container.futurelines;
             auto& owned = futurelines.at(0)->fourth_predicted.assoc_cells;
             auto& other = futurelines.at(2)->fourth_predicted.assoc_cells;
             other.emplace_back()->cell = nullptr;
             owned.head->segment.container = &other;
             return [&owned] { owned.head->segment.container = &owned; };
         }},
    };
    for (const auto& row : rows) {
        fill_small_net();
        // 30 classifiers in this list (three items) for the link rows.
        auto& list = assoc_cells_pipeline->at(0, 0, 0, 0, 1).operants_side.classifiers;
        for (int k = 0; k < 30; ++k) {
            list.emplace_back();
        }
        const std::function<void()> repair = row.corrupt();
        const std::string file = save_current();
        repair();
        EXPECT_THAT(refusal(file), testing::HasSubstr(row.reason)) << row.fault;
        ai::free_pipelines();
    }
}

}  // namespace

namespace {

// The deepest nesting of variable-length lists a file may hold: a levels list of the most items,
// whose last level's values list has the most items too, loads (on the sanitizer build's larger
// stack frames as well); one more item is refused.
TEST_F(Refusals, TheLongestListsLoadAndOneItemMoreIsRefused) {
    constexpr int32_t items = persistence::variable_list_max_items;
    ai::build_pipelines();
    ai::resize_output_cells(1);
    auto& table = outputs_pipeline->at(0)->energy_levels;
    const int32_t level_capacity = ai::operant_input_energy_level_struct::segment_capacity;
    table.levels.grow_to(items * level_capacity);
    auto& last = *table.levels.at(items * level_capacity - 1);
    last.set_value_count(items * linked_list::element_traits<type_array::NT_W<float>>::capacity);
    EXPECT_EQ(refusal(save_current()), "");

    last.values.emplace_back();
    EXPECT_THAT(refusal(save_current()), testing::HasSubstr("more items than its list may hold"));
}

}  // namespace
