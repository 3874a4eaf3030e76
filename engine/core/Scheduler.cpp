/*
 * Keeps timers in firing order, each identified by its key and target, and advances them in
 * tick(). While a tick runs, new timers wait in added_ and removed ones are only marked dead, so
 * the loop's index and its reference into timers_ stay valid. The end of the tick drops the dead
 * and appends the new. Pause states live in a table by target, apart from the timers, and last
 * until forgetTarget().
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace eng {

namespace {
// Forgives rounding in the summed tick lengths, which could otherwise push a fire to the next
// tick.
constexpr double kEpsilon = 1e-6;
}

Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) {
    for (auto* list : {&timers_, &added_}) {
        for (Timer& t : *list) {
            if (t.alive && t.target == target && t.key == key) return &t;
        }
    }
    return nullptr;
}

const Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) const {
    return const_cast<Scheduler*>(this)->find(key, target);
}

void Scheduler::schedule(Callback fn, const void* target, const std::string& key, float intervalSeconds,
                         unsigned fires, float delaySeconds, bool paused, Ref* keepAlive) {
    // The paused argument counts only for a target with no recorded state; a state already set by
    // an earlier call wins. It is recorded even when fires is 0.
    if (!paused_.contains(target)) paused_.set(target, paused);
    if (fires == 0) return;
    // An existing timer keeps its elapsed time and its initial delay, so re-scheduling does not
    // restart the wait and delaySeconds is ignored here.
    if (Timer* existing = find(key, target)) {
        existing->fn = std::move(fn);
        existing->interval = intervalSeconds;
        existing->firesLeft = fires;
        existing->keepAlive = keepAlive;
        return;
    }
    Timer t;
    t.fn = std::move(fn);
    t.target = target;
    t.key = key;
    t.interval = std::max(0.f, intervalSeconds);
    t.delay = std::max(0.f, delaySeconds);
    t.delayDone = t.delay <= 0.0;
    t.firesLeft = fires;
    t.keepAlive = keepAlive;
    (ticking_ ? added_ : timers_).push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* t = find(key, target)) {
        t->alive = false;
        t->fn = nullptr;
        needsCompact_ = true;
    }
    if (!ticking_) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto* list : {&timers_, &added_}) {
        for (Timer& t : *list) {
            if (t.target == target && t.alive) {
                t.alive = false;
                // The callback may be the one running right now; it is dropped at compaction.
                needsCompact_ = true;
            }
        }
    }
    if (!ticking_) compact();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&timers_, &added_}) {
        for (Timer& t : *list) t.alive = false;
    }
    needsCompact_ = true;
    if (!ticking_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(const void* target) {
    paused_.set(target, true);
}
void Scheduler::resumeTarget(const void* target) {
    paused_.set(target, false);
}

bool Scheduler::isTargetPaused(const void* target) const {
    const bool* paused = paused_.find(target);
    return paused && *paused;
}

void Scheduler::forgetTarget(const void* target) {
    unscheduleAllForTarget(target);
    // The table is keyed by address, so a state left behind would pass to a new object allocated
    // at the same place.
    paused_.erase(target);
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto* list : {&timers_, &added_}) {
        for (const Timer& t : *list) n += t.alive ? 1 : 0;
    }
    return n;
}

void Scheduler::compact() {
    if (!needsCompact_) return;
    std::erase_if(timers_, [](const Timer& t) { return !t.alive; });
    std::erase_if(added_, [](const Timer& t) { return !t.alive; });
    needsCompact_ = false;
}

void Scheduler::tick(float dtSeconds) {
    ++ticks_;
    // Runs before ticking_ is set, so a timer the hook schedules goes straight into timers_ and
    // already counts this tick.
    if (preTimerHook_) preTimerHook_(dtSeconds);
    ticking_ = true;
    // Index loop: callbacks may append to added_ but never to timers_ while ticking.
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (!t.alive || isTargetPaused(t.target)) continue;
        t.elapsed += dtSeconds;
        // The delay replaces the first interval: with delay 0.5 and interval 0.1, the first fire
        // comes at 0.5 s and the next at 0.6 s.
        double due = t.delayDone ? t.interval : t.delay;
        if (t.elapsed + kEpsilon < due) continue;
        t.elapsed -= due;
        if (t.elapsed < 0.0) t.elapsed = 0.0;
        t.delayDone = true;
        // The count drops before the callback runs, so on its last fire the timer is already dead
        // and the callback can schedule the same key again as a new timer.
        if (t.firesLeft != kRepeatForever && --t.firesLeft == 0) {
            t.alive = false;
            needsCompact_ = true;
        }
        // Copy what the callback needs: it may unschedule itself or destroy its target.
        Callback fn = t.fn;
        // The object is retained only for the length of the callback. A waiting timer holds a
        // plain pointer, so its timers must be unscheduled before the object dies.
        RefPtr<Ref> guard(t.keepAlive);
        if (fn) fn(dtSeconds);
    }
    ticking_ = false;
    needsCompact_ = needsCompact_ || !added_.empty();
    compact();
    for (Timer& t : added_) timers_.push_back(std::move(t));
    added_.clear();
}

}  // namespace eng
