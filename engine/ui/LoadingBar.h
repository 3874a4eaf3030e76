#pragma once
// A loading bar: an image shown only up to a percentage of its width, filling from the left (or from
// the right). The node's content size is the whole image, so the bar can be laid out and scaled
// before it fills; only the filled part is drawn, by clipping the texture rectangle of a sprite child.
// Anchored at its centre by default.
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/TextureRegion.h"

namespace eng {

class Sprite;
class SpriteFrame;

class LoadingBar : public Node {
  public:
    /// Which end the bar fills from.
    enum class Direction { LEFT, RIGHT };

    LoadingBar();
    ~LoadingBar() override;
    /// A bar with no image yet (loadTexture later).
    static RefPtr<LoadingBar> create();
    /// A bar of an image file at a percentage; null when the image cannot load (the cache logs it).
    static RefPtr<LoadingBar> create(const std::string& imageFile, float percent = 0.f);
    static RefPtr<LoadingBar> create(const std::string& imageFile, Direction direction, float percent);
    bool init() override;

    /// Shows an image file; false (the bar keeps its image) when it cannot load.
    bool loadTexture(const std::string& imageFile);
    /// Shows a cached sprite frame (its trimming is not replayed); false, logged, when unknown.
    bool loadTextureFromFrameName(const std::string& frameName);
    bool loadTextureFromFrame(SpriteFrame* frame);

    /// Filled share in percent, clamped to 0..100 (not a number counts as 0).
    void setPercent(float percent);
    [[nodiscard]] float getPercent() const { return percent_; }
    void setDirection(Direction d);
    [[nodiscard]] Direction getDirection() const { return direction_; }
    /// The sprite that draws the filled part (null before an image is set).
    [[nodiscard]] Sprite* getBarSprite() const { return bar_; }

    void setColor(const Color3B& c) override;
    [[nodiscard]] const char* getDescription() const override { return "LoadingBar"; }

  private:
    bool show(TextureRegion region);
    void updateBar();

    TextureRegion region_;
    Sprite* bar_ = nullptr;  // child
    float percent_ = 0.f;
    Direction direction_ = Direction::LEFT;
};

}  // namespace eng
