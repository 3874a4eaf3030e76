#pragma once
// The base of the modal pop-ups: a dimmed full-screen layer with a centred background image that pops
// in from a tenth of its size. While it is on the stage it claims every touch that reaches it
// (priority -128, swallowing), so only its own buttons, whose menus register after it, still react.
#include "engine/core/Layer.h"

namespace eng {
class Sprite;
}

class GameDialog : public eng::LayerColor {
  public:
    /// Touch priority, shared with the menus.
    static constexpr int kTouchPriority = -128;
    /// Length of the pop-in, in seconds.
    static constexpr float kPopSeconds = 0.2f;

    GameDialog() = default;
    /// Dims the screen and pops in the background image `background`. False when the layer cannot
    /// be made or the image is missing (logged).
    virtual bool init(const char* background);
    using eng::LayerColor::init;

    /// The background sprite, or null before init.
    [[nodiscard]] eng::Sprite* getBackground() const { return background_; }
    /// The scale the pop-in ends at: 0.85 on a landscape-like frame (height / width below 1.4), else 1.
    [[nodiscard]] static float popScale();

    /// Registers for touches, then enters its children (whose menus are then asked first).
    void onEnter() override;
    /// Unregisters, then leaves its children.
    void onExit() override;
    /// Claims every touch.
    bool onTouchBegan(eng::Touch* touch) override;

    [[nodiscard]] const char* getDescription() const override { return "GameDialog"; }

  private:
    eng::Sprite* background_ = nullptr;  ///< a child; owned by the scene graph
};
