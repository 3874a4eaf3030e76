#pragma once
// A scroll view: a window of `view size` onto a container node that the finger (or the code) moves.
//
// The content offset is the container's position in the view: (0, 0) puts the container's lower-left
// corner on the view's lower-left corner; scrolling towards the container's far end makes the offset
// negative. The offsets that keep the view filled run from minContainerOffset() to
// maxContainerOffset(); a container smaller than the view hugs the view's top-left corner.
//
// Touches: while on the stage and touch-enabled, the view is a single-touch handler (priority 0 unless
// changed; it does not swallow, so handlers after it still see the touch). It claims a touch only
// when the touch begins inside the view's rectangle and the view and its ancestors are visible, one
// touch at a time. Once the finger has moved more than kDragThreshold from where it went down the
// touch is a drag: the container follows the finger along the scroll direction, and on release it
// glides to a stop and, with bounce on, springs back inside the bounds. Shorter touches are taps.
//
// Offset animations and the glide run as timers of the view itself, so unscheduleAllCallbacks() on
// the view stops them. The view clips its children to its rectangle (Node::setClippingChildren, on by
// default here; off lets them draw outside): what is scrolled out of the view does not show.
#include "engine/core/Layer.h"

namespace eng {

class ScrollView;

/// Told about scrolling. All default to doing nothing.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    /// The content offset changed (by the finger, an animation or a call).
    virtual void scrollViewDidScroll(ScrollView* view) {}
    /// The zoom changed (this view has no pinch zoom; kept for delegates that implement it).
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer {
  public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    /// How far (design units) a touch may move from where it went down and still count as a tap.
    static constexpr float kDragThreshold = 7.f;
    /// Duration of setContentOffset(offset, true) and of the spring back into bounds, in seconds.
    static constexpr float kAnimationSeconds = 0.15f;
    /// Share of the glide speed kept from one tick to the next after the finger lifts.
    static constexpr float kGlideKeptPerTick = 0.95f;

    ScrollView() { setClippingChildren(true); }
    ~ScrollView() override;
    /// A 200 x 200 view with its own empty container.
    static RefPtr<ScrollView> create();
    /// A view of the given size over `container` (null: a new empty node of the view's size).
    static RefPtr<ScrollView> create(Size viewSize, Node* container = nullptr);
    bool init() override { return initWithViewSize(Size(200, 200), nullptr); }
    bool initWithViewSize(Size viewSize, Node* container);

    // ---- geometry ----
    /// The visible window in the view's own units; it is also the view's content size.
    void setViewSize(Size size);
    [[nodiscard]] Size getViewSize() const { return getContentSize(); }
    /// Children added to the view go into its container (so they scroll).
    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;
    /// The node that scrolls (anchored at (0, 0)); replacing it removes the old one. Null is ignored.
    void setContainer(Node* container);
    [[nodiscard]] Node* getContainer() const { return container_; }
    /// Size of the scrolled content (the container's content size).
    void setContainerSize(Size size);
    [[nodiscard]] Size getContainerSize() const;
    /// Which axes the finger scrolls along (default BOTH). Calls may still set any offset.
    void setDirection(Direction d) { direction_ = d; }
    [[nodiscard]] Direction getDirection() const { return direction_; }
    /// With bounce on (default) a drag may pull the content past its bounds and it springs back on
    /// release, and setContentOffset takes any offset. With bounce off offsets are kept in bounds.
    void setBounceable(bool on) { bounceable_ = on; }
    [[nodiscard]] bool isBounceable() const { return bounceable_; }

    // ---- offset ----
    /// Moves the container to the offset, at once (stopping any animation or glide) or over
    /// kAnimationSeconds.
    void setContentOffset(Vec2 offset, bool animated = false);
    /// Moves the container to the offset over the given seconds (0: at once).
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    [[nodiscard]] Vec2 getContentOffset() const;
    /// The smallest and largest offsets that keep the view filled, per axis.
    [[nodiscard]] Vec2 minContainerOffset() const;
    [[nodiscard]] Vec2 maxContainerOffset() const;
    /// Stops an offset animation or a glide where it is.
    void stopAnimatedScroll();
    /// True while an offset animation or a glide runs.
    [[nodiscard]] bool isAnimating() const;

    // ---- touch ----
    /// Whether the view takes touches while on the stage (default true).
    void setTouchEnabled(bool on);
    [[nodiscard]] bool isTouchEnabled() const { return touchEnabled_; }
    /// Touch priority (lower is asked first; default 0).
    void setTouchPriority(int priority);
    [[nodiscard]] int getTouchPriority() const { return priority_; }
    /// Whether a claimed touch is hidden from the handlers after the view (default false).
    void setSwallowsTouches(bool on);
    [[nodiscard]] bool isSwallowsTouches() const { return swallows_; }
    /// True while a claimed touch has moved past kDragThreshold and drags the content.
    [[nodiscard]] bool isDragging() const { return dragging_; }
    /// True once the current (or last) touch has moved past kDragThreshold.
    [[nodiscard]] bool isTouchMoved() const { return touchMoved_; }

    /// The view's rectangle in world space.
    [[nodiscard]] Rect getViewRect() const;
    /// True when a node of the container overlaps the view.
    [[nodiscard]] bool isNodeVisible(const Node* node) const;

    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    [[nodiscard]] ScrollViewDelegate* getDelegate() const { return delegate_; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    [[nodiscard]] const char* getDescription() const override { return "ScrollView"; }

  protected:
    /// Called after every offset change; tells the delegate. Subclasses extend it.
    virtual void onScrolled();
    /// Moves the container without stopping animations; with bounce off, clamps into bounds.
    void applyOffset(Vec2 offset);
    /// The offset clamped into [minContainerOffset, maxContainerOffset].
    [[nodiscard]] Vec2 clampOffset(Vec2 offset) const;
    /// True when the view and its ancestors are visible.
    [[nodiscard]] bool isShown() const;

  private:
    void registerTouch();
    void unregisterTouch();
    /// Ends the touch: glide (after a drag) or spring back.
    void finishTouch(bool glide);
    void startGlide(Vec2 velocityPerTick);
    /// Animates back into bounds when out of them.
    void relocate();
    [[nodiscard]] Vec2 restrictToDirection(Vec2 delta) const;

    Node* container_ = nullptr;
    ScrollViewDelegate* delegate_ = nullptr;
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool touchEnabled_ = true;
    bool swallows_ = false;
    bool registered_ = false;
    int priority_ = 0;
    // the claimed touch
    bool tracking_ = false;
    int touchId_ = 0;
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 touchStart_;
    Vec2 offsetAtStart_;
    Vec2 velocity_;
    // offset animation
    Vec2 animFrom_, animTo_;
    double animElapsed_ = 0.0;
    float animSeconds_ = 0.f;
};

}  // namespace eng
