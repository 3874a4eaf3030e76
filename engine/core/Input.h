#pragma once
// Keys, the device back key and gamepad input, delivered to registered delegates in registration
// order. Backends translate their own key codes into these.
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

/// Keys the engine knows about.
enum class KeyCode {
    Unknown,
    Left,
    Right,
    Up,
    Down,
    W,
    A,
    S,
    D,
    Space,
    Enter,
    Escape,
    Back,
    Tab,
    M,
    P,
    F11,
    F12,
    Shift,
    Ctrl,
    Alt,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9
};

/// Gamepad sticks (value -1..1, y down as on the pad) and buttons.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};

/// What a keyboard / gamepad / pointer listener implements. All default to doing nothing.
class InputDelegate {
  public:
    virtual ~InputDelegate();
    virtual void onKeyPressed(KeyCode key) {}
    virtual void onKeyReleased(KeyCode key) {}
    virtual void onGamepadAxis(GamepadAxis axis, float value) {}
    virtual void onGamepadButton(GamepadButton button, bool pressed) {}
    /// The pointer moved (world coordinates), pressed or not.
    virtual void onPointerMoved(Vec2 world) {}
};

/// What a layer that reacts to the device back key implements.
class KeypadDelegate {
  public:
    virtual ~KeypadDelegate();
    /// The device back key (Escape on the desktop).
    virtual void keyBackClicked() {}
};

class InputDispatcher {
  public:
    InputDispatcher();
    ~InputDispatcher();
    InputDispatcher(const InputDispatcher&) = delete;
    InputDispatcher& operator=(const InputDispatcher&) = delete;

    void addInputDelegate(InputDelegate* d);
    void removeInputDelegate(InputDelegate* d);
    void addKeypadDelegate(KeypadDelegate* d);
    void removeKeypadDelegate(KeypadDelegate* d);
    [[nodiscard]] size_t keypadDelegateCount() const { return keypad_.size(); }

    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    void gamepadAxis(GamepadAxis axis, float value);
    void gamepadButton(GamepadButton button, bool pressed);
    void pointerMoved(Vec2 world);
    /// Sends the back key to every keypad delegate (snapshot; removals meanwhile are honoured).
    void backKey();

    /// Installs the delegate that turns keys and the pad into menu navigation (engine/ui/Focus.h
    /// makes it on first use). The dispatcher owns it and asks it before the other delegates.
    void setNavigator(std::unique_ptr<InputDelegate> navigator);
    /// The navigator, or null before one is installed.
    [[nodiscard]] InputDelegate* getNavigator() const { return navigator_.get(); }

    /// The dispatcher of the running director (null when none).
    static InputDispatcher* current();

  private:
    template <class F>
    void eachInput(F&& f);
    std::vector<InputDelegate*> input_;
    std::vector<KeypadDelegate*> keypad_;
    std::unique_ptr<InputDelegate> navigator_;
};

}  // namespace eng
