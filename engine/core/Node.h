#pragma once
// The scene-graph node: a transform, a tag, a z-order, colour and opacity, and owned children.
// Child order is insertion order; draw order is a stable sort by z-order, then insertion.
// Nodes are plain data: nothing here draws. Renderers visit the tree.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Action;
class DrawList;
class Scheduler;

class Node : public Ref {
  public:
    /// Tag of a node that was given none.
    static constexpr int INVALID_TAG = -1;

    Node();
    /// A plain node with no content.
    static RefPtr<Node> create();
    virtual bool init() { return true; }
    ~Node() override;

    // ---- transform ----
    /// Position of the anchor point in the parent's space.
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    [[nodiscard]] const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    [[nodiscard]] float getPositionX() const { return position_.x; }
    [[nodiscard]] float getPositionY() const { return position_.y; }
    /// Anchor as a fraction of the content size: (0,0) lower-left, (0.5,0.5) centre.
    virtual void setAnchorPoint(Vec2 a) {
        anchor_ = a;
        transformDirty_ = true;
    }
    [[nodiscard]] const Vec2& getAnchorPoint() const { return anchor_; }
    /// Anchor in the node's own units (anchor x content size).
    [[nodiscard]] Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    /// Untransformed size of the content in the node's own units.
    virtual void setContentSize(const Size& s) {
        contentSize_ = s;
        transformDirty_ = true;
    }
    [[nodiscard]] const Size& getContentSize() const { return contentSize_; }
    /// Sets both scale factors.
    void setScale(float s) {
        scaleX_ = scaleY_ = s;
        transformDirty_ = true;
    }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
        transformDirty_ = true;
    }
    void setScaleX(float s) {
        scaleX_ = s;
        transformDirty_ = true;
    }
    void setScaleY(float s) {
        scaleY_ = s;
        transformDirty_ = true;
    }
    /// The x scale (asserts nothing when x and y differ; use getScaleX/Y then).
    [[nodiscard]] float getScale() const { return scaleX_; }
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }
    /// Rotation in degrees, clockwise.
    void setRotation(float degrees) {
        rotationDeg_ = degrees;
        transformDirty_ = true;
    }
    [[nodiscard]] float getRotation() const { return rotationDeg_; }

    /// Local transform: node space to parent space.
    [[nodiscard]] Affine getNodeToParentTransform() const;
    /// Node space to world (root) space.
    [[nodiscard]] Affine getNodeToWorldTransform() const;
    /// World space to node space.
    [[nodiscard]] Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    /// Converts a world point to this node's space.
    [[nodiscard]] Vec2 convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
    /// Converts a point of this node's space to world space.
    [[nodiscard]] Vec2 convertToWorldSpace(Vec2 local) const {
        return getNodeToWorldTransform().apply(local);
    }
    /// The content rectangle transformed into the parent's space (axis-aligned hull).
    [[nodiscard]] Rect getBoundingBox() const;

    // ---- look ----
    virtual void setVisible(bool v) { visible_ = v; }
    [[nodiscard]] bool isVisible() const { return visible_; }
    /// Tint; white leaves the content as drawn.
    virtual void setColor(const Color3B& c) { color_ = c; }
    [[nodiscard]] const Color3B& getColor() const { return color_; }
    /// Opacity 0 (clear) to 255 (solid).
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    [[nodiscard]] uint8_t getOpacity() const { return opacity_; }
    /// When on, the children's opacity is multiplied by this node's.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    [[nodiscard]] bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    /// Opacity after cascading from the parents (0..255).
    [[nodiscard]] uint8_t getDisplayedOpacity() const;
    /// When on, the children (and all under them) draw only inside this node's content rectangle as
    /// placed in the world (the axis-aligned box around it when turned); the node's own drawing is not
    /// clipped. Clips of nested nodes intersect. Default off.
    void setClippingChildren(bool on) { clipsChildren_ = on; }
    [[nodiscard]] bool isClippingChildren() const { return clipsChildren_; }

    // ---- identity and tree ----
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    [[nodiscard]] const std::string& getName() const { return name_; }
    /// Z-order among siblings: higher is drawn later (on top).
    void setLocalZOrder(int z);
    [[nodiscard]] int getLocalZOrder() const { return zOrder_; }
    /// Insertion sequence number, the tie-break of the draw order.
    [[nodiscard]] uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    /// Adds a child (the parent takes a reference). The child must have no parent.
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    /// First child with the tag, or null.
    [[nodiscard]] Node* getChildByTag(int tag) const;
    /// First child with the tag that is a T, or null.
    template <class T>
    [[nodiscard]] T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    /// First child with the name, or null.
    [[nodiscard]] Node* getChildByName(const std::string& name) const;
    /// Children in insertion order.
    [[nodiscard]] const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    /// Calls fn for each child on a snapshot: fn may add or remove children (including the one it got).
    void forEachChild(const std::function<void(Node*)>& fn) const;
    [[nodiscard]] size_t getChildrenCount() const { return children_.size(); }
    /// Children sorted for drawing: by z-order, then by insertion.
    [[nodiscard]] const std::vector<Node*>& getChildrenInDrawOrder() const;
    [[nodiscard]] Node* getParent() const { return parent_; }
    /// Removes a child; with cleanup its timers and actions stop. Safe from the child's own callbacks.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    /// Removes this node from its parent (no-op without one).
    void removeFromParent(bool cleanup = true);
    /// The scene (root) this node hangs under, or this node if it has no parent.
    [[nodiscard]] Node* getRoot();

    // ---- lifecycle ----
    /// The node (and its subtree) entered a running scene. Timers and actions resume.
    virtual void onEnter();
    /// The transition that brought the scene in has finished.
    virtual void onEnterTransitionDidFinish();
    /// A transition that takes the scene out has started.
    virtual void onExitTransitionDidStart();
    /// The node leaves the running scene. Timers and actions pause.
    virtual void onExit();
    /// Stops every timer and action of the node and its subtree.
    virtual void cleanup();
    /// True between onEnter and onExit.
    [[nodiscard]] bool isRunning() const { return running_; }

    // ---- timers (all durations in seconds; the game advances in ticks of 1/60 s) ----
    using TimerCallback = std::function<void(float dtSeconds)>;
    /// Repeating timer: fires when its accumulated time reaches intervalSeconds (0 = every tick).
    /// `fires`: how many times in all (kRepeatForever = until unscheduled); `delaySeconds`: before the first.
    void schedule(TimerCallback fn, const std::string& key, float intervalSeconds = 0.f,
                  unsigned fires = kRepeatForever, float delaySeconds = 0.f);
    /// One-shot timer after delaySeconds.
    void scheduleOnce(TimerCallback fn, const std::string& key, float delaySeconds);
    /// Calls update(dt) on every tick.
    void scheduleUpdate();
    void unscheduleUpdate();
    /// Stops the timer with the key (no-op when absent).
    void unschedule(const std::string& key);
    /// Stops every timer of this node (actions keep running).
    void unscheduleAllCallbacks();
    [[nodiscard]] bool isScheduled(const std::string& key) const;
    /// Per-tick hook, see scheduleUpdate().
    virtual void update(float dtSeconds) {}
    /// Pauses this node's timers and actions.
    void pause();
    /// Resumes this node's timers and actions.
    void resume();
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    // ---- actions ----
    /// Starts an action on this node; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] size_t getNumberOfRunningActions() const;

    /// Adds this node's own quads (not its children's) to a draw list. `world`: node-to-world transform;
    /// `displayedOpacity`: opacity after cascading (0..255). Plain nodes draw nothing.
    virtual void appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const {}

    /// Class name for tree dumps ("Node", "Sprite", ...).
    [[nodiscard]] virtual const char* getDescription() const { return "Node"; }

  protected:
    /// Called when the child list changed (reorders the draw cache).
    void markDrawOrderDirty() { drawOrderDirty_ = true; }

  private:
    void detachChild(size_t index, bool cleanup);
    void setParent(Node* p) { parent_ = p; }

    // What drawing reads of every node comes first, together in as few cache lines as possible.
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotationDeg_ = 0.f;
    mutable Affine localTransform_;
    mutable bool transformDirty_ = true;
    bool visible_ = true;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = false;
    bool clipsChildren_ = false;
    mutable bool drawOrderDirty_ = true;
    int zOrder_ = 0;
    std::vector<RefPtr<Node>> children_;
    mutable std::vector<Node*> drawOrder_;
    Node* parent_ = nullptr;
    bool running_ = false;
    bool updateScheduled_ = false;
    int tag_ = INVALID_TAG;
    uint64_t orderOfArrival_ = 0;
    std::string name_;
};

}  // namespace eng
