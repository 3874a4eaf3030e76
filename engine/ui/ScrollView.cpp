/*
 * Scrolls a container node behind a fixed window by changing the container's position. Drags,
 * glides and animations all move it through applyOffset, which clamps when bounce is off and
 * reports real changes through onScrolled. A touch is claimed in onTouchBegan, may become a drag
 * in onTouchMoved, and ends in finishTouch, which starts a glide or lets relocate bring the
 * container back into bounds. Glide and animation are timers on the view with separate keys, and a
 * newly claimed touch stops both.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
const char* const kAnimateKey = "eng.ScrollView.animate";
const char* const kGlideKey = "eng.ScrollView.glide";
/// Below this speed (design units per tick) a glide stops.
constexpr float kGlideStopSpeed = 0.5f;
}  // namespace

ScrollView::~ScrollView() = default;

RefPtr<ScrollView> ScrollView::create() {
    return makeInit<ScrollView>();
}

RefPtr<ScrollView> ScrollView::create(Size viewSize, Node* container) {
    RefPtr<Node> hold(container);
    RefPtr<ScrollView> view(new ScrollView());
    if (!view->initWithViewSize(viewSize, container)) return nullptr;
    return view;
}

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    if (!Layer::init()) return false;
    setViewSize(viewSize);
    RefPtr<Node> c(container);
    if (!c) {
        c = Node::create();
        c->setContentSize(viewSize);
    }
    setContainer(c);
    return true;
}

void ScrollView::setViewSize(Size size) {
    setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
    if (!container) {
        log("ScrollView: null container ignored");
        return;
    }
    if (container == container_) return;
    RefPtr<Node> keep(container);
    if (container->getParent()) {
        log("ScrollView: container already has a parent; ignored");
        return;
    }
    // A running animation or glide aims at offsets that belong to the old container, so it must
    // not carry over to the new one.
    stopAnimatedScroll();
    if (container_) removeChild(container_, true);
    container_ = container;
    container->setAnchorPoint({0.f, 0.f});
    container->setPosition(0.f, 0.f);
    Layer::addChild(container, container->getLocalZOrder(), container->getTag());
}

// The container itself, and anything added before there is one, goes to the view directly. Without
// that exception the container would be added to itself.
void ScrollView::addChild(Node* child, int zOrder, int tag) {
    if (container_ && child != container_) {
        container_->addChild(child, zOrder, tag);
        return;
    }
    Layer::addChild(child, zOrder, tag);
}

void ScrollView::setContainerSize(Size size) {
    if (container_) container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const {
    return container_ ? container_->getContentSize() : Size();
}

// On x a narrow container gets 0 for both bounds and stays at the left. On y the lower bound is
// not capped at 0, which lifts a short container to the top: in a view 200 high, a container 120
// high gets 80 for both bounds, and one 500 high gets -300 to 0.
Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return {};
    const Size& view = getViewSize();
    float cw = container_->getContentSize().width * container_->getScaleX();
    float ch = container_->getContentSize().height * container_->getScaleY();
    return {std::min(0.f, view.width - cw), view.height - ch};
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!container_) return {};
    const Size& view = getViewSize();
    float ch = container_->getContentSize().height * container_->getScaleY();
    return {0.f, std::max(0.f, view.height - ch)};
}

// std::clamp needs lo <= hi on each axis. The bounds ensure it: x runs from at most 0 to 0, and
// the upper y bound is the larger of 0 and the lower one.
Vec2 ScrollView::clampOffset(Vec2 offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2();
}

void ScrollView::applyOffset(Vec2 offset) {
    if (!container_) return;
    if (!bounceable_) offset = clampOffset(offset);
    // An unchanged offset does not reach onScrolled, so code that needs the callback regardless
    // has to call it itself, as TableView::reloadData does.
    if (offset == container_->getPosition()) return;
    container_->setPosition(offset);
    onScrolled();
}

void ScrollView::onScrolled() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationSeconds);
        return;
    }
    stopAnimatedScroll();
    applyOffset(offset);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    // The two setters call each other, but a duration that is not positive (NaN included) takes
    // the immediate path, which ends the exchange.
    if (!(seconds > 0.f)) {
        setContentOffset(offset, false);
        return;
    }
    unschedule(kGlideKey);
    animFrom_ = getContentOffset();
    // With bounce off the target is clamped up front, so the movement fills the whole duration
    // instead of stopping early at a bound.
    animTo_ = bounceable_ ? offset : clampOffset(offset);
    animElapsed_ = 0.0;
    animSeconds_ = seconds;
    schedule(
        [this](float dt) {
            animElapsed_ += dt;
            double t = animElapsed_ / animSeconds_;
            if (t >= 1.0 - 1e-4) {  // whole ticks: 0.15 s ends on the 9th
                // The timer goes before the last move, so that a new animation started from the
                // delegate's callback is not cancelled here.
                unschedule(kAnimateKey);
                applyOffset(animTo_);
                return;
            }
            applyOffset(animFrom_ + (animTo_ - animFrom_) * static_cast<float>(t));
        },
        kAnimateKey, 0.f);
}

void ScrollView::stopAnimatedScroll() {
    unschedule(kAnimateKey);
    unschedule(kGlideKey);
}

bool ScrollView::isAnimating() const {
    return isScheduled(kAnimateKey) || isScheduled(kGlideKey);
}

void ScrollView::relocate() {
    Vec2 now = getContentOffset();
    Vec2 inside = clampOffset(now);
    if (inside != now) setContentOffsetInDuration(inside, kAnimationSeconds);
}

// Moves by the velocity on each tick, then shrinks it. A start of 10 units per tick moves 10, 9.5,
// 9.025 and so on, falling below the stop speed after 59 ticks and about 190 units. A release
// slower than the stop speed skips the glide and just returns to bounds if needed.
void ScrollView::startGlide(Vec2 velocityPerTick) {
    velocity_ = velocityPerTick;
    if (velocity_.length() < kGlideStopSpeed) {
        relocate();
        return;
    }
    schedule(
        [this](float) {
            Vec2 before = getContentOffset();
            applyOffset(before + velocity_);
            velocity_ = velocity_ * kGlideKeptPerTick;
            Vec2 now = getContentOffset();
            bool stuck = (now - before).lengthSquared() < 1e-4f;  // held at a bound (bounce off)
            // With bounce on, the first tick that ends out of bounds is the glide's last, and
            // relocate springs back from there.
            bool outside = clampOffset(now) != now;
            if (stuck || outside || velocity_.length() < kGlideStopSpeed) {
                unschedule(kGlideKey);
                relocate();
            }
        },
        kGlideKey, 0.f);
}

// ---- touch ----

void ScrollView::registerTouch() {
    // Changes of priority or swallowing come through here again without a removal first, so they
    // rely on the dispatcher taking the new values for a delegate it already has.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, priority_, swallows_);
    registered_ = true;
}

void ScrollView::unregisterTouch() {
    if (!registered_) return;
    if (Director* d = Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
    registered_ = false;
}

void ScrollView::setTouchEnabled(bool on) {
    if (on == touchEnabled_) return;
    touchEnabled_ = on;
    // Off the stage just the flag is kept, and onEnter registers according to it.
    if (!isRunning()) return;
    if (on) {
        registerTouch();
    } else {
        tracking_ = dragging_ = false;
        unregisterTouch();
    }
}

void ScrollView::setTouchPriority(int priority) {
    if (priority == priority_) return;
    priority_ = priority;
    if (registered_) registerTouch();
}

void ScrollView::setSwallowsTouches(bool on) {
    if (on == swallows_) return;
    swallows_ = on;
    if (registered_) registerTouch();
}

void ScrollView::onEnter() {
    if (touchEnabled_) registerTouch();
    Layer::onEnter();
}

void ScrollView::onExit() {
    // A touch cut off by leaving the stage must not stay claimed, since onTouchBegan refuses new
    // touches while tracking_ is set.
    tracking_ = dragging_ = false;
    unregisterTouch();
    Layer::onExit();
}

bool ScrollView::isShown() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

Rect ScrollView::getViewRect() const {
    const Size& v = getViewSize();
    return getNodeToWorldTransform().applyRect(Rect(0, 0, v.width, v.height));
}

bool ScrollView::isNodeVisible(const Node* node) const {
    if (!node) return false;
    const Size& s = node->getContentSize();
    return getViewRect().intersectsRect(
        node->getNodeToWorldTransform().applyRect(Rect(0, 0, s.width, s.height)));
}

Vec2 ScrollView::restrictToDirection(Vec2 delta) const {
    switch (direction_) {
        case Direction::HORIZONTAL:
            return {delta.x, 0.f};
        case Direction::VERTICAL:
            return {0.f, delta.y};
        case Direction::BOTH:
            return delta;
        case Direction::NONE:
            break;
    }
    return {};
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!touchEnabled_ || tracking_ || !container_ || !isRunning() || !isShown()) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    stopAnimatedScroll();  // a finger catches a gliding list
    tracking_ = true;
    touchId_ = touch->getId();
    dragging_ = false;
    touchMoved_ = false;
    touchStart_ = touch->getLocation();
    offsetAtStart_ = getContentOffset();
    velocity_ = {};
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!tracking_ || touch->getId() != touchId_) return;
    Vec2 at = touch->getLocation();
    // With direction NONE the touch still counts as moved, so it is no tap, but it does not become
    // a drag.
    if (!touchMoved_ && at.distance(touchStart_) > kDragThreshold) {
        touchMoved_ = true;
        dragging_ = direction_ != Direction::NONE;
    }
    if (!dragging_) return;
    Vec2 before = getContentOffset();
    // Measured from the touch's start rather than step by step, so a container held at a bound
    // lines up with the finger again once the finger comes back.
    applyOffset(offsetAtStart_ +
                restrictToDirection(at - touchStart_));  // the content stays under the finger
    // Taken from the offsets, not the finger, so it is zero while a bound holds the container. The
    // last value becomes the glide's speed per tick.
    velocity_ = getContentOffset() - before;
}

void ScrollView::finishTouch(bool glide) {
    bool wasDragging = dragging_;
    tracking_ = false;
    dragging_ = false;
    if (glide && wasDragging) {
        startGlide(velocity_);
    } else {
        // A tap needs this as well: onTouchBegan may have stopped a spring back halfway, leaving
        // the container out of bounds.
        relocate();
    }
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!tracking_ || touch->getId() != touchId_) return;
    finishTouch(true);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (!tracking_ || touch->getId() != touchId_) return;
    finishTouch(false);
}

}  // namespace eng
