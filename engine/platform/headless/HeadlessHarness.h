#pragma once
// Drives the engine with no window: sets the frame size, injects touches and the back key, and runs
// ticks as fast as asked. Tests and --headless runs use it.
#include "engine/core/Director.h"
#include "engine/core/Types.h"

namespace eng {

class Scene;

class HeadlessHarness {
  public:
    /// Starts from a fresh director with the given frame size in pixels.
    explicit HeadlessHarness(float frameWidthPx = Director::kDesignWidth,
                             float frameHeightPx = Director::kDesignHeight);
    /// Ends the run and destroys the director.
    ~HeadlessHarness();
    HeadlessHarness(const HeadlessHarness&) = delete;
    HeadlessHarness& operator=(const HeadlessHarness&) = delete;

    [[nodiscard]] Director* director() const { return Director::getInstance(); }
    /// Runs a scene and one tick so that it is on the stage.
    void runScene(Scene* scene);
    /// Runs n ticks of 1/60 s (stops early when the director has ended). Returns the ticks run.
    int runTicks(int n);
    /// Runs ticks until pred() holds or maxTicks pass; returns whether it held.
    template <class Pred>
    bool runUntil(Pred pred, int maxTicks) {
        for (int i = 0; i < maxTicks; ++i) {
            if (pred()) return true;
            if (runTicks(1) == 0) return pred();
        }
        return pred();
    }

    // Touches in world (design) coordinates.
    void touchBegan(int id, Vec2 p);
    void touchMoved(int id, Vec2 p);
    void touchEnded(int id, Vec2 p);
    void touchCancelled(int id, Vec2 p);
    /// Began and ended at the same point.
    void tap(Vec2 p, int id = 0);
    /// Touches in frame pixels (origin top-left), converted like a real screen.
    void touchBeganPx(int id, Vec2 px);
    void touchEndedPx(int id, Vec2 px);
    /// The device back key.
    void backKey();
};

}  // namespace eng
