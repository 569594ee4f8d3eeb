#include "controller/controller_states.h"

namespace quindel {

namespace {

// The robot's wheel velocities: straight on at 75 (the right-hand wheels turn backwards), and the
// inner wheels of a turn creeping at the double of the float 0.02 × 100; the right turn's first
// wheel runs at the double of the float 1.15 × 100.
constexpr double straight_speed = 75.0;
constexpr double creep_speed = 1.9999999552965164;
constexpr double right_turn_lead_speed = 114.99999761581421;
constexpr float turn_speed = 100.0f;

constexpr const char* motors_off_text = "MOTORS OFF";

}  // namespace

const char* state_text(int32_t state) {
    switch (state) {
        case TURN_LEFT:
            return "TURN_LEFT";
        case STRAIGHT:
            return "STRAIGHT";
        case TURN_RIGHT:
            return "TURN_RIGHT";
        default:
            return motors_off_text;
    }
}

wheel_velocities wheel_velocities_of(int32_t state, float speed_factor) {
    switch (state) {
        case TURN_LEFT:
            return {-creep_speed, -creep_speed, speed_factor * -turn_speed,
                    speed_factor * -turn_speed};
        case STRAIGHT:
            return {straight_speed, straight_speed, -straight_speed, -straight_speed};
        case TURN_RIGHT:
            return {right_turn_lead_speed, speed_factor * turn_speed, creep_speed, creep_speed};
        default:
            return {0.0, 0.0, 0.0, 0.0};
    }
}

}  // namespace quindel
