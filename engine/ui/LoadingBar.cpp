/*
 * Draws progress by resizing and moving a single child sprite inside a node that stays as large as
 * the full image. Every loader ends in show(), which stores the region and creates or retextures
 * the sprite. Percentage, direction and image changes all meet in updateBar(), which derives the
 * sprite's rectangle and position from the stored state, so they may come in either order.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

LoadingBar::LoadingBar() {
    setAnchorPoint({0.5f, 0.5f});
}

LoadingBar::~LoadingBar() = default;

RefPtr<LoadingBar> LoadingBar::create() {
    return makeInit<LoadingBar>();
}

RefPtr<LoadingBar> LoadingBar::create(const std::string& imageFile, float percent) {
    return create(imageFile, Direction::LEFT, percent);
}

RefPtr<LoadingBar> LoadingBar::create(const std::string& imageFile, Direction direction, float percent) {
    RefPtr<LoadingBar> bar = create();
    if (!bar || !bar->loadTexture(imageFile)) return nullptr;
    bar->setDirection(direction);
    bar->setPercent(percent);
    return bar;
}

bool LoadingBar::init() {
    setCascadeOpacityEnabled(true);
    return true;
}

bool LoadingBar::loadTexture(const std::string& imageFile) {
    return show(TextureRegion::fromFile(imageFile));
}

bool LoadingBar::loadTextureFromFrameName(const std::string& frameName) {
    return show(TextureRegion::fromFrameName(frameName, "LoadingBar"));
}

bool LoadingBar::loadTextureFromFrame(SpriteFrame* frame) {
    return show(TextureRegion::fromFrame(frame));
}

bool LoadingBar::show(TextureRegion region) {
    if (region.empty()) return false;
    region_ = std::move(region);
    // The sprite is created once and reused by later loads. It takes the node's current colour
    // here, so a colour set before the first image is not lost.
    if (!bar_) {
        RefPtr<Sprite> s = Sprite::createWithTexture(region_.texture, region_.rect, region_.rotated);
        if (!s) return false;
        s->setAnchorPoint({0.f, 0.f});
        s->setColor(getColor());
        bar_ = s.get();
        addChild(s);
    } else {
        bar_->setTexture(region_.texture);
    }
    setContentSize(region_.size());
    updateBar();
    return true;
}

void LoadingBar::setPercent(float percent) {
    // Must come before the clamp: comparisons with NaN are false, so clamp would let it through.
    if (std::isnan(percent)) percent = 0.f;
    percent = std::clamp(percent, 0.f, 100.f);
    if (percent == percent_) return;
    percent_ = percent;
    updateBar();
}

void LoadingBar::setDirection(Direction d) {
    if (d == direction_) return;
    direction_ = d;
    updateBar();
}

void LoadingBar::setColor(const Color3B& c) {
    Node::setColor(c);
    if (bar_) bar_->setColor(c);
}

void LoadingBar::updateBar() {
    if (!bar_) return;
    Size full = region_.size();
    float filled = full.width * percent_ / 100.f;
    // With a 200 wide image at 30 %, filled is 60. LEFT gives x = 0; RIGHT gives x = 140, so
    // columns 140 to 200 are drawn at 140, where they sit in the full image.
    float x = direction_ == Direction::LEFT ? 0.f : full.width - filled;
    bar_->setTextureRect(region_.part(Rect(x, 0, filled, full.height)), region_.rotated,
                         Size(filled, full.height));
    bar_->setPosition(x, 0.f);
    bar_->setVisible(filled > 0.f);  // nothing to draw at 0 %
}

}  // namespace eng
