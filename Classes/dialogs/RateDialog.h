#pragma once
// The rating prompt of the skin screen: a pop-up (GameDialog) with a rate button that opens the
// store's rating page and a close button. The skin screen shows it in place of some free-coin videos
// until the player has rated.
//
// Its buttons sit in a menu on the background image itself (tag kMenuTag), so they pop in with it.
#include "dialogs/GameDialog.h"

class RateDialog : public GameDialog {
  public:
    static constexpr int kMenuTag = 1;
    static constexpr int kRateTag = 1;
    static constexpr int kCloseTag = 2;

    RateDialog() = default;
    /// A rate dialog in the current language. Null when its images are missing.
    static eng::RefPtr<RateDialog> create();
    /// Background "rate_bg.png" ("rate_bg_en.png"), the rate and the close button.
    bool init() override;
    using GameDialog::init;

    /// Rate button: notes that rating started (on the skin screen) and that the player has rated,
    /// closes, and opens the store's rating page.
    void rateCallback();
    /// Close button: closes; asking again later stays possible.
    void closeCallback();

    [[nodiscard]] const char* getDescription() const override { return "RateDialog"; }
};
