/*
 * Translates single SDL input codes and readings into the engine's own keys, axes and buttons. The
 * functions keep no state and stand alone, so they can be called in any order. An SDL code with no
 * engine counterpart is reported through the result: the key lookup has an Unknown value for it,
 * while the axis and button lookups return false.
 */
#include "engine/platform/sdl/SdlInput.h"

namespace eng {

KeyCode keyFromSdl(SDL_Keycode sym) {
    // The digit key codes are consecutive characters, so the distance from SDLK_0 is the digit:
    // SDLK_7 is 55 - 48 = 7 and lands on Num0 + 7. This relies on Num0 to Num9 staying consecutive
    // in KeyCode.
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (sym - SDLK_0));
    switch (sym) {
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_w:
            return KeyCode::W;
        case SDLK_a:
            return KeyCode::A;
        case SDLK_s:
            return KeyCode::S;
        case SDLK_d:
            return KeyCode::D;
        case SDLK_SPACE:
            return KeyCode::Space;
        // Both Enter keys give one engine key, as the left and right modifiers do below, so the
        // result does not tell which of them was pressed.
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_m:
            return KeyCode::M;
        case SDLK_p:
            return KeyCode::P;
        case SDLK_F11:
            return KeyCode::F11;
        case SDLK_F12:
            return KeyCode::F12;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyCode::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return KeyCode::Ctrl;
        case SDLK_LALT:
        case SDLK_RALT:
            return KeyCode::Alt;
        default:
            return KeyCode::Unknown;
    }
}

// Writes `out` only when it returns true; after false it still holds what the caller put there.
bool axisFromSdl(Uint8 sdlAxis, GamepadAxis& out) {
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = GamepadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = GamepadAxis::LeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = GamepadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = GamepadAxis::RightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = GamepadAxis::TriggerLeft;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = GamepadAxis::TriggerRight;
            return true;
        default:
            return false;
    }
}

// Applies no dead zone: a stick resting a little off centre gives a small non-zero value. A raw
// -16384 becomes exactly -0.5.
float axisValue(Uint8 sdlAxis, Sint16 raw) {
    // Sticks run -32768..32767; both ends map to exactly -1 and 1.
    float v = raw < 0 ? static_cast<float>(raw) / 32768.f : static_cast<float>(raw) / 32767.f;
    // A trigger has no negative half, so a reading below zero is cut to 0 instead of being passed
    // on as a pull in the other direction.
    if (sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        return v < 0.f ? 0.f : v;
    }
    return v;
}

// Follows the same contract as axisFromSdl. The guide button and the stick presses are among those
// that end in the default case.
bool buttonFromSdl(Uint8 sdlButton, GamepadButton& out) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            out = GamepadButton::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = GamepadButton::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = GamepadButton::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = GamepadButton::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = GamepadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = GamepadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = GamepadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = GamepadButton::RightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = GamepadButton::DpadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = GamepadButton::DpadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = GamepadButton::DpadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = GamepadButton::DpadRight;
            return true;
        default:
            return false;
    }
}

}  // namespace eng
