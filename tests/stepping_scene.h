// Test tool: the scene's side of a robot step. The scene asks the server for a step (message 5)
// and then answers what the controller asks of it during the step until the reply 25 arrives:
// its step counter (16), the handle of an object by its path (3 and 17), a button's state by
// its handle (4). It records every request in its order, the texts it is shown (22) and the
// wheel velocities it is given (18).
//
// The scene speaks over any byte transport (an in-process loopback scene, a socket to the server
// program, a benchmark's socket); it knows the protocol's bytes from tests/scene_bytes.h and
// nothing of the server's code, so that a fault there cannot hide in both sides.
//
// Thread safety: one scene per transport, used by one thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/scene_bytes.h"

// How the scene reaches the server: send all bytes, and receive exactly count bytes (fewer when
// the connection ended or the transport's time ran out).
struct scene_transport {
    std::function<void(const byte_string&)> send;
    std::function<byte_string(std::size_t count)> receive;
};

// The five buttons of the scene and the four wheels, by path.
inline constexpr std::array<const char*, 5> scene_button_paths = {
    "quindel_scene.robot1.button_exit.click", "quindel_scene.robot1.button_load.click",
    "quindel_scene.robot1.button_save.click", "quindel_scene.robot1.button_predict.click",
    "quindel_scene.robot1.button_learn.click"};
inline constexpr std::array<const char*, 4> scene_wheel_paths = {
    "quindel_scene.robot1.wheel1.motorVelocity", "quindel_scene.robot1.wheel2.motorVelocity",
    "quindel_scene.robot1.wheel3.motorVelocity", "quindel_scene.robot1.wheel4.motorVelocity"};

enum scene_button { exit_button, load_button, save_button, predict_button, learn_button };

// What the scene saw of one step.
struct scene_step {
    // Every request in its order, as text: "16"; "21" and "20"; "22 " and the text; "3 ",
    // "17 " and the path; "4 " and the path whose handle was asked; "18 ", the path, a blank and
    // the value ("%.17g"); any other id as the number and " ?".
    std::vector<std::string> requests;
    // The texts shown, in their order.
    std::vector<std::string> texts;
    // The wheels' velocities as last set in the step, in wheel order; NaN for a wheel not set.
    std::array<double, 4> wheels;
    // Whether the acknowledgement and the reply 25 arrived; otherwise what went wrong.
    bool completed = false;
    std::string problem;

    // The last text shown (the state's text comes second to last, before the empty text).
    const std::string& state_text() const;
    // Whether a predictions text was shown, and that text ("" when none).
    std::string predictions() const;
};

class stepping_scene {
  public:
    explicit stepping_scene(scene_transport transport);

    // The counter that the scene answers to a request 16; each completed step counts it on,
    // wrapping around past the largest int32.
    int32_t counter = 0;
    // The state of each button that the scene answers, in scene_button order.
    std::array<bool, 5> buttons{};

    // Sends a step and answers the controller until the reply 25 arrives (or the connection
    // ends, or an answer does not come in time).
    scene_step step();
    // The same with the step message given as its bytes (a header of another size, say).
    scene_step step(const byte_string& step_message);

    // Sends the command and reads the acknowledgement and the reply 25; true when both came.
    bool command(int32_t command);

  private:
    // One message from the server: its id and payload; false when it did not come whole.
    bool receive_message(int32_t& id, byte_string& payload);
    void reply(const byte_string& payload);
    int32_t handle_of(const std::string& path);

    scene_transport transport_;
    std::map<std::string, int32_t> handles_;
    std::map<int32_t, std::string> paths_;
};
