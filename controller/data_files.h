// The controller's two text files in the working directory, and the lines it writes to them:
// - the data file "quindel_controller.data", one per process, truncated at every start: one line
//   per step that runs the main work or a recovery, with the predicted values of outputs 0, 1
//   and 2;
// - one test-series file per controller, "testseries <time>.txt": one line per main step with
//   the step's inputs, its reference level and its turn total.
// Both are logs: each begins with the log header and ends with the log footer. Numbers are
// written in the standard stream's default float format (up to six significant digits); every
// field is followed by a tab; the logs store each line end as CR LF.
//
// Thread safety: the data lines come from the controller's step only (under its locks); the
// formatting functions are pure.
#pragma once

#include <string>

#include "controller/controller_rings.h"
#include "net/net_value_access.h"
#include "runtime/my_log.h"

namespace quindel {

inline constexpr const char* controller_data_file_name = "quindel_controller.data";

// The data file, built before main in its place of the static order and closed with its footer
// at exit.
extern myLog controller_data_log;

// A data line: the values (sum ÷ weight) of the first three predictions, each followed by a tab,
// then the line end. A prediction the list does not have (a net with fewer than three outputs)
// is written as "nan".
std::string data_line(const ai::cell_value_list& predictions);

// What a test-series line tells of one main step.
struct test_series_fields {
    input_record inputs{};  // the stage flags A, B, C, then five zeros
    float operant_value = 0.0f;
    float reference_level = 0.0f;
    bool raised = false;  // the step raised the reference level or saw a new maximum
    float right_turn_total = 0.0f;
};

// A test-series line: the eight inputs, the operant value, the reference level, raised as 0 or
// 1 and the right-turn total, each followed by a tab, then the line end.
std::string test_series_line(const test_series_fields& fields);

}  // namespace quindel
