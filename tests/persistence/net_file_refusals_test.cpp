// Files the reader refuses, each without a block left behind: headers of another format, the
// stock archives of the archive library both ways, hand-made files whose class ids, class
// information, object ids, counts and chains are wrong, files saved from nets whose shape or
// links no net may have, and files whose pointer lists name as their owner anything but the cell
// element that holds them (naming that element loads).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "net/pipeline_roots.h"
#include "persistence/archive_parts.h"
#include "persistence/net_file_passes.h"
#include "runtime/memory_manager.h"
#include "tests/full_disk_stream.h"
#include "tests/hint_defaults.h"
#include "tests/persistence/archive_bytes.h"
#include "tests/persistence/net_archives.h"
#include "tests/persistence/net_filler.h"
#include "tests/persistence/net_walk.h"

namespace {

using persistence_test::archive_bytes;

using persistence_test::release;

std::string save_current() {
    return persistence_test::save(ai::global_net_roots());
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

namespace {

// --- pointer lists that name their owners ---

// The controller's default net: three input cells, one output cell, one operant cell, whose 16
// futureline elements (four per input or operant cell) each hold an empty association-cell
// pointer list followed by its owner, written as a null pointer.
void build_default_net() {
    ai::build_pipelines();
    ai::resize_input_cells(3);
    ai::resize_output_cells(1);
    ai::resize_operant_cells(1);
}

template <class T>
T read_at(const std::string& file, std::size_t offset) {
    T value{};
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

// The offset of the first occurrence of the 8 bytes of a cell value, which must occur once.
std::size_t offset_of(const std::string& file, const ai::cell_value& value) {
    const std::string bytes(reinterpret_cast<const char*>(&value), sizeof value);
    const std::size_t at = file.find(bytes);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(file.find(bytes, at + 1), std::string::npos);
    return at;
}

// A cell element of the default net as its file holds it: the reference to it, where the owner
// of each of its futureline elements' pointer lists lies, and the object id of its second
// futureline element.
struct cell_in_file {
    int16_t class_id = 0;
    uint32_t object_id = 0;
    std::size_t owner_offsets[4] = {};
    uint32_t second_futureline_object_id = 0;
};

// Finds the cells of the default net in its file. The net is saved once more with a distinct
// value in each cell's own value and in the first and fourth predicted cells of each futureline
// element (a file of the same layout), and the ids and offsets are read around those values:
// - a cell element: its object id, then the class information of each class that first appears
//   in its body before the own value (the cell record, its empty wrapper, the own-value cell and,
//   in the first input cell, the cell value itself), then the own value. The first element of a
//   root list follows its item's class id, class information and object id, its segment's class
//   information and element count, and its own class information: its class id is the item's
//   plus two (the segment's class comes between).
// - a futureline element other than the first of its class: its object id, the `claimed` byte,
//   then the first predicted value.
// - a fourth predicted cell: its value, the class information of the list classes seen first
//   there, the empty list header (count 0, null head, null tail), then the owner.
std::vector<cell_in_file> cells_in_file(std::size_t file_size) {
    const auto own_mark = [](int c) {
        return ai::cell_value(1000.0f + static_cast<float>(c), 7.0f);
    };
    const auto first_mark = [](int c) {
        return ai::cell_value(2000.0f + static_cast<float>(c), 9.0f);
    };
    const auto fourth_mark = [](int c, int f) {
        return ai::cell_value(3000.0f + static_cast<float>(4 * c + f), 11.0f);
    };
    const auto mark = [&](auto& cell, int c) {
        cell.own.value = own_mark(c);
        cell.echoline_container.futurelines.at(1)->first_predicted.value = first_mark(c);
        for (int f = 0; f < 4; ++f) {
            auto& element = *cell.echoline_container.futurelines.at(f);
            element.fourth_predicted.value = fourth_mark(c, f);
        }
    };
    for (int c = 0; c < 3; ++c) {
        mark(*inputs_pipeline->at(c), c);
    }
    mark(*operants_pipeline->at(0), 3);
    const std::string marked = save_current();
    EXPECT_EQ(marked.size(), file_size);

    const std::string empty_list_then_null = std::string(4, '\0') + std::string(6, '\xff');
    std::vector<cell_in_file> cells(4);
    for (int c = 0; c < 4; ++c) {
        const bool first_of_class = c == 0 || c == 3;
        const std::size_t classes_before_own = c == 0 ? 4 : c == 3 ? 3 : 0;
        const std::size_t id_at = offset_of(marked, own_mark(c)) - 2 * classes_before_own - 4;
        cells[c].object_id = read_at<uint32_t>(marked, id_at);
        cells[c].class_id = first_of_class
                                ? static_cast<int16_t>(read_at<int16_t>(marked, id_at - 16) + 2)
                                : cells[c - 1].class_id;
        cells[c].second_futureline_object_id =
            read_at<uint32_t>(marked, offset_of(marked, first_mark(c)) - 5);
        for (int f = 0; f < 4; ++f) {
            const std::size_t value_end = offset_of(marked, fourth_mark(c, f)) + 8;
            const std::size_t header = marked.find(empty_list_then_null, value_end);
            EXPECT_LE(header, value_end + 12);  // at most six classes seen first
            cells[c].owner_offsets[f] = header + 8;
        }
    }
    return cells;
}

// The file with the owner at `offset` (a null pointer) written as a pointer of the class with
// the object id.
std::string with_owner(const std::string& file, std::size_t offset, int16_t class_id,
                       uint32_t object_id) {
    EXPECT_EQ(read_at<int16_t>(file, offset), -1);
    archive_bytes pointer;
    pointer.i16(class_id).u32(object_id);
    return file.substr(0, offset) + pointer.str() + file.substr(offset + 2);
}

class OwnerReferences : public Refusals {
  protected:
    void SetUp() override {
        Refusals::SetUp();
        build_default_net();
        saved = save_current();
        cells = cells_in_file(saved.size());
        // Every owner a reference to the cell element that holds the list, the last offset first
        // so that the earlier ones stay where they are.
        with_references = saved;
        for (int c = 3; c >= 0; --c) {
            for (int f = 3; f >= 0; --f) {
                with_references = with_owner(with_references, cells[c].owner_offsets[f],
                                             cells[c].class_id, cells[c].object_id);
            }
        }
        ai::free_pipelines();
    }

    // The offset of the owner of futureline element f of cell c in with_references.
    std::size_t owner_offset(int c, int f) const {
        return cells[c].owner_offsets[f] + 4 * static_cast<std::size_t>(4 * c + f);
    }

    std::string saved;
    std::vector<cell_in_file> cells;
    std::string with_references;
};

TEST_F(OwnerReferences, OwnersNamingTheirCellElementsLoadAsTheNetWithNullOwners) {
    ASSERT_EQ(with_references.size(), saved.size() + 64);
    const int64_t before = live_block_count();
    persistence_test::install(persistence_test::load(with_references));
    int pointer_lists = 0;
    persistence_test::for_each_list(ai::global_net_roots(), [&](auto& list) {
        using element = typename std::remove_reference_t<decltype(list)>::element_type;
        if constexpr (requires(element & e) { e.cell; }) {
            ++pointer_lists;
            EXPECT_EQ(list.get_owner(), nullptr);
        }
    });
    EXPECT_EQ(pointer_lists, 16);
    EXPECT_EQ(save_current(), saved);
    ai::free_pipelines();
    EXPECT_EQ(live_block_count(), before);
}

// Each row changes the owner of one pointer list of the file in which every owner names its cell
// element: the list of input cell 1's futureline element 1 unless the row says otherwise.
TEST_F(OwnerReferences, OwnersNamingAnythingElseAreRefused) {
    const cell_in_file& input_0 = cells[0];
    const cell_in_file& input_1 = cells[1];
    const cell_in_file& input_2 = cells[2];
    const cell_in_file& operant = cells[3];
    const char* const not_its_cell = "an owner other than the cell element that holds the list";
    const struct {
        const char* fault;
        const char* reason;
        int cell;
        int16_t class_id;
        uint32_t object_id;
    } rows[] = {
        {"another input cell, loaded before", not_its_cell, 1, input_0.class_id, input_0.object_id},
        {"another input cell, still to come", "out of sequence", 1, input_2.class_id,
         input_2.object_id},
        {"a new object", "only a reference may stand", 1, input_1.class_id,
         input_1.second_futureline_object_id + 1},
        {"the futureline element that holds the list", "object of another class", 1,
         input_1.class_id, input_1.second_futureline_object_id},
        {"the input root", "object of another class", 1, input_1.class_id, 0},
        {"the input root, with its class", "names another class", 1, 0, 0},
        {"the operant cell, with its class", "names another class", 1, operant.class_id,
         operant.object_id},
        {"the operant's list naming input cell 0", "names another class", 3, input_0.class_id,
         input_0.object_id},
        {"the operant's list naming input cell 0 with the operant's class",
         "object of another class", 3, operant.class_id, input_0.object_id},
    };
    for (const auto& row : rows) {
        const std::size_t at = owner_offset(row.cell, 1);
        archive_bytes pointer;
        pointer.i16(row.class_id).u32(row.object_id);
        const std::string file = with_references.substr(0, at) + pointer.str() +
                                 with_references.substr(at + pointer.size());
        EXPECT_THAT(refusal(file), testing::HasSubstr(row.reason)) << row.fault;
    }
}

}  // namespace

namespace {

// Whatever becomes of a load (it loads, the header is refused, the roots pass or the contents
// pass fails part way), the caller's alignment comes back; once the header passed, the pool hint
// and its free-check bits are clear. A save clears them too, also when its stream fails.
TEST_F(Refusals, EveryLoadAndSavePutsTheCallersHintsBack) {
    persistence_test::fill_plan plan;
    plan.filled_splitters = 2;
    persistence_test::net_filler(11u).fill(plan);
    const std::string file = save_current();
    const struct {
        const char* load;
        std::string bytes;
        bool header_read;
    } rows[] = {
        {"whole", file, true},
        {"header refused", file.substr(0, 20), false},
        {"cut in the roots pass", file.substr(0, 200), true},
        {"cut before the last read", file.substr(0, file.size() - 1), true},
    };
    allocation_hints& hints = thread_allocation_hints;
    for (const auto& row : rows) {
        hints.alignment = 8;
        hints.keep_alignment = 1;
        hints.pool_hint = 12;
        hints.free_check_bits = 12;
        refusal(row.bytes);
        EXPECT_EQ(hints.alignment, 8u) << row.load;
        EXPECT_EQ(hints.keep_alignment, 1) << row.load;
        if (row.header_read) {
            EXPECT_EQ(hints.pool_hint, 0) << row.load;
            EXPECT_EQ(hints.free_check_bits, 0) << row.load;
        }
    }
    reset_thread_allocation_hints();

    for (std::size_t limit : {std::size_t{0}, std::size_t{100}, file.size()}) {
        hints.pool_hint = 12;
        hints.free_check_bits = 12;
        std::stringbuf written;
        failing_after full(written, limit);
        std::ostream out(&full);
        bool saved = true;
        try {
            persistence::write_net_archive(out, ai::global_net_roots());
        } catch (const std::exception&) {
            saved = false;
        }
        EXPECT_EQ(saved, limit == file.size()) << limit;
        EXPECT_EQ(hints.pool_hint, 0) << limit;
        EXPECT_EQ(hints.free_check_bits, 0) << limit;
    }
}

}  // namespace
