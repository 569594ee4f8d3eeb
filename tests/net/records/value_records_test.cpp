// The value records and predicted cells: the constructed state (over pattern bytes, so every
// field the constructor is meant to write is seen written) and the empty state that the init
// leaves in a record whose every byte was overwritten first, both checked against tables.
#include <gtest/gtest.h>

#include <cfloat>

#include "net/records/element_records.h"
#include "record_fixtures.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace value_records_test {
namespace {

using namespace pipelines;
using records_test::empty;
using records_test::expect_rows;
using records_test::on_pattern;
using records_test::rows;
using records_test::scribble;

// The accumulators of a predicted cell in their empty state: prediction state re-armed, both
// statistics with sum 0.0, prediction re-armed and count 0.0.
template <class Cell>
void accumulator_rows(rows& table, const Cell& c) {
    table.value("prediction_state", c.prediction_state.state, empty)
        .number("first.influence_sum", c.first_l_prediction.influence_sum, 0.0f)
        .value("first.prediction", c.first_l_prediction.prediction, empty)
        .number("first.contribution_count", c.first_l_prediction.contribution_count, 0.0f)
        .number("second.influence_sum", c.second_l_prediction.influence_sum, 0.0f)
        .value("second.prediction", c.second_l_prediction.prediction, empty)
        .number("second.contribution_count", c.second_l_prediction.contribution_count, 0.0f);
}

// Levels 11 to 13: constructed and empty alike.
template <class Cell>
rows plain_predicted_rows(const Cell& c) {
    rows table;
    table.value("value", c.value, empty);
    accumulator_rows(table, c);
    return table;
}

template <class Cell>
void check_plain_predicted_cell() {
    on_pattern<Cell> c;
    expect_rows(plain_predicted_rows(*c), "constructed");
    scribble(*c);
    c->init();
    expect_rows(plain_predicted_rows(*c), "empty");
}

TEST(PredictedCell, LevelsElevenToThirteenConstructAndInitEmpty) {
    check_plain_predicted_cell<predicted_cell<1, 11>>();
    check_plain_predicted_cell<predicted_cell<1, 12>>();
    check_plain_predicted_cell<predicted_cell<13, 13>>();
}

// Level 14 adds the pointer list: an empty header with a null owner.
template <int P>
rows fourth_cell_rows(const predicted_cell<P, 14>& c) {
    rows table;
    table.value("value", c.value, empty);
    records_test::header_rows(table, "assoc_cells", c.assoc_cells);
    table.pointer("assoc_cells.owner", c.assoc_cells.owner, nullptr);
    accumulator_rows(table, c);
    return table;
}

TEST(PredictedCell, LevelFourteenConstructsAndInitsWithAnEmptyOwnerlessPointerList) {
    on_pattern<predicted_cell<13, 14>> c;
    expect_rows(fourth_cell_rows(*c), "constructed");
    scribble(*c);  // the header holds no items: the pattern only stands in for stale fields
    c->init();
    expect_rows(fourth_cell_rows(*c), "empty");
}

TEST(PredictedCell, SecondStatisticsCountStartsAtZeroAndOnlyInitClearsIt) {
    predicted_cell<1, 11> c;
    EXPECT_EQ(c.second_l_prediction.contribution_count, 0.0f);
    c.second_l_prediction.contribution_count = 5.0f;
    c.init();
    EXPECT_EQ(c.second_l_prediction.contribution_count, 0.0f);
}

// The output cell's own cell (CS<3,4>) and its prediction part (CS<3,3>).
rows output_value_rows(const output_value& c) {
    rows table;
    table.value("value", c.value, empty)
        .value("previous_value", c.previous_value, empty)
        .word("flag", c.flag, 0);
    accumulator_rows(table, c);
    return table;
}

rows output_prediction_rows(const output_prediction& p) {
    rows table;
    table.value("prediction", p.prediction(), empty)
        .value("previous_prediction", p.previous_prediction, empty)
        .value("pending_prediction", p.pending_prediction, empty)
        .word("flag", p.flag, 0);
    return table;
}

TEST(OutputCellPredictedCells, ConstructAndInitToTheirTables) {
    on_pattern<output_value> v;
    expect_rows(output_value_rows(*v), "constructed");
    scribble(*v);
    v->init();
    expect_rows(output_value_rows(*v), "empty");

    on_pattern<output_prediction> p;
    expect_rows(output_prediction_rows(*p), "constructed");
    scribble(*p);
    p->init();
    expect_rows(output_prediction_rows(*p), "empty");
}

TEST(ValueRecords, OwnValueAndValueWithPreviousConstructAndInitEmpty) {
    on_pattern<ai::base_cell_ct<CS<13, 3>>> own;
    expect_rows(rows().value("value", own->value, empty), "constructed");
    scribble(*own);
    own->init();
    expect_rows(rows().value("value", own->value, empty), "empty");

    using difference = ai::cell_with_value_diff_calc_ct<CS<1, 5>>;
    on_pattern<difference> d;
    auto table = [](const difference& r) {
        return rows()
            .value("value", r.value, empty)
            .value("previous_value", r.previous_value, empty);
    };
    expect_rows(table(*d), "constructed");
    scribble(*d);
    d->init();
    expect_rows(table(*d), "empty");
}

TEST(ValueRecords, CopyAssignmentCopiesEveryField) {
    output_value a;
    a.value = {1.0f, 2.0f};
    a.previous_value = {3.0f, 4.0f};
    a.flag = 1;
    a.prediction_state.state = {5.0f, 6.0f};
    a.first_l_prediction = {};
    a.first_l_prediction.influence_sum = 7.0f;
    a.second_l_prediction.contribution_count = 8.0f;
    output_value b;
    b = a;
    EXPECT_EQ(b.value.sum, 1.0f);
    EXPECT_EQ(b.previous_value.weight, 4.0f);
    EXPECT_EQ(b.flag, 1);
    EXPECT_EQ(b.prediction_state.state.weight, 6.0f);
    EXPECT_EQ(b.first_l_prediction.influence_sum, 7.0f);
    EXPECT_EQ(b.second_l_prediction.contribution_count, 8.0f);
}

TEST(EcholineCells, ValueCellsAndVectorCellsInitToTheirEmptyContent) {
    on_pattern<ai::general_echoline_innercell<CS<1, 8>>> value_cell;
    expect_rows(rows().value("value", value_cell->value, empty), "constructed");
    scribble(*value_cell);
    value_cell->init();
    expect_rows(rows().value("value", value_cell->value, empty), "empty");

    ai::general_echoline_innercell<CS<2, 6>> ring_cell;
    ai::general_echoline_outputcell<CS<3, 13>> line_cell;
    scribble(ring_cell);
    scribble(line_cell);
    ring_cell.init();
    line_cell.init();
    rows lanes;
    for (int i = 0; i < 8; ++i) {
        lanes.number("ring lane " + std::to_string(i), ring_cell.value[i], 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        lanes.number("line lane " + std::to_string(i), line_cell.value[i], 0.0f);
    }
    expect_rows(lanes, "empty");
}

}  // namespace
}  // namespace value_records_test
