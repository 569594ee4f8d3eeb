#include "controller/status_view.h"

#include <algorithm>
#include <cstdio>

#include "controller/controller_states.h"
#include "runtime/static_order.h"

namespace quindel {

// Sized status_point_count at construction; put_chart indexes it by the scrolled cell number and
// stops at its end.
std::vector<ai::CHART_DATA_POINT> status_points
    QUINDEL_INIT_ORDER(QUINDEL_INIT_STATUS_POINTS)(status_point_count);

namespace {

// The header.
constexpr int32_t header_line = 1;
constexpr int32_t step_column = 1;
constexpr int32_t mode_column = 30;
constexpr int32_t message_column = 50;

// The row blocks and what lies where inside one.
constexpr int32_t grid_top = 3;
constexpr int32_t block_lines = 36;
constexpr int32_t label_column = 1;
constexpr int32_t grid_left = 34;
constexpr int32_t cell_width = 11;
constexpr int32_t chart_offset = 1;
constexpr int32_t chart_rows_shown = 4;
constexpr int32_t sub_record_spacing = 2;
constexpr int32_t value_rows_offset = 6;
constexpr int32_t value_row_spacing = 2;
constexpr int32_t pairs_offset = 18;

// The in/out records' pairs: before the update (key, level), after it.
constexpr int32_t before_key_column = 6;
constexpr int32_t before_level_column = 16;
constexpr int32_t after_key_column = 27;
constexpr int32_t after_level_column = 37;

// The energy-trace panels.
constexpr int32_t panel_left = 50;
constexpr int32_t panel_width = 40;
constexpr int32_t panel_cell_width = 10;

// The value rows' labels, in the order of an operant record's six pairs.
constexpr std::array<const char*, 6> value_row_labels = {"preferred value:",
                                                         "actual value:",
                                                         "discrepancy:",
                                                         "actual value diff:",
                                                         "anticipated discrepancy diff:",
                                                         "unanticipated discrepancy diff:"};
// Index into value_row_labels; the input and output values are added beside this row's operant
// value.
constexpr int32_t actual_value_row = 1;

// Where the update's entries 0 to 8 sit: (column block, row block).
constexpr std::array<std::array<int32_t, 2>, 9> update_panel_blocks = {
    {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}};

// The display record's source that shows input cells.
constexpr int32_t input_source = 0;

// The grid's first blocks and the sizes of the blocks added to them: the first column block with
// the labels left of it takes 40 characters and every further one 33; the first row block with
// the header above it and the margin below takes 51 lines and every further one 36.
constexpr int32_t first_block_columns = 40;
constexpr int32_t column_block_width = 33;
constexpr int32_t first_block_lines = 51;

// How many of the blocks, up to `most`, fit the room: the first with `first`, each further one
// with `each` more.
int32_t blocks_that_fit(int32_t room, int32_t first, int32_t each, int32_t most) {
    // Always at least one block, even when the room is smaller than `first`; with room 120, first
    // 40 and each 33 the sums 73 and 106 fit but 139 does not, giving 3.
    int32_t blocks = 1;
    while (blocks < most && first + each * blocks <= room) {
        ++blocks;
    }
    return blocks;
}

// The text padded with spaces, or cut, to the width.
std::string fitted(std::string text, int32_t width) {
    // resize pads with spaces when the text is short and truncates it when long, so every cell
    // covers exactly its width.
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

std::string formatted(const char* format, float value) {
    char buffer[64];
    // Output longer than the 63 characters the buffer holds is truncated by snprintf.
    std::snprintf(buffer, sizeof buffer, format, static_cast<double>(value));
    return buffer;
}

// The format with a leading space when the value is not negative (NaN included).
std::string signed_cell(const char* format, float value, int32_t width) {
    const std::string text = formatted(format, value);
    // For example, 0.5 with "%-08.6f" gives "0.500000", becomes " 0.500000" and is padded to 11 as
    // " 0.500000  ", while -0.5 keeps its sign in the first column; so digits line up across
    // signs.
    return fitted(value < 0.0f ? text : " " + text, width);
}

// Null for any other state, and put_header then leaves the message column empty.
const char* display_message(int32_t state, bool net_not_saved) {
    switch (state) {
        case NET_LOADED:
            return "NET LOADED";
        case NET_SAVED:
            return net_not_saved ? "NET NOT SAVED" : "NET SAVED";
        case MODE_SWITCHING:
            return "MODE SWITCHING";
        default:
            return nullptr;
    }
}

float ratio(const ai::cell_value& value) {
    return ai::cell_value_ratio(value);
}

// Gathers texts in drawing order; take moves the list out, which leaves the builder's list in a
// moved-from state.
class view_builder {
  public:
    void put(int32_t line, int32_t column, std::string text) {
        texts_.push_back({line, column, std::move(text)});
    }
    void value(int32_t line, int32_t column, float v) { put(line, column, value_cell(v)); }
    std::vector<screen_text> take() { return std::move(texts_); }

  private:
    std::vector<screen_text> texts_;
};

void put_header(view_builder& view, const status_header& header) {
    view.put(header_line, step_column,
             "step: " + std::to_string(header.step_number) +
                 (header.step_complete ? " complete" : " in process"));
    view.put(header_line, mode_column,
             std::string("mode: ") + (header.mode == MODE_LEARN ? "MODE_LEARN" : "MODE_PREDICT"));
    // Any mode other than MODE_LEARN is shown as MODE_PREDICT on the line above.
    if (const char* message = display_message(header.state, header.net_not_saved)) {
        view.put(header_line, message_column, message);
    }
}

// The record's label, its column labels, its chart cells and its sub-record labels.
void put_chart(view_builder& view, const ai::display_record& record, int32_t top, int32_t index,
               int32_t scroll_column) {
    view.put(top, label_column, "R " + std::to_string(index) + "   ");
    const char* kind = record.numbers[1] == input_source ? "I " : "O ";
    // Both counts come from the record and are clamped, so a negative or oversized value cannot
    // put cells outside the block's columns or into the value rows below.
    const int32_t columns = std::clamp(record.numbers[2], 0, display_record_columns);
    const int32_t rows = std::clamp(record.numbers[3], 0, chart_rows_shown);
    for (int32_t c = 0; c < columns; ++c) {
        const int32_t cell = scroll_column + c;
        // With scroll_column near the end of status_points, fewer columns than the record asks for
        // are shown.
        if (cell >= static_cast<int32_t>(status_points.size())) {
            break;
        }
        const int32_t x = grid_left + cell_width * c;
        view.put(top, x, kind + std::to_string(cell) + "   ");
        for (int32_t row = 0; row < rows; ++row) {
            const ai::CHART_DATA_POINT point = status_points[cell];
            view.put(top + chart_offset + row, x,
                     chart_cell(ratio(point.value), point.flag_byte_1));
        }
    }
    const int32_t sub_records = static_cast<int32_t>(record.lines.size());
    // The bound stops labels before the value rows: 2*s < 5 allows s = 0, 1 and 2, so at most
    // three labels, at lines top+1, top+3 and top+5.
    for (int32_t s = 0; s < sub_records && sub_record_spacing * s < value_rows_offset - 1; ++s) {
        view.put(top + chart_offset + sub_record_spacing * s, label_column,
                 std::to_string(s + 1) + ".   ");
    }
}

// Labels are always drawn, and values only where a record exists at this index, so a block past
// the data still shows its six labels with empty cells.
void put_value_rows(view_builder& view, const status_frame& frame, int32_t top, int32_t index) {
    for (int32_t k = 0; k < static_cast<int32_t>(value_row_labels.size()); ++k) {
        view.put(top + value_rows_offset + value_row_spacing * k, label_column,
                 value_row_labels[k]);
    }
    const std::size_t at = static_cast<std::size_t>(index);
    if (at < frame.operant_records.size()) {
        const ai::energy_trace_row& record = frame.operant_records[at];
        const ai::cell_value* pairs[6] = {&record.value,
                                          &record.reference,
                                          &record.difference,
                                          &record.reference_change,
                                          &record.anticipated_change,
                                          &record.unanticipated_change};
        for (int32_t k = 0; k < 6; ++k) {
            view.value(top + value_rows_offset + value_row_spacing * k, grid_left,
                       ratio(*pairs[k]));
        }
    }
    // Line top+8: the operant value sits at grid_left, the input value one cell (11 columns) to
    // its right and the output's current value two cells to its right.
    const int32_t actual_line = top + value_rows_offset + value_row_spacing * actual_value_row;
    if (at < frame.input_values.size()) {
        view.value(actual_line, grid_left + cell_width, ratio(frame.input_values[at].input));
    }
    if (at < frame.output_records.size()) {
        view.value(actual_line, grid_left + 2 * cell_width,
                   ratio(frame.output_records[at].current_value));
    }
}

// Draws one record's pairs one per line from top+18; an index past the records draws nothing.
void put_pairs(view_builder& view, const std::vector<ai::energy_level_pairs>& records,
               std::size_t index, int32_t top, int32_t key_column, int32_t level_column) {
    if (index >= records.size()) {
        return;
    }
    const ai::energy_level_pairs& pairs = records[index];
    // Lines stop before block_lines, so at most 36 - 18 = 18 pairs are drawn and the next block's
    // lines stay untouched.
    for (int32_t p = 0; p < static_cast<int32_t>(pairs.size()) && pairs_offset + p < block_lines;
         ++p) {
        view.value(top + pairs_offset + p, key_column, pairs[p].key);
        view.value(top + pairs_offset + p, level_column, pairs[p].level);
    }
}

// Panels are placed by their own blocks, 40 columns apart from column 50, and not by the scroll
// position.
void put_panel(view_builder& view, const trace_panel& panel) {
    const int32_t top = grid_top + block_lines * panel.row_block;
    const int32_t left = panel_left + panel_width * panel.column_block;
    // The line count runs on across all of the panel's columns, so their items are stacked one
    // below another and the panel stops at 18 items in all.
    int32_t line = pairs_offset;
    for (const ai::energy_trace_column& items : panel.items) {
        for (const ai::energy_term_record& item : items) {
            if (line >= block_lines) {
                return;
            }
            // The first three cells are ratios of cell values; the fourth is the term, shown as
            // stored. Each is 10 wide, so " 0.500000" gets one space of padding.
            const float cells[4] = {ratio(item.first), ratio(item.second), ratio(item.difference),
                                    item.term};
            for (int32_t j = 0; j < 4; ++j) {
                view.put(top + line, left + panel_cell_width * j,
                         signed_cell("%-08.6f", cells[j], panel_cell_width));
            }
            ++line;
        }
    }
}

}  // namespace

// Eleven characters wide, the spacing between grid columns.
std::string value_cell(float value) {
    return signed_cell("%-08.6f", value, cell_width);
}

std::string chart_cell(float value, int32_t kind) {
    // Kind 0 shows a whole number (3.0 as " 3"), kind 3 three significant digits, and any other
    // kind six decimals.
    const char* format = kind == 0 ? "%.0f" : kind == 3 ? "%.3g" : "%-08.6f";
    return signed_cell(format, value, cell_width);
}

// For example, 60 lines give one row block, since 51 + 36 = 87 does not fit, while 90 lines give
// two.
status_grid grid_for_terminal(int32_t columns, int32_t lines) {
    status_grid grid;
    grid.columns =
        blocks_that_fit(columns, first_block_columns, column_block_width, full_grid_columns);
    grid.page_rows = blocks_that_fit(lines, first_block_lines, block_lines, full_grid_page_rows);
    return grid;
}

// Takes the entry-th column of each trace row, up to the panel's row count; rows missing from the
// trace, or too short to have that entry, leave that item default-constructed.
trace_panel make_trace_panel(const ai::energy_trace_table& trace, int32_t entry,
                             int32_t column_block, int32_t row_block) {
    trace_panel panel;
    panel.column_block = column_block;
    panel.row_block = row_block;
    for (std::size_t row = 0; row < panel.items.size() && row < trace.rows.size(); ++row) {
        const auto& columns = trace.rows[row].columns;
        if (static_cast<std::size_t>(entry) < columns.size()) {
            panel.items[row] = columns[entry];
        }
    }
    return panel;
}

// Entries 0 to 8 go to panels 1 to 9 and panel 0 is left as it was, so trace_panel_count must be
// at least 10.
void fill_update_panels(const ai::energy_trace_table& trace,
                        std::array<trace_panel, trace_panel_count>& panels) {
    for (int32_t entry = 0; entry < static_cast<int32_t>(update_panel_blocks.size()); ++entry) {
        panels[entry + 1] = make_trace_panel(trace, entry, update_panel_blocks[entry][0],
                                             update_panel_blocks[entry][1]);
    }
}

std::vector<screen_text> status_view(const status_header& header, const status_frame& frame,
                                     int32_t scroll_column, int32_t scroll_row, int32_t page_rows) {
    view_builder view;
    put_header(view, header);
    // Block b shows record scroll_row + b, so with scroll_row 2 the first visible block holds
    // chart and value rows for record 2.
    for (int32_t block = 0; block < page_rows; ++block) {
        const int32_t top = grid_top + block_lines * block;
        const int32_t index = scroll_row + block;
        if (index < static_cast<int32_t>(frame.display_records.charts.size())) {
            put_chart(view, frame.display_records.charts[index], top, index, scroll_column);
        }
        put_value_rows(view, frame, top, index);
    }
    // The step's rows sit at their records' lines whatever the scroll position and however many
    // row blocks the grid has: block b holds in/out record b, as far as the window reaches.
    for (int32_t block = 0; block < full_grid_page_rows; ++block) {
        const int32_t top = grid_top + block_lines * block;
        const std::size_t record = static_cast<std::size_t>(block);
        // Record 0 has no before-pairs drawn; its after-pairs are still shown.
        if (record >= 1) {
            put_pairs(view, frame.io_records_before, record, top, before_key_column,
                      before_level_column);
        }
        put_pairs(view, frame.io_records_after, record, top, after_key_column, after_level_column);
    }
    // Texts beyond the pad are dropped by show_status_texts, so panels and pairs below the window
    // simply do not appear.
    for (const trace_panel& panel : frame.panels) {
        put_panel(view, panel);
    }
    return view.take();
}

}  // namespace quindel
