#pragma once
// Steering and boosting from a keyboard, a gamepad or a mouse, for players on a computer. Every
// input ends in the same place as a finger on the joystick: the controls layer's steering (steer
// state 4 and a unit target for the player's snake, the ball showing the direction) and its boost.
//
//   arrow keys / W A S D, the gamepad's left stick or d-pad   steer toward that direction
//   Space, gamepad A or right shoulder, right trigger          boost while held
//   mouse (default)                                            acts as a finger (touch 0)
//   mouse-steer mode (M toggles it)                            steer toward the cursor as seen from
//                                                              the screen centre, where the player's
//                                                              head always is; boost while the left
//                                                              button is held
//   P, gamepad Start                                           pause the match, or resume it
//
// While the match is paused the held inputs are kept but not applied, and presses made meanwhile
// (the pause panel's) are not held for the match; releases always count, so nothing stays held.
// Held inputs are applied again on every tick, so a snake that comes back (a revive) turns toward
// the held direction at once. When several sources are active, keys win over the stick, and the
// stick over the mouse. This node is a child of the ControllerLayer and does nothing elsewhere.
#include <cstdint>

#include "engine/core/Input.h"
#include "engine/core/Node.h"

class ControllerLayer;
class GameScene;

class DesktopControls : public eng::Node, public eng::InputDelegate {
  public:
    /// The touch id the desktop backend gives the held left mouse button.
    static constexpr int kMouseTouchId = 0;
    /// The key that switches mouse-steer mode on and off.
    static constexpr eng::KeyCode kMouseSteerKey = eng::KeyCode::M;
    /// The key and the gamepad button that pause the match and resume it.
    static constexpr eng::KeyCode kPauseKey = eng::KeyCode::P;
    static constexpr eng::GamepadButton kPauseButton = eng::GamepadButton::Start;
    /// Stick deflection (0..1) below which the stick counts as centred.
    static constexpr float kStickDeadZone = 0.3f;
    /// Trigger travel (0..1) from which the right trigger boosts.
    static constexpr float kTriggerBoost = 0.5f;

    DesktopControls() = default;
    static eng::RefPtr<DesktopControls> create();

    /// Mouse-steer mode for every match of this run of the program (the command line's flag sets it;
    /// the M key toggles it). Off by default.
    static void set_mouse_steer(bool on);
    [[nodiscard]] static bool is_mouse_steer();

    /// Listens to keys, the gamepad and the pointer while on the stage, and re-applies held inputs on
    /// every tick.
    void onEnter() override;
    void onExit() override;
    void update(float dtSeconds) override;

    void onKeyPressed(eng::KeyCode key) override;
    void onKeyReleased(eng::KeyCode key) override;
    void onGamepadAxis(eng::GamepadAxis axis, float value) override;
    void onGamepadButton(eng::GamepadButton button, bool pressed) override;
    void onPointerMoved(eng::Vec2 world) override;

    /// The left mouse button in mouse-steer mode (the controls layer hands touch 0 over): pressed at a
    /// world point, moved while held, released.
    void mouse_pressed(eng::Vec2 world);
    void mouse_moved(eng::Vec2 world);
    void mouse_released();

    /// The direction the held inputs ask for (world axes, y up; any length), or (0, 0) for none.
    [[nodiscard]] eng::Vec2 wanted_direction() const;
    /// Whether a held input asks for a boost.
    [[nodiscard]] bool wants_boost() const;

    [[nodiscard]] const char* getDescription() const override { return "DesktopControls"; }

  private:
    [[nodiscard]] ControllerLayer* controls() const;
    /// The match the controls are in, or null.
    [[nodiscard]] GameScene* match() const;
    /// The match is paused.
    [[nodiscard]] bool paused() const;
    [[nodiscard]] bool held(eng::KeyCode key) const;
    [[nodiscard]] bool held(eng::GamepadButton button) const;
    /// Hands the wanted direction and boost to the controls layer; recentres the ball and ends the
    /// boost once the inputs that asked for them are let go.
    void apply();

    uint64_t keys_ = 0;     ///< held keys, one bit per KeyCode
    uint32_t buttons_ = 0;  ///< held gamepad buttons, one bit per GamepadButton
    eng::Vec2 stick_;       ///< left stick, pad axes (y down)
    float trigger_ = 0.f;   ///< right trigger travel
    eng::Vec2 cursor_;      ///< last pointer position (world)
    bool has_cursor_ = false;
    bool mouse_held_ = false;
    bool steering_ = false;  ///< the last apply() steered
    bool boosting_ = false;  ///< the last apply() boosted
    bool listening_ = false;
};
