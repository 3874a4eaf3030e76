#pragma once
// A sprite that is its own button: it takes touches itself (priority -129, ahead of the menus, and
// without swallowing them, so a scrolling table under it still gets the drag). It shows its pressed
// frame while a touch that began on it is down and calls its callback when the touch lifts on it.
// The skin cells of the skin table are built on it. The keys and the pad press it through the focus
// (engine/ui/Focus.h) the way a touch that stays on it does.
#include <functional>
#include <string>

#include "engine/core/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Focus.h"

class SpriteButton : public eng::Sprite, public eng::TouchDelegate, public eng::Focusable {
  public:
    /// Touch priority: asked before the menus (-128).
    static constexpr int kTouchPriority = -129;
    /// A touch that wanders further than this from where it went down (button units) is a drag, which
    /// scrolls the table under the button rather than pressing it.
    static constexpr float kDragSlop = 20.f;

    /// What the button calls when pressed: the button itself.
    using Callback = std::function<void(SpriteButton* sender)>;

    SpriteButton() = default;

    /// A button of two image files; either name may be empty. Null when a named file cannot load.
    static eng::RefPtr<SpriteButton> create(const std::string& normalFile, const std::string& pressedFile);
    /// A button of two frames of the frame cache; either name may be empty. Null when a named frame is
    /// unknown.
    static eng::RefPtr<SpriteButton> createWithSpriteFrameName(const std::string& normalName,
                                                               const std::string& pressedName);
    /// A button of two frames; either may be null.
    static eng::RefPtr<SpriteButton> createWithSpriteFrame(eng::SpriteFrame* normal,
                                                           eng::SpriteFrame* pressed);

    /// Keeps a sprite of each frame given and shows the normal frame; with no normal frame the button is
    /// an empty sprite (give it a content size to make it touchable).
    virtual bool init(eng::SpriteFrame* normal, eng::SpriteFrame* pressed);
    using eng::Sprite::init;

    /// Swaps the look: the normal frame (shown at once, when given) and the pressed frame.
    void setSpriteFrame(eng::SpriteFrame* normal, eng::SpriteFrame* pressed);
    using eng::Sprite::setSpriteFrame;

    /// Sets what a press calls (replacing any earlier callback).
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    /// Calls target->action(button) on a press. The target is not retained and must outlive the button.
    template <class T>
    void setTarget(T* target, void (T::*action)(SpriteButton*)) {
        if (!target || !action) {
            callback_ = nullptr;
            return;
        }
        callback_ = [target, action](SpriteButton* sender) { (target->*action)(sender); };
    }
    [[nodiscard]] bool hasCallback() const { return static_cast<bool>(callback_); }

    /// The sprites whose frames are shown at rest and while pressed (null when none).
    [[nodiscard]] eng::Sprite* getNormalSprite() const { return normal_.get(); }
    [[nodiscard]] eng::Sprite* getPressedSprite() const { return pressed_.get(); }
    /// Where the last touch went down, in the button's own coordinates.
    [[nodiscard]] eng::Vec2 getTouchDownPoint() const { return touch_down_; }

    /// Registers with the touch dispatcher; onExit unregisters.
    void onEnter() override;
    void onExit() override;

    /// Claims a touch that begins inside the content rectangle and shows the pressed frame.
    bool onTouchBegan(eng::Touch* touch) override;
    /// Notes how far the finger wandered; nothing shows.
    void onTouchMoved(eng::Touch* touch) override;
    /// Calls the callback when the touch lifts inside (and did not wander off as a drag), then shows the
    /// normal frame again.
    void onTouchEnded(eng::Touch* touch) override;

    // ---- focus ----
    [[nodiscard]] eng::Node* focusNode() override { return this; }
    /// On the stage with a callback.
    [[nodiscard]] bool acceptsFocus() const override { return isRunning() && hasCallback(); }
    /// Shows the pressed frame, as a touch going down does.
    void focusPressed() override;
    /// Calls the callback and shows the normal frame, as a touch lifting on the button does.
    void focusReleased() override;
    /// Shows the normal frame.
    void focusPressCancelled() override;

    [[nodiscard]] const char* getDescription() const override { return "SpriteButton"; }

  private:
    [[nodiscard]] bool inside(eng::Vec2 local) const;
    void show(const eng::Sprite* look);

    eng::RefPtr<eng::Sprite> normal_;
    eng::RefPtr<eng::Sprite> pressed_;
    eng::Vec2 touch_down_;
    bool dragged_ = false;
    Callback callback_;
};
