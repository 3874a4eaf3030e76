#pragma once
// The frame loop's clock work: whole fixed ticks of 1/60 s from an accumulator of wall time, then one
// draw. A faster display does not run the game faster (a 144 Hz frame mostly holds no tick), a slow
// frame runs the ticks it owes, and a stall runs at most maxTicksPerFrame of them: the rest of the
// backlog is dropped, so the game cannot spiral. While paused (focus lost, minimised) no tick runs
// and the paused time is never made up.
#include <cstdint>
#include <functional>

#include "engine/core/Tick.h"

namespace eng {

class FrameLoop {
  public:
    /// Catch-up cap: ticks one frame may run at most.
    static constexpr int kDefaultMaxTicksPerFrame = 4;
    /// A frame this close (seconds) to a whole tick counts as one, so 60 Hz jitter gives steady ticks.
    static constexpr double kSnapSeconds = 0.0004;
    /// No tick limit.
    static constexpr uint64_t kNoLimit = UINT64_MAX;

    /// `clockSeconds`: monotonic time; `tick`: runs one tick (usually Director::tick).
    FrameLoop(std::function<double()> clockSeconds, std::function<void()> tick);

    /// Reads the clock and runs the whole ticks owed since the last call (none on the first call,
    /// which starts the clock). Returns how many ran.
    int advance();
    /// Runs up to n ticks at once, ignoring the clock (headless runs). Returns how many ran.
    uint64_t runTicks(uint64_t n);

    /// Stops the ticks and calls the background hook (once, however often it is called).
    void pause();
    /// Starts the ticks again from now and calls the foreground hook (once).
    void resume();
    [[nodiscard]] bool isPaused() const { return paused_; }
    /// Hooks for pause() and resume(): the app's background and foreground handlers.
    void setPauseHooks(std::function<void()> onBackground, std::function<void()> onForeground);

    /// Catch-up cap per frame (at least 1).
    void setMaxTicksPerFrame(int n) { maxTicksPerFrame_ = n < 1 ? 1 : n; }
    [[nodiscard]] int getMaxTicksPerFrame() const { return maxTicksPerFrame_; }
    /// Stops ticking once `ticks` ticks have run in all (kNoLimit = never).
    void setTickLimit(uint64_t ticks) { tickLimit_ = ticks; }
    [[nodiscard]] bool reachedTickLimit() const { return ticks_ >= tickLimit_; }
    /// Ticks run so far.
    [[nodiscard]] uint64_t getTicks() const { return ticks_; }
    /// Ticks dropped by the catch-up cap so far.
    [[nodiscard]] uint64_t getDroppedTicks() const { return dropped_; }
    /// Seconds of time not yet turned into a tick (may be slightly negative after a snap).
    [[nodiscard]] double getAccumulatorSeconds() const { return accumulator_; }
    /// How long until the next tick is due (0 when one is due now), for frame pacing without vsync.
    [[nodiscard]] double secondsUntilNextTick() const;

  private:
    std::function<double()> clock_;
    std::function<void()> tick_;
    std::function<void()> onBackground_;
    std::function<void()> onForeground_;
    double last_ = 0.0;
    double accumulator_ = 0.0;
    bool started_ = false;
    bool paused_ = false;
    int maxTicksPerFrame_ = kDefaultMaxTicksPerFrame;
    uint64_t tickLimit_ = kNoLimit;
    uint64_t ticks_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace eng
