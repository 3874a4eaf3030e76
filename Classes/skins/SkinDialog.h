#pragma once
// The purchase dialog of the skin screen: "Spend N coins on NAME skin?" with the price on a buy
// button and a close button. Buying with enough coins pays, marks the skin owned (not chosen for
// battle), updates the coin label and the skin's cell, and closes; with too few it shows the
// not-enough-coins prompt (CoinDialog) and takes nothing. Modal: it claims every touch (priority
// -128, swallowing) except those of its own buttons and of the prompt over it.
//
// Children: panel 1, question 2, menu 20 (close 21, buy 22), price 3, coin prompt 5.
#include "engine/core/Layer.h"

class SkinDialog : public eng::LayerColor {
  public:
    static constexpr int kPanelTag = 1;
    static constexpr int kQuestionTag = 2;
    static constexpr int kPriceTag = 3;
    static constexpr int kCoinDialogTag = 5;
    static constexpr int kMenuTag = 20;
    static constexpr int kCloseTag = 21;
    static constexpr int kBuyTag = 22;
    /// Touch priority, shared with the menus.
    static constexpr int kTouchPriority = -128;

    SkinDialog() = default;
    /// The dialog offering `skin` at list position `position`. Null when its images are missing.
    static eng::RefPtr<SkinDialog> create(int skin, int position);
    /// Rasterises, before the dialog is first shown, the glyphs of its question (for every skin) and
    /// price at their sizes.
    static void warm_up();
    virtual bool init(int skin, int position);
    using eng::LayerColor::init;

    /// Buy button: buys with enough coins, else shows the not-enough-coins prompt.
    void buy();
    /// Close button: the dialog goes.
    void close();
    /// flag true: the close and buy buttons stop reacting and are hidden; false: they are back.
    void disable_item(bool flag);

    void onEnter() override;
    void onExit() override;
    /// Claims every touch.
    bool onTouchBegan(eng::Touch* touch) override;

    [[nodiscard]] int get_skin() const { return skin_; }
    [[nodiscard]] int get_position() const { return position_; }

    [[nodiscard]] const char* getDescription() const override { return "SkinDialog"; }

  private:
    int skin_ = 0;
    int position_ = 0;
};
