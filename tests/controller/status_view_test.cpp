// The status screen's texts and their places: the number cells, the header, the row blocks of
// the grid under the scroll position, the value rows and the energy-trace panels; and the redraw
// of a stepped controller, which shows only what the step published.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "controller/status_view.h"
#include "tests/controller/served_controller.h"

namespace {

using controller_test::at;
using quindel::screen_text;
using quindel::status_frame;
using quindel::status_header;
using quindel::status_view;

TEST(StatusCells, NumbersTakeElevenCharactersWithASpaceBeforeANonNegativeValue) {
    const struct {
        std::string cell;
        const char* expected;
    } cases[] = {
        {quindel::value_cell(0.0f), " 0.000000  "},
        {quindel::value_cell(-1.5f), "-1.500000  "},
        {quindel::value_cell(NAN), " nan       "},
        // A long number is cut to its cell.
        {quindel::value_cell(123456.0f), " 123456.000"},
        {quindel::value_cell(-0.0f), " -0.000000 "},
        {quindel::chart_cell(2.0f, 0), " 2         "},
        {quindel::chart_cell(-2.0f, 0), "-2         "},
        {quindel::chart_cell(1234.5f, 3), " 1.23e+03  "},
        {quindel::chart_cell(0.5f, 6), " 0.500000  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.cell, c.expected);
    }
}

// The column blocks grow by one for each width 40 + 33k (k = 1 to 7) that fits the terminal,
// the row blocks by one for each height 51 + 36k (k = 1, 2).
TEST(StatusGrid, TheGridHasTheBlocksThatFitTheTerminal) {
    const struct {
        int32_t columns;
        int32_t lines;
        int32_t grid_columns;
        int32_t page_rows;
    } cases[] = {
        {80, 24, 2, 1},
        {150, 60, 4, 1},
        {319, 127, 8, 3},
        {200, 50, 5, 1},
        {72, 86, 1, 1},
        {73, 87, 2, 2},
        {105, 122, 2, 2},
        {106, 123, 3, 3},
        {270, 200, 7, 3},
        {271, 123, 8, 3},
        {1000, 1000, 8, 3},
        // Below the first block's 40 × 51 there is still one block of each.
        {39, 50, 1, 1},
        {0, 0, 1, 1},
        {-1, -1, 1, 1},
    };
    for (const auto& c : cases) {
        const quindel::status_grid grid = quindel::grid_for_terminal(c.columns, c.lines);
        EXPECT_EQ(grid.columns, c.grid_columns) << c.columns << " x " << c.lines;
        EXPECT_EQ(grid.page_rows, c.page_rows) << c.columns << " x " << c.lines;
    }
}

bool any_on_line_from(const std::vector<screen_text>& view, int32_t line, int32_t column) {
    for (const screen_text& text : view) {
        if (text.line == line && text.column >= column) {
            return true;
        }
    }
    return false;
}

TEST(StatusView, TheHeaderShowsTheStepTheModeAndADisplayStatesMessage) {
    const struct {
        status_header header;
        const char* step;
        const char* mode;
        std::optional<std::string> message;
    } cases[] = {
        {{12, true, 1, 3}, "step: 12 complete", "mode: MODE_LEARN", std::nullopt},
        {{5, false, 0, 2}, "step: 5 in process", "mode: MODE_PREDICT", std::nullopt},
        {{-1, true, 1, 4}, "step: -1 complete", "mode: MODE_LEARN", std::nullopt},
        {{7, true, 0, 6}, "step: 7 complete", "mode: MODE_PREDICT", "MODE SWITCHING"},
        {{7, true, 1, 7}, "step: 7 complete", "mode: MODE_LEARN", "NET LOADED"},
        {{7, true, 1, 8}, "step: 7 complete", "mode: MODE_LEARN", "NET SAVED"},
        // After a save that failed, its message says so; other messages stay.
        {{7, true, 1, 8, true}, "step: 7 complete", "mode: MODE_LEARN", "NET NOT SAVED"},
        {{7, true, 1, 7, true}, "step: 7 complete", "mode: MODE_LEARN", "NET LOADED"},
    };
    for (const auto& c : cases) {
        const std::vector<screen_text> view = status_view(c.header, status_frame{}, 0, 0, 3);
        EXPECT_EQ(at(view, 1, 1), c.step);
        EXPECT_EQ(at(view, 1, 30), c.mode);
        EXPECT_EQ(at(view, 1, 50), c.message);
    }
}

// The display records as the net fills them for 3 inputs and 1 output: record 0 shows the output
// cells, records 1 and 2 the input cells, each a chart of 16 columns and 4 rows.
status_frame default_net_frame() {
    status_frame frame;
    frame.display_records.charts.resize(3);
    const int32_t sources[3] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        frame.display_records.charts[i].numbers[0] = 3;
        frame.display_records.charts[i].numbers[1] = sources[i];
        frame.display_records.charts[i].numbers[2] = 16;
        frame.display_records.charts[i].numbers[3] = 4;
    }
    return frame;
}

TEST(StatusView, RowBlocksShowTheRecordsFromTheScrollRowAndColumnsFromTheScrollColumn) {
    const status_frame frame = default_net_frame();
    const status_header header;

    std::vector<screen_text> view = status_view(header, frame, 0, 0, 3);
    EXPECT_EQ(at(view, 3, 1), "R 0   ");
    EXPECT_EQ(at(view, 3, 34), "O 0   ");
    EXPECT_EQ(at(view, 3, 34 + 11 * 15), "O 15   ");
    EXPECT_FALSE(any_on_line_from(view, 3, 34 + 11 * 16));
    // Four chart rows of default points (value 0, kind 0).
    for (int32_t line = 4; line <= 7; ++line) {
        EXPECT_EQ(at(view, line, 34), " 0         ") << line;
        EXPECT_EQ(at(view, line, 34 + 11 * 15), " 0         ") << line;
    }
    EXPECT_EQ(at(view, 8, 34), std::nullopt);
    EXPECT_EQ(at(view, 39, 1), "R 1   ");
    EXPECT_EQ(at(view, 39, 34), "I 0   ");
    EXPECT_EQ(at(view, 75, 1), "R 2   ");

    // Scrolled two columns right: cells 2 to 15 remain.
    view = status_view(header, frame, 2, 0, 3);
    EXPECT_EQ(at(view, 3, 34), "O 2   ");
    EXPECT_EQ(at(view, 3, 34 + 11 * 13), "O 15   ");
    EXPECT_FALSE(any_on_line_from(view, 3, 34 + 11 * 14));
    EXPECT_FALSE(any_on_line_from(view, 4, 34 + 11 * 14));

    // Scrolled one row down: records 1 and 2; the third block has no record but its labels.
    view = status_view(header, frame, 0, 1, 3);
    EXPECT_EQ(at(view, 3, 1), "R 1   ");
    EXPECT_EQ(at(view, 39, 1), "R 2   ");
    EXPECT_EQ(at(view, 75, 1), std::nullopt);
    EXPECT_FALSE(any_on_line_from(view, 75, 34));
    const char* const labels[6] = {"preferred value:",
                                   "actual value:",
                                   "discrepancy:",
                                   "actual value diff:",
                                   "anticipated discrepancy diff:",
                                   "unanticipated discrepancy diff:"};
    for (int32_t block = 0; block < 3; ++block) {
        for (int32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(at(view, 3 + 36 * block + 6 + 2 * k, 1), labels[k]) << block << " " << k;
        }
    }

    // A window of one row block shows one.
    view = status_view(header, frame, 0, 0, 1);
    EXPECT_EQ(at(view, 39, 1), std::nullopt);
    EXPECT_EQ(at(view, 3 + 36 + 6, 1), std::nullopt);
}

TEST(StatusView, ValueRowsShowTheRecordsOfTheirBlocksIndex) {
    status_frame frame = default_net_frame();
    frame.operant_records.resize(1);
    ai::energy_trace_row& operant = frame.operant_records[0];
    operant.value = {1.0f, 1.0f};
    operant.reference = {4.0f, 2.0f};
    operant.difference = {-3.0f, 1.0f};
    operant.reference_change = {0.5f, 1.0f};
    operant.anticipated_change = {0.0f, FLT_MIN};
    operant.unanticipated_change = {-0.25f, 1.0f};
    frame.input_values = {{{0.5f, 1.0f}, {0.0f, 1.0f}}, {{1.0f, 1.0f}, {1.0f, 1.0f}}};
    frame.output_records.resize(1);
    frame.output_records[0].current_value = {0.25f, 1.0f};
    frame.io_records_before = {{{1.0f, 2.0f}}, {{3.0f, 4.0f}, {5.0f, 6.0f}}};
    frame.io_records_after = {{{7.0f, 8.0f}}, {{9.0f, 10.0f}}};

    std::vector<screen_text> view = status_view(status_header{}, frame, 0, 0, 3);
    const char* const operant_cells[6] = {" 1.000000  ", " 2.000000  ", "-3.000000  ",
                                          " 0.500000  ", " 0.000000  ", "-0.250000  "};
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(at(view, 9 + 2 * k, 34), operant_cells[k]) << k;
    }
    // Input and output 0 in the "actual value:" row; input 1 in the next block's.
    EXPECT_EQ(at(view, 11, 45), " 0.500000  ");
    EXPECT_EQ(at(view, 11, 56), " 0.250000  ");
    EXPECT_EQ(at(view, 47, 45), " 1.000000  ");
    EXPECT_EQ(at(view, 47, 56), std::nullopt);
    EXPECT_EQ(at(view, 45, 34), std::nullopt);
    // Record 0's pairs only after the update; record 1's before and after.
    EXPECT_EQ(at(view, 21, 6), std::nullopt);
    EXPECT_EQ(at(view, 21, 27), " 7.000000  ");
    EXPECT_EQ(at(view, 21, 37), " 8.000000  ");
    EXPECT_EQ(at(view, 57, 6), " 3.000000  ");
    EXPECT_EQ(at(view, 57, 16), " 4.000000  ");
    EXPECT_EQ(at(view, 58, 6), " 5.000000  ");
    EXPECT_EQ(at(view, 58, 16), " 6.000000  ");
    EXPECT_EQ(at(view, 57, 27), " 9.000000  ");
    EXPECT_EQ(at(view, 58, 27), std::nullopt);

    // Scrolled one row down, the first block's value rows show index 1; the in/out pairs stay at
    // their records' lines, where the step writes them whatever the scroll position.
    view = status_view(status_header{}, frame, 0, 1, 3);
    EXPECT_EQ(at(view, 9, 34), std::nullopt);
    EXPECT_EQ(at(view, 11, 45), " 1.000000  ");
    EXPECT_EQ(at(view, 21, 6), std::nullopt);
    EXPECT_EQ(at(view, 21, 27), " 7.000000  ");
    EXPECT_EQ(at(view, 57, 6), " 3.000000  ");
    EXPECT_EQ(at(view, 57, 27), " 9.000000  ");

    // A grid of one row block: the second block's labels and values go, the step's rows stay.
    view = status_view(status_header{}, frame, 0, 0, 1);
    EXPECT_EQ(at(view, 45, 1), std::nullopt);
    EXPECT_EQ(at(view, 47, 45), std::nullopt);
    EXPECT_EQ(at(view, 57, 6), " 3.000000  ");
    EXPECT_EQ(at(view, 57, 27), " 9.000000  ");
}

ai::energy_term_record term(float first, float second, float difference, float energy) {
    ai::energy_term_record record;
    record.first = {first, 1.0f};
    record.second = {second, 1.0f};
    record.difference = {difference, 1.0f};
    record.term = energy;
    return record;
}

TEST(StatusView, TracePanelsShowAnEntrysItemsForTheFirstTwoOperantRecords) {
    ai::energy_trace_table trace;
    trace.rows.resize(3);
    trace.rows[0].columns = {{term(1, 2, 3, 4)}, {term(9, 9, 9, 9), term(-1, -2, -3, -4)}};
    trace.rows[1].columns = {{term(5, 6, 7, 8)}};
    // A third record is not shown.
    trace.rows[2].columns = {{term(0.125f, 0, 0, 0)}};

    status_frame frame;
    frame.panels[0] = quindel::make_trace_panel(trace, 0, 0, 0);
    quindel::fill_update_panels(trace, frame.panels);
    const std::vector<screen_text> view = status_view(status_header{}, frame, 0, 0, 3);

    // Entry 0 before the update at (0, 0) and after it at (1, 0): row 0's item, then row 1's.
    const int32_t cells[4] = {50, 60, 70, 80};
    const char* const row0[4] = {" 1.000000 ", " 2.000000 ", " 3.000000 ", " 4.000000 "};
    const char* const row1[4] = {" 5.000000 ", " 6.000000 ", " 7.000000 ", " 8.000000 "};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(at(view, 21, cells[j]), row0[j]);
        EXPECT_EQ(at(view, 22, cells[j]), row1[j]);
        EXPECT_EQ(at(view, 21, cells[j] + 40), row0[j]);
    }
    EXPECT_EQ(at(view, 23, 50), std::nullopt);
    // Entry 1 at (0, 1): row 0's two items (row 1 has no entry 1).
    EXPECT_EQ(at(view, 57, 50), " 9.000000 ");
    EXPECT_EQ(at(view, 58, 80), "-4.000000 ");
    EXPECT_EQ(at(view, 59, 50), std::nullopt);
    // Entries beyond the trace's show nothing.
    EXPECT_FALSE(any_on_line_from(view, 57, 90));
    // The panels stand where the step put them, also in a grid of one row block.
    EXPECT_EQ(at(status_view(status_header{}, frame, 0, 0, 1), 57, 50), " 9.000000 ");
    for (const screen_text& text : view) {
        EXPECT_EQ(text.text.find("0.125"), std::string::npos) << text.line << " " << text.column;
    }
}

// --- the redraw of a stepped controller

using StatusRedraw = controller_test::ServedController;

TEST_F(StatusRedraw, ARedrawShowsWhatTheStepPublished) {
    // Before any step nothing of the net is published: the grid is empty.
    step();
    quindel::scroll_column = 0;
    quindel::scroll_row = 0;
    with_controller([](QuindelController_Server& c) {
        c.published_frame = quindel::status_frame{};
        c.force_redraw = true;
    });
    redraw();
    EXPECT_EQ(at(controller().status_texts, 3, 1), std::nullopt);
    EXPECT_EQ(at(controller().status_texts, 1, 1), "step: 0 complete");

    session().steps(11);
    redraw();
    const std::vector<screen_text>& view = controller().status_texts;
    EXPECT_EQ(at(view, 1, 1), "step: 11 complete");
    EXPECT_EQ(at(view, 1, 30), "mode: MODE_LEARN");
    EXPECT_EQ(at(view, 3, 1), "R 0   ");
    EXPECT_EQ(at(view, 3, 34), "O 0   ");
    EXPECT_EQ(at(view, 39, 34), "I 0   ");
    // The stage flags' input values, 0 in the warm-up, and the operant's reference -1.
    EXPECT_EQ(at(view, 11, 45), " 0.000000  ");
    EXPECT_EQ(at(view, 11, 34), "-1.000000  ");
}

TEST_F(StatusRedraw, AGridResizedToOtherRowBlocksIsDrawnAgainAtTheSamePosition) {
    session().steps(11);
    quindel::scroll_column = 0;
    quindel::scroll_row = 0;
    redraw();
    EXPECT_EQ(at(controller().status_texts, 39, 1), "R 1   ");
    // Nothing changed: no redraw (the texts stay those of the last one).
    with_controller([](QuindelController_Server& c) { c.status_texts.clear(); });
    redraw();
    EXPECT_TRUE(controller().status_texts.empty());

    // A terminal of one row block.
    quindel::grid_page_rows = 1;
    redraw();
    quindel::grid_page_rows = quindel::full_grid_page_rows;
    EXPECT_EQ(at(controller().status_texts, 3, 1), "R 0   ");
    EXPECT_EQ(at(controller().status_texts, 39, 1), std::nullopt);
    redraw();
    EXPECT_EQ(at(controller().status_texts, 39, 1), "R 1   ");
}

}  // namespace
