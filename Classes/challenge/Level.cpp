/*
 * Builds one level button from a kind and a number and swells it while it is pressed. The kind
 * picks the sprite frame, and init stores it before calling addLevel, which reads it back to
 * choose the label layout. No field keeps the number: it lives on in the engine tag, where the
 * page's click handler finds it.
 */
#include "challenge/Level.h"

#include <cstdio>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"

namespace {

constexpr const char* kFont = "fzcy_stage.fnt";
// The number's height as a share of the visible height, and where labels sit in shares of the
// button's size.
constexpr float kNumberHeight = 0.070486111f;
constexpr float kNumberY = 0.52301075f;
constexpr float kNumberBelowNewY = 0.42623656f;
constexpr float kNewY = 0.72731183f;
constexpr float kNewScale = 0.45454545f;

const char* frame_of(int type) {
    switch (type) {
        case LEVEL_PASSED:
            return "ss_passed.png";
        case LEVEL_NOW:
            return "ss_now.png";
        default:
            return "ss_lock.png";
    }
}

}  // namespace

eng::RefPtr<Level> Level::create(LEVEL_TYPE type, Callback callback, int number) {
    return eng::makeInit<Level>(type, std::move(callback), number);
}

bool Level::init(LEVEL_TYPE type, Callback callback, int number) {
    eng::SpriteFrame* frame = GameDataManager::getInstance()->get_frame(frame_of(type));
    eng::RefPtr<eng::Sprite> look = frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!look) return false;
    // One sprite for the normal, pressed and disabled look.
    if (!initWithNormalSprite(look.get(), look.get(), look.get(), std::move(callback))) return false;
    set_type(type);
    setAnchorPoint({0.5f, 0.5f});
    if (type == LEVEL_LOCK) {
        setTag(kLockedTag);
    } else {
        // Level 37 gets tag 137, and LevelLayer::levelClickedCallback takes the 100 off again.
        // Levels count from 1, so these tags never meet the locked 99.
        setTag(kNumberTagBase + number);
        addLevel(number);
    }
    return true;
}

int Level::get_type() const {
    return type_;
}

void Level::set_type(int type) {
    type_ = type;
}

void Level::addLevel(int number) {
    const float vh = eng::Director::getInstance()->getVisibleSize().height;
    const eng::Size size = getContentSize();
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    eng::RefPtr<eng::LabelBMFont> label = eng::LabelBMFont::create(text, kFont);
    if (!label) return;  // the font loader has logged it
    const float height = label->getContentSize().height;
    // Brings the font's own height to the wanted one: at a visible height of 640 the number is
    // about 45 units high, before the button's own scale multiplies it. A label of zero height
    // keeps scale 1 instead of dividing by zero.
    const float scale = height > 0.f ? kNumberHeight * vh / height : 1.f;
    label->setScale(scale);
    const bool newest = get_type() == LEVEL_NOW;
    label->setPosition(0.5f * size.width, (newest ? kNumberBelowNewY : kNumberY) * size.height);
    addChild(label.get(), 1, kNumberLabelTag);
    if (!newest) return;
    const bool zh = GameDataManager::getInstance()->is_chinese();
    if (eng::RefPtr<eng::LabelBMFont> tag = eng::LabelBMFont::create(zh ? "新关卡" : "new", kFont)) {
        tag->setScale(kNewScale * scale);
        tag->setPosition(0.5f * size.width, kNewY * size.height);
        addChild(tag.get(), 1, kNewLabelTag);
    }
}

void Level::setRestingScale(float s) {
    // Remembered as well as applied, because unselected() returns to this value; a scale set only
    // through setScale would be lost at the next release.
    resting_scale_ = s;
    setScale(s);
}

void Level::selected() {
    eng::MenuItemSprite::selected();
    // Computed from the resting scale, not the current one, so repeated calls don't add up: 0.8 at
    // rest gives 0.88 however often this runs.
    if (get_type() != LEVEL_LOCK) setScale(kPressedFactor * resting_scale_);
}

void Level::unselected() {
    eng::MenuItemSprite::unselected();
    setScale(resting_scale_);
}
