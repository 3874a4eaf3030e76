#include "engine/platform/FrameLoop.h"

#include <cmath>
#include <utility>

namespace eng {

FrameLoop::FrameLoop(std::function<double()> clockSeconds, std::function<void()> tick)
    : clock_(std::move(clockSeconds)), tick_(std::move(tick)) {}

void FrameLoop::setPauseHooks(std::function<void()> onBackground, std::function<void()> onForeground) {
    onBackground_ = std::move(onBackground);
    onForeground_ = std::move(onForeground);
}

int FrameLoop::advance() {
    double now = clock_();
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0;
    }
    double elapsed = now - last_;
    last_ = now;
    if (paused_) return 0;
    // A clock that steps back (or stands still) owes nothing; an absurd step (a suspended laptop) is
    // cut to an hour so that the accumulator keeps its precision.
    if (!(elapsed > 0.0)) elapsed = 0.0;
    if (elapsed > 3600.0) elapsed = 3600.0;
    accumulator_ += elapsed;

    int ran = 0;
    while (accumulator_ + kSnapSeconds >= kTickSeconds && ran < maxTicksPerFrame_ && !reachedTickLimit()) {
        accumulator_ -= kTickSeconds;
        ++ticks_;
        ++ran;
        if (tick_) tick_();
    }
    if (accumulator_ + kSnapSeconds >= kTickSeconds) {
        // Hit the cap (or the limit): forget the whole ticks still owed, keep the fraction.
        double owed = std::floor((accumulator_ + kSnapSeconds) / kTickSeconds);
        if (!reachedTickLimit()) dropped_ += static_cast<uint64_t>(owed);
        accumulator_ -= owed * kTickSeconds;
    }
    return ran;
}

uint64_t FrameLoop::runTicks(uint64_t n) {
    uint64_t ran = 0;
    while (ran < n && !reachedTickLimit()) {
        ++ticks_;
        ++ran;
        if (tick_) tick_();
    }
    return ran;
}

void FrameLoop::pause() {
    if (paused_) return;
    paused_ = true;
    if (onBackground_) onBackground_();
}

void FrameLoop::resume() {
    if (!paused_) return;
    paused_ = false;
    // Time spent paused is not owed: restart the clock from now.
    if (started_) last_ = clock_();
    accumulator_ = 0.0;
    if (onForeground_) onForeground_();
}

double FrameLoop::secondsUntilNextTick() const {
    double left = kTickSeconds - kSnapSeconds - accumulator_;
    if (!started_ || paused_) return kTickSeconds;
    double sinceLast = clock_() - last_;
    left -= sinceLast;
    return left > 0.0 ? left : 0.0;
}

}  // namespace eng
