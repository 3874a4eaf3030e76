/*
 * Turns each host call into a record of the method's name and its arguments as text, appended to
 * one list in call order. Tests then search that list by name, either counting the matches or
 * fetching the latest one. Nothing is shown or sent.
 */
#include "support/RecordingHost.h"

#include <string>

namespace {
std::string boolText(bool b) {
    return b ? "true" : "false";
}
}  // namespace

void RecordingHost::showRewardedVideoAd() {
    calls_.push_back({"showRewardedVideoAd", {}});
}
void RecordingHost::showBannerAd(bool show) {
    calls_.push_back({"showBannerAd", {boolText(show)}});
}
void RecordingHost::showRectAd(bool show) {
    calls_.push_back({"showRectAd", {boolText(show)}});
}
void RecordingHost::showInterstitialAd() {
    calls_.push_back({"showInterstitialAd", {}});
}
void RecordingHost::rateApp() {
    calls_.push_back({"rateApp", {}});
}
void RecordingHost::submitScore(int mode, int score) {
    calls_.push_back({"submitScore", {std::to_string(mode), std::to_string(score)}});
}
void RecordingHost::showLeaderboard(int mode) {
    calls_.push_back({"showLeaderboard", {std::to_string(mode)}});
}
void RecordingHost::postMessage(const std::string& channel, const std::string& data) {
    calls_.push_back({"postMessage", {channel, data}});
}

int RecordingHost::count(const std::string& method) const {
    int n = 0;
    for (const Call& c : calls_) n += c.method == method ? 1 : 0;
    return n;
}

// Searches from the back, so the newest match wins. The pointer leads into calls_ and may dangle
// after another recorded call or clear().
const RecordingHost::Call* RecordingHost::last(const std::string& method) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->method == method) return &*it;
    return nullptr;
}
