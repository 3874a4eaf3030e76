#pragma once
// The not-enough-coins prompt: the purchase dialog shows it when the player's coins fall short of a
// skin's price. It offers free coins (the skin screen's free-coin flow: a rewarded video or the rating
// prompt) or declines; either way it closes and the purchase dialog's buttons work again. It takes no
// touches itself: it lives inside the purchase dialog, which already claims every touch.
#include "engine/core/Layer.h"

class CoinDialog : public eng::LayerColor {
  public:
    static constexpr int kBackgroundTag = 1;
    static constexpr int kMenuTag = 2;
    static constexpr int kMessageTag = 3;
    static constexpr int kDeclineTag = 4;
    static constexpr int kAcceptTag = 5;

    CoinDialog() = default;
    /// A prompt in the current language. Null when its images are missing.
    static eng::RefPtr<CoinDialog> create();
    /// Rasterises, before the dialog is first shown, the glyphs of its message at its size.
    static void warm_up();
    /// Dims the screen; background, message and the two buttons.
    bool init() override;

    /// Accept button: the skin screen's free-coin flow, then as no_thanks().
    void get_some();
    /// Decline button: the purchase dialog's buttons work again; the prompt closes.
    void no_thanks();

    [[nodiscard]] const char* getDescription() const override { return "CoinDialog"; }
};
