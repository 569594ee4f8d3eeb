// The chart records: a chart (`ai::CHART_DATA_STRUCT`) holds lines (`ai::CHART_LINE_STRUCT`), a
// line holds rows of points (`ai::CHART_DATA_POINT`), and `ai::CHART_DATA_STRUCT_A` holds charts
// with two further numbers. The fields are named by their place and type only; what they mean
// to a chart is up to the chart's user. The status screen keeps default points and copies them
// for display; the records' save bodies are in chart_record_serialization.h.
//
// A copy copies every field (the value list element by element). Thread safety: plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/cell_value.h"

namespace ai {

// Two cell values of one point of a correlation.
struct corr_point {
    cell_value first;
    cell_value second;
};

// One point of a chart. Default: the integer field -1, every cell value empty {0, FLT_MIN}, every
// flag byte 0, no listed values.
struct CHART_DATA_POINT {
    int32_t integer_field = -1;
    cell_value value;
    corr_point correlation;
    cell_value further_values[2];
    cell_value further_value;
    uint8_t flag_byte_1 = 0;
    uint8_t flag_byte_2 = 0;
    uint8_t flag_byte_3 = 0;
    uint8_t flag_byte_4 = 0;
    cell_value second_value;
    std::vector<cell_value> value_list;
    cell_value third_value;
    uint8_t flag_byte_5 = 0;
    uint8_t flag_byte_6 = 0;
};

// The rows of points of one chart line.
struct CHART_LINE_STRUCT {
    std::vector<std::vector<CHART_DATA_POINT>> rows;
};

// A chart: its lines, its name and four numbers.
struct CHART_DATA_STRUCT {
    std::vector<CHART_LINE_STRUCT> lines;
    std::string name;
    int32_t numbers[4] = {};
};

// Charts with two further numbers.
struct CHART_DATA_STRUCT_A {
    std::vector<CHART_DATA_STRUCT> charts;
    int32_t numbers[2] = {};
};

}  // namespace ai
