#pragma once
// Actions change a node over time and are advanced once per tick by the ActionManager.
// Durations are in seconds; an action of d seconds finishes on the tick its elapsed time reaches d.
#include <functional>
#include <vector>

#include "engine/core/PointerTable.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Node;

class Action : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    /// Binds the action to its node and records the start state.
    virtual void startWithTarget(Node* target) { target_ = target; }
    /// Advances by one tick.
    virtual void step(float dtSeconds) = 0;
    /// True once the action has finished.
    [[nodiscard]] virtual bool isDone() const = 0;
    /// Called when the action is removed from its node.
    virtual void stop() { target_ = nullptr; }
    /// A fresh copy, not started.
    [[nodiscard]] virtual RefPtr<Action> clone() const = 0;

    [[nodiscard]] Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    [[nodiscard]] int getTag() const { return tag_; }

  protected:
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
};

/// An action with a duration; subclasses implement update(t) for t in [0, 1].
class FiniteTimeAction : public Action {
  public:
    [[nodiscard]] float getDuration() const { return duration_; }
    /// The action that undoes this one (where one exists), not started.
    [[nodiscard]] virtual RefPtr<FiniteTimeAction> reverse() const = 0;
    /// Sets the state at fraction t of the way (0 start, 1 end).
    virtual void update(float t) = 0;
    void startWithTarget(Node* target) override;
    void step(float dtSeconds) override;
    [[nodiscard]] bool isDone() const override;
    [[nodiscard]] float getElapsed() const { return static_cast<float>(elapsed_); }

  protected:
    explicit FiniteTimeAction(float durationSeconds) : duration_(durationSeconds) {}
    float duration_ = 0.f;
    double elapsed_ = 0.0;
    bool done_ = false;
};

/// Moves the node by a fixed offset over the duration.
class MoveBy : public FiniteTimeAction {
  public:
    static RefPtr<MoveBy> create(float durationSeconds, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] RefPtr<Action> clone() const override { return create(duration_, delta_); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override { return create(duration_, -delta_); }

  private:
    MoveBy(float d, Vec2 delta) : FiniteTimeAction(d), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

/// Moves the node to a position over the duration.
class MoveTo : public FiniteTimeAction {
  public:
    static RefPtr<MoveTo> create(float durationSeconds, Vec2 destination);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] RefPtr<Action> clone() const override { return create(duration_, end_); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override { return create(duration_, start_); }

  private:
    MoveTo(float d, Vec2 end) : FiniteTimeAction(d), end_(end) {}
    Vec2 end_;
    Vec2 start_;
};

/// Scales the node to the given factors over the duration.
class ScaleTo : public FiniteTimeAction {
  public:
    static RefPtr<ScaleTo> create(float durationSeconds, float s) { return create(durationSeconds, s, s); }
    static RefPtr<ScaleTo> create(float durationSeconds, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] RefPtr<Action> clone() const override { return create(duration_, endX_, endY_); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override {
        return create(duration_, startX_, startY_);
    }

  protected:
    ScaleTo(float d, float sx, float sy) : FiniteTimeAction(d), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    float startX_ = 1.f, startY_ = 1.f;
};

/// Multiplies the node's scale by the given factors over the duration.
class ScaleBy : public ScaleTo {
  public:
    static RefPtr<ScaleBy> create(float durationSeconds, float s) { return create(durationSeconds, s, s); }
    static RefPtr<ScaleBy> create(float durationSeconds, float sx, float sy);
    void startWithTarget(Node* target) override;
    [[nodiscard]] RefPtr<Action> clone() const override { return create(duration_, byX_, byY_); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override {
        return create(duration_, 1.f / byX_, 1.f / byY_);
    }

  private:
    ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy), byX_(sx), byY_(sy) {}
    float byX_, byY_;
};

/// Rotates the node by an angle in degrees (clockwise) over the duration.
class RotateBy : public FiniteTimeAction {
  public:
    static RefPtr<RotateBy> create(float durationSeconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] RefPtr<Action> clone() const override { return create(duration_, degrees_); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override { return create(duration_, -degrees_); }

  private:
    RotateBy(float d, float deg) : FiniteTimeAction(d), degrees_(deg) {}
    float degrees_;
    float start_ = 0.f;
};

/// Changes the node's opacity to a value over the duration.
class FadeTo : public FiniteTimeAction {
  public:
    static RefPtr<FadeTo> create(float durationSeconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] RefPtr<Action> clone() const override { return create(duration_, end_); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override { return create(duration_, start_); }

  private:
    FadeTo(float d, uint8_t o) : FiniteTimeAction(d), end_(o) {}
    uint8_t end_;
    uint8_t start_ = 255;
};

/// Waits for the duration.
class DelayTime : public FiniteTimeAction {
  public:
    static RefPtr<DelayTime> create(float durationSeconds);
    void update(float) override {}
    [[nodiscard]] RefPtr<Action> clone() const override { return create(duration_); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override { return create(duration_); }

  private:
    explicit DelayTime(float d) : FiniteTimeAction(d) {}
};

/// Calls a function once (instant).
class CallFunc : public FiniteTimeAction {
  public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    void update(float t) override;
    [[nodiscard]] RefPtr<Action> clone() const override { return create(fn_); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override { return create(fn_); }

  private:
    explicit CallFunc(std::function<void()> fn) : FiniteTimeAction(0.f), fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

/// Removes the node from its parent (instant).
class RemoveSelf : public FiniteTimeAction {
  public:
    static RefPtr<RemoveSelf> create();
    void update(float t) override;
    [[nodiscard]] RefPtr<Action> clone() const override { return create(); }
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override { return create(); }

  private:
    RemoveSelf() : FiniteTimeAction(0.f) {}
};

/// Runs actions one after another. Instant actions run on the tick they are reached.
class Sequence : public FiniteTimeAction {
  public:
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void step(float dtSeconds) override;
    void update(float) override {}
    [[nodiscard]] bool isDone() const override { return index_ >= actions_.size(); }
    void stop() override;
    [[nodiscard]] RefPtr<Action> clone() const override;
    [[nodiscard]] RefPtr<FiniteTimeAction> reverse() const override;

  private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> a, float d)
        : FiniteTimeAction(d), actions_(std::move(a)) {}
    void startCurrent();
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t index_ = 0;
};

/// Repeats an action forever.
class RepeatForever : public Action {
  public:
    static RefPtr<RepeatForever> create(FiniteTimeAction* inner);
    void startWithTarget(Node* target) override;
    void step(float dtSeconds) override;
    [[nodiscard]] bool isDone() const override { return false; }
    void stop() override;
    [[nodiscard]] RefPtr<Action> clone() const override;

  private:
    explicit RepeatForever(FiniteTimeAction* inner) : inner_(inner) {}
    RefPtr<FiniteTimeAction> inner_;
};

/// Runs the actions of every node, once per tick, in the order they were started.
class ActionManager {
  public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    [[nodiscard]] Action* getActionByTag(int tag, const Node* target) const;
    [[nodiscard]] size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAll();
    /// Advances every running action by one tick.
    void update(float dtSeconds);

  private:
    struct Entry {
        RefPtr<Action> action;
        Node* target = nullptr;
        bool alive = true;
    };
    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    PointerTable<bool> paused_;  // the targets paused: present means paused
    bool updating_ = false;
    [[nodiscard]] bool isPaused(const Node* target) const;
};

}  // namespace eng
