#pragma once
// Fixed-tick timers. The frame loop calls tick() once per 1/60 s step. A timer fires at most once per
// tick, when its accumulated time reaches its interval (within a small epsilon), and keeps the
// remainder: 0.05 s fires on every 3rd tick, 0.4 s on every 24th, 1 s on every 60th. Within a tick,
// timers fire in the order they were scheduled. Timers added during a tick start counting on the
// next one; timers removed during a tick never fire again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/PointerTable.h"
#include "engine/core/Tick.h"

namespace eng {

class Ref;

class Scheduler {
  public:
    using Callback = std::function<void(float dtSeconds)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    /// Schedules (or re-schedules, keeping its place) the timer `key` of `target`.
    /// `fires`: how many times in all (kRepeatForever = until unscheduled). `delaySeconds`: time before
    /// the first fire (0 = one interval). `keepAlive`: retained while the callback runs (may be null).
    void schedule(Callback fn, const void* target, const std::string& key, float intervalSeconds,
                  unsigned fires = kRepeatForever, float delaySeconds = 0.f, bool paused = false,
                  Ref* keepAlive = nullptr);
    /// Stops one timer; no-op when absent.
    void unschedule(const std::string& key, const void* target);
    /// Stops every timer of a target.
    void unscheduleAllForTarget(const void* target);
    /// Stops every timer.
    void unscheduleAll();
    [[nodiscard]] bool isScheduled(const std::string& key, const void* target) const;
    /// Pauses or resumes every timer of a target (also those scheduled later).
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    [[nodiscard]] bool isTargetPaused(const void* target) const;
    /// Forgets a target's pause state (when the target dies).
    void forgetTarget(const void* target);

    /// Runs one tick of dtSeconds (the frame loop always passes kTickSeconds).
    void tick(float dtSeconds);
    /// Number of live timers.
    [[nodiscard]] size_t timerCount() const;
    /// Ticks run so far.
    [[nodiscard]] uint64_t tickCount() const { return ticks_; }

    /// Extra per-tick work run before the timers (the action manager hooks in here).
    void setPreTimerHook(std::function<void(float)> hook) { preTimerHook_ = std::move(hook); }

  private:
    struct Timer {
        Callback fn;
        const void* target = nullptr;
        std::string key;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;
        unsigned firesLeft = kRepeatForever;
        bool delayDone = true;
        bool alive = true;
        Ref* keepAlive = nullptr;
    };
    Timer* find(const std::string& key, const void* target);
    [[nodiscard]] const Timer* find(const std::string& key, const void* target) const;
    void compact();

    std::vector<Timer> timers_;
    std::vector<Timer> added_;
    PointerTable<bool> paused_;  // every node that ever came on stage is in it while it lives
    bool ticking_ = false;
    bool needsCompact_ = false;
    uint64_t ticks_ = 0;
    std::function<void(float)> preTimerHook_;
};

}  // namespace eng
