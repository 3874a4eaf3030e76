/*
 * Forwards backend events to the engine and translates key, axis and button codes to names and
 * back. Input events look up the director singleton on each call and pass to its dispatchers,
 * while text events go to TextInput's static functions. Pixel positions are converted to design
 * space first and then take the same path as positions already in design units. The name lookups
 * share two templates over constant tables, where a name's index is its enum value.
 */
#include "engine/platform/Backend.h"

#include <strings.h>

#include <iterator>

#include "engine/core/Director.h"
#include "engine/ui/TextInput.h"

namespace eng {

Vec2 DirectorEvents::pixelToDesign(Vec2 pixel) {
    return Director::getInstance()->convertFrameToDesign(pixel);
}

void DirectorEvents::frameResized(int widthPx, int heightPx) {
    Director::getInstance()->setFrameSize(static_cast<float>(widthPx), static_cast<float>(heightPx));
}

// The id passes through unchanged, and the dispatcher keeps its touches and claims by id, so a
// finger must keep one id from Began to Ended or Cancelled.
void DirectorEvents::touchInDesign(TouchPhase phase, int id, Vec2 design) {
    TouchDispatcher* t = Director::getInstance()->getTouchDispatcher();
    switch (phase) {
        case TouchPhase::Began:
            t->touchBegan(id, design);
            break;
        case TouchPhase::Moved:
            t->touchMoved(id, design);
            break;
        case TouchPhase::Ended:
            t->touchEnded(id, design);
            break;
        case TouchPhase::Cancelled:
            t->touchCancelled(id, design);
            break;
    }
}

void DirectorEvents::pointerInDesign(Vec2 design) {
    Director::getInstance()->getInputDispatcher()->pointerMoved(design);
}

// Converting before dispatch keeps a touch's start, previous and current locations all in design
// units.
void DirectorEvents::touch(TouchPhase phase, int id, Vec2 pixel) {
    touchInDesign(phase, id, pixelToDesign(pixel));
}

void DirectorEvents::pointerMoved(Vec2 pixel) {
    pointerInDesign(pixelToDesign(pixel));
}

void DirectorEvents::key(KeyCode key, bool pressed) {
    InputDispatcher* in = Director::getInstance()->getInputDispatcher();
    if (pressed) {
        in->keyPressed(key);
    } else {
        in->keyReleased(key);
    }
}

void DirectorEvents::backKey() {
    Director::getInstance()->backKey();
}

void DirectorEvents::gamepadAxis(GamepadAxis axis, float value) {
    Director::getInstance()->getInputDispatcher()->gamepadAxis(axis, value);
}

void DirectorEvents::gamepadButton(GamepadButton button, bool pressed) {
    Director::getInstance()->getInputDispatcher()->gamepadButton(button, pressed);
}

void DirectorEvents::textTyped(const std::string& utf8) {
    TextInput::insertText(utf8);
}
void DirectorEvents::textDeleteBackward() {
    TextInput::deleteBackward();
}
void DirectorEvents::textReturn() {
    TextInput::returnKey();
}

namespace {

// One table per enum, in enum order, so a name and its code cannot drift apart.
constexpr const char* kKeyNames[] = {"Unknown", "Left",  "Right", "Up",     "Down", "W",   "A", "S",
                                     "D",       "Space", "Enter", "Escape", "Back", "Tab", "M", "P",
                                     "F11",     "F12",   "Shift", "Ctrl",   "Alt",  "0",   "1", "2",
                                     "3",       "4",     "5",     "6",      "7",    "8",   "9"};
// Compares counts only: Num9 must be 30 for these 31 names. Two swapped names would still compile,
// and so would a code added after Num9, which nameOf would then report as "Unknown".
static_assert(std::size(kKeyNames) == static_cast<size_t>(KeyCode::Num9) + 1, "one name per KeyCode");

constexpr const char* kAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};
static_assert(std::size(kAxisNames) == static_cast<size_t>(GamepadAxis::TriggerRight) + 1,
              "one name per axis");

constexpr const char* kButtonNames[] = {
    "A",      "B",        "X",        "Y",        "Back", "Start", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
static_assert(std::size(kButtonNames) == static_cast<size_t>(GamepadButton::DpadRight) + 1,
              "one name per button");

// N is deduced from the table, so the bound follows its length. A negative value turns into a huge
// size_t and also falls back to "Unknown".
template <class E, size_t N>
const char* nameOf(const char* const (&names)[N], E value) {
    auto i = static_cast<size_t>(value);
    return i < N ? names[i] : "Unknown";
}

// Linear search ignoring case; "dpadup" matches index 8 of kButtonNames and gives DpadUp. Without
// a match, out is left untouched.
template <class E, size_t N>
bool fromName(const char* const (&names)[N], const std::string& name, E& out) {
    for (size_t i = 0; i < N; ++i) {
        if (strcasecmp(names[i], name.c_str()) == 0) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

const char* keyCodeName(KeyCode key) {
    return nameOf(kKeyNames, key);
}
bool keyCodeFromName(const std::string& name, KeyCode& out) {
    // "Unknown" names no key a script could press.
    KeyCode k{};
    // "unknown" does match index 0, so the result lands in a local first and the caller's out
    // keeps its value on this failure too.
    if (!fromName(kKeyNames, name, k) || k == KeyCode::Unknown) return false;
    out = k;
    return true;
}
const char* gamepadAxisName(GamepadAxis axis) {
    return nameOf(kAxisNames, axis);
}
// This table has no "Unknown" entry, so a match can be written straight to out.
bool gamepadAxisFromName(const std::string& name, GamepadAxis& out) {
    return fromName(kAxisNames, name, out);
}
// The "Unknown" returned for a code outside the table does not read back through
// gamepadButtonFromName.
const char* gamepadButtonName(GamepadButton button) {
    return nameOf(kButtonNames, button);
}
bool gamepadButtonFromName(const std::string& name, GamepadButton& out) {
    return fromName(kButtonNames, name, out);
}

}  // namespace eng
