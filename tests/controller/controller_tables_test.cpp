// The controller's fixed tables and small rules, each against values written out by hand: the
// wheel velocities and texts of the states, the scene's text limit, the dead zone, the scroll
// keys and the history rings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "controller/controller_rings.h"
#include "controller/controller_states.h"
#include "controller/quindel_controller.h"

// A namespace of this file's own: its using-directive reaches no other test file that
// compiles in the same batch.
namespace controller_tables_test {
namespace {

using namespace quindel;

TEST(ControllerTables, EachStateHasItsWheelsAndItsText) {
    const struct {
        int32_t state;
        const char* text;
        wheel_velocities wheels;
    } rows[] = {
        // 1.9999999552965164 and 114.99999761581421 are the doubles of the floats 0.02 and 1.15
        // times 100 (the step sets the speed factor 1.15 before the wheels).
        {0, "TURN_LEFT", {-1.9999999552965164, -1.9999999552965164, -115.0, -115.0}},
        {1, "STRAIGHT", {75.0, 75.0, -75.0, -75.0}},
        {2, "TURN_RIGHT", {114.99999761581421, 115.0, 1.9999999552965164, 1.9999999552965164}},
        {3, "MOTORS OFF", {0.0, 0.0, 0.0, 0.0}},
        {4, "MOTORS OFF", {0.0, 0.0, 0.0, 0.0}},
        {5, "MOTORS OFF", {0.0, 0.0, 0.0, 0.0}},
        {6, "MOTORS OFF", {0.0, 0.0, 0.0, 0.0}},
        {7, "MOTORS OFF", {0.0, 0.0, 0.0, 0.0}},
        {8, "MOTORS OFF", {0.0, 0.0, 0.0, 0.0}},
    };
    for (const auto& row : rows) {
        const wheel_velocities wheels = wheel_velocities_of(row.state, 1.15f);
        EXPECT_EQ(std::memcmp(wheels.data(), row.wheels.data(), sizeof wheels), 0) << row.state;
        EXPECT_STREQ(state_text(row.state), row.text) << row.state;
    }
    // The turning wheels follow the speed factor, in single precision: 1.0 × -100.
    EXPECT_EQ(wheel_velocities_of(0, 1.0f)[3], -100.0);
}

TEST(ControllerTables, ATextIsCutToWhatTheSceneSees) {
    const std::string long_text(300, 'x');
    EXPECT_EQ(scene_text(long_text), std::string(255, 'x'));
    EXPECT_EQ(scene_text(std::string(255, 'y')), std::string(255, 'y'));
    EXPECT_EQ(scene_text(""), "");
}

TEST(ControllerTables, TheDeadZoneKeepsOnlyValuesBeyondAQuarter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x;
        float expected;
    } cases[] = {{0.0f, 0.0f},   {0.25f, 0.0f}, {-0.25f, 0.0f}, {0.2500001f, 0.2500001f},
                 {-0.3f, -0.3f}, {1.0f, 1.0f},  {0.1f, 0.0f},   {-1e30f, -1e30f}};
    for (const auto& c : cases) {
        EXPECT_EQ(dead_zone_callback(c.x, 7), c.expected) << c.x;
    }
    EXPECT_EQ(dead_zone_callback(nan, 0), 0.0f);
}

TEST(ControllerTables, ScrollKeysMoveThePositionByTheGridsBlocks) {
    // The keys as ncurses reads them: down, up, left, right, home, end, page down, page up.
    const struct {
        int32_t key;
        int32_t column;
        int32_t row;
        bool acts;
    } cases[] = {
        {258, 0, 1, true},  {259, 0, -1, true}, {260, -1, 0, true}, {261, 1, 0, true},
        {262, -4, 0, true}, {360, 4, 0, true},  {338, 0, 3, true},  {339, 0, -3, true},
        {-1, 0, 0, false},  {'a', 0, 0, false}, {263, 0, 0, false},
    };
    for (const auto& c : cases) {
        int32_t column = 0;
        int32_t row = 0;
        // A full-size window: 3 row blocks, 8 column blocks.
        EXPECT_EQ(apply_scroll_key(c.key, column, row, 3, 8), c.acts) << c.key;
        EXPECT_EQ(column, c.column) << c.key;
        EXPECT_EQ(row, c.row) << c.key;
    }
    // A smaller window: home and end keep four of its five column blocks.
    int32_t column = 0;
    int32_t row = 0;
    apply_scroll_key(262, column, row, 1, 5);
    EXPECT_EQ(column, -1);
    apply_scroll_key(338, column, row, 1, 5);
    EXPECT_EQ(row, 1);
}

TEST(ControllerTables, RingsWrapFrom255ToZeroAndTheNewestIsAtTheWriteIndex) {
    record_ring<float> ring;
    EXPECT_EQ(ring.write_index, 0);
    EXPECT_EQ(ring.newest(), 0.0f);
    for (int i = 1; i <= 255; ++i) {
        ring.push(static_cast<float>(i));
    }
    EXPECT_EQ(ring.write_index, 255);
    EXPECT_EQ(ring.newest(), 255.0f);
    ring.push(256.0f);
    EXPECT_EQ(ring.write_index, 0);
    EXPECT_EQ(ring.records[0], 256.0f);
    EXPECT_EQ(ring.records[1], 1.0f);

    // An action ring starts with every pair {1, 0.0}; a new record is {id, 1.0} and three of
    // those.
    record_ring<action_record> actions;
    EXPECT_EQ(actions.records[17][2].id, 1);
    EXPECT_EQ(actions.records[17][2].weight, 0.0f);
    actions.push(make_action_record(5));
    const action_record& newest = actions.newest();
    EXPECT_EQ(newest[0].id, 5);
    EXPECT_EQ(newest[0].weight, 1.0f);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(newest[k].id, 1);
        EXPECT_EQ(newest[k].weight, 0.0f);
    }
}

}  // namespace
}  // namespace controller_tables_test
