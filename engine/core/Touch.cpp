/*
 * Offers each new touch to the registered delegates in priority order and records those that
 * accept it as claimants; moves, ends and cancels then go to the claimants alone. Callbacks may
 * add or remove delegates, so while dispatchDepth_ is above zero the handler list keeps its shape
 * and changes queue in pending_ until the outermost dispatch ends. A removal still takes effect at
 * once, through the removed flag and the dropped claims.
 */
#include "engine/core/Touch.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace eng {

namespace {
TouchDispatcher* g_current = nullptr;

/// Keeps a delegate alive while its callback runs when it is reference counted.
RefPtr<Ref> guardOf(TouchDelegate* d) {
    // The cast gives null for a delegate that is not a Ref, and the guard then holds nothing. A
    // counted delegate needs an owner of its own, or releasing the guard would delete it.
    return RefPtr<Ref>(dynamic_cast<Ref*>(d));
}
}  // namespace

TouchDelegate::~TouchDelegate() {
    // Clears the handlers, claims and queued adds that still point here, so no later touch reaches
    // a destroyed delegate.
    if (g_current) g_current->removeDelegate(this);
}

TouchDispatcher::TouchDispatcher() {
    g_current = this;
}

TouchDispatcher::~TouchDispatcher() {
    if (g_current == this) g_current = nullptr;
}

TouchDispatcher* TouchDispatcher::current() {
    return g_current;
}

TouchDispatcher::Handler* TouchDispatcher::findActive(const TouchDelegate* d) {
    for (Handler& h : handlers_) {
        if (h.delegate == d && !h.removed) return &h;
    }
    return nullptr;
}

// Lower priority numbers are asked first. With A at 0, then B at 0, then C at -1 registered, the
// order is C, B, A.
void TouchDispatcher::sortHandlers() {
    std::stable_sort(handlers_.begin(), handlers_.end(), [](const Handler& a, const Handler& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.seq > b.seq;  // registered last is asked first
    });
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* d, int priority, bool swallowsTouches) {
    if (!d) return;
    // The sequence number is taken now, even if the add is queued, so registration order survives
    // the wait.
    Handler h{d, priority, swallowsTouches, nextSeq_++, false};
    if (dispatchDepth_ > 0) {
        pending_.push_back({true, h});
        return;
    }
    // Adding a delegate again replaces its entry, with the new priority and swallow setting.
    std::erase_if(handlers_, [d](const Handler& x) { return x.delegate == d; });
    handlers_.push_back(h);
    sortHandlers();
}

void TouchDispatcher::removeDelegate(TouchDelegate* d) {
    if (!d) return;
    // Whatever happens to the list, this delegate is never called again from now on.
    for (auto& [id, list] : claims_) std::erase(list, d);
    if (dispatchDepth_ > 0) {
        for (Handler& h : handlers_) {
            if (h.delegate == d) h.removed = true;
        }
        // Drops adds queued earlier in this dispatch, so add then remove ends unregistered. An add
        // made after the removal is queued behind it and stands.
        std::erase_if(pending_, [d](const Pending& p) { return p.add && p.handler.delegate == d; });
        pending_.push_back({false, Handler{d}});
        return;
    }
    std::erase_if(handlers_, [d](const Handler& x) { return x.delegate == d; });
}

void TouchDispatcher::removeAllDelegates() {
    if (dispatchDepth_ > 0) {
        for (Handler& h : handlers_) h.removed = true;
        pending_.clear();
        for (Handler& h : handlers_) pending_.push_back({false, Handler{h.delegate}});
    } else {
        handlers_.clear();
    }
    claims_.clear();
}

bool TouchDispatcher::hasDelegate(const TouchDelegate* d) const {
    return const_cast<TouchDispatcher*>(this)->findActive(d) != nullptr;
}

bool TouchDispatcher::isSwallowing(const TouchDelegate* d) const {
    const Handler* h = const_cast<TouchDispatcher*>(this)->findActive(d);
    return h && h->swallows;
}

size_t TouchDispatcher::delegateCount() const {
    return static_cast<size_t>(
        std::count_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return !h.removed; }));
}

void TouchDispatcher::applyPending() {
    if (dispatchDepth_ > 0) return;
    std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
    std::vector<Pending> pending;
    // Requests are applied in the order they were made, from a list already detached from
    // pending_.
    pending.swap(pending_);
    for (Pending& p : pending) {
        if (p.add) {
            std::erase_if(handlers_, [&](const Handler& x) { return x.delegate == p.handler.delegate; });
            handlers_.push_back(p.handler);
        } else {
            std::erase_if(handlers_, [&](const Handler& x) { return x.delegate == p.handler.delegate; });
        }
    }
    sortHandlers();
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    // A touch that begins while disabled is not recorded, so its later moves and end are ignored
    // even if dispatching is enabled again meanwhile.
    if (!enabled_) return;
    touches_[id] = Touch(id, location);
    claims_[id].clear();
    ++dispatchDepth_;
    // The copy's removed flags go stale once a callback removes a delegate, so each one is looked
    // up again in handlers_ before it is asked.
    std::vector<Handler> snapshot = handlers_;
    for (const Handler& h : snapshot) {
        if (!findActive(h.delegate)) continue;  // removed during this dispatch
        RefPtr<Ref> guard = guardOf(h.delegate);
        Touch touch = touches_[id];
        if (h.delegate->onTouchBegan(&touch)) {
            // A delegate that removed itself inside onTouchBegan gets no claim, though if it
            // swallows, the touch still stops there.
            if (findActive(h.delegate)) claims_[id].push_back(h.delegate);
            if (h.swallows) break;
        }
    }
    --dispatchDepth_;
    applyPending();
}

void TouchDispatcher::dispatchFollowUp(int id, Vec2 location, Phase phase) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    it->second.moveTo(location);
    // Copied out because a callback may begin or end touches and so change touches_; the iterator
    // is not used after this.
    Touch touch = it->second;
    ++dispatchDepth_;
    // A callback that removes a delegate shrinks the claim list, so the loop walks a copy and
    // checks it against the live list.
    std::vector<TouchDelegate*> claimants = claims_[id];
    for (TouchDelegate* d : claimants) {
        // Still claiming? (a removal during this dispatch drops the claim)
        const auto& now = claims_[id];
        if (std::find(now.begin(), now.end(), d) == now.end()) continue;
        RefPtr<Ref> guard = guardOf(d);
        Touch copy = touch;
        switch (phase) {
            case Phase::Moved:
                d->onTouchMoved(&copy);
                break;
            case Phase::Ended:
                d->onTouchEnded(&copy);
                break;
            case Phase::Cancelled:
                d->onTouchCancelled(&copy);
                break;
        }
    }
    --dispatchDepth_;
    // The touch is forgotten only after its claimants have heard of the end.
    if (phase != Phase::Moved) {
        touches_.erase(id);
        claims_.erase(id);
    }
    applyPending();
}

void TouchDispatcher::touchMoved(int id, Vec2 location) {
    if (enabled_) dispatchFollowUp(id, location, Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, Vec2 location) {
    if (enabled_) dispatchFollowUp(id, location, Phase::Ended);
}

void TouchDispatcher::touchCancelled(int id, Vec2 location) {
    if (enabled_) dispatchFollowUp(id, location, Phase::Cancelled);
}

void TouchDispatcher::cancelAll() {
    // Collected first because each cancel erases its entry from touches_. This goes past the
    // enabled_ check, so open touches can be cancelled while dispatching is disabled.
    std::vector<std::pair<int, Vec2>> open;
    for (auto& [id, t] : touches_) open.emplace_back(id, t.getLocation());
    for (auto& [id, p] : open) dispatchFollowUp(id, p, Phase::Cancelled);
}

}  // namespace eng
