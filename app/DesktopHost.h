#pragma once
// The desktop's stand-in for the phone's host activity. What the phone shows in activities of its
// own appears here as overlays: nodes on top of the running scene, outside the game's own tags.
//
//   rewarded video   a dimmed screen that counts "Video… 3", "2", "1" down over 3 s, then pays out
//                    through the same reward entry the phone calls (NativeBridge::onAdRewardDismissed
//                    with 0); the back key (Escape) cancels it, which reports -1
//   interstitial     a full-screen card, closed by a tap, the back key, or itself after 2 s
//   leaderboard      the local board of the mode: the best submitted scores, kept in
//                    "leaderboard.json" in the data folder; closed by a tap or the back key
//   banner           a strip along the bottom edge while the game asks for it
//   rating, rect ad  a log line each (there is no store page to open)
//   analytics        one JSON line per message, {"time", "channel", "text"}, appended to
//                    "analytics.log" in the data folder
//
// While a full-screen overlay is up, the game stands still, as on the phone, where such an activity
// covers the game and its frame loop stops: the running scene's timers and actions are paused, the
// app's background hook runs when the overlay opens and its foreground hook when the last one
// closes. Full-screen overlays swallow every touch and key press; the banner swallows the touches
// that land on it. Everything runs on ticks of the director, so a script replays an overlay exactly.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
        int score = 0;
        int64_t time = 0;  ///< wall-clock seconds since the epoch when it was submitted
        bool operator==(const Score&) const = default;
    };

    /// A host that keeps its files in `dataFolder` (which must exist). The leaderboard is read now:
    /// a file that is not a board is moved aside to "leaderboard.json.corrupt-<n>" (one log line) and
    /// the board starts empty.
    explicit DesktopHost(std::string dataFolder);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// What the app does when a full-screen overlay covers it and when it is back (AppShell's
    /// background and foreground handlers). Either may be empty.
    void setAppHooks(std::function<void()> background, std::function<void()> foreground);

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
    /// Removes every overlay at once, paying nothing (the run ends). The app hooks do not run.
    void shutdown();

    /// Ticks left of the rewarded video, 0 when none plays.
    [[nodiscard]] int videoTicksLeft() const { return videoTicksLeft_; }
    [[nodiscard]] bool isBannerShown() const { return bannerWanted_; }
    /// The local leaderboard of a mode, best first (at most kBoardSize).
    [[nodiscard]] std::vector<Score> board(int mode) const;
    /// The host's state for the tree dump: what is up, the boards.
    [[nodiscard]] nlohmann::ordered_json describe() const;

    /// The text of the video overlay with n seconds left in the language shown: "Video… 3", "视频… 3".
    [[nodiscard]] static std::string videoText(int secondsLeft);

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

    std::string folder_;
    std::function<void()> onBackground_;
    std::function<void()> onForeground_;
    std::vector<Shown> shown_;                    ///< overlays up, oldest first
    std::vector<eng::RefPtr<eng::Node>> frozen_;  ///< nodes this host paused
    int videoTicksLeft_ = 0;
    int interstitialTicksLeft_ = 0;
    bool bannerWanted_ = false;
    bool covered_ = false;       ///< the background hook ran and the foreground hook has not
    bool boardWritable_ = true;  ///< false when a broken board file could not be moved aside
    std::vector<std::vector<Score>> boards_{3};
};

}  // namespace app
