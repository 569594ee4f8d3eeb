/*
 * Defines the controller's data log, which is built in its slot of the static initialization
 * order. Also formats the lines written to the data and test-series logs through a string stream,
 * with each field followed by a tab and the line ended by a newline.
 */
#include "controller/data_files.h"

#include <limits>
#include <sstream>

#include "runtime/static_order.h"

namespace quindel {

myLog controller_data_log
    QUINDEL_INIT_ORDER(QUINDEL_INIT_CONTROLLER_DATA_LOG)(controller_data_file_name);

namespace {

// The outputs whose predictions a data line shows.
constexpr int32_t data_line_fields = 3;

}  // namespace

std::string data_line(const ai::cell_value_list& predictions) {
    std::ostringstream line;
    const int32_t count = predictions.size();
    for (int32_t i = 0; i < data_line_fields; ++i) {
        // Past the list's end the field becomes a quiet NaN, so a one-output net gives its value
        // and then two NaN fields.
        const float value = i < count ? ai::cell_value_ratio(*predictions.at_uncached(i))
                                      : std::numeric_limits<float>::quiet_NaN();
        line << value << '\t';
    }
    line << '\n';
    return line.str();
}

std::string test_series_line(const test_series_fields& fields) {
    std::ostringstream line;
    for (float input : fields.inputs) {
        line << input << '\t';
    }
    line << fields.operant_value << '\t' << fields.reference_level << '\t' << fields.raised << '\t'
         << fields.right_turn_total << '\t' << '\n';
    return line.str();
}

}  // namespace quindel
