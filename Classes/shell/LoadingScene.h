#pragma once
// The loading screen: background, title, the "loading" text and a progress bar. Half a second after
// it enters the stage it runs the start-up load, fills the bar in 125 steps of 0.8 percent every
// 0.02 s, and after max(load time in whole seconds, 2.5 s) fades (0.6 s) to the first screen.
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

class LoadingScene : public eng::Layer {
  public:
    /// Tags of the layer's children.
    static constexpr int kBackgroundTag = 1;
    static constexpr int kTitleTag = 2;
    static constexpr int kLoadingTextTag = 3;
    static constexpr int kBarTag = 4;
    /// Seconds from entering the stage to the start-up load.
    static constexpr float kLoadDelaySeconds = 0.5f;
    /// Seconds between two bar steps, and the step in percent.
    static constexpr float kBarStepSeconds = 0.02f;
    static constexpr float kBarStepPercent = 0.8f;
    /// Shortest time from the load to the first screen, and the fade to it.
    static constexpr float kMinShowSeconds = 2.5f;
    static constexpr float kFadeSeconds = 0.6f;

    /// A scene holding one loading layer.
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<LoadingScene> create();
    /// Lays out the screen in the visible area; a missing image is logged and left out.
    bool init() override;
    /// Hides the banner ad and schedules loadingResources after 0.5 s.
    void onEnter() override;

    /// The start-up load (loadGame), then the bar and the way out.
    void loadingResources(float dtSeconds);
    /// The game's start-up load: GameDataManager::LoadingData, a new player's name made up, the audio
    /// and the screens' warm-up (warmup::warm_up_screens), or with `warm_up_now` false the warm-up
    /// only queued (the screen runs it over its ticks). A launch straight into a match runs it whole
    /// without the screen.
    static void loadGame(bool warm_up_now = true);
    /// Milliseconds of the queued warm-up each tick of the screen runs (a step begun is finished).
    static constexpr double kWarmUpMillisPerTick = 1.0;
    /// How long the last loadGame took with the warm-up steps run since, milliseconds (0 before the
    /// first).
    [[nodiscard]] static double lastLoadMillis() { return last_load_ms_; }
    /// One bar step: shows floor(progress_percent) and adds 0.8, until 100 is reached.
    void loading_action(float dtSeconds);
    /// Runs the queued warm-up for about budget_ms (counted in lastLoadMillis); the timer stops when
    /// it is done.
    void warm_up_step(double budget_ms);
    /// Leaves for the first screen through a 0.6 s fade, the bar at 100 percent (the rest of the
    /// warm-up, if any, run first).
    void start(float dtSeconds);

    /// The bar's progress in percent (not yet rounded down for display).
    float progress_percent = 0.f;

    [[nodiscard]] const char* getDescription() const override { return "LoadingScene"; }

  private:
    void showPercent(float percent);
    static inline double last_load_ms_ = 0.0;
};

/// The screen the loading scene leaves for: the main menu, without its interstitial.
eng::RefPtr<eng::Scene> makeFirstScene();
