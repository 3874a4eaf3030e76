#pragma once
// SDL key, controller axis and controller button codes to the engine's own.
#include <SDL.h>

#include "engine/core/Input.h"

namespace eng {

/// The engine key for an SDL key code (KeyCode::Unknown for keys the game has no use for).
[[nodiscard]] KeyCode keyFromSdl(SDL_Keycode sym);
/// The engine axis for an SDL controller axis; false for axes we do not map.
[[nodiscard]] bool axisFromSdl(Uint8 sdlAxis, GamepadAxis& out);
/// An SDL axis reading as -1..1 for sticks and 0..1 for triggers.
[[nodiscard]] float axisValue(Uint8 sdlAxis, Sint16 raw);
/// The engine button for an SDL controller button; false for buttons we do not map.
[[nodiscard]] bool buttonFromSdl(Uint8 sdlButton, GamepadButton& out);

}  // namespace eng
