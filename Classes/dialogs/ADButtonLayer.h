#pragma once
// An invisible touch area that mirrors touches on a rectangle onto the pressed look of one button:
// a touch that goes down inside shows the button pressed, and any move, lift or cancel of that touch
// releases the look. It never activates the button and never hides a touch from the handlers after
// it. The skin screen lays one over its coin bar, bound to the plus button.
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace eng {
class MenuItem;
}

class ADButtonLayer : public eng::LayerColor {
  public:
    /// Touch priority, shared with the menus.
    static constexpr int kTouchPriority = -128;

    ADButtonLayer() = default;
    static eng::RefPtr<ADButtonLayer> create();
    /// An invisible colour layer.
    bool init() override;

    /// The button whose pressed look is driven (may be null).
    void setButton(eng::MenuItem* item) { button_.reset(item); }
    [[nodiscard]] eng::MenuItem* getButton() const { return button_.get(); }
    /// The touch rectangle in world coordinates: lower-left corner and size. An origin of exactly
    /// (0, 0) means not set: the layer then ignores every touch.
    void setRect(eng::Vec2 origin, eng::Size size) {
        rect_origin_ = origin;
        rect_size_ = size;
    }
    [[nodiscard]] eng::Rect getRect() const {
        return {rect_origin_.x, rect_origin_.y, rect_size_.width, rect_size_.height};
    }

    void onEnter() override;
    void onExit() override;
    /// Claims a touch that goes down inside the rectangle and shows the button pressed.
    bool onTouchBegan(eng::Touch* touch) override;
    /// Each of these releases the button's look.
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    [[nodiscard]] const char* getDescription() const override { return "ADButtonLayer"; }

  private:
    void release_look();

    /// Kept so that a button removed first is never called after it is gone.
    eng::RefPtr<eng::MenuItem> button_;
    eng::Size rect_size_;
    eng::Vec2 rect_origin_;
};
