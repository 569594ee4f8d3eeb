// The root cells: the constructed state that every slot of a new segment holds, the empty state
// of a cell that a root list takes into use (with its nested lists built to their lengths and
// numbered), the numbering of the root lists across segments, the output cell's value setter
// and current value, and the destroy hooks that give back every nested list while the values stay.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

#include "net/records/element_records.h"
#include "record_fixtures.h"
#include "runtime/memory_manager.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace root_cells_test {
namespace {

using namespace pipelines;
using ai::cell_value;
using records_test::empty;
using records_test::expect_rows;
using records_test::header_rows;
using records_test::on_pattern;
using records_test::rows;

// A constructed classifier has not built its echolines, so every list header must be empty: the
// ring, four output lines, four operant lines and the operant output line.
template <int P>
void classifier_header_rows(rows& table, const std::string& name, input_classifier<P>& c) {
    auto& s = c.echolines;
    header_rows(table, name + ".ring", s.ring);
    for (int k = 0; k < 4; ++k) {
        header_rows(table, name + ".output_line " + std::to_string(k), s.lines.output_lines[k]);
        header_rows(table, name + ".operant_line " + std::to_string(k), s.lines.operant_lines[k]);
    }
    header_rows(table, name + ".operant_output_line", s.lines.operant_output_line);
}

template <int P>
void prototype_rows(rows& table, const std::string& name, input_classifier<P>& c, bool spread) {
    // For 4 prototypes the step is 1/3 in float, for any other count 1/7; prototype i expects sum
    // i * step in float, so with 8 prototypes prototype 7 gives 7 * 0.14285715f, which rounds to
    // 1.0f.
    const float step = c.prototype_count == 4 ? 0.33333334f : 0.14285715f;
    for (int i = 0; i < c.prototype_count; ++i) {
        const cell_value expected = spread ? cell_value{static_cast<float>(i) * step, 1.0f} : empty;
        table.value(name + ".prototype " + std::to_string(i), c.prototypes[i], expected);
    }
    // Only a spread classifier has its count set to the prototype count; a constructed one's count
    // is not checked.
    if (spread) {
        table.word(name + ".count", c.count, c.prototype_count);
    }
}

// A built echoline structure: ring of 33 with write position -1, state word 0, lines of 4.
template <int P>
void built_classifier_rows(rows& table, const std::string& name, input_classifier<P>& c) {
    auto& s = c.echolines;
    // The row names do not carry k, so the four lines' rows share names.
    table.word(name + ".state", static_cast<int32_t>(s.lines.outputcells_state), 0)
        .word(name + ".ring.size", s.ring.size(), 33)
        .word(name + ".ring.write_position", s.ring.write_position, -1)
        .word(name + ".operant_output_line.size", s.lines.operant_output_line.size(), 4);
    for (int k = 0; k < 4; ++k) {
        table.word(name + ".output_line.size", s.lines.output_lines[k].size(), 4)
            .word(name + ".operant_line.size", s.lines.operant_lines[k].size(), 4)
            .word(name + ".operant_line[3].index", s.lines.operant_lines[k].at(3)->index, 3);
    }
}

void empty_table_rows(rows& table, const std::string& name,
                      const ai::operant_input_energy_levels_struct& t) {
    // An empty table has no levels and zero settings, even after a cell is taken into use.
    header_rows(table, name + ".levels", t.levels);
    table.word(name + ".values_per_level", t.values_per_level, 0)
        .number(name + ".lowest_level", t.lowest_level, 0.0f)
        .number(name + ".best_key", t.best_key, 0.0f)
        .number(name + ".current_level", t.current_level, 0.0f);
}

// A built futureline structure: four elements numbered 0 to 3 with empty cells, a ring of 33
// empty cells with write position -1.
template <int P>
void built_futureline_rows(rows& table, futureline_structure<P>& s) {
    // The row names have no prefix, so one table holds one structure's rows.
    table.word("futurelines.size", s.futurelines.size(), 4)
        .word("ring.size", s.ring.size(), 33)
        .word("ring.write_position", s.ring.write_position, -1);
    for (int i = 0; i < 4; ++i) {
        const auto& e = *s.futurelines.at(i);
        const std::string name = "futureline " + std::to_string(i);
        table.word(name + ".index", e.index, i)
            .word(name + ".claimed", e.claimed, 0)
            .value(name + ".first.value", e.first_predicted.value, empty)
            .pointer(name + ".owner", e.fourth_predicted.assoc_cells.owner, nullptr);
    }
    for (int i = 0; i < 33; ++i) {
        table.value("ring " + std::to_string(i), s.ring.at(i)->value, empty);
    }
}

TEST(InputCell, ConstructsWithEmptyValuesEmptyHeadersAndIndexMinusOne) {
    // Every field checked here must be written by the constructor itself, since the bytes under it
    // hold the pattern.
    on_pattern<input_cell> c;
    rows table;
    table.value("trial_input", c->trial_input(), empty)
        .value("input", c->input(), empty)
        .value("previous_input", c->previous_input(), empty)
        .value("trial_value", c->trial_value(), empty)
        .value("input_difference", c->input_difference(), empty)
        .value("previous_input_difference", c->previous_input_difference(), empty)
        .word("index", c->index, -1);
    prototype_rows(table, "classifier", c->input_classifier(), false);
    classifier_header_rows(table, "classifier", c->input_classifier());
    header_rows(table, "energy.levels", c->energy_levels().levels);
    header_rows(table, "futurelines", c->echoline_container.futurelines);
    header_rows(table, "ring", c->echoline_container.ring);
    expect_rows(table, "constructed");
}

TEST(InputCell, NewCellHoldsNumberedFuturelinesARingOf33AndSpreadPrototypes) {
    const int64_t before = live_block_count();
    inputs_root list;
    // Taking one cell into use numbers it 0, spreads its prototypes and builds its nested lists.
    linked_list::resize_indexed(list, 1);
    input_cell& c = *list.at(0);
    {
        rows table;
        table.value("trial_input", c.trial_input(), empty)
            .value("input", c.input(), empty)
            .value("previous_input", c.previous_input(), empty)
            .value("trial_value", c.trial_value(), empty)
            .value("input_difference", c.input_difference(), empty)
            .value("previous_input_difference", c.previous_input_difference(), empty)
            .word("index", c.index, 0);
        prototype_rows(table, "classifier", c.input_classifier(), true);
        built_classifier_rows(table, "classifier", c.input_classifier());
        empty_table_rows(table, "energy", c.energy_levels());
        built_futureline_rows(table, c.echoline_container);
        expect_rows(table, "empty");
    }
    // The last of the eight prototypes lands exactly on 1.0f.
    EXPECT_EQ(c.input_classifier().prototypes[7].sum, 1.0f);
    // Clearing the list gives back every block that building the cell took.
    linked_list::clear_counted(list);
    EXPECT_EQ(live_block_count(), before);
}

TEST(OutputCell, ConstructsAndInitsToTheirStates) {
    on_pattern<output_cell> c;
    rows constructed;
    constructed.value("value", c->value(), empty)
        .value("previous_value", c->previous_value(), empty)
        .value("pending_value", c->pending_value(), empty)
        .value("prediction", c->prediction(), empty)
        .value("previous_prediction", c->previous_prediction(), empty)
        .value("pending_prediction", c->pending_prediction(), empty)
        .value("alternative_value", c->alternative_value, empty)
        .number("first.count", c->value_cell.first_l_prediction.contribution_count, 0.0f)
        .number("second.sum", c->value_cell.second_l_prediction.influence_sum, 0.0f)
        .word("index", c->index, -1);
    prototype_rows(constructed, "classifier", c->input_classifier, false);
    classifier_header_rows(constructed, "classifier", c->input_classifier);
    header_rows(constructed, "energy.levels", c->energy_levels.levels);
    expect_rows(constructed, "constructed");

    // Counted after construction, so every block the init takes must be given back by destroy.
    const int64_t before = live_block_count();
    // Flags, a contribution count and values_per_level are set non-zero first, so the rows after
    // init show the init writing them back.
    c->value_cell.flag = 1;
    c->prediction_cell.flag = 1;
    c->value_cell.second_l_prediction.contribution_count = 5.0f;
    c->energy_levels.values_per_level = 3;
    // The init keeps the index: it is 4 after init as before.
    c->index = 4;
    c->init();
    {
        rows initialised;
        initialised.value("value", c->value(), empty)
            .value("pending_value", c->pending_value(), empty)
            .value("pending_prediction", c->pending_prediction(), empty)
            .value("alternative_value", c->alternative_value, empty)
            .word("own.flag", c->value_cell.flag, 0)
            .word("prediction.flag", c->prediction_cell.flag, 0)
            .number("second.count", c->value_cell.second_l_prediction.contribution_count, 0.0f)
            .word("index", c->index, 4);
        prototype_rows(initialised, "classifier", c->input_classifier, true);
        built_classifier_rows(initialised, "classifier", c->input_classifier);
        empty_table_rows(initialised, "energy", c->energy_levels);
        expect_rows(initialised, "empty");
    }
    c->destroy();
    EXPECT_EQ(live_block_count(), before);
}

TEST(OutputCell, ValueSetterWritesValueFallbackAndAlternative) {
    // A default-constructed cell, not in any root list, is enough for the setter.
    output_cell c;
    c.set_value({0.5f, 1.0f});
    EXPECT_EQ(c.value().sum, 0.5f);
    EXPECT_EQ(c.pending_prediction().sum, 0.5f);
    EXPECT_EQ(c.alternative_value.weight, 1.0f);
    // The setter leaves the prediction empty, with weight FLT_MIN.
    EXPECT_EQ(c.prediction().weight, FLT_MIN);
}

// The current value: the own value when its weight is above FLT_MIN, else the pending value and
// the fallback value added component by component.
TEST(OutputCell, CurrentValueIsTheOwnValueOrThePendingSum) {
    // The cases expect a default cell value to have weight FLT_MIN: adding two gives 2 FLT_MIN in
    // the "all empty" case.
    const cell_value none{};
    struct {
        const char* name;
        cell_value value, pending_value, pending_prediction, expected;
    } const cases[] = {
        {"own value wins", {0.7f, 1.0f}, {1.0f, 2.0f}, {3.0f, 4.0f}, {0.7f, 1.0f}},
        {"own value empty", none, {1.0f, 2.0f}, {3.0f, 4.0f}, {4.0f, 6.0f}},
        {"all empty: a value of weight 2 FLT_MIN", none, none, none, {0.0f, 2 * FLT_MIN}},
        // 2 + FLT_MIN rounds to 2 in float.
        {"own weight exactly FLT_MIN counts as empty",
         {5.0f, FLT_MIN},
         {1.0f, 2.0f},
         none,
         {1.0f, 2.0f}},
        {"own weight just above FLT_MIN",
         {5.0f, 2 * FLT_MIN},
         {1.0f, 2.0f},
         none,
         {5.0f, 2 * FLT_MIN}},
    };
    // In "own value empty", pending {1, 2} plus fallback {3, 4} gives {4, 6}.
    for (const auto& c : cases) {
        output_cell cell;
        cell.value() = c.value;
        cell.pending_value() = c.pending_value;
        cell.pending_prediction() = c.pending_prediction;
        const cell_value got = cell.current_value();
        EXPECT_EQ(records_test::bits(got.sum), records_test::bits(c.expected.sum)) << c.name;
        EXPECT_EQ(records_test::bits(got.weight), records_test::bits(c.expected.weight)) << c.name;
    }
}

TEST(OutputList, TenOutputCellsMakeTwoItemsNumberedZeroToNine) {
    const int64_t before = live_block_count();
    outputs_root list;
    linked_list::resize_indexed(list, 10);
    // Ten cells in two items, with the tail's count of 1, put cell 9 in slot 0 of the second item.
    ASSERT_EQ(list.count, 2);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(list.at(i)->index, i);
    }
    // The second item's other slots are constructed, not taken into use.
    auto& segment = list.tail->segment;
    EXPECT_EQ(segment.count, 1);
    // Slots 1 to 8 of the tail item keep their constructed index -1 and unbuilt lists.
    for (int k = 1; k < 9; ++k) {
        EXPECT_EQ(segment.elements[k].index, -1) << k;
        EXPECT_EQ(segment.elements[k].input_classifier.echolines.ring.head, nullptr) << k;
    }
    // Clearing the list must give back both items and every nested list of the cells in use.
    linked_list::clear_counted(list);
    EXPECT_EQ(live_block_count(), before);
}

TEST(OperantCell, ConstructsAndInitsWithFiveEmptyValuesAndItsFuturelineStructure) {
    on_pattern<operant_cell> c;
    rows constructed;
    constructed.value("value", c->value(), empty)
        .value("reference", c->reference(), empty)
        .value("previous_reference", c->previous_reference(), empty)
        .value("difference", c->difference(), empty)
        .value("previous_difference", c->previous_difference(), empty)
        .word("index", c->index, -1);
    header_rows(constructed, "futurelines", c->echoline_container.futurelines);
    header_rows(constructed, "ring", c->echoline_container.ring);
    expect_rows(constructed, "constructed");

    const int64_t before = live_block_count();
    // Non-empty values set before init show the init emptying them.
    c->value() = {1.0f, 1.0f};
    c->previous_difference() = {2.0f, 1.0f};
    c->init();
    {
        rows initialised;
        initialised.value("value", c->value(), empty)
            .value("previous_difference", c->previous_difference(), empty)
            .word("index", c->index, -1);
        built_futureline_rows(initialised, c->echoline_container);
        expect_rows(initialised, "empty");
    }
    c->destroy();
    EXPECT_EQ(live_block_count(), before);
}

// The destroy hooks release every nested list (association lines, pointer lists, energy levels
// and their values included) and keep the cells' values; run again, they free nothing more.
TEST(RootCells, DestroyHooksReleaseEveryNestedListAndKeepTheValues) {
    static assoc_splitter pointed_at;
    const int64_t before = live_block_count();
    inputs_root inputs;
    outputs_root outputs;
    operants_root operants;
    // Cell 8 lies in the second item, so the destroy hook is checked on a cell outside the first
    // item.
    linked_list::resize_indexed(inputs, 9);  // two items
    linked_list::resize_indexed(outputs, 2);
    linked_list::resize_indexed(operants, 1);

    input_cell& in = *inputs.at(8);
    in.input() = {3.0f, 1.0f};
    in.energy_levels().levels.grow_to(2);
    in.energy_levels().levels.at(1)->set_value_count(4);
    in.echoline_container.futurelines.at(2)->fourth_predicted.assoc_cells.emplace_back()->cell =
        &pointed_at;
    output_cell& out = *outputs.at(1);
    out.set_value({2.0f, 1.0f});
    out.energy_levels.levels.grow_to(1);
    out.energy_levels.levels.at(0)->set_value_count(1);
    auto& line_cell = *out.input_classifier.echolines.lines.operant_lines[2].at(1);
    line_cell.splitter.operants_side.classifiers.emplace_back();
    line_cell.splitter.inputs_side.classifiers.emplace_back();
    operant_cell& op = *operants.at(0);
    op.reference() = {4.0f, 1.0f};
    op.echoline_container.futurelines.at(0)->fourth_predicted.assoc_cells.emplace_back();

    // Each nested list was given items above, so destroy must release futurelines, energy levels
    // with their values, echoline lines and the splitter lists of line cells.
    in.destroy();
    out.destroy();
    op.destroy();
    // The values and the index survive destroy; only the heads of the nested lists become null.
    EXPECT_EQ(in.input().sum, 3.0f);
    EXPECT_EQ(in.index, 8);
    EXPECT_EQ(in.echoline_container.futurelines.head, nullptr);
    EXPECT_EQ(in.energy_levels().levels.head, nullptr);
    EXPECT_EQ(in.input_classifier().echolines.ring.head, nullptr);
    EXPECT_EQ(out.value().sum, 2.0f);
    EXPECT_EQ(out.energy_levels.levels.head, nullptr);
    EXPECT_EQ(out.input_classifier.echolines.lines.operant_lines[2].head, nullptr);
    EXPECT_EQ(op.reference().sum, 4.0f);
    EXPECT_EQ(op.echoline_container.ring.head, nullptr);
    // A second destroy on the released lists must free nothing more, which the final block count
    // shows.
    in.destroy();
    out.destroy();
    op.destroy();

    // The lists themselves: their remaining cells' nested lists and their items.
    linked_list::clear_counted(inputs);
    linked_list::clear_counted(outputs);
    linked_list::clear_counted(operants);
    EXPECT_EQ(live_block_count(), before);
}

TEST(AssocCellsRoot, AddressesSplittersInStorageOrderAndReleasesTheirListsForReuse) {
    const int64_t before = live_block_count();
    auto* root = new assoc_cells_root();
    assoc_splitter* first = &root->at(0, 0, 0, 0, 0);
    // at() addresses five digits in base 4, a*256 + b*64 + c*16 + d*4 + e; (3, 3, 3, 3, 3) is
    // 1023.
    EXPECT_EQ(&root->at(3, 3, 3, 3, 3), first + 1023);
    // (1, 2, 3, 0, 1) gives 256 + 128 + 48 + 0 + 1 = 433.
    EXPECT_EQ(&root->at(1, 2, 3, 0, 1), first + 256 + 128 + 48 + 1);
    // The splitters start at the root's first byte.
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(&root->splitters));

    // After init every splitter's lists have a null head and cached index -1.
    type_array::init_splitter_lists(root->splitters);
    for (int k = 0; k < assoc_cells_root::splitter_count; ++k) {
        EXPECT_EQ(first[k].operants_side.classifiers.head, nullptr) << k;
        EXPECT_EQ(first[k].inputs_side.classifiers.cached_index, -1) << k;
    }
    // The second round runs on lists freed and re-initialised by the first, so it shows them
    // reusable.
    for (int round = 0; round < 2; ++round) {
        root->at(0, 1, 2, 3, 0).operants_side.classifiers.emplace_back();
        for (int k = 0; k < 13; ++k) {  // two items of 12
            root->at(3, 3, 3, 3, 3).inputs_side.classifiers.emplace_back();
        }
        type_array::free_splitter_lists(root->splitters);
        EXPECT_EQ(root->at(3, 3, 3, 3, 3).inputs_side.classifiers.head, nullptr);
        // The one block left is the root allocated with new, which delete then gives back.
        EXPECT_EQ(live_block_count(), before + 1) << round;  // the array itself
        type_array::init_splitter_lists(root->splitters);
    }
    delete root;
    EXPECT_EQ(live_block_count(), before);
}

}  // namespace
}  // namespace root_cells_test
