/*
 * Builds the shade and the background a pop-up stands on, and holds the touch claim while the
 * layer is on the stage. RateDialog's init runs this init first and hangs its buttons on the
 * background, so they grow with it from 0.1 to the final scale.
 */
#include "dialogs/GameDialog.h"

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace {

const eng::Color4B kShade{0, 0, 0, 100};
constexpr float kStartScale = 0.1f;
constexpr float kTallFrame = 1.4f;
constexpr float kLandscapeScale = 0.85f;

}  // namespace

bool GameDialog::init(const char* backgroundFile) {
    const eng::Director* d = eng::Director::getInstance();
    const eng::Size win = d->getWinSize();
    if (!initWithColor(kShade, win.width, win.height)) return false;
    eng::RefPtr<eng::Sprite> bg = eng::Sprite::create(backgroundFile ? backgroundFile : "");
    if (!bg) {
        eng::log("dialog: background image %s is missing", backgroundFile ? backgroundFile : "(none)");
        return false;
    }
    const eng::Size vs = d->getVisibleSize();
    const eng::Vec2 o = d->getVisibleOrigin();
    bg->setPosition(o.x + 0.5f * vs.width, o.y + 0.5f * vs.height);
    addChild(bg.get(), 0);
    background_ = bg.get();
    bg->setScale(kStartScale);
    bg->runAction(eng::ScaleTo::create(kPopSeconds, popScale()).get());
    return true;
}

float GameDialog::popScale() {
    const eng::Size frame = eng::Director::getInstance()->getFrameSize();
    // A 1136 x 640 frame gives 640 / 1136 = 0.56 and so 0.85; 640 x 1136 gives 1.775 and so 1. A
    // zero width skips the division and also gives 1.
    if (frame.width > 0.f && frame.height / frame.width < kTallFrame) return kLandscapeScale;
    return 1.f;
}

void GameDialog::onEnter() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    eng::LayerColor::onEnter();
}

void GameDialog::onExit() {
    // With no director there is no dispatcher to leave, but the base class's exit still runs.
    if (eng::Director* d = eng::Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
    eng::LayerColor::onExit();
}

bool GameDialog::onTouchBegan(eng::Touch*) {
    return true;
}
