// What the status screen shows and where: the texts of one redraw, composed from the data that
// the controller's step has published, as (line, column, text) placements on the status window.
//
// The window (a pad of status_window_rows × status_window_columns) is laid out as:
// - line 1: "step: N complete" (or " in process") at column 1, "mode: MODE_LEARN" (or
//   "MODE_PREDICT") at column 30 and the message of a display state ("MODE SWITCHING",
//   "NET LOADED", "NET SAVED", or "NET NOT SAVED" after a save that failed) at column 50;
// - from line 3 on, one row block of 36 lines for each of the grid's page rows (as many as fit
//   the terminal, up to 3), each showing one index r (the scroll row plus the block's number):
//   - its first line: "R r   " at column 1, then the labels of up to 16 chart columns ("I n   "
//     for a record of input cells, "O n   " for output cells, n counted from the scroll column)
//     11 characters apart from column 34;
//   - the next four lines: the chart cells of display record r, drawn from copies of the status
//     points; sub-record labels ("1.   ", "2.   ", ...) two lines apart at column 1;
//   - six value rows two lines apart from the block's seventh line, labelled at column 1
//     ("preferred value:", "actual value:", "discrepancy:", "actual value diff:",
//     "anticipated discrepancy diff:", "unanticipated discrepancy diff:"), with the six pairs of
//     operant record r at column 34, and the input value and the current output value of input
//     and output r in the "actual value:" row at columns 45 and 56;
//   - from the block's nineteenth line, the rows that the step writes, which neither scroll nor
//     depend on the grid's page rows (they stand in each of the window's three blocks): the
//     (key, level) pairs of in/out record b (the block's own number b, not r), one pair per
//     line, as they were before this step's update at columns 6 and 16 (from record 1 on) and
//     after it at columns 27 and 37; and the energy-trace panels of the row block: for the first
//     two operant records, one entry's items (the values of its three pairs and its term), one
//     item per line in four columns 10 characters apart, at column 50 + 40 × the column block.
//     Entry 0 as it was before the update sits in column block 0 of row block 0; after the
//     update, entries 0 to 8 sit at (column block, row block) (1, 0), (0, 1), (1, 1), (2, 1),
//     (3, 1), (0, 2), (1, 2), (2, 2), (3, 2).
// Numbers take 11 characters ("%-08.6f", with a leading space when not negative, padded with
// spaces and cut to the cell); chart cells use "%.0f", "%.3g" or "%-08.6f" by their kind.
//
// Thread safety: pure functions of their arguments; status_points is built before main and
// only read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/cells/energy_levels.h"
#include "net/net_value_access.h"
#include "persistence/chart_records.h"

namespace quindel {

// The status window: a pad of this size, which the terminal shows through a viewport of its own
// size, and the row blocks and column blocks of its grid at full size.
inline constexpr int32_t status_window_columns = 319;
inline constexpr int32_t status_window_rows = 127;
inline constexpr int32_t full_grid_page_rows = 3;
inline constexpr int32_t full_grid_columns = 8;

// The grid's blocks: row blocks of 36 lines (the page that Page Up and Page Down move by) and
// column blocks of 33 characters (Home and End move by those beyond four).
struct status_grid {
    int32_t page_rows = full_grid_page_rows;
    int32_t columns = full_grid_columns;
};

// The blocks that fit a terminal of the size: one column block, and one more for each of the
// widths 73, 106, ..., 271 (40 + 33k) that fits its columns; one row block, and one more for
// each of the heights 87 and 123 (51 + 36k) that fits its lines. 8 and 3 at 319 × 127 or more;
// a terminal below 40 × 51 still has one of each.
status_grid grid_for_terminal(int32_t columns, int32_t lines);

// The chart points from which the grid's cells are drawn: 16 default points, built before main
// after the data file and freed at exit.
inline constexpr int32_t status_point_count = 16;
extern std::vector<ai::CHART_DATA_POINT> status_points;

// The parameters of the display records that the step fills: columns and rows of a record's
// chart.
inline constexpr int32_t display_record_columns = 16;
inline constexpr int32_t display_record_rows = 4;

// One energy-trace panel: an entry's items for the first two operant records, and where it sits.
struct trace_panel {
    int32_t column_block = 0;
    int32_t row_block = 0;
    std::array<ai::energy_trace_column, 2> items;
};

// The panels: the one of the step's start, then the nine of its update.
inline constexpr int32_t trace_panel_count = 10;

// The panel of the trace's entry at the given blocks: entry `entry` of rows 0 and 1 of the trace
// (nothing for a row or an entry that the trace does not have).
trace_panel make_trace_panel(const ai::energy_trace_table& trace, int32_t entry,
                             int32_t column_block, int32_t row_block);

// The panels that the step's update publishes: entries 0 to 8 at their blocks.
void fill_update_panels(const ai::energy_trace_table& trace,
                        std::array<trace_panel, trace_panel_count>& panels);

// What the step has published for the screen; the redraw reads nothing else of the controller's
// data.
struct status_frame {
    ai::display_records display_records;
    std::vector<ai::energy_trace_row> operant_records;  // the six pairs of each (no columns)
    std::vector<ai::input_value_record> input_values;
    std::vector<ai::output_value_record> output_records;
    std::vector<ai::energy_level_pairs> io_records_before;
    std::vector<ai::energy_level_pairs> io_records_after;
    std::array<trace_panel, trace_panel_count> panels;
};

// The header's state: the step's number and whether it is complete, the mode, the controller's
// state, and whether the last save failed.
struct status_header {
    int32_t step_number = 0;
    bool step_complete = true;
    int32_t mode = 1;
    int32_t state = 0;
    bool net_not_saved = false;
};

struct screen_text {
    int32_t line = 0;
    int32_t column = 0;
    std::string text;
    bool operator==(const screen_text&) const = default;
};

// The number in its 11-character cell: " %-08.6f" when not negative, else "%-08.6f".
std::string value_cell(float value);
// The chart cell of the kind: 0 "%.0f", 3 "%.3g", any other "%-08.6f"; a leading space when not
// negative; 11 characters.
std::string chart_cell(float value, int32_t kind);

// Every text of one redraw, in drawing order, with the grid's row blocks for `page_rows`. The
// scroll position is at least 0 (the redraw corrects it first).
std::vector<screen_text> status_view(const status_header& header, const status_frame& frame,
                                     int32_t scroll_column, int32_t scroll_row, int32_t page_rows);

}  // namespace quindel
