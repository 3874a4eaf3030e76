#pragma once
// Scenes are the roots of the tree the director runs. A transition is a scene that shows an outgoing
// scene and then an incoming one; the fade goes through black.
#include "engine/core/Node.h"

namespace eng {

class LayerColor;

class Scene : public Node {
  public:
    Scene() = default;
    static RefPtr<Scene> create();
    bool init() override;
    [[nodiscard]] const char* getDescription() const override { return "Scene"; }
};

/// Base of transitions: holds the outgoing and incoming scenes while it runs.
class TransitionScene : public Scene {
  public:
    [[nodiscard]] Scene* getInScene() const { return in_.get(); }
    [[nodiscard]] Scene* getOutScene() const { return out_.get(); }
    /// Set by the director when the transition starts.
    void setOutScene(Scene* out, bool cleanupOut) {
        out_.reset(out);
        cleanupOut_ = cleanupOut;
    }
    [[nodiscard]] float getDurationSeconds() const { return duration_; }
    /// Fraction of the transition done, 0..1.
    [[nodiscard]] float getProgress() const;
    /// The scene to draw under the transition's own children right now.
    [[nodiscard]] virtual Scene* getSceneToDraw() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    [[nodiscard]] const char* getDescription() const override { return "TransitionScene"; }

  protected:
    bool initTransition(float durationSeconds, Scene* in);
    virtual void onProgress(float t) {}

    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    bool cleanupOut_ = true;
    float duration_ = 0.f;
    double elapsed_ = 0.0;
    bool finished_ = false;
};

/// Fades the outgoing scene to black, then the incoming one in from black.
class TransitionFade : public TransitionScene {
  public:
    static RefPtr<TransitionFade> create(float durationSeconds, Scene* in);
    [[nodiscard]] Scene* getSceneToDraw() const override;
    [[nodiscard]] const char* getDescription() const override { return "TransitionFade"; }
    /// Opacity of the black veil now (0..255).
    [[nodiscard]] uint8_t getVeilOpacity() const;

  protected:
    void onProgress(float t) override;

  private:
    TransitionFade() = default;
    LayerColor* veil_ = nullptr;
};

}  // namespace eng
