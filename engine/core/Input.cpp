/*
 * Forwards key, gamepad and pointer events to registered delegates, and the back key to a separate
 * list. The lists hold raw pointers, so a delegate's destructor removes it through g_input, the
 * current dispatcher. Only the navigator is owned, and it receives each event ahead of the list.
 */
#include "engine/core/Input.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace eng {

namespace {
InputDispatcher* g_input = nullptr;
}

InputDelegate::~InputDelegate() {
    if (g_input) g_input->removeInputDelegate(this);
}

KeypadDelegate::~KeypadDelegate() {
    if (g_input) g_input->removeKeypadDelegate(this);
}

InputDispatcher::InputDispatcher() {
    g_input = this;
}
InputDispatcher::~InputDispatcher() {
    navigator_.reset();  // it may still reach the dispatcher on its way out
    // A dispatcher created later has taken over g_input and must stay registered.
    if (g_input == this) g_input = nullptr;
}
InputDispatcher* InputDispatcher::current() {
    return g_input;
}

void InputDispatcher::addInputDelegate(InputDelegate* d) {
    if (d && std::find(input_.begin(), input_.end(), d) == input_.end()) input_.push_back(d);
}
void InputDispatcher::removeInputDelegate(InputDelegate* d) {
    std::erase(input_, d);
}
void InputDispatcher::addKeypadDelegate(KeypadDelegate* d) {
    if (d && std::find(keypad_.begin(), keypad_.end(), d) == keypad_.end()) keypad_.push_back(d);
}
void InputDispatcher::removeKeypadDelegate(KeypadDelegate* d) {
    std::erase(keypad_, d);
}

void InputDispatcher::setNavigator(std::unique_ptr<InputDelegate> navigator) {
    // Drops the old navigator from the list too, in case it was also added there, before it is
    // destroyed.
    std::erase(input_, navigator_.get());
    navigator_ = std::move(navigator);
}

// Handlers may add or remove delegates, so the loop walks a copy and checks each entry against the
// live list before using it. A delegate added meanwhile waits for the next event. The guard keeps
// a reference-counted delegate alive through its own handler; for other delegates the cast gives
// null and the guard holds nothing.
template <class F>
void InputDispatcher::eachInput(F&& f) {
    if (navigator_) f(navigator_.get());
    std::vector<InputDelegate*> snapshot = input_;
    for (InputDelegate* d : snapshot) {
        if (std::find(input_.begin(), input_.end(), d) == input_.end()) continue;
        RefPtr<Ref> guard(dynamic_cast<Ref*>(d));
        f(d);
    }
}

void InputDispatcher::keyPressed(KeyCode key) {
    eachInput([&](InputDelegate* d) { d->onKeyPressed(key); });
}
void InputDispatcher::keyReleased(KeyCode key) {
    eachInput([&](InputDelegate* d) { d->onKeyReleased(key); });
}
void InputDispatcher::gamepadAxis(GamepadAxis axis, float value) {
    eachInput([&](InputDelegate* d) { d->onGamepadAxis(axis, value); });
}
void InputDispatcher::gamepadButton(GamepadButton button, bool pressed) {
    eachInput([&](InputDelegate* d) { d->onGamepadButton(button, pressed); });
}
void InputDispatcher::pointerMoved(Vec2 world) {
    eachInput([&](InputDelegate* d) { d->onPointerMoved(world); });
}

void InputDispatcher::backKey() {
    std::vector<KeypadDelegate*> snapshot = keypad_;
    for (KeypadDelegate* d : snapshot) {
        if (std::find(keypad_.begin(), keypad_.end(), d) == keypad_.end()) continue;
        RefPtr<Ref> guard(dynamic_cast<Ref*>(d));
        d->keyBackClicked();
    }
}

}  // namespace eng
