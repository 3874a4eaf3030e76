/*
 * Listens for touches while on stage and, from touch-down to release, changes only the look of the
 * bound button; without a button it still claims touches inside its rectangle.
 */
#include "dialogs/ADButtonLayer.h"

#include "engine/core/Director.h"
#include "engine/ui/MenuItem.h"

eng::RefPtr<ADButtonLayer> ADButtonLayer::create() {
    eng::RefPtr<ADButtonLayer> layer(new ADButtonLayer());
    if (!layer->init()) return nullptr;
    return layer;
}

bool ADButtonLayer::init() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    return initWithColor({255, 255, 255, 0}, win.width, win.height);
}

void ADButtonLayer::onEnter() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    eng::LayerColor::onEnter();
}

void ADButtonLayer::onExit() {
    if (eng::Director* d = eng::Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
    eng::LayerColor::onExit();
}

bool ADButtonLayer::onTouchBegan(eng::Touch* touch) {
    // Only both coordinates at zero mean unset: an origin of (0, 50) passes.
    if (rect_origin_.x == 0.f && rect_origin_.y == 0.f) return false;
    if (!getRect().containsPoint(touch->getLocation())) return false;
    if (button_) button_->selected();
    return true;
}

// A move of any distance releases the look, even inside the rectangle, and only a new touch
// presses it again.
void ADButtonLayer::onTouchMoved(eng::Touch*) {
    release_look();
}

void ADButtonLayer::onTouchEnded(eng::Touch*) {
    release_look();
}

void ADButtonLayer::onTouchCancelled(eng::Touch*) {
    release_look();
}

void ADButtonLayer::release_look() {
    if (button_) button_->unselected();
}
