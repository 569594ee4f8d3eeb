// The controller's step end to end: a scene of ours steps the real controller over loopback,
// through the server's client thread, and checks the requests, texts and wheel velocities it
// is sent; between steps the test looks into the controller where the scene cannot see.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "net/net_file.h"
#include "server/process_state.h"
#include "tests/controller/served_controller.h"
#include "tests/fresh_process.h"

namespace {

using controller_test::default_net_file;
using controller_test::file_bytes;
using controller_test::file_exists;
using controller_test::ServedController;

// --- the expected requests, written out ---

const std::vector<std::string> button_reads = {
    "3 quindel_scene.robot1.button_exit.click",    "4 quindel_scene.robot1.button_exit.click",
    "3 quindel_scene.robot1.button_load.click",    "4 quindel_scene.robot1.button_load.click",
    "3 quindel_scene.robot1.button_save.click",    "4 quindel_scene.robot1.button_save.click",
    "3 quindel_scene.robot1.button_predict.click", "4 quindel_scene.robot1.button_predict.click",
    "3 quindel_scene.robot1.button_learn.click",   "4 quindel_scene.robot1.button_learn.click"};

// The end of every step: the turn counters, the wheels' handles, the wheels' velocities (as the
// scene prints them), the state's text and the empty text.
std::vector<std::string> step_end(const std::string& counters, const std::array<const char*, 4>& v,
                                  const std::string& state) {
    return {"20",
            "22 turn_counter, turn_recovery_counter: " + counters,
            "17 quindel_scene.robot1.wheel1.motorVelocity",
            "17 quindel_scene.robot1.wheel2.motorVelocity",
            "17 quindel_scene.robot1.wheel3.motorVelocity",
            "17 quindel_scene.robot1.wheel4.motorVelocity",
            std::string("18 quindel_scene.robot1.wheel1.motorVelocity ") + v[0],
            std::string("18 quindel_scene.robot1.wheel2.motorVelocity ") + v[1],
            std::string("18 quindel_scene.robot1.wheel3.motorVelocity ") + v[2],
            std::string("18 quindel_scene.robot1.wheel4.motorVelocity ") + v[3],
            "22 " + state,
            "22 "};
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const std::array<const char*, 4> motors_off = {"0", "0", "0", "0"};

// --- the state table, written out: each state's wheels and text ---

struct state_row {
    const char* text;
    std::array<double, 4> wheels;
};

// The doubles of the floats 0.02 × 100 and 1.15 × 100, and 1.15 × ±100 formed in float (115).
const state_row turn_left_row = {"TURN_LEFT",
                                 {-1.9999999552965164, -1.9999999552965164, -115.0, -115.0}};
const state_row straight_row = {"STRAIGHT", {75.0, 75.0, -75.0, -75.0}};
const state_row turn_right_row = {
    "TURN_RIGHT", {114.99999761581421, 115.0, 1.9999999552965164, 1.9999999552965164}};
const state_row motors_off_row = {"MOTORS OFF", {0.0, 0.0, 0.0, 0.0}};
const state_row state_rows[] = {turn_left_row, straight_row, turn_right_row, motors_off_row};

// The row the step's wheels belong to (compared bit for bit), or null.
const state_row* row_of(const scene_step& seen) {
    for (const state_row& row : state_rows) {
        if (std::memcmp(row.wheels.data(), seen.wheels.data(), sizeof row.wheels) == 0) {
            return &row;
        }
    }
    return nullptr;
}

void expect_row(const scene_step& seen, const state_row& row, const char* what) {
    const state_row* found = row_of(seen);
    ASSERT_NE(found, nullptr) << what << ": wheels " << seen.wheels[0] << " " << seen.wheels[1]
                              << " " << seen.wheels[2] << " " << seen.wheels[3];
    EXPECT_STREQ(found->text, row.text) << what;
    EXPECT_EQ(seen.state_text(), row.text) << what;
}

// The text of a state as the step shows it.
std::string text_of_state(int32_t state) {
    switch (state) {
        case 0:
            return "TURN_LEFT";
        case 1:
            return "STRAIGHT";
        case 2:
            return "TURN_RIGHT";
        default:
            return "MOTORS OFF";
    }
}

// Whether the text is a number as "%f" writes it: an optional minus, digits, a point and six
// digits.
bool is_fixed_number(const std::string& text) {
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point == start || text.size() != point + 7) {
        return false;
    }
    for (std::size_t i = start; i < text.size(); ++i) {
        if (i != point && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

// Whether the text is the predictions text of the default net (3 inputs, 1 output, 1 operant):
// only action 0 owns an output that the net has.
bool is_default_net_predictions(const std::string& text) {
    const std::string head = "net status predictions:\r\nTURN_LEFT = ";
    const std::string tail =
        "\r\nSTRAIGHT = nan\r\nTURN_RIGHT = nan\r\nSTOP = nan\r\nWAIT_FOR_START = nan";
    if (text.size() < head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    return is_fixed_number(text.substr(head.size(), text.size() - head.size() - tail.size()));
}

// The step's requests with its predictions text replaced by "22 <predictions>".
std::vector<std::string> with_predictions_marked(std::vector<std::string> requests) {
    for (std::string& request : requests) {
        if (request.rfind("22 net status predictions:", 0) == 0) {
            request = "22 <predictions>";
        }
    }
    return requests;
}

using ControllerStep = ServedController;

TEST_F(ControllerStep, TheFirstStepIsStepZeroAndTheWarmUpKeepsTheMotorsOff) {
    scene().counter = 1000;
    for (int k = 0; k < 10; ++k) {
        const scene_step seen = step();
        const std::vector<std::string> expected =
            joined({{"16", "22 --> step nr: " + std::to_string(k), "21"},
                    button_reads,
                    {"20", "21"},
                    step_end("0 : 0", motors_off, "MOTORS OFF")});
        EXPECT_EQ(seen.requests, expected) << "step " << k;
        expect_row(seen, motors_off_row, "warm-up");
        EXPECT_EQ(controller().controller_state, 4) << k;
    }
}

TEST_F(ControllerStep, StepsAreNumberedOnWhenTheScenesCounterWrapsAround) {
    // The scene's counter runs 2147483646, 2147483647, -2147483648, -2147483647.
    scene().counter = 2147483646;
    for (int k = 0; k < 4; ++k) {
        const scene_step seen = step();
        ASSERT_FALSE(seen.texts.empty());
        EXPECT_EQ(seen.texts.front(), "--> step nr: " + std::to_string(k));
    }
    // The scene did wrap: its counter for the next step.
    EXPECT_EQ(scene().counter, -2147483646);
}

TEST_F(ControllerStep, AMainStepAsksInTheOrderOfItsPhasesAndShowsThePredictions) {
    scene().counter = -5;
    session().steps(10);
    const scene_step seen = step();
    const std::vector<std::string> expected = joined(
        {{"16", "22 --> step nr: 10", "21"}, button_reads, {"20", "21", "20", "22 <predictions>"}});
    const std::vector<std::string> marked = with_predictions_marked(seen.requests);
    ASSERT_GE(marked.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(marked.begin(), marked.begin() + expected.size()), expected);
    // The step ends as every step does, with the wheels of the state it decided.
    const int32_t state = controller().controller_state;
    ASSERT_EQ(marked.size(), expected.size() + 12);
    EXPECT_EQ(marked[expected.size() + 10], "22 " + text_of_state(state));
    EXPECT_TRUE(is_default_net_predictions(seen.predictions())) << seen.predictions();
}

TEST_F(ControllerStep, EveryStepEndsOnARowOfTheStateTable) {
    // Commands force each motion now and then; between them the net decides.
    const std::vector<std::pair<int, int32_t>> commands = {{12, 7}, {30, 9}, {50, 8}, {58, 7}};
    auto next = commands.begin();
    for (int k = 0; k < 80; ++k) {
        if (next != commands.end() && next->first == k) {
            command(next->second);
            ++next;
        }
        const scene_step seen = step();
        const state_row* row = row_of(seen);
        ASSERT_NE(row, nullptr) << "step " << k;
        EXPECT_EQ(seen.state_text(), row->text) << "step " << k;
        EXPECT_EQ(text_of_state(controller().controller_state), row->text) << "step " << k;
        // Straight on is always stopped in the step that decides it.
        EXPECT_NE(seen.state_text(), "STRAIGHT") << "step " << k;
    }
}

TEST_F(ControllerStep, TheWheelVelocitiesAreTheStateTablesBitForBit) {
    session().steps(10);
    // A left turn with its level at 0 stays a left turn for some steps.
    command(7);
    scene_step seen = step();
    expect_row(seen, turn_left_row, "left turn");
    // The left turn from all-zero levels teaches output 0 −(0.25 + r), r about 1/300, which the
    // predictions text shows as action 0's prediction.
    const std::string head = "net status predictions:\r\nTURN_LEFT = ";
    ASSERT_TRUE(is_default_net_predictions(seen.predictions())) << seen.predictions();
    EXPECT_NEAR(std::stod(seen.predictions().substr(head.size())), -0.2533333, 2e-6);
    // The next step counts the left turn that ended the last one.
    seen = step();
    EXPECT_EQ(seen.texts[seen.texts.size() - 3], "turn_counter, turn_recovery_counter: 0 : -1");

    // A right turn whose level has grown past 0.03 stays a right turn.
    command(9);
    with_controller([](QuindelController_Server& c) { c.action_table.set_action_level(2, 0.1f); });
    seen = step();
    expect_row(seen, turn_right_row, "right turn");
    EXPECT_EQ(seen.requests.back(), "22 ");
    EXPECT_EQ(seen.requests[seen.requests.size() - 6],
              "18 quindel_scene.robot1.wheel1.motorVelocity 114.99999761581421");
}

TEST_F(ControllerStep, StraightOnBecomesAStopInTheSameStep) {
    session().steps(10);
    // Forced straight on: the net learns, but nothing searches.
    command(8);
    scene_step seen = step();
    expect_row(seen, motors_off_row, "forced straight on");
    with_controller([](QuindelController_Server& c) {
        EXPECT_EQ(c.controller_state, 3);
        // Straight on was the action evaluated last, and the next step decides again.
        EXPECT_EQ(c.action_ring.newest()[0].id, 1);
        EXPECT_TRUE(c.decision_pending);
        // No search has filled an energy-level table yet.
        ASSERT_EQ(c.io_records.size(), 4u);
        EXPECT_TRUE(c.io_records[0].empty());
    });

    // Decided by the net: the new net's output 0 is taught 0 and the search keeps it inside the
    // dead zone, so the step goes straight on, and stops in the same step.
    seen = step();
    expect_row(seen, motors_off_row, "decided straight on");
    EXPECT_TRUE(is_default_net_predictions(seen.predictions())) << seen.predictions();
    with_controller([](QuindelController_Server& c) {
        EXPECT_EQ(c.controller_state, 3);
        EXPECT_EQ(c.action_ring.newest()[0].id, 1);
        EXPECT_LE(std::fabs(quindel::decision_value), 0.25f);
        EXPECT_TRUE(c.decision_pending);
        // The search left every cell's table of 25 trial values: output 0, then the 3 inputs.
        ASSERT_EQ(c.io_records.size(), 4u);
        for (const ai::energy_level_pairs& table : c.io_records) {
            EXPECT_EQ(table.size(), 25u);
        }
    });
}

TEST_F(ControllerStep, AfterATurnEndsTheMotorsStayOffForSixteenSteps) {
    session().steps(10);
    // A right turn from level 0 ends at once: its target 0.25 + 2r is below the re-seed 0.28.
    command(9);
    scene_step seen = step();
    expect_row(seen, motors_off_row, "the turn's end");
    EXPECT_FALSE(seen.predictions().empty());
    EXPECT_EQ(controller().controller_state, 5);
    for (int k = 1; k <= 15; ++k) {
        seen = step();
        expect_row(seen, motors_off_row, "recovery");
        EXPECT_TRUE(seen.predictions().empty()) << "recovery step " << k;
        EXPECT_EQ(controller().controller_state, k < 15 ? 5 : 3) << "recovery step " << k;
    }
    // The seventeenth step decides again.
    seen = step();
    EXPECT_FALSE(seen.predictions().empty());
}

TEST_F(ControllerStep, FourRightTurnEndingsCycleTheStageFlagsAndRaiseTheReference) {
    session().steps(10);
    const std::array<std::array<float, 3>, 4> flags_after = {
        {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}};
    for (int ending = 0; ending < 4; ++ending) {
        // A right turn that holds (its level past 0.03) ...
        command(9);
        with_controller(
            [](QuindelController_Server& c) { c.action_table.set_action_level(2, 0.1f); });
        expect_row(step(), turn_right_row, "holding right turn");
        // ... and ends in the next step, which began turning right.
        with_controller(
            [](QuindelController_Server& c) { c.action_table.set_action_level(2, 0.0f); });
        step();
        with_controller([&](QuindelController_Server& c) {
            EXPECT_EQ(c.controller_state, 5) << ending;
            EXPECT_EQ(c.stage_flags[0], flags_after[ending][0]) << ending;
            EXPECT_EQ(c.stage_flags[1], flags_after[ending][1]) << ending;
            EXPECT_EQ(c.stage_flags[2], flags_after[ending][2]) << ending;
            EXPECT_EQ(c.reference_level, ending < 3 ? -1.0f : -0.99f) << ending;
        });
        session().steps(15);
        EXPECT_EQ(controller().controller_state, 3);
    }
}

TEST_F(ControllerStep, CommandsForceStatesAndMoveTheReferenceLevel) {
    session().steps(10);
    command(1);
    step();
    EXPECT_EQ(controller().stage_flags[0], 1.0f);

    // 6 raises the level, which is a new maximum: the beep, the ramp restarted, flags cleared.
    quindel::beep_flag = false;
    command(6);
    step();
    with_controller([](QuindelController_Server& c) {
        EXPECT_EQ(c.reference_level, -0.99f);
        EXPECT_EQ(c.max_reference_level, -0.99f);
        EXPECT_EQ(c.level_ramp, 0.0f);
        EXPECT_EQ(c.stage_flags[0], 0.0f);
        EXPECT_EQ(c.pending_command, -1);
    });
    EXPECT_TRUE(quindel::beep_flag);

    // 4 lowers it without a beep; the ramp grows by about 1/300.
    quindel::beep_flag = false;
    command(4);
    step();
    with_controller([](QuindelController_Server& c) {
        EXPECT_EQ(c.reference_level, -1.0f);
        EXPECT_EQ(c.max_reference_level, -0.99f);
        EXPECT_NEAR(c.level_ramp, 1.0f / 300.0f, 1.0f / 300.0f * 1.5f / 4096.0f);
    });
    EXPECT_FALSE(quindel::beep_flag);

    // A command outside 0 to 10 is answered and changes nothing; a later one replaces an earlier.
    command(3);
    command(11);
    command(-1);
    EXPECT_EQ(controller().pending_command, 3);
    command(7);
    EXPECT_EQ(controller().pending_command, 7);
    with_controller([](QuindelController_Server& c) { c.action_table.set_action_level(0, 0.0f); });
    expect_row(step(), turn_left_row, "command 7");
}

// The classifiers made so far in the process: the net's learning makes them, nothing else in a
// step does.
uint32_t classifiers_made() {
    return pipelines::statistics.classifiers_constructed.load();
}

TEST_F(ControllerStep, OnlyLearningAndForcedMotionsLetTheNetLearn) {
    session().steps(10);
    // Predicting: the net decides every step and learns nothing.
    with_controller([](QuindelController_Server& c) { c.mode = quindel::MODE_PREDICT; });
    const uint32_t before = classifiers_made();
    session().steps(20);
    EXPECT_EQ(classifiers_made(), before);
    // A forced motion learns in either mode.
    command(8);
    step();
    const uint32_t forced = classifiers_made();
    EXPECT_GT(forced, before);
    // Learning: a decided step learns too.
    with_controller([](QuindelController_Server& c) { c.mode = quindel::MODE_LEARN; });
    session().steps(20);
    EXPECT_GT(classifiers_made(), forced);
}

TEST_F(ControllerStep, AHeldButtonActsOnce) {
    session().steps(11);
    scene().buttons[save_button] = true;
    step();
    ASSERT_TRUE(file_exists(default_net_file));
    std::filesystem::remove(default_net_file);
    session().steps(5);
    EXPECT_FALSE(file_exists(default_net_file));
    scene().buttons[save_button] = false;
    step();
    scene().buttons[save_button] = true;
    step();
    EXPECT_TRUE(file_exists(default_net_file));
}

// The message of a display state as the last redraw showed it, "" for none.
std::string shown_message(QuindelController_Server& c) {
    return controller_test::at(c.status_texts, 1, 50).value_or("");
}

// The steps that a display state holds, with a redraw after each, before a step does the main
// work again (at most 20).
int steps_showing_the_message(controller_test::controller_session& session) {
    int shown = 0;
    while (session.step().predictions().empty() && shown < 20) {
        ++shown;
        session.redraw();
    }
    return shown;
}

TEST_F(ControllerStep, ADisplayStateLastsItsCountdownAndEndsOnlyAfterARedraw) {
    session().steps(12);
    const int32_t before = controller().controller_state;
    scene().buttons[save_button] = true;
    scene_step seen = step();
    scene().buttons[save_button] = false;
    EXPECT_TRUE(file_exists(default_net_file));
    expect_row(seen, motors_off_row, "the save");
    EXPECT_EQ(controller().controller_state, 8);
    EXPECT_EQ(controller().saved_state, before);
    // Without a redraw the message stays, beyond its ten steps.
    for (int k = 0; k < 14; ++k) {
        seen = step();
        expect_row(seen, motors_off_row, "showing the save");
        EXPECT_TRUE(seen.predictions().empty()) << k;
        EXPECT_EQ(controller().controller_state, 8) << k;
    }
    redraw();
    EXPECT_FALSE(controller().force_redraw);
    // The next step returns to the state before the save and does the main work again.
    seen = step();
    EXPECT_FALSE(seen.predictions().empty());
    EXPECT_NE(controller().controller_state, 8);

    // With the redraws coming, the message lasts the ten steps of its countdown.
    scene().buttons[predict_button] = true;
    step();
    scene().buttons[predict_button] = false;
    EXPECT_EQ(controller().controller_state, 6);
    EXPECT_EQ(controller().mode, 0);
    EXPECT_EQ(steps_showing_the_message(session()), 10);
}

// The save's message says whether the file was replaced. A save whose temporary file cannot be
// made (a directory stands in its place) says "NET NOT SAVED" for the same steps as a save that
// worked, leaves the old file as it was and tells the console why.
TEST_F(ControllerStep, ASaveThatCannotWriteItsFileShowsNetNotSavedAndKeepsTheOldFile) {
    session().steps(12);
    scene().buttons[save_button] = true;
    step();
    scene().buttons[save_button] = false;
    redraw();
    EXPECT_EQ(shown_message(controller()), "NET SAVED");
    const std::string old_file = file_bytes(default_net_file);
    ASSERT_FALSE(old_file.empty());
    session().steps(10);
    session().steps(5);  // the message's end, and steps that change the net

    const std::string temporary = default_net_file + ai::replacing_file_ending;
    std::filesystem::create_directory(temporary);
    scene().buttons[save_button] = true;
    testing::internal::CaptureStdout();
    scene_step seen = step();
    const std::string console = testing::internal::GetCapturedStdout();
    scene().buttons[save_button] = false;
    expect_row(seen, motors_off_row, "the failed save");
    EXPECT_EQ(controller().controller_state, 8);
    redraw();
    EXPECT_EQ(shown_message(controller()), "NET NOT SAVED");
    EXPECT_EQ(file_bytes(default_net_file), old_file);
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
    EXPECT_NE(console.find("ERROR: the net could not be saved to " + default_net_file),
              std::string::npos)
        << console;
    // The message lasts the ten steps of its countdown, as a save's does.
    EXPECT_EQ(steps_showing_the_message(session()), 10);

    // With the directory gone the next save replaces the file, which the net has moved on from.
    std::filesystem::remove(temporary);
    scene().buttons[save_button] = true;
    step();
    scene().buttons[save_button] = false;
    redraw();
    EXPECT_EQ(shown_message(controller()), "NET SAVED");
    EXPECT_NE(file_bytes(default_net_file), old_file);
}

TEST_F(ControllerStep, ALoadPressBringsBackTheSavedNet) {
    session().steps(10);
    command(6);
    session().steps(2);
    scene().buttons[save_button] = true;
    step();
    scene().buttons[save_button] = false;
    const std::string saved = file_bytes(default_net_file);
    ASSERT_FALSE(saved.empty());
    // The message ends after its countdown and a redraw.
    session().steps(10);
    redraw();
    step();
    command(1);
    step();
    command(4);
    step();
    with_controller([](QuindelController_Server& c) {
        EXPECT_EQ(c.reference_level, -1.0f);
        EXPECT_EQ(c.stage_flags[0], 1.0f);
    });

    scene().buttons[load_button] = true;
    const scene_step seen = step();
    scene().buttons[load_button] = false;
    expect_row(seen, motors_off_row, "the load");
    with_controller([](QuindelController_Server& c) {
        EXPECT_EQ(c.controller_state, 7);
        // The reference of the last step before the save, and its stage flag A.
        EXPECT_EQ(c.reference_level, -0.99f);
        EXPECT_EQ(c.max_reference_level, -0.99f);
        EXPECT_EQ(c.stage_flags[0], 0.0f);
        EXPECT_TRUE(c.decision_pending);
    });
}

// A press of the button in one step and its release in the next.
void press(controller_test::controller_session& session, scene_button b) {
    session.scene().buttons[b] = true;
    session.step();
    session.scene().buttons[b] = false;
    session.step();
}

// A net file read back is the net of the save with its rings, lines and predicted cells' values
// cleared; from then on save, load and save give the same bytes. The net learns for the steps
// first. A decision's search is by far the slowest work of a step (thousands of evaluations of
// the net), so commands force the motion in nine steps of ten, which the net learns without a
// search: left turns, straight on, right turns, and straight on again in the step before every
// tenth, which the net decides.
void expect_saves_loads_and_saves_the_same_bytes_after(controller_test::controller_session& session,
                                                       int steps) {
    const int32_t forced[9] = {7, 7, 7, 8, 9, 9, 8, 8, 8};
    int decisions = 0;
    for (int k = 0; k < steps; ++k) {
        if (k % 10 != 9) {
            session.command(forced[k % 10]);
        } else if (k >= 10) {
            // Straight on leaves the decision pending: this step searches.
            EXPECT_TRUE(session.controller().decision_pending) << k;
            ++decisions;
        }
        session.step();
    }
    EXPECT_EQ(decisions, steps / 10 - 1);
    press(session, save_button);
    const std::string first = file_bytes(default_net_file);
    std::filesystem::copy_file(default_net_file, "first.dat");
    press(session, load_button);
    press(session, save_button);
    const std::string second = file_bytes(default_net_file);
    press(session, load_button);
    press(session, save_button);
    const std::string third = file_bytes(default_net_file);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(second == third) << second.size() << " and " << third.size() << " bytes";

    // The first file, loaded with the clearing that follows every load, saves as the second.
    session.with_controller([](QuindelController_Server&) {
        ASSERT_TRUE(net_instance->load_net_and_clear("first.dat", true));
        net_instance->save_net("first_cleared.dat");
    });
    EXPECT_TRUE(file_bytes("first_cleared.dat") == second);
}

// A hundred and twenty steps: eleven decisions.
TEST_F(ControllerStep, ANetTrainedForAHundredStepsSavesLoadsAndSavesTheSameBytes) {
    expect_saves_loads_and_saves_the_same_bytes_after(session(), 120);
}

#if !defined(__SANITIZE_ADDRESS__)
// The same after a thousand steps (ninety-nine decisions), in the optimised build only: the
// property does not grow with the steps, but a longer history of learning meets more of the
// net's lists.
TEST_F(ControllerStep, ANetTrainedForAThousandStepsSavesLoadsAndSavesTheSameBytes) {
    expect_saves_loads_and_saves_the_same_bytes_after(session(), 1000);
}
#endif

// --- checks that need the process as it started: the buttons' stored values, the shutdown flag

// A fresh process's scene, stepped once with a button already pressed.
void pressed_buttons_at_start_do_not_act() {
    controller_test::controller_session session;
    session.scene().buttons[save_button] = true;
    session.scene().buttons[learn_button] = true;
    session.step();
    EXPECT_FALSE(file_exists(default_net_file));
    EXPECT_EQ(session.controller().controller_state, 4);
    // Released and pressed again, it acts.
    session.scene().buttons[save_button] = false;
    session.step();
    session.scene().buttons[save_button] = true;
    session.step();
    EXPECT_TRUE(file_exists(default_net_file));
}

TEST(ControllerStepFromProgramStart, AButtonPressedAtTheFirstStepDoesNotAct) {
    expect_in_fresh_process(pressed_buttons_at_start_do_not_act);
}

void exit_button_sets_the_flag_and_the_step_ends() {
    controller_test::controller_session session;
    session.scene().buttons[exit_button] = true;
    const scene_step seen = session.step();
    EXPECT_TRUE(shutdownFlag.load());
    // The step still ends as every step does: the wheels, the state's text, the reply 25.
    EXPECT_TRUE(seen.completed);
    // The numbering, the five buttons, the warm-up's switches and the end.
    EXPECT_EQ(seen.requests.size(), 3u + 10u + 2u + 12u);
    EXPECT_EQ(seen.requests[seen.requests.size() - 3],
              "18 quindel_scene.robot1.wheel4.motorVelocity 0");
    EXPECT_EQ(seen.state_text(), "MOTORS OFF");
}

TEST(ControllerStepFromProgramStart, TheExitButtonSetsTheShutdownFlagAndTheStepStillEnds) {
    expect_in_fresh_process(exit_button_sets_the_flag_and_the_step_ends);
}

}  // namespace
