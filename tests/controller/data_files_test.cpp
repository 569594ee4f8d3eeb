// The controller's data file and test-series file: the lines' formats, and which steps write
// them, seen in the files of a controller stepped by a scene of ours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "controller/data_files.h"
#include "tests/controller/served_controller.h"

namespace {

using controller_test::file_bytes;
using controller_test::ServedController;

TEST(DataLine, ShowsTheFirstThreePredictionsAndNanForOutputsTheNetLacks) {
    const struct {
        std::vector<ai::cell_value> predictions;
        const char* line;
    } cases[] = {
        {{}, "nan\tnan\tnan\t\n"},
        {{{0.0f, FLT_MIN}}, "0\tnan\tnan\t\n"},
        {{{0.5f, 1.0f}, {-3.0f, 2.0f}}, "0.5\t-1.5\tnan\t\n"},
        // Six significant digits, the shorter of fixed and scientific; a fourth is not shown.
        {{{1.0f, 3.0f}, {1.0e6f, 1.0f}, {-2.0e-7f, 1.0f}, {9.0f, 1.0f}},
         "0.333333\t1e+06\t-2e-07\t\n"},
    };
    for (const auto& c : cases) {
        ai::cell_value_list list;
        for (const ai::cell_value& value : c.predictions) {
            list.push_back(value);
        }
        EXPECT_EQ(quindel::data_line(list), c.line);
        list.clear();
    }
}

TEST(TestSeriesLine, ShowsInputsOperantLevelRaisedAndRightTurnTotal) {
    quindel::test_series_fields fields;
    fields.inputs = {1.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0};
    fields.operant_value = 0.0f;
    fields.reference_level = -0.99f;
    fields.raised = true;
    fields.right_turn_total = 0.22222222f;
    EXPECT_EQ(quindel::test_series_line(fields),
              "1\t0\t1\t0\t0\t0\t0\t0\t0\t-0.99\t1\t0.222222\t\n");
}

// --- the files of a stepped controller ---

// The lines of a log file after its header (the "DATE: " line and an empty line), without their
// line ends; each line must end in CR LF.
std::vector<std::string> lines_after_header(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF: " << bytes.substr(at);
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    if (lines.size() < 2 || lines[0].rfind("DATE: ", 0) != 0 || !lines[1].empty()) {
        ADD_FAILURE() << "no header: " << bytes;
        return {};
    }
    return std::vector<std::string>(lines.begin() + 2, lines.end());
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
        fields.push_back(line.substr(at, tab - at));
    }
    EXPECT_EQ(at, line.size()) << "a field without its tab: " << line;
    return fields;
}

// A controller served to a scene, with the data file opened afresh in the session's directory.
class DataFiles : public ServedController {
  protected:
    void SetUp() override {
        ServedController::SetUp();
        quindel::controller_data_log.openLog(quindel::controller_data_file_name);
    }

    std::vector<std::string> data_lines() {
        return lines_after_header(file_bytes(quindel::controller_data_file_name));
    }

    std::vector<std::string> series_lines() {
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.path().filename().string().rfind("testseries ", 0) == 0) {
                return lines_after_header(file_bytes(entry.path().string()));
            }
        }
        ADD_FAILURE() << "no test-series file";
        return {};
    }

    // Field n (from 1) of the last test-series line.
    std::string last_series_field(std::size_t n) {
        const std::vector<std::string> lines = series_lines();
        if (lines.empty()) {
            return "";
        }
        const std::vector<std::string> fields = fields_of(lines.back());
        return n >= 1 && n <= fields.size() ? fields[n - 1] : "";
    }

    // Expects the files to have grown by the lines since the last call.
    void expect_grown_by(std::size_t data, std::size_t series, const char* what) {
        const std::size_t data_now = data_lines().size();
        const std::size_t series_now = series_lines().size();
        EXPECT_EQ(data_now - data_count_, data) << what;
        EXPECT_EQ(series_now - series_count_, series) << what;
        data_count_ = data_now;
        series_count_ = series_now;
    }

  private:
    std::size_t data_count_ = 0;
    std::size_t series_count_ = 0;
};

TEST_F(DataFiles, EveryStepOfTheDefaultNetWritesBothLines) {
    steps(12);
    EXPECT_EQ(data_lines(), std::vector<std::string>(12, "0\tnan\tnan\t"));
    const std::vector<std::string> series = series_lines();
    ASSERT_EQ(series.size(), 12u);
    EXPECT_EQ(series.front(), "0\t0\t0\t0\t0\t0\t0\t0\t0\t-1\t0\t0\t");
}

TEST_F(DataFiles, PressesAndDisplayStatesWriteNoLineARecoveryWritesBoth) {
    steps(12);
    expect_grown_by(12, 12, "the first twelve steps");

    // A save press, and its message for as long as it shows.
    scene().buttons[save_button] = true;
    step();
    scene().buttons[save_button] = false;
    steps(12);
    expect_grown_by(0, 0, "a save and its message");
    redraw();
    step();
    expect_grown_by(1, 1, "the step after the message");

    // A mode switch.
    scene().buttons[predict_button] = true;
    step();
    scene().buttons[predict_button] = false;
    expect_grown_by(0, 0, "a predict press");
    for (int k = 0; k < 10; ++k) {
        step();
        redraw();
    }
    expect_grown_by(0, 0, "the mode switch's message");
    scene().buttons[learn_button] = true;
    step();
    scene().buttons[learn_button] = false;
    for (int k = 0; k < 10; ++k) {
        step();
        redraw();
    }
    expect_grown_by(0, 0, "a learn press and its message");

    // A right turn from level 0 ends at once; the recovery steps that follow write both lines
    // (the test-series line comes before the recovery in the main work).
    step();
    expect_grown_by(1, 1, "the message's end");
    command(9);
    step();
    ASSERT_EQ(controller().controller_state, 5);
    expect_grown_by(1, 1, "the turn's end");
    steps(3);
    EXPECT_EQ(controller().controller_state, 5);
    expect_grown_by(3, 3, "three recovery steps");
}

TEST_F(DataFiles, CommandsFourAndSixShowInTheReferenceLevel) {
    steps(10);
    const struct {
        int32_t command;
        const char* reference;
        const char* raised;
    } cases[] = {
        {6, "-0.99", "1"},  // raised, a new maximum
        {4, "-1", "0"},     // lowered
        {6, "-0.99", "1"},  // raised again to the maximum: raised by the command
        {6, "-0.98", "1"}, {4, "-0.99", "0"},
    };
    for (const auto& c : cases) {
        command(c.command);
        step();
        EXPECT_EQ(last_series_field(10), c.reference) << c.command;
        EXPECT_EQ(last_series_field(11), c.raised) << c.command;
    }
    // Without a command nothing is raised and the level stays.
    step();
    EXPECT_EQ(last_series_field(10), "-0.99");
    EXPECT_EQ(last_series_field(11), "0");
}

TEST_F(DataFiles, FourRightTurnEndingsCycleTheFlagsAndRaiseTheLevelInTheLines) {
    steps(10);
    const char* const flags_after[4][3] = {
        {"1", "0", "0"}, {"0", "1", "0"}, {"0", "0", "1"}, {"0", "0", "0"}};
    for (int ending = 0; ending < 4; ++ending) {
        // A right turn that holds for a step, then ends in the step that began turning right.
        command(9);
        with_controller(
            [](QuindelController_Server& c) { c.action_table.set_action_level(2, 0.1f); });
        step();
        with_controller(
            [](QuindelController_Server& c) { c.action_table.set_action_level(2, 0.0f); });
        step();
        ASSERT_EQ(controller().controller_state, 5) << ending;
        // The first recovery step's line shows the flags and the level after the ending.
        step();
        for (std::size_t flag = 0; flag < 3; ++flag) {
            EXPECT_EQ(last_series_field(1 + flag), flags_after[ending][flag])
                << "ending " << ending << ", flag " << flag;
        }
        EXPECT_EQ(last_series_field(10), ending < 3 ? "-1" : "-0.99") << ending;
        // Two steps began turning right in each ending, each adding (1/300) × 33.333332.
        const double total = std::atof(last_series_field(12).c_str());
        EXPECT_NEAR(total, 2.0 * (ending + 1) / 9.0, 1e-5) << ending;
        steps(14);
        ASSERT_EQ(controller().controller_state, 3) << ending;
    }
}

}  // namespace
