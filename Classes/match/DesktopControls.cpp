/*
 * Turns keyboard, gamepad and mouse input into steering and boost calls on the parent
 * ControllerLayer. Handlers record what changed in the held-input fields and, for input that
 * counts, call apply(), which weighs the whole state through wanted_direction() and wants_boost();
 * update() runs the same apply() on each tick. steering_ and boosting_ remember what the previous
 * apply() did, so that letting go is reported once. The node listens between onEnter() and
 * onExit(), and exit clears the held state.
 */
#include "match/DesktopControls.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "match/ControllerLayer.h"
#include "match/GameScene.h"

namespace {

// Kept outside the class so that the mode outlives a single DesktopControls node and carries over
// into the next match.
bool g_mouse_steer = false;

template <class E>
constexpr uint64_t bit(E e) {
    // The enumerator's value is the shift count, so it has to stay below 64, and below 32 for
    // gamepad buttons because buttons_ has 32 bits. A value of 3 gives the mask 8.
    return uint64_t{1} << static_cast<unsigned>(e);
}

}  // namespace

eng::RefPtr<DesktopControls> DesktopControls::create() {
    return eng::makeInit<DesktopControls>();
}

void DesktopControls::set_mouse_steer(bool on) {
    g_mouse_steer = on;
}
bool DesktopControls::is_mouse_steer() {
    return g_mouse_steer;
}

void DesktopControls::onEnter() {
    eng::Node::onEnter();
    if (eng::InputDispatcher* input = eng::Director::getInstance()->getInputDispatcher()) {
        input->addInputDelegate(this);
        listening_ = true;
    }
    scheduleUpdate();
}

void DesktopControls::onExit() {
    if (listening_) {
        if (eng::Director* director = eng::Director::existing()) {
            if (eng::InputDispatcher* input = director->getInputDispatcher())
                input->removeInputDelegate(this);
        }
        // Set only after a successful registration in onEnter(), so exit removes the delegate only
        // if it was added.
        listening_ = false;
    }
    unscheduleUpdate();
    // Whatever was held is forgotten: keys released while away would never arrive.
    keys_ = 0;
    buttons_ = 0;
    stick_ = {};
    trigger_ = 0.f;
    mouse_held_ = false;
    steering_ = boosting_ = false;
    eng::Node::onExit();
}

void DesktopControls::update(float) {
    apply();
}

ControllerLayer* DesktopControls::controls() const {
    // Null when there is no parent or the parent is another type; apply() then does nothing.
    return dynamic_cast<ControllerLayer*>(getParent());
}

bool DesktopControls::held(eng::KeyCode key) const {
    return (keys_ & bit(key)) != 0;
}
bool DesktopControls::held(eng::GamepadButton button) const {
    return (buttons_ & bit(button)) != 0;
}

GameScene* DesktopControls::match() const {
    ControllerLayer* layer = controls();
    return layer ? dynamic_cast<GameScene*>(layer->getParent()) : nullptr;
}

bool DesktopControls::paused() const {
    GameScene* m = match();
    return m && m->is_paused();
}

void DesktopControls::onKeyPressed(eng::KeyCode key) {
    // Tested before paused(), because the same key also has to get through while the match is
    // paused in order to resume it.
    if (key == kPauseKey) {
        if (GameScene* m = match()) (void)m->pause_key();
        return;
    }
    // A press while the pause panel is up is the panel's; it is not held for the match.
    if (paused()) return;
    if (key == kMouseSteerKey) {
        set_mouse_steer(!is_mouse_steer());
        eng::logInfo("controls: mouse steering %s", is_mouse_steer() ? "on" : "off");
        // Without this, switching the mode off with the button down and on again later would bring
        // the old hold back as a boost.
        if (!is_mouse_steer()) mouse_held_ = false;
    } else {
        keys_ |= bit(key);
    }
    apply();
}

void DesktopControls::onKeyReleased(eng::KeyCode key) {
    // Clearing a bit that was never set changes nothing, so releases of the mode key or of presses
    // ignored during a pause do no harm.
    keys_ &= ~bit(key);
    apply();
}

void DesktopControls::onGamepadAxis(eng::GamepadAxis axis, float value) {
    switch (axis) {
        case eng::GamepadAxis::LeftX:
            stick_.x = value;
            break;
        case eng::GamepadAxis::LeftY:
            stick_.y = value;
            break;
        case eng::GamepadAxis::TriggerRight:
            trigger_ = value;
            break;
        default:
            return;
    }
    apply();
}

void DesktopControls::onGamepadButton(eng::GamepadButton button, bool pressed) {
    if (button == kPauseButton) {
        if (pressed) {
            if (GameScene* m = match()) (void)m->pause_key();
        }
        // Both press and release stop here, so the pause button never enters buttons_.
        return;
    }
    if (pressed && paused()) return;
    if (pressed)
        buttons_ |= static_cast<uint32_t>(bit(button));
    else
        buttons_ &= ~static_cast<uint32_t>(bit(button));
    apply();
}

void DesktopControls::onPointerMoved(eng::Vec2 world) {
    cursor_ = world;
    has_cursor_ = true;
    // Outside mouse-steer mode the position is only stored, which lets the mode steer at once when
    // it is switched on.
    if (is_mouse_steer()) apply();
}

void DesktopControls::mouse_pressed(eng::Vec2 world) {
    cursor_ = world;
    has_cursor_ = true;
    mouse_held_ = true;
    apply();
}

void DesktopControls::mouse_moved(eng::Vec2 world) {
    cursor_ = world;
    has_cursor_ = true;
    apply();
}

void DesktopControls::mouse_released() {
    mouse_held_ = false;
    apply();
}

eng::Vec2 DesktopControls::wanted_direction() const {
    using eng::GamepadButton;
    using eng::KeyCode;
    // Opposite inputs cancel out: Left with Right gives 0, while W with D gives (1, 1). If both
    // axes come to 0, the choice falls through to the stick.
    const auto axis = [](bool plus, bool minus) { return (plus ? 1.f : 0.f) - (minus ? 1.f : 0.f); };
    const eng::Vec2 keys{axis(held(KeyCode::Right) || held(KeyCode::D) || held(GamepadButton::DpadRight),
                              held(KeyCode::Left) || held(KeyCode::A) || held(GamepadButton::DpadLeft)),
                         axis(held(KeyCode::Up) || held(KeyCode::W) || held(GamepadButton::DpadUp),
                              held(KeyCode::Down) || held(KeyCode::S) || held(GamepadButton::DpadDown))};
    if (keys.x != 0.f || keys.y != 0.f) return keys;

    const eng::Vec2 stick{stick_.x, -stick_.y};  // the pad's y points down
    // The dead zone is measured on the length, not per axis: (0.2, 0.2) has length 0.28 and is
    // ignored, while (0.25, 0.25) has 0.35 and steers.
    if (stick.length() >= kStickDeadZone) return stick;

    if (is_mouse_steer() && has_cursor_) {
        eng::Director* director = eng::Director::getInstance();
        const eng::Size vs = director->getVisibleSize();
        const eng::Vec2 centre = director->getVisibleOrigin() + eng::Vec2(vs.width / 2.f, vs.height / 2.f);
        return cursor_ - centre;
    }
    return {};
}

bool DesktopControls::wants_boost() const {
    return held(eng::KeyCode::Space) || held(eng::GamepadButton::A) ||
           held(eng::GamepadButton::RightShoulder) || trigger_ >= kTriggerBoost ||
           (is_mouse_steer() && mouse_held_);
}

void DesktopControls::apply() {
    ControllerLayer* layer = controls();
    // Paused, the inputs are only kept: the first tick after the pause applies what is held then.
    if (!layer || paused()) return;
    // Holds a reference to this node through the calls below, since steering_ and boosting_ are
    // still written after them.
    eng::RefPtr<eng::Node> keep(this);

    const eng::Vec2 dir = wanted_direction();
    if (dir.x != 0.f || dir.y != 0.f) {
        layer->steer_toward(dir);
        // Remembered so that the ball is recentred once after the input ends; recentring on every
        // idle tick would pull it away from a finger on the joystick.
        steering_ = true;
    } else if (steering_) {
        layer->move_ball(layer->pad_center);  // let go: the ball recentres, the heading stays
        steering_ = false;
    }

    const bool boost = wants_boost();
    // Held: asked again on every tick (a revived snake starts without boost). Let go: ended once, so
    // the on-screen button keeps its own hold.
    if (boost || boosting_) layer->boost(boost);
    // Stored last, because the test above needs the previous value: holding for three ticks sends
    // true three times, and letting go sends false once.
    boosting_ = boost;
}
