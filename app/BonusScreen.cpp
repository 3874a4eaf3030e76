/*
 * Lays out a countdown panel and keeps its digits and bar in step with the ticks left. build
 * places the panel first, since the other parts take their size and position from it. Only a
 * missing panel makes creation fail; another part that cannot load is left out and its pointer
 * stays null. setTicksLeft does the updating, and build ends with it so that the first picture
 * already shows the full time.
 */
#include "app/BonusScreen.h"

#include <algorithm>

#include "app/HostTexts.h"
#include "app/OverlayPanel.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Menu.h"
#include "widgets/MyMenuItemImage.h"

namespace app {

namespace {

constexpr const char* kFont = "fzdhtjw.ttf";
constexpr const char* kDigits = "fzcy_god_num_yellow.fnt";
// The panel's share of the visible height, and at most of its width.
constexpr float kPanelHeightShare = 0.66f;
constexpr float kPanelWidthShare = 0.9f;
const eng::Color4B kLeadColor{160, 216, 235, 255};
const eng::Color4B kHintColor{200, 214, 240, 255};

// "name.png" in Chinese, "name_en.png" in English.
std::string inLanguage(const char* base) {
    const bool zh = eng::Services::language() == eng::Language::Chinese;
    return std::string(base) + (zh ? ".png" : "_en.png");
}

// Makes a centred line of text; null when the label cannot be created, and build then skips that
// line.
eng::RefPtr<eng::Label> text(const char* s, float size, eng::Color4B color) {
    auto label = eng::Label::create(s, kFont, size, eng::Size(), eng::TextHAlignment::Center);
    if (!label) return nullptr;
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setTextColor(color);
    return label;
}

}  // namespace

eng::RefPtr<BonusScreen> BonusScreen::create(eng::Size visible, int totalTicks,
                                             std::function<void()> onSkip) {
    eng::RefPtr<BonusScreen> s(new BonusScreen());
    if (!s->init() || !s->build(visible, totalTicks, std::move(onSkip))) return nullptr;
    return s;
}

bool BonusScreen::build(eng::Size visible, int totalTicks, std::function<void()> onSkip) {
    // At least one tick, because setTicksLeft divides by the total and clamps against it.
    totalTicks_ = std::max(totalTicks, 1);
    setContentSize(visible);
    OverlayPanel panel;
    if (!placeOverlayPanel(*this, "revive_dialog_bg.png", visible, kPanelHeightShare, kPanelWidthShare,
                           kPanelTag, "bonus screen", panel))
        return false;
    const float bw = panel.width, bh = panel.height;
    auto at = [&panel](float x, float y) { return panel.at(x, y); };

    // The ribbon rides on the panel's top edge, as the end-of-match titles do.
    if (auto ribbon = eng::Sprite::create(inLanguage("bonus_title"))) {
        // Fits the ribbon to 0.8 of the panel's width whatever the image's size: a 400 unit image
        // on a 500 unit panel gets scale 1.
        ribbon->setScale(0.8f * bw / ribbon->getContentSize().width);
        ribbon->setPosition(at(0.f, 0.47f));
        addChild(ribbon.get(), 2);
    }
    const HostTexts& says = hostTexts();
    if (auto lead = text(says.bonusLead, 0.075f * bh, kLeadColor)) {
        lead->setPosition(at(0.f, 0.27f));
        addChild(lead.get(), 1);
    }
    if (auto digits = eng::LabelBMFont::create(std::to_string(secondsShown(totalTicks_)), kDigits)) {
        digits->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // Makes a line of digits 0.2 of the panel's height; the floor of 1 avoids dividing by a
        // zero line height.
        digits->setScale(0.2f * bh / std::max(digits->getLineHeight(), 1.f));
        digits->setPosition(at(0.f, 0.09f));
        seconds_ = digits.get();
        addChild(digits.get(), 1, kSecondsTag);
    }
    if (auto track = eng::Sprite::create("bonus_bar_bg.png")) {
        // The bar reuses this scale and the track's position, so the two images stay aligned.
        // Without a track no bar is made either.
        const float s = 0.78f * bw / track->getContentSize().width;
        track->setScale(s);
        track->setPosition(at(0.f, -0.09f));
        addChild(track.get(), 1);
        // The bar's image is the track's inside (600 of its 616 units).
        if (auto bar = eng::LoadingBar::create("ldline.png", eng::LoadingBar::Direction::LEFT, 0.f)) {
            bar->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            bar->setScale(s);
            bar->setPosition(track->getPosition());
            bar_ = bar.get();
            addChild(bar.get(), 2, kBarTag);
        }
    }
    // The callback is moved into the button's handler, so onSkip must not be used after this
    // point. An empty one is allowed and makes the button do nothing.
    auto skip = MyMenuItemImage::createButton(
        "bonus screen", inLanguage("bonus_skip"),
        [onSkip = std::move(onSkip)](eng::Ref*) {
            if (onSkip) onSkip();
        },
        at(0.f, -0.25f), 1.f, kSkipTag);
    if (skip) {
        skip->setButtonScale(0.16f * bh / skip->getContentSize().height);
        skip_ = skip.get();
        auto menu = eng::Menu::create(skip.get());
        // At the origin, the menu's coordinates match this node's, so the position given to the
        // button above holds.
        menu->setPosition(eng::Vec2());
        menu_ = menu.get();
        addChild(menu.get(), 3, kMenuTag);
    }
    if (auto hint = text(says.bonusHint, 0.048f * bh, kHintColor)) {
        hint->setPosition(at(0.f, -0.4f));
        addChild(hint.get(), 1);
    }
    setTicksLeft(totalTicks_);
    return true;
}

void BonusScreen::setTicksLeft(int ticksLeft) {
    // Ticks outside the range show the nearest end. With a total of 180, 45 ticks left show 1
    // second and a bar at 75 percent; -5 shows 0 and a full bar.
    const int left = std::clamp(ticksLeft, 0, totalTicks_);
    if (seconds_) seconds_->setString(std::to_string(secondsShown(left)));
    if (bar_)
        bar_->setPercent(100.f * static_cast<float>(totalTicks_ - left) / static_cast<float>(totalTicks_));
}

}  // namespace app
