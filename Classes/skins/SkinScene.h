#pragma once
// The skin screen: the coin balance with its coin bar and plus button (free coins by rewarded video,
// or now and then the rating prompt), the scrolling skin list, and a back button to the main menu.
// Tapping a skin not yet owned opens the purchase dialog (SkinDialog); tapping an owned one chooses
// it for battle. The store's reward handler finds the screen by its tag (1131) in the running scene
// and calls update_coin once a video has paid.
//
// Children (z, tag): background and dim (0, 1, untagged), panel (2, 2), title (3, 3), coin label
// (5, 4), menu (4, 10) with back button 11, coin bar 12 and plus button 13, skin list (2, 20), touch
// area over the coin bar (50, 40), rate dialog (60, 30) and purchase dialog (40, 60) while shown.
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "match/ScreenHooks.h"

namespace eng {
class Scene;
}

class SkinScene : public eng::Layer, public CoinLabelHook {
  public:
    static constexpr int kSceneTag = screen_tags::kSkinScene;
    static constexpr int kPanelTag = 2;
    static constexpr int kTitleTag = 3;
    static constexpr int kCoinLabelTag = 4;
    static constexpr int kMenuTag = 10;
    static constexpr int kBackTag = 11;
    static constexpr int kCoinBarTag = 12;
    static constexpr int kPlusTag = 13;
    static constexpr int kListTag = 20;
    static constexpr int kRateDialogTag = 30;
    static constexpr int kTouchAreaTag = 40;
    static constexpr int kSkinDialogTag = screen_tags::kSkinDialog;
    /// The fade back to the main menu, in seconds.
    static constexpr float kFadeSeconds = 0.6f;
    /// Delay of the coin label's refresh after a reward, in seconds.
    static constexpr float kCoinRefreshSeconds = 0.1f;
    /// Free-coin requests (counted over all time) that show the rating prompt instead of a video,
    /// until the player has rated.
    static constexpr int kRatePromptAt[3] = {3, 10, 20};

    SkinScene() = default;
    /// A new scene holding the skin screen under tag 1131.
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<SkinScene> create();
    /// Rasterises, before the screen is first built, the glyphs of its title and coin count.
    static void warm_up();
    /// Hides the banner, takes the back key and lays the screen out; a missing image is logged and
    /// left out. False only when the skin list cannot be made.
    bool init() override;
    /// Hides the banner again.
    void onEnter() override;
    /// The device back key: as the back button.
    void keyBackClicked() override;

    /// Back button: the main menu, through a 0.6 s fade; nothing while the purchase dialog is open.
    void back();
    /// Coin bar and plus button: free coins (add_coin).
    void coin_call_back();
    /// Free coins: counts the request; the 3rd, 10th and 20th show the rating prompt (closing the
    /// purchase dialog) while the player has not rated; every other asks the host for a rewarded video.
    void add_coin();
    /// A video paid out: the coin label follows 0.1 s later; the banner is hidden.
    void update_coin(int coins) override;
    /// Shows the store's coin balance on the coin label (logs "synchronize coin label ").
    void synchronize_coin_label();
    /// Opens the purchase dialog of a skin at a list position (one at a time).
    void skin_dialog(int skin, int position);

    [[nodiscard]] const char* getDescription() const override { return "SkinScene"; }

  private:
    bool leaving_ = false;
};
