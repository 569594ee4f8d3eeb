// The robot controller's fixed tables: its states and modes, the texts it shows the scene, the
// scene objects it reads and writes, the wheel velocities of each state, and the compiled-in
// settings of its step. Nothing here changes at run time.
#pragma once

#include <array>
#include <cstdint>

namespace quindel {

// The motion and display states of the controller. 0 to 4 are also the actions of the action
// table and of the predictions text; 6, 7 and 8 are display states that end after a countdown.
enum controller_state : int32_t {
    TURN_LEFT = 0,
    STRAIGHT = 1,
    TURN_RIGHT = 2,
    STOP = 3,
    WAIT_FOR_START = 4,
    TURN_RECOVERY = 5,
    MODE_SWITCHING = 6,
    NET_LOADED = 7,
    NET_SAVED = 8,
};

inline constexpr int32_t state_count = 9;

// Whether the state only shows a message (a mode switch, a load, a save) for a few steps.
inline bool is_display_state(int32_t state) {
    return state == MODE_SWITCHING || state == NET_LOADED || state == NET_SAVED;
}

enum controller_mode : int32_t {
    MODE_PREDICT = 0,
    MODE_LEARN = 1,
};

// The text that names a state to the scene at the end of every step; every state that does not
// move the robot shows "MOTORS OFF". REQUIRES: 0 <= state < state_count.
const char* state_text(int32_t state);

// The action names of the predictions text, actions 0 to 4 in this order.
inline constexpr std::array<const char*, 5> prediction_action_names = {
    "TURN_LEFT", "STRAIGHT", "TURN_RIGHT", "STOP", "WAIT_FOR_START"};

// --- the scene's objects ---

// The five buttons, in the order in which every step reads them.
enum button : int32_t { button_exit, button_load, button_save, button_predict, button_learn };
inline constexpr int32_t button_count = 5;
inline constexpr std::array<const char*, button_count> button_paths = {
    "quindel_scene.robot1.button_exit.click", "quindel_scene.robot1.button_load.click",
    "quindel_scene.robot1.button_save.click", "quindel_scene.robot1.button_predict.click",
    "quindel_scene.robot1.button_learn.click"};

// The motor velocities of the four wheels, in the order in which every step sets them.
inline constexpr int32_t wheel_count = 4;
inline constexpr std::array<const char*, wheel_count> wheel_paths = {
    "quindel_scene.robot1.wheel1.motorVelocity", "quindel_scene.robot1.wheel2.motorVelocity",
    "quindel_scene.robot1.wheel3.motorVelocity", "quindel_scene.robot1.wheel4.motorVelocity"};

using wheel_velocities = std::array<double, wheel_count>;

// The speed factor that the step sets before the wheels: the turning wheels' 100 times it, formed
// in single precision, is exactly 115.
inline constexpr float turn_speed_factor = 1.15f;

// The four wheel velocities at the end of a step in the state, with the speed factor f of that
// moment: a turn drives the outer wheels at f × ±100 (in single precision) against slowly
// creeping inner wheels, straight drives all four at 75, every other state stops the motors.
// REQUIRES: 0 <= state < state_count.
wheel_velocities wheel_velocities_of(int32_t state, float speed_factor);

// --- compiled-in settings of the step ---

// The period whose approximate reciprocal is the level ramp's and an action level's growth per
// step.
inline constexpr float level_period = 300.0f;
// What a command raises or lowers the reference level by, and what four completed stage cycles
// raise it by.
inline constexpr float reference_level_step = 0.01f;
// The decision's dead zone: output 0 within ±0.25 means straight on.
inline constexpr float dead_zone = 0.25f;
// The value that keeps a turn going after its decision, and the bound of a turn's target.
inline constexpr float reseed_magnitude = 0.28f;
inline constexpr float target_lower_bound = -1.0f;
inline constexpr float target_upper_bound = 1.0f;
// The offset added to a turn's target for output 0.
inline constexpr float target_offset = 0.0f;
// The highest level an action reaches while it is carried out.
inline constexpr float action_level_ceiling = 0.75f;
// Steps that a display state lasts at least.
inline constexpr int32_t display_steps = 10;
// Scene steps, counted from the controller's first, in which the net passes do not run.
inline constexpr int32_t warm_up_steps = 10;
// Recovery steps after a turn, the last of which stops.
inline constexpr int32_t recovery_steps = 15;
// What a step in the turn's direction adds to the turn totals: (1 / 300 in single precision) ×
// this, in double.
inline constexpr double turn_total_factor = 33.333332008785725;
// The highest pending command; commands run from 0 to it.
inline constexpr int32_t last_command = 10;
// Milliseconds of the pause that ends every step.
inline constexpr uint32_t step_end_pause_ms = 25;

}  // namespace quindel
