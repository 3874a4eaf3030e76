#pragma once
// The game's frame loop on Android, fed by the renderer entries of Entries.cpp (which only convert
// Java arguments). No JNI and no GL here: it runs, and is tested, on the desktop.
//
// Threads. The loop thread is the thread that last created the surface: the GL renderer thread,
// which runs every frame. Entries made there act at once. Entries made on any other thread (a touch
// or pause sent straight from the UI thread instead of through the view's event queue) are queued,
// in order, and run at the start of the next entry made on the loop thread, so none races the frame.
// Surface creations are serialised with each other and with the loop thread's entries: two threads
// creating the surface at once start the game once, and the later of them takes the loop over, as
// after a lost context. Host callbacks of the game (NativeBridge) keep their own queue: every tick is
// the program's one tick, AppShell::tick, which drains it first.
//
// The queue is bounded. A move of a pointer whose latest queued entry is a move replaces it, and a
// pause or resume repeating the one before it is dropped. Once kMaxQueuedEntries wait, until the next
// frame drains them, touches and back keys are dropped (one log line for the burst) and the frame
// that drains the queue then cancels every touch in progress, so no press stays held for want of its
// end; a new surface size, pause and resume are never dropped: the latest size is kept, and pauses
// and resumes fold into the first and the last of them.
//
// Start-up. configure() and the first surface start the run the way every program does
// (eng::setRunFiles, then eng::beginRun with the surface's size), then the app launches. The audio
// is the null backend keeping only the music's state (eng::RecordingAudio(false)), as headless.
//
// Time. Each frame brings a monotonic time in nanoseconds; the frame loop turns it into whole ticks
// of 1/60 s (eng::FrameLoop: a fast display does not speed the game up, a slow frame catches up, at
// most a few ticks). Time spent paused, or between a lost surface and its successor, is not owed.
// Two frame times are compared by their difference, as Java compares System.nanoTime() values, so a
// clock that wraps past Long.MAX_VALUE goes on; a step back owes nothing and a step forward counts
// for kMaxFrameStepNanos at most, so any two times give a sane step.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

    /// Entries that may wait for the loop thread; beyond them a burst drops input until the next frame.
    static constexpr size_t kMaxQueuedEntries = 1024;
    /// The most one frame's step counts for, in nanoseconds (1 s: far beyond the catch-up cap).
    static constexpr int64_t kMaxFrameStepNanos = 1'000'000'000;

    /// `makeApp` makes the application object at the first surface (and again after the game ended).
    explicit RendererGlue(AppFactory makeApp);
    ~RendererGlue();
    RendererGlue(const RendererGlue&) = delete;
    RendererGlue& operator=(const RendererGlue&) = delete;

    /// Where the game finds its assets and keeps its data, and the device locale ("zh_CN", "en_US").
    /// Before the first surface only (later calls, or calls made while a surface is being created,
    /// are refused with a log line). An empty value keeps
    /// the current setting; a data folder that cannot be made is logged and the store runs in memory.
    void configure(const std::string& assetsDir, const std::string& dataDir, const std::string& locale);

    /// The surface was created. The first time: frame size, then the app is made and launched. Later
    /// (the GL context was lost and rebuilt, maybe on a new thread, or a second thread created it at
    /// the same time): the game goes on from where it was, and this thread draws from now on. After
    /// the game has ended (the player quit) it starts afresh.
    void surfaceCreated(int widthPx, int heightPx);
    /// The surface has a new size in pixels.
    void surfaceChanged(int widthPx, int heightPx);
    /// One frame at `frameTimeNanos` (monotonic, any value): runs the ticks owed. Returns how many, or
    /// -1 once the game has ended. Off the loop thread it runs nothing and returns 0 (logged).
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
    // One entry as it waits for the loop thread.
    struct Entry {
        enum class Kind : uint8_t { SurfaceChanged, Touch, BackKey, Pause, Resume };
        Kind kind = Kind::BackKey;
        eng::TouchPhase phase = eng::TouchPhase::Began;
        int id = 0;  // touch
        float xPx = 0.f;
        float yPx = 0.f;
        int widthPx = 0;  // surface size
        int heightPx = 0;
    };
    // What came while the queue was full, to run after it.
    struct Overflow {
        uint64_t dropped = 0;  // touches and back keys
        std::optional<Entry> size;
        std::optional<Entry::Kind> firstLifecycle;  // the first pause or resume
        std::optional<Entry::Kind> lastLifecycle;   // and the last
    };

    [[nodiscard]] bool onLoopThread() const;
    // Runs `entry` now when on the loop thread (after whatever was queued before it), else queues it.
    void post(const char* what, const Entry& entry);
    // Queues an entry from another thread: coalesced, kept, folded or dropped (the bound).
    void enqueue(const char* what, const Entry& entry);
    // Merges `entry` into a queued one when that loses nothing. Under queueMutex_.
    [[nodiscard]] bool coalesce(const Entry& entry);
    void run(const Entry& entry);
    void runQueued();
    void warnDrawOffThread();
    void launch(int widthPx, int heightPx);

    AppFactory makeApp_;
    std::unique_ptr<GlueApp> app_;
    eng::FrameLoop loop_;
    eng::DirectorEvents events_;
    std::atomic<std::thread::id> loopThread_{};
    // Held by surface creations and by every entry that runs on the loop thread, so none of them
    // overlap. Recursive: a host call made during a tick may come back into an entry on this thread.
    std::recursive_mutex loopMutex_;
    mutable std::mutex queueMutex_;  // taken after loopMutex_ when both are held
    std::vector<Entry> queue_;       // guarded by queueMutex_
    Overflow overflow_;              // guarded by queueMutex_
    bool warnedOffThread_ = false;   // guarded by queueMutex_
    std::atomic<bool> warnedDrawOffThread_{false};
    // Frame clock: the game's own nanoseconds, advanced by each frame's step, and the last frame's time.
    int64_t clockNanos_ = 0;
    int64_t lastFrameNanos_ = 0;
    bool haveFrame_ = false;
    bool resyncClock_ = false;
};
