#pragma once
// Calls from the game to its host (ads, leaderboard, rating page, analytics) and the three entries
// the host calls back. Every call goes to the one installed Host; with none installed a call does
// nothing. The host's entries may come from any thread: they are queued and run on the frame-loop
// thread by deliverPending(), which the program's tick (AppShell::tick) calls before each tick.
#include <functional>
#include <string>

class Host;

class NativeBridge {
  public:
    /// Installs the host (not owned; null: calls do nothing). The host must outlive its installation.
    static void setHost(Host* host);
    [[nodiscard]] static Host* getHost();

    // ---- calls into the host (frame-loop thread) ----
    /// Asks for a rewarded video; the host answers through onAdRewardDismissed.
    static void showRewardVideo();
    /// Shows (true) or hides (false) the banner ad.
    static void showAdMobBanner(bool show);
    /// Shows or hides the rectangle ad.
    static void showAdMobMRect(bool show);
    /// A full-screen ad, only when more than 49 s have passed since the last rewarded video.
    static void showAdMobInterstitial();
    /// Same as showAdMobInterstitial (one host method serves both).
    static void showChartboostInterstitial();
    /// Opens the store's rating page.
    static void rateApp();
    /// Sends a new personal best of a game mode to the leaderboard; logs "sub mt %d score %d".
    static void submitScore(int mode, int score);
    /// Shows the leaderboard of a game mode.
    static void showLeaderboard(int mode);
    /// One analytics event on channel "normal" or "video".
    static void postMessage(const std::string& channel, const std::string& data);

    // Hooks kept for callers that report purchases and rating steps; they do nothing.
    static void buyCoins(int) {}
    static void closeBuyDialog() {}
    static void logEvent_SkinGet(int) {}
    static void logEvent_Buy1() {}
    static void logEvent_Buy2() {}
    static void logEvent_Rate(int) {}
    static void logEvent_RateCancel(int) {}
    static void logEvent_RateSuccess() {}
    static void logEvent_RateChallengeRecord(int) {}
    static void logEvent_GameModeChoose(int) {}
    static void logEvent_GameContinue() {}

    // ---- interstitial pacing ----
    /// Notes now (GameDataManager::get_timestamp) as the time of the last rewarded video.
    static void updateLastShowInterAdTime();
    /// Seconds of the last rewarded video, -1 before the first.
    [[nodiscard]] static long getLastShowInterAdTime();
    /// Whether an interstitial may be shown now: now minus the last rewarded video is more than 49 s.
    [[nodiscard]] static bool interstitialAllowed();

    // ---- entries the host calls (any thread; queued for the frame loop) ----
    /// The activity was paused. Nothing to do: the frame loop's own pause handles the app.
    static void onPause();
    /// The activity was resumed. Nothing to do, as above.
    static void onResume();
    /// A rewarded video was closed: result 0 or more means watched to the end (pays a reward),
    /// negative means cancelled or failed (pays nothing). Either way the interstitial pacing restarts.
    static void onAdRewardDismissed(int result);

    /// Runs the queued host callbacks, in the order they arrived (frame-loop thread). Returns how many.
    static int deliverPending();
    /// Number of callbacks waiting.
    [[nodiscard]] static size_t pendingCount();

    /// Forgets the queue and the pacing time (a new run of the app; tests).
    static void reset();

  private:
    static void enqueue(std::function<void()> fn);
};
