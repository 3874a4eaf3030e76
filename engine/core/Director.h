#pragma once
// The director: the frame size and the design-resolution policy, the running scene and the scene
// stack, fade transitions, and the per-tick work (scheduler and actions). One per process.
#include <memory>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Input.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Tick.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"

namespace eng {

class Node;
class Scene;

class Director {
  public:
    /// The design resolution every screen lays itself out in.
    static constexpr float kDesignWidth = 1136.f;
    static constexpr float kDesignHeight = 640.f;

    /// The process-wide director (created on first use).
    static Director* getInstance();
    /// Destroys the director and everything it holds (tests start clean with it).
    static void destroyInstance();
    /// The director if one exists (never creates one).
    static Director* existing();

    // ---- screen ----
    /// The device frame in pixels; the visible size and origin follow (fill and crop).
    void setFrameSize(float widthPx, float heightPx);
    [[nodiscard]] Size getFrameSize() const { return frame_; }
    /// The design size (1136 x 640 unless changed).
    void setDesignResolutionSize(float w, float h);
    [[nodiscard]] Size getWinSize() const { return design_; }
    /// Part of the design space that the screen shows.
    [[nodiscard]] Size getVisibleSize() const { return visibleSize_; }
    /// Lower-left corner of the visible part in design space.
    [[nodiscard]] Vec2 getVisibleOrigin() const { return visibleOrigin_; }
    /// Pixels per design unit (the larger of the two frame/design ratios).
    [[nodiscard]] float getContentScale() const { return scale_; }
    /// Converts a frame pixel (origin top-left, y down) to design space (y up).
    [[nodiscard]] Vec2 convertFrameToDesign(Vec2 pixel) const;
    /// Seconds per frame the app asks for (one tick, kTickSeconds, by default).
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return animationInterval_; }

    // ---- scenes (changes take effect at the start of the next tick) ----
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    /// Puts a scene over the running one, which stays on the stack (exited, not cleaned up).
    void pushScene(Scene* scene);
    /// Removes the top scene; the one below enters again. With fadeSeconds > 0 through a fade.
    void popScene(float fadeSeconds = 0.f);
    /// Ends the run: scenes exit and are cleaned up at the next tick; isEnded() turns true.
    void end();
    [[nodiscard]] Scene* getRunningScene() const;
    /// True while a transition scene runs (touches are ignored meanwhile).
    [[nodiscard]] bool isTransitioning() const;
    [[nodiscard]] bool isEnded() const { return ended_; }
    [[nodiscard]] size_t getSceneStackSize() const { return stack_.size(); }
    /// Called by a transition when it has finished: its incoming scene takes its place next tick.
    void finishTransition(Scene* inScene);

    // ---- per-tick work ----
    /// Runs exactly one tick of 1/60 s: pending scene changes, actions, timers.
    void tick();
    [[nodiscard]] uint64_t getTickCount() const { return scheduler_.tickCount(); }
    [[nodiscard]] Scheduler* getScheduler() { return &scheduler_; }
    [[nodiscard]] ActionManager* getActionManager() { return &actions_; }
    [[nodiscard]] TouchDispatcher* getTouchDispatcher() { return touch_.get(); }
    [[nodiscard]] InputDispatcher* getInputDispatcher() { return input_.get(); }

    /// The device back key: goes to the running scene's keypad-enabled layers.
    void backKey();

  private:
    Director();
    ~Director();
    void updateVisibleArea();
    void applyPendingScene();
    void enterScene(Scene* s);
    void exitScene(Scene* s, bool cleanup);
    void purge();

    enum class PendingKind { None, Run, Replace, Push, Pop, End };
    struct Pending {
        PendingKind kind = PendingKind::None;
        RefPtr<Scene> scene;
        float fadeSeconds = 0.f;
    };

    Size frame_{kDesignWidth, kDesignHeight};
    Size design_{kDesignWidth, kDesignHeight};
    Size visibleSize_{kDesignWidth, kDesignHeight};
    Vec2 visibleOrigin_;
    float scale_ = 1.f;
    double animationInterval_ = kTickSeconds;
    std::vector<RefPtr<Scene>> stack_;
    std::vector<Pending> pending_;
    bool ended_ = false;
    Scheduler scheduler_;
    ActionManager actions_;
    std::unique_ptr<TouchDispatcher> touch_;
    std::unique_ptr<InputDispatcher> input_;
};

}  // namespace eng
