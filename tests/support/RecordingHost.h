#pragma once
// A host that shows nothing and records every call, for tests and headless runs.
#include <string>
#include <vector>

#include "shell/Host.h"

class RecordingHost : public Host {
  public:
    /// One call: the activity method's name and its arguments as text ("true"/"false", decimals).
    struct Call {
        std::string method;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };

    void showRewardedVideoAd() override;
    void showBannerAd(bool show) override;
    void showRectAd(bool show) override;
    void showInterstitialAd() override;
    void rateApp() override;
    void submitScore(int mode, int score) override;
    void showLeaderboard(int mode) override;
    void postMessage(const std::string& channel, const std::string& data) override;

    /// Every call so far, in order.
    [[nodiscard]] const std::vector<Call>& calls() const { return calls_; }
    /// How many calls of one method were made.
    [[nodiscard]] int count(const std::string& method) const;
    /// The last call of one method, or null when there was none.
    [[nodiscard]] const Call* last(const std::string& method) const;
    void clear() { calls_.clear(); }

  private:
    std::vector<Call> calls_;
};
