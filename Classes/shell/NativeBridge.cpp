/*
 * Passes the game's requests to the installed host and brings the host's ad result back to the
 * game's thread. Requests run at once on the caller's thread. The result travels the other way as
 * a closure, queued under a mutex and run later by deliverPending.
 */
#include "shell/NativeBridge.h"

#include <deque>
#include <mutex>
#include <utility>

#include "data/GameDataManager.h"
#include "engine/core/Log.h"
#include "shell/Host.h"

namespace {

// Seconds that must pass after a rewarded video before an interstitial may show.
constexpr long kInterstitialPauseSeconds = 49;

Host* g_host = nullptr;
// Has no lock: the host's entry changes it only inside its queued closure, on the thread that runs
// deliverPending.
long g_lastRewardSeconds = -1;

std::mutex g_queueMutex;
std::deque<std::function<void()>> g_queue;

}  // namespace

void NativeBridge::setHost(Host* host) {
    g_host = host;
}
Host* NativeBridge::getHost() {
    return g_host;
}

void NativeBridge::showRewardVideo() {
    if (g_host) g_host->showRewardedVideoAd();
}

void NativeBridge::showAdMobBanner(bool show) {
    if (g_host) g_host->showBannerAd(show);
}

void NativeBridge::showAdMobMRect(bool show) {
    if (g_host) g_host->showRectAd(show);
}

void NativeBridge::showAdMobInterstitial() {
    if (g_host && interstitialAllowed()) g_host->showInterstitialAd();
}

void NativeBridge::showChartboostInterstitial() {
    showAdMobInterstitial();
}

void NativeBridge::rateApp() {
    if (g_host) g_host->rateApp();
}

void NativeBridge::submitScore(int mode, int score) {
    eng::logDebug("sub mt %d score %d", mode, score);
    if (g_host) g_host->submitScore(mode, score);
}

void NativeBridge::showLeaderboard(int mode) {
    if (g_host) g_host->showLeaderboard(mode);
}

void NativeBridge::postMessage(const std::string& channel, const std::string& data) {
    if (g_host) g_host->postMessage(channel, data);
}

void NativeBridge::updateLastShowInterAdTime() {
    g_lastRewardSeconds = GameDataManager::get_timestamp();
}

long NativeBridge::getLastShowInterAdTime() {
    return g_lastRewardSeconds;
}

bool NativeBridge::interstitialAllowed() {
    // With the last video at 1000, a reading of 1049 is still refused and 1050 is allowed. The
    // start value -1 gives now + 1, which passes for readings above 48.
    return GameDataManager::get_timestamp() - g_lastRewardSeconds > kInterstitialPauseSeconds;
}

void NativeBridge::onPause() {}

void NativeBridge::onResume() {}

void NativeBridge::onAdRewardDismissed(int result) {
    // Captures the result by value, since the closure runs after this call has returned. The
    // pacing time is therefore that of delivery, not of the dismissal.
    enqueue([result] {
        updateLastShowInterAdTime();
        if (result >= 0) GameDataManager::getInstance()->get_reward(1);
    });
}

void NativeBridge::enqueue(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.push_back(std::move(fn));
}

int NativeBridge::deliverPending() {
    // Take the whole batch first: a callback may queue more (they wait for the next tick) and none
    // runs under the lock.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        batch.swap(g_queue);
    }
    for (auto& fn : batch) fn();
    // Counts only the batch just run: if one of three callbacks queues another, this returns 3 and
    // pendingCount() gives 1.
    return static_cast<int>(batch.size());
}

size_t NativeBridge::pendingCount() {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    return g_queue.size();
}

// The installed host stays in place; only the queue and the pacing time are cleared.
void NativeBridge::reset() {
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_queue.clear();
    }
    g_lastRewardSeconds = -1;
}
