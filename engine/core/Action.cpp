/*
 * Turns tick lengths into node changes: ActionManager steps its live, unpaused entries, step()
 * converts elapsed time to a fraction t, and update(t) blends from the state saved by
 * startWithTarget() towards the end state, so an action must be started before it is stepped.
 * Sequence and RepeatForever drive their inner actions through the same calls. A step can run
 * callbacks that add or remove actions, so during a pass removals only mark entries dead and
 * additions wait in added_.
 */
#include "engine/core/Action.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace eng {

namespace {
constexpr double kEpsilon = 1e-6;
}

// ---- FiniteTimeAction ----

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
}

void FiniteTimeAction::step(float dtSeconds) {
    if (done_) return;
    elapsed_ += dtSeconds;
    // A zero duration keeps t at 1, so instant actions finish on their first step, even one of 0
    // seconds.
    float t = 1.f;
    if (duration_ > 0.f && elapsed_ + kEpsilon < duration_) t = static_cast<float>(elapsed_ / duration_);
    // Set before update(), so a callback that restarts this action keeps the cleared flag.
    if (t >= 1.f) done_ = true;
    update(t);
}

bool FiniteTimeAction::isDone() const {
    return done_;
}

// ---- MoveBy / MoveTo ----

RefPtr<MoveBy> MoveBy::create(float d, Vec2 delta) {
    return RefPtr<MoveBy>(new MoveBy(d, delta));
}

void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Moves stack: whatever else moved the node since the last tick is kept.
    Vec2 now = target_->getPosition();
    // Shifts the start by whatever others added. With delta 10 from 0, the node is at 5 at t =
    // 0.5; if something pushes it to 8, start_ becomes 3 and the move ends at 13.
    start_ += now - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

RefPtr<MoveTo> MoveTo::create(float d, Vec2 end) {
    return RefPtr<MoveTo>(new MoveTo(d, end));
}

void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + (end_ - start_) * t);
}

// ---- ScaleTo / ScaleBy ----

RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    return RefPtr<ScaleTo>(new ScaleTo(d, sx, sy));
}

void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

RefPtr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
    return RefPtr<ScaleBy>(new ScaleBy(d, sx, sy));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The end depends on the scale at start, so the base call must come first: from scale 2, a
    // factor of 1.5 ends at 3. byX_ stays untouched for clone() and restarts.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// ---- RotateBy / FadeTo / DelayTime ----

RefPtr<RotateBy> RotateBy::create(float d, float deg) {
    return RefPtr<RotateBy>(new RotateBy(d, deg));
}

void RotateBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + degrees_ * t);
}

RefPtr<FadeTo> FadeTo::create(float d, uint8_t o) {
    return RefPtr<FadeTo>(new FadeTo(d, o));
}

void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float o = static_cast<float>(start_) + (static_cast<float>(end_) - static_cast<float>(start_)) * t;
    // Adding 0.5 makes the cast round to nearest: halfway from 255 to 0 is 127.5, stored as 128.
    // The clamp keeps 255.5 from leaving the uint8_t range.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(o + 0.5f, 0.f, 255.f)));
}

RefPtr<DelayTime> DelayTime::create(float d) {
    return RefPtr<DelayTime>(new DelayTime(d));
}

// ---- instant actions ----

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return RefPtr<CallFunc>(new CallFunc(std::move(fn)));
}

void CallFunc::update(float t) {
    // Fires once per start, because done_ blocks further steps until startWithTarget() clears it.
    if (t >= 1.f && fn_) fn_();
}

RefPtr<RemoveSelf> RemoveSelf::create() {
    return RefPtr<RemoveSelf>(new RemoveSelf());
}

void RemoveSelf::update(float t) {
    if (t >= 1.f && target_) target_->removeFromParent(true);
}

// ---- Sequence ----

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    // Null entries go first, since the sum below and all later steps dereference every action.
    std::erase_if(actions, [](const RefPtr<FiniteTimeAction>& a) { return !a; });
    float d = 0.f;
    // The total also tells an enclosing sequence whether this one is instant: only a sum of 0 is
    // run through on the spot.
    for (auto& a : actions) d += a->getDuration();
    return RefPtr<Sequence>(new Sequence(std::move(actions), d));
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    index_ = 0;
    startCurrent();
}

void Sequence::startCurrent() {
    // Instant actions run as soon as they are reached; stop at the first one that takes time.
    while (index_ < actions_.size()) {
        // Holds a reference, as the callback run by step() may drop other owners of the action.
        RefPtr<FiniteTimeAction> a = actions_[index_];
        a->startWithTarget(target_);
        if (a->getDuration() > 0.f) return;
        a->step(0.f);
        if (!target_) return;  // stopped from inside the instant action
        ++index_;
    }
}

void Sequence::step(float dtSeconds) {
    if (index_ >= actions_.size()) return;
    RefPtr<FiniteTimeAction> a = actions_[index_];
    a->step(dtSeconds);
    if (!target_) return;
    if (a->isDone()) {
        ++index_;
        // Starts the next timed action in this same tick, after running any instant ones before
        // it; its own first step comes with the next tick.
        startCurrent();
    }
}

void Sequence::stop() {
    if (index_ < actions_.size()) actions_[index_]->stop();
    // An index past the end makes isDone() true and turns later step() calls into no-ops.
    index_ = actions_.size();
    FiniteTimeAction::stop();
}

RefPtr<Action> Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    for (auto& a : actions_) {
        RefPtr<Action> c = a->clone();
        // The downcast relies on each child's clone() returning a FiniteTimeAction.
        copies.emplace_back(static_cast<FiniteTimeAction*>(c.get()));
    }
    return create(std::move(copies));
}

RefPtr<FiniteTimeAction> Sequence::reverse() const {
    std::vector<RefPtr<FiniteTimeAction>> rev;
    // Undoes the last action first: a move by 5 then a delay becomes the delay, then a move by -5.
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) rev.push_back((*it)->reverse());
    return create(std::move(rev));
}

// ---- RepeatForever ----

RefPtr<RepeatForever> RepeatForever::create(FiniteTimeAction* inner) {
    if (!inner) return nullptr;
    return RefPtr<RepeatForever>(new RepeatForever(inner));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dtSeconds) {
    inner_->step(dtSeconds);
    // target_ is null if the inner step stopped this action, which must then not restart.
    // Restarting reads the node's state again, so a repeated MoveBy continues from where the last
    // round ended.
    if (target_ && inner_->isDone()) inner_->startWithTarget(target_);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

RefPtr<Action> RepeatForever::clone() const {
    RefPtr<Action> c = inner_->clone();
    return create(static_cast<FiniteTimeAction*>(c.get()));
}

// ---- ActionManager ----

bool ActionManager::isPaused(const Node* target) const {
    return paused_.contains(target);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // Pausing applies to the whole node, including actions it already has; passing false does not
    // resume a paused node.
    if (paused) paused_.set(target, true);
    Entry e{RefPtr<Action>(action), target, true};
    // The start state is taken now, even for a paused node.
    action->startWithTarget(target);
    (updating_ ? added_ : entries_).push_back(std::move(e));
}

void ActionManager::removeAction(Action* action) {
    for (auto* list : {&entries_, &added_}) {
        for (Entry& e : *list) {
            if (e.alive && e.action.get() == action) {
                // Marked dead before stop(); the entry itself stays until the sweep in update(),
                // so indices remain valid if a step triggered the removal.
                e.alive = false;
                e.action->stop();
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto* list : {&entries_, &added_}) {
        for (Entry& e : *list) {
            if (e.alive && e.target == target) {
                e.alive = false;
                e.action->stop();
            }
        }
    }
    // Forgets the pause too, so actions added later run unless paused again.
    paused_.erase(target);
}

// Removes only the first match, looking through entries_ before added_.
void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto* list : {&entries_, &added_}) {
        for (Entry& e : *list) {
            if (e.alive && e.target == target && e.action->getTag() == tag) {
                e.alive = false;
                e.action->stop();
                return;
            }
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (auto* list : {&entries_, &added_}) {
        for (const Entry& e : *list) {
            if (e.alive && e.target == target && e.action->getTag() == tag) return e.action.get();
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    size_t n = 0;
    for (auto* list : {&entries_, &added_}) {
        for (const Entry& e : *list) n += (e.alive && e.target == target) ? 1 : 0;
    }
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    paused_.set(target, true);
}

void ActionManager::resumeTarget(Node* target) {
    paused_.erase(target);
}

void ActionManager::removeAll() {
    for (auto* list : {&entries_, &added_}) {
        for (Entry& e : *list) {
            if (e.alive) e.action->stop();
            e.alive = false;
        }
    }
    // While update() is looping, the dead entries are left for its final sweep.
    if (!updating_) {
        entries_.clear();
        added_.clear();
    }
    paused_.clear();
}

void ActionManager::update(float dtSeconds) {
    updating_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Skipped entries receive no time, so a paused action later resumes at the same fraction.
        if (!entries_[i].alive || isPaused(entries_[i].target)) continue;
        // These two references keep the action and its node alive if the step removes either.
        RefPtr<Action> action = entries_[i].action;
        RefPtr<Node> keep(entries_[i].target);
        action->step(dtSeconds);
        // entries_ is not resized while updating, but the entry may have been removed meanwhile.
        Entry& e = entries_[i];
        // An entry removed during the step was already stopped, so it is not stopped again.
        if (e.alive && action->isDone()) {
            e.alive = false;
            action->stop();
        }
    }
    updating_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
    // Appended after the survivors, which preserves start order; actions added and removed within
    // the same pass are dropped here.
    for (Entry& e : added_) {
        if (e.alive) entries_.push_back(std::move(e));
    }
    added_.clear();
}

}  // namespace eng
