#pragma once
// The host around the game: on Android the Java activity "com/mirthwave/quorla/AppActivity", on the
// desktop the program's own stand-in, in tests a recorder. Each method is one static method of the
// activity, named after it; NativeBridge is the only caller. Calls come from the frame-loop thread.
// The host answers through the three native entries of NativeBridge (onPause, onResume,
// onAdRewardDismissed), from any thread: NativeBridge queues them for the frame loop.
#include <string>

class Host {
  public:
    virtual ~Host() = default;

    /// "showRewardedVideoAd" "()V": plays a rewarded video, then reports through
    /// NativeBridge::onAdRewardDismissed (0 or more: watched, negative: cancelled or failed).
    virtual void showRewardedVideoAd() = 0;
    /// "showBannerAd" "(Z)V": shows (true) or hides (false) the banner.
    virtual void showBannerAd(bool show) = 0;
    /// "showRectAd" "(Z)V": shows or hides the rectangle ad (the game only hides it).
    virtual void showRectAd(bool show) = 0;
    /// "showInterstitialAd" "()V": shows a full-screen ad.
    virtual void showInterstitialAd() = 0;
    /// "rateApp" "()V": opens the store's rating page.
    virtual void rateApp() = 0;
    /// "submitScore" "(II)V": a new personal best of a game mode (0 time, 1 infinite, 2 challenge).
    virtual void submitScore(int mode, int score) = 0;
    /// "showLeaderboard" "(I)V": the leaderboard of a game mode.
    virtual void showLeaderboard(int mode) = 0;
    /// "postMessage" "(Ljava/lang/String;Ljava/lang/String;)V": one analytics event; channel is
    /// "normal" or "video", data a UTF-8 text like "{page:\"mainmenu\", btn:\"time_mode\"}".
    virtual void postMessage(const std::string& channel, const std::string& data) = 0;
};
