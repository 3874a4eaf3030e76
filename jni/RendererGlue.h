#pragma once
// The game's frame loop on Android, fed by the renderer entries of Entries.cpp (which only convert
// Java arguments). No JNI and no GL here: it runs, and is tested, on the desktop.
//
// Threads. The loop thread is the thread that last created the surface: the GL renderer thread,
// which runs every frame. Entries made there act at once. Entries made on any other thread (a touch
// or pause sent straight from the UI thread instead of through the view's event queue) are queued,
// in order, and run at the start of the next entry made on the loop thread, so none is lost and none
// races the frame. Host callbacks of the game (NativeBridge) keep their own queue: every tick is the
// program's one tick, AppShell::tick, which drains it first.
//
// Start-up. configure() and the first surface start the run the way every program does
// (eng::setRunFiles, then eng::beginRun with the surface's size), then the app launches.
//
// Time. Each frame brings a monotonic time in nanoseconds; the frame loop turns it into whole ticks
// of 1/60 s (eng::FrameLoop: a fast display does not speed the game up, a slow frame catches up, at
// most a few ticks). Time spent paused, or between a lost surface and its successor, is not owed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Backend.h"
#include "engine/platform/FrameLoop.h"

/// What the glue starts and informs (on Android the game's application object).
class GlueApp {
  public:
    virtual ~GlueApp() = default;
    /// Starts the game; the director already has the surface's frame size.
    virtual void launch() = 0;
    /// The app went to the background (ticks have stopped).
    virtual void background() = 0;
    /// The app is back (ticks run again).
    virtual void foreground() = 0;
};

class RendererGlue {
  public:
    using AppFactory = std::function<std::unique_ptr<GlueApp>()>;

    /// `makeApp` makes the application object at the first surface (and again after the game ended).
    explicit RendererGlue(AppFactory makeApp);
    ~RendererGlue();
    RendererGlue(const RendererGlue&) = delete;
    RendererGlue& operator=(const RendererGlue&) = delete;

    /// Where the game finds its assets and keeps its data, and the device locale ("zh_CN", "en_US").
    /// Before the first surface only (later calls are refused with a log line). An empty value keeps
    /// the current setting; a data folder that cannot be made is logged and the store runs in memory.
    void configure(const std::string& assetsDir, const std::string& dataDir, const std::string& locale);

    /// The surface was created. The first time: frame size, then the app is made and launched. Later
    /// (the GL context was lost and rebuilt, maybe on a new thread): the game goes on from where it was.
    /// After the game has ended (the player quit) it starts afresh.
    void surfaceCreated(int widthPx, int heightPx);
    /// The surface has a new size in pixels.
    void surfaceChanged(int widthPx, int heightPx);
    /// One frame at `frameTimeNanos` (monotonic): runs the ticks owed. Returns how many, or -1 once
    /// the game has ended. Off the loop thread it runs nothing and returns 0 (logged).
    int drawFrame(int64_t frameTimeNanos);
    /// A touch in surface pixels, origin top-left.
    void touch(eng::TouchPhase phase, int id, float xPx, float yPx);
    /// The device back key.
    void backKey();
    /// The app goes to the background: ticks stop, touches in progress are cancelled, the app hears.
    void pause();
    /// The app is back: ticks start again from the next frame.
    void resume();

    /// True once the app has been launched.
    [[nodiscard]] bool isLaunched() const { return app_ != nullptr; }
    /// Ticks run since the glue was made.
    [[nodiscard]] uint64_t ticks() const { return loop_.getTicks(); }
    /// Entries waiting for the loop thread.
    [[nodiscard]] size_t queuedCount() const;

  private:
    [[nodiscard]] bool onLoopThread() const;
    // Runs `event` now when on the loop thread (after whatever was queued before it), else queues it.
    void post(const char* what, std::function<void()> event);
    void runQueued();
    void launch(int widthPx, int heightPx);

    AppFactory makeApp_;
    std::unique_ptr<GlueApp> app_;
    eng::FrameLoop loop_;
    eng::DirectorEvents events_;
    std::atomic<std::thread::id> loopThread_{};
    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    bool warnedOffThread_ = false;  // guarded by queueMutex_
    std::atomic<bool> warnedDrawOffThread_{false};
    // Frame clock: the last frame's time, and the offset that hides the time spent away.
    int64_t lastFrameNanos_ = 0;
    int64_t offsetNanos_ = 0;
    bool haveFrame_ = false;
    bool resyncClock_ = false;
};
