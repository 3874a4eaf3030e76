/*
 * Turns a pair of frames into a pressable sprite and drives it from touches and from the focus.
 * The create functions resolve file or frame names, then meet in createWithSpriteFrame, which runs
 * init. The normal and pressed sprites are not added as children; they hold the frames that show()
 * puts on the button itself. A touch runs through onTouchBegan, onTouchMoved and onTouchEnded,
 * which share touch_down_ and dragged_, while the focus path uses the same looks and callback
 * without any position.
 */
#include "widgets/SpriteButton.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

/// The frame of a file's whole image, or null for an empty name; `ok` turns false when a named file
/// cannot load.
eng::RefPtr<eng::SpriteFrame> frameOfFile(const std::string& file, bool& ok) {
    // No name is not a failure: the result is null but ok keeps its value, which is how callers
    // tell the two nulls apart.
    if (file.empty()) return nullptr;
    eng::RefPtr<eng::Sprite> sprite = eng::Sprite::create(file);
    if (!sprite) {
        ok = false;
        return nullptr;
    }
    return eng::RefPtr<eng::SpriteFrame>(sprite->getSpriteFrame());
}

eng::RefPtr<eng::SpriteFrame> frameOfName(const std::string& name, bool& ok) {
    if (name.empty()) return nullptr;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        eng::log("SpriteButton: no frame named %s", name.c_str());
        ok = false;
    }
    return eng::RefPtr<eng::SpriteFrame>(frame);
}

}  // namespace

eng::RefPtr<SpriteButton> SpriteButton::create(const std::string& normalFile,
                                               const std::string& pressedFile) {
    bool ok = true;
    eng::RefPtr<eng::SpriteFrame> normal = frameOfFile(normalFile, ok);
    eng::RefPtr<eng::SpriteFrame> pressed = frameOfFile(pressedFile, ok);
    // One failed name rejects the whole button, even when the other frame was found.
    if (!ok) return nullptr;
    return createWithSpriteFrame(normal.get(), pressed.get());
}

eng::RefPtr<SpriteButton> SpriteButton::createWithSpriteFrameName(const std::string& normalName,
                                                                  const std::string& pressedName) {
    bool ok = true;
    eng::RefPtr<eng::SpriteFrame> normal = frameOfName(normalName, ok);
    eng::RefPtr<eng::SpriteFrame> pressed = frameOfName(pressedName, ok);
    if (!ok) return nullptr;
    return createWithSpriteFrame(normal.get(), pressed.get());
}

eng::RefPtr<SpriteButton> SpriteButton::createWithSpriteFrame(eng::SpriteFrame* normal,
                                                              eng::SpriteFrame* pressed) {
    eng::RefPtr<SpriteButton> button(new SpriteButton());
    if (!button->init(normal, pressed)) return nullptr;
    return button;
}

bool SpriteButton::init(eng::SpriteFrame* normal, eng::SpriteFrame* pressed) {
    pressed_ = pressed ? eng::Sprite::createWithSpriteFrame(pressed) : nullptr;
    if (normal) {
        normal_ = eng::Sprite::createWithSpriteFrame(normal);
        return initWithSpriteFrame(normal);
    }
    normal_ = nullptr;
    return eng::Sprite::init();
}

void SpriteButton::setSpriteFrame(eng::SpriteFrame* normal, eng::SpriteFrame* pressed) {
    normal_ = nullptr;
    pressed_ = nullptr;
    // Without a normal frame the picture on display stays as it is; only the kept sprites are
    // replaced.
    if (normal) {
        normal_ = eng::Sprite::createWithSpriteFrame(normal);
        eng::Sprite::setSpriteFrame(normal);
    }
    if (pressed) pressed_ = eng::Sprite::createWithSpriteFrame(pressed);
}

void SpriteButton::onEnter() {
    eng::Sprite::onEnter();
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    joinFocus();
}

void SpriteButton::onExit() {
    leaveFocus();
    // With no director left there is no dispatcher to unregister from.
    if (eng::Director* director = eng::Director::existing())
        director->getTouchDispatcher()->removeDelegate(this);
    eng::Sprite::onExit();
}

bool SpriteButton::inside(eng::Vec2 local) const {
    const eng::Size size = getContentSize();
    // The edges count as inside: on a 100 by 40 button (100, 40) hits and (101, 20) misses.
    return local.x >= 0.f && local.y >= 0.f && local.x <= size.width && local.y <= size.height;
}

void SpriteButton::show(const eng::Sprite* look) {
    // A missing look leaves the current frame in place, so a button without a pressed frame does
    // not change while held.
    if (look && look->getSpriteFrame()) eng::Sprite::setSpriteFrame(look->getSpriteFrame());
}

bool SpriteButton::onTouchBegan(eng::Touch* touch) {
    touch_down_ = convertToNodeSpace(touch->getLocation());
    if (!inside(touch_down_)) return false;
    dragged_ = false;
    show(pressed_.get());
    return true;
}

void SpriteButton::onTouchMoved(eng::Touch* touch) {
    const eng::Vec2 at = convertToNodeSpace(touch->getLocation());
    // The flag is only ever set here, so a finger that goes 21 units away and comes back is still
    // a drag; exactly 20 is still a press.
    if ((at - touch_down_).length() > kDragSlop) dragged_ = true;
}

void SpriteButton::onTouchEnded(eng::Touch* touch) {
    eng::RefPtr<SpriteButton> keep(this);  // the callback may remove the button
    const eng::Vec2 at = convertToNodeSpace(touch->getLocation());
    // Measured again at the lift, in case the last position was not reported as a move.
    if ((at - touch_down_).length() > kDragSlop) dragged_ = true;
    if (inside(at) && !dragged_ && callback_) {
        // Runs a copy, so a callback that sets a new callback does not destroy the function being
        // executed.
        Callback callback = callback_;
        callback(this);
    }
    // Comes after the callback, so a look swapped in there is the one shown.
    show(normal_.get());
}

void SpriteButton::focusPressed() {
    show(pressed_.get());
}

void SpriteButton::focusReleased() {
    eng::RefPtr<SpriteButton> keep(this);  // the callback may remove the button
    if (callback_) {
        Callback callback = callback_;
        callback(this);
    }
    show(normal_.get());
}

void SpriteButton::focusPressCancelled() {
    show(normal_.get());
}
