/*
 * Keeps the scene tree and drives the life of its nodes. A child added to a running node enters at
 * once, and one removed exits before its parent link is cleared; enter and exit pass down through
 * the subtree and resume or pause each node's timers and actions. Those live in the Director's
 * scheduler and action manager, keyed by the node. Local transforms and the draw order are cached
 * behind dirty flags and rebuilt on the next read.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace eng {

namespace {
// Shared by all parents and only ever rising, so a child that is removed and added again draws
// after its siblings of equal z-order. It starts at 1; 0 is the value of a node never added.
uint64_t g_nextArrival = 1;
}  // namespace

Node::Node() = default;

Node::~Node() {
    // existing() may give null, so a node can be destroyed when there is no Director.
    if (Director* d = Director::existing()) {
        d->getScheduler()->forgetTarget(this);
        d->getActionManager()->removeAllActionsFromTarget(this);
    }
    // A child that someone else still references outlives this node and must not keep a pointer to
    // it.
    for (auto& c : children_) c->setParent(nullptr);
}

RefPtr<Node> Node::create() {
    return makeInit<Node>();
}

void Node::setPosition(Vec2 p) {
    position_ = p;
    transformDirty_ = true;
}

Affine Node::getNodeToParentTransform() const {
    if (!transformDirty_) return localTransform_;
    localTransform_ = placementTransform(position_, getAnchorPointInPoints(), scaleX_, scaleY_, rotationDeg_);
    transformDirty_ = false;
    return localTransform_;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so a point goes through the node's own transform
    // first and the root's last. The world result is not cached, so moving a parent need not mark
    // its descendants.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// The walk ends at the first ancestor that does not cascade, even if one above it does. Division
// rounds down at each step: opacity 128 under a cascading parent of 128 gives 16384 / 255 = 64.
uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) o = o * p->opacity_ / 255;
    return static_cast<uint8_t>(o);
}

void Node::setLocalZOrder(int z) {
    if (z == zOrder_) return;
    zOrder_ = z;
    if (parent_) parent_->markDrawOrderDirty();
}

void Node::addChild(Node* child) {
    // Null is passed on so that the three-argument overload, the one that subclasses override,
    // reports it.
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        log("addChild: null child ignored");
        return;
    }
    ENG_ASSERT(child->parent_ == nullptr, "child already has a parent");
    ENG_ASSERT(child != this, "a node cannot be its own child");
    if (child->parent_) {
        log("addChild: node already has a parent; ignored");
        return;
    }
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->orderOfArrival_ = g_nextArrival++;
    child->setParent(this);
    children_.emplace_back(child);
    drawOrderDirty_ = true;
    // The parent link and list entry are already in place, so the callbacks can use the tree.
    // Under a parent that is not running, the child waits for the parent's onEnter().
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_) {
        if (c->tag_ == tag) return c.get();
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

void Node::forEachChild(const std::function<void(Node*)>& fn) const {
    // The copied references keep every child alive during the loop, even if fn removes it.
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& c : snapshot) fn(c.get());
}

const std::vector<Node*>& Node::getChildrenInDrawOrder() const {
    // The cache holds plain pointers, so it must be rebuilt after any change to the child list
    // before it is read.
    if (drawOrderDirty_ || drawOrder_.size() != children_.size()) {
        drawOrder_.clear();
        drawOrder_.reserve(children_.size());
        for (const auto& c : children_) drawOrder_.push_back(c.get());
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [](const Node* a, const Node* b) {
            if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
            return a->orderOfArrival_ < b->orderOfArrival_;
        });
        drawOrderDirty_ = false;
    }
    return drawOrder_;
}

void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // keeps it alive through its exit callbacks
    // Erased before the callbacks run, so a child that calls removeFromParent() while exiting is
    // not found and nothing happens twice. getParent() still works in those callbacks.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    drawOrderDirty_ = true;
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

// Goes from last to first and rereads the list each time, so children added by an exit callback
// are removed too.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getRoot() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

void Node::onEnter() {
    // Set before the children enter: a child added from one of their callbacks is then entered by
    // addChild(), and the check below skips any already running.
    running_ = true;
    resume();
    forEachChild([](Node* c) {
        if (!c->running_) c->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    forEachChild([](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChild([](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    std::vector<RefPtr<Node>> snapshot = children_;
    // Children exit in reverse insertion order, and before this node pauses and stops counting as
    // running.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if ((*it)->running_) (*it)->onExit();
    }
    pause();
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild([](Node* c) { c->cleanup(); });
}

void Node::schedule(TimerCallback fn, const std::string& key, float intervalSeconds, unsigned fires,
                    float delaySeconds) {
    // Passing !running_ holds back a timer set before the node enters; resume() in onEnter()
    // starts it.
    Director::getInstance()->getScheduler()->schedule(std::move(fn), this, key, intervalSeconds, fires,
                                                      delaySeconds, !running_, this);
}

void Node::scheduleOnce(TimerCallback fn, const std::string& key, float delaySeconds) {
    // With interval 0 and a single firing, the delay alone decides when it fires.
    schedule(std::move(fn), key, 0.f, 1, delaySeconds);
}

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    // The key is shared with unscheduleUpdate(), so other timers of this node should not use it.
    schedule([this](float dt) { update(dt); }, "__update", 0.f);
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    unschedule("__update");
}

void Node::unschedule(const std::string& key) {
    if (Director* d = Director::existing()) d->getScheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (Director* d = Director::existing()) d->getScheduler()->unscheduleAllForTarget(this);
    updateScheduled_ = false;
}

bool Node::isScheduled(const std::string& key) const {
    Director* d = Director::existing();
    return d && d->getScheduler()->isScheduled(key, this);
}

void Node::pause() {
    if (Director* d = Director::existing()) {
        d->getScheduler()->pauseTarget(this);
        d->getActionManager()->pauseTarget(this);
    }
}

void Node::resume() {
    if (Director* d = Director::existing()) {
        d->getScheduler()->resumeTarget(this);
        d->getActionManager()->resumeTarget(this);
    }
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (Director* d = Director::existing()) d->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (Director* d = Director::existing()) d->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (Director* d = Director::existing()) d->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    Director* d = Director::existing();
    return d ? d->getActionManager()->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    Director* d = Director::existing();
    return d ? d->getActionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

}  // namespace eng
