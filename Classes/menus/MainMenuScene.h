#pragma once
// The main menu: the hub between matches. Three large buttons start the three modes (through the
// help screen before the very first match), four small ones open the settings panel, the skin
// screen, the leaderboard and the help screen, and the device back key asks whether to quit. The
// menu shows at most one interstitial per run of the app, 1 s after the first return to it.
//
// Children: background (tag 1), title (tag 10), and the menu (tag 2, z 1) with the buttons: settings
// 3, challenge mode 4, skins 5, leaderboard 6, help 7, infinite mode 8, time mode 9. The settings
// panel goes on top with tag 20.
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace eng {
class Scene;
}

class MainMenuScene : public eng::Layer {
  public:
    static constexpr int kBackgroundTag = 1;
    static constexpr int kTitleTag = 10;
    static constexpr int kMenuTag = 2;
    static constexpr int kSettingsTag = 3;
    static constexpr int kChallengeTag = 4;
    static constexpr int kSkinsTag = 5;
    static constexpr int kLeaderboardTag = 6;
    static constexpr int kHelpTag = 7;
    static constexpr int kInfiniteTag = 8;
    static constexpr int kTimeTag = 9;
    static constexpr int kSettingsPanelTag = 20;
    static constexpr int kSettingsPanelZ = 5;
    /// Fades to and from the other screens, and the shorter one to the help screen, in seconds.
    static constexpr float kFadeSeconds = 0.6f;
    static constexpr float kHelpFadeSeconds = 0.2f;
    /// Seconds from entering the stage to the menu's interstitial.
    static constexpr float kInterstitialDelaySeconds = 1.f;

    MainMenuScene() = default;

    /// A new scene holding a main menu. `skip`: shown straight after loading, so no interstitial.
    /// Every other way back to the menu passes false.
    static eng::RefPtr<eng::Scene> scene(bool skip);
    static eng::RefPtr<MainMenuScene> create(bool skip);
    /// Lays the screen out in the visible area; a missing image is logged and left out.
    bool init() override;
    /// Hides the banner; unless skip_interstitial, schedules the run's one menu interstitial after
    /// 1 s while the store still allows it, and spends the allowance.
    void onEnter() override;
    /// The device back key: closes the settings panel when it is open, else the quit screen, pushed
    /// over the menu through a 0.6 s fade.
    void keyBackClicked() override;

    /// The menu's interstitial (subject to the pacing after rewarded videos).
    void showAdmobDelay();
    /// Mode buttons: analytics event, the mode into the store, then the help screen on the first run,
    /// else the match (time and infinite mode) or the stage select (challenge mode).
    void infinite_mode();
    void time_mode();
    void challenge_mode();
    /// The settings panel over the menu (z 5, tag 20), its own buttons disabled until it closes.
    void set();
    /// The skin screen, through a 0.6 s fade.
    void theme();
    /// The leaderboard of the mode chosen last (time mode after start-up).
    void rank();
    /// The help screen, pushed over the menu through a 0.2 s fade; notes that help was opened.
    void help();
    /// flag true: the seven buttons stop reacting; false: they react again.
    void disable_or_not(bool flag);

    /// The scene a mode starts in: a match for time and infinite mode, the stage select for challenge
    /// mode. Null, with a log line, when that screen cannot be made.
    static eng::RefPtr<eng::Scene> mode_scene(int mode);

    [[nodiscard]] const char* getDescription() const override { return "MainMenuScene"; }

    /// Shown straight after loading: this appearance shows no interstitial.
    bool skip_interstitial = false;

  private:
    void choose_mode(int mode, const char* button);
    /// Starts a change of screen unless one is already on its way (a second tap in the same tick).
    bool begin_leaving();
    bool leaving_ = false;
};
