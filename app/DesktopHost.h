#pragma once
// The desktop's stand-in for the phone's host activity. What the phone shows in activities of its
// own appears here as overlays: nodes on top of the running scene, outside the game's own tags.
//
//   rewarded video   the bonus screen (app/BonusScreen.h): a panel that counts 3 s down under a
//                    filling bar, then pays out through the same reward entry the phone calls
//                    (NativeBridge::onAdRewardDismissed with 0); its skip button, the back key
//                    (Escape) or B gives up, which reports -1
//   leaderboard      the local board of the mode (app/LeaderboardPanel.h): the best submitted
//                    scores, kept in "leaderboard.json" in the data folder, with the day's record
//                    holder among them; closed by its close button, a tap, the back key or B
//   interstitial     counted and logged; with --show-ads also a full-screen card, closed by a tap,
//                    the back key, or itself after 2 s
//   banner           counted and logged; with --show-ads also a strip along the bottom edge while
//                    the game asks for it
//   rating, rect ad  a log line each (there is no store page to open)
//   analytics        one JSON line per message, {"time", "channel", "text"}, appended to
//                    "analytics.log" in the data folder
//
// While a full-screen overlay is up, the game stands still, as on the phone, where such an activity
// covers the game and its frame loop stops: the running scene's timers and actions are paused, the
// app's background hook runs when the overlay opens and its foreground hook when the last one
// closes. Full-screen overlays swallow every touch and key press (Enter or A presses the overlay's
// button); the banner swallows the touches that land on it. Everything runs on ticks of the
// director, so a script replays an overlay exactly.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/LeaderboardPanel.h"
#include "engine/core/Input.h"
#include "engine/core/Ref.h"
#include "shell/Host.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace app {

class HostOverlay;

class DesktopHost : public Host {
  public:
    /// Length of the rewarded video, and of an interstitial that nobody closes, in ticks of 1/60 s.
    static constexpr int kVideoTicks = 3 * 60;
    static constexpr int kInterstitialTicks = 2 * 60;
    /// Scores kept per mode on the local leaderboard.
    static constexpr size_t kBoardSize = 10;
    /// Z-order of the overlays in the running scene: above every screen of the game.
    static constexpr int kOverlayZ = 100000;
    /// Touch priority of the overlays: asked before every handler of the game (menus use -128).
    static constexpr int kTouchPriority = -100000;
    /// Tags of the overlays in the running scene (the game's own tags stay below 2000).
    static constexpr int kVideoTag = 9001;
    static constexpr int kInterstitialTag = 9002;
    static constexpr int kLeaderboardTag = 9003;
    static constexpr int kBannerTag = 9004;
    /// File names in the data folder.
    static constexpr const char* kBoardFile = "leaderboard.json";
    static constexpr const char* kAnalyticsFile = "analytics.log";

    /// One entry of the local leaderboard.
    struct Score {
        int score = 0;     ///< 0 to INT_MAX
        int64_t time = 0;  ///< wall-clock seconds since the epoch when it was submitted, to 9999-12-31
        std::string name;  ///< the player's name then (empty in boards saved before names were kept)
        bool operator==(const Score&) const = default;
    };

    /// How often the game asked for each thing (the tree dump shows them, shown or not).
    struct Requests {
        int video = 0;
        int interstitial = 0;
        int bannerShow = 0;  ///< showBannerAd(true) calls, also repeated ones
        int bannerHide = 0;
        int rectAd = 0;
        int leaderboard = 0;
        int score = 0;  ///< submitScore calls
        int rate = 0;
    };

    /// A host that keeps its files in `dataFolder` (which must exist); `showAds` (--show-ads) draws
    /// the interstitial and the banner, which are otherwise only counted and logged. The leaderboard
    /// is read now: a file that is not a board is moved aside to "leaderboard.json.corrupt-<n>" (one
    /// log line) and the board starts empty; an entry whose score (0 to INT_MAX) or time (the epoch to
    /// the end of year 9999) is out of range is dropped alone, with a log line. A save that fails
    /// leaves the file on disk as it was, and no temporary file.
    explicit DesktopHost(std::string dataFolder, bool showAds = false);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// What the app does when a full-screen overlay covers it and when it is back (AppShell's
    /// background and foreground handlers). Either may be empty.
    void setAppHooks(std::function<void()> background, std::function<void()> foreground);
    /// Where the leaderboard's names come from: the player's name when a score is submitted, and the
    /// day's record holder of a mode (a name and a score made by the game, not by the player), or
    /// nothing. Either may be empty: the player is then "You" / "你" and there is no holder.
    void setBoardSources(std::function<std::string()> playerName,
                         std::function<std::optional<Score>(int mode)> dayHolder);

    // ---- Host ----
    void showRewardedVideoAd() override;
    void showBannerAd(bool show) override;
    void showRectAd(bool show) override;
    void showInterstitialAd() override;
    void rateApp() override;
    void submitScore(int mode, int score) override;
    void showLeaderboard(int mode) override;
    void postMessage(const std::string& channel, const std::string& data) override;

    // ---- the program's side ----
    /// The device back key: closes the top full-screen overlay (a video is cancelled). True when it
    /// closed one: the key then goes no further.
    bool backKey();
    /// True while a full-screen overlay is up: key presses go no further.
    [[nodiscard]] bool isCovering() const;
    /// A key press while an overlay covers the game: Enter presses the top overlay's button. True
    /// when a full-screen overlay is up (the press is the host's, whatever the key).
    bool pressKey(eng::KeyCode key);
    /// A controller button press: A presses the top overlay's button, B is the back key. True when
    /// a full-screen overlay is up.
    bool pressButton(eng::GamepadButton button);
    /// Removes every overlay at once, paying nothing (the run ends). The app hooks do not run.
    void shutdown();

    /// Ticks left of the rewarded video, 0 when none plays.
    [[nodiscard]] int videoTicksLeft() const { return videoTicksLeft_; }
    /// Whether the game wants a banner now, and whether one is drawn (only with showAds).
    [[nodiscard]] bool isBannerWanted() const { return bannerWanted_; }
    [[nodiscard]] bool isBannerShown() const;
    [[nodiscard]] bool showsAds() const { return showAds_; }
    [[nodiscard]] const Requests& requests() const { return requests_; }
    /// The local leaderboard of a mode, best first (at most kBoardSize): the player's scores.
    [[nodiscard]] std::vector<Score> board(int mode) const;
    /// The rows the leaderboard of a mode shows: the player's scores and the day's record holder,
    /// best first (an equal score keeps the player's ahead), at most kBoardSize, ranked from 1.
    [[nodiscard]] std::vector<BoardRow> rows(int mode) const;
    /// The host's state for the tree dump: what is up, what was asked for, the boards.
    [[nodiscard]] nlohmann::ordered_json describe() const;

  private:
    enum class Kind { Video, Interstitial, Leaderboard, Banner };
    struct Shown {
        Kind kind;
        eng::RefPtr<HostOverlay> node;
    };

    void open(Kind kind, eng::RefPtr<HostOverlay> node);
    void close(Kind kind);
    void closeVideo(int result);
    [[nodiscard]] HostOverlay* find(Kind kind) const;
    void everyTick();
    void startTicking();
    void keepOnStage();
    void freeze(eng::Scene* scene);
    void thaw();
    void loadBoard();
    void saveBoard() const;
    [[nodiscard]] eng::RefPtr<HostOverlay> makeLeaderboard(int mode) const;
    friend class HostOverlay;
    void tapped(HostOverlay* overlay);
    void buttonPressed(HostOverlay* overlay);
    [[nodiscard]] HostOverlay* topCovering() const;
    [[nodiscard]] std::string playerName() const;

    std::string folder_;
    bool showAds_ = false;
    Requests requests_;
    std::function<std::string()> playerName_;
    std::function<std::optional<Score>(int)> dayHolder_;
    std::function<void()> onBackground_;
    std::function<void()> onForeground_;
    std::vector<Shown> shown_;                    ///< overlays up, oldest first
    std::vector<eng::RefPtr<eng::Node>> frozen_;  ///< nodes this host paused
    int videoTicksLeft_ = 0;
    int interstitialTicksLeft_ = 0;
    bool bannerWanted_ = false;  ///< the game's last banner request was "show"
    bool covered_ = false;       ///< the background hook ran and the foreground hook has not
    bool boardWritable_ = true;  ///< false when a broken board file could not be moved aside
    std::vector<std::vector<Score>> boards_{3};
};

}  // namespace app
