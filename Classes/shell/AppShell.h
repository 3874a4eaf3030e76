#pragma once
// The application object the platform starts once it has a surface, and the program's tick.
//
// Start-up: launch() sets up the director and runs the first screen: the loading scene (as the phone
// starts), or straight a match of a mode. It follows the app into the background and back; the
// platform's frame loop stops ticking before it calls applicationDidEnterBackground and starts again
// before applicationWillEnterForeground; AppShell never drives the loop itself.
//
// Tick: tick() is the one function that advances the program by exactly one tick, on every platform
// (the desktop window, --headless, the Android renderer, the browser): the host's queued callbacks,
// then the input due at that tick, then the director's tick. It knows no window system.
#include <cstdint>
#include <functional>

class AppShell {
  public:
    /// How to launch: the loading screen, or straight into a match.
    struct Launch {
        /// -1: the loading screen, then the main menu; else TIME_MODE, INFINITE_MODE or CHALLENGE_MODE.
        int mode = -1;
        /// The challenge level (1..200); 0: the newest unlocked one.
        int level = 0;
        /// Mouse steering on from the start.
        bool mouseSteer = false;
    };
    /// What the platform applies between the host's callbacks and the director's tick, given the
    /// ticks run so far (a script's events of that tick). Empty: nothing.
    using TickInput = std::function<void(uint64_t ticksRun)>;

    AppShell() = default;
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    /// Design resolution 1136 x 640 (fill the screen, crop the rest), 1/60 s frames, the log line
    /// "-----------------__>>test", then the loading scene. Returns true.
    bool applicationDidFinishLaunching();
    /// Launches as asked: with no mode as applicationDidFinishLaunching; with a mode the director's
    /// set-up, the loading screen's start-up load, the mode into the store, then its match. Returns
    /// false (logged, the director ended) when the match cannot be made.
    bool launch(const Launch& how);
    /// The level the launch started (a challenge match), else 0.
    [[nodiscard]] int launchedLevel() const { return launchedLevel_; }
    /// The app went to the background: the music pauses.
    void applicationDidEnterBackground();
    /// The window lost focus or was minimised: as applicationDidEnterBackground, and a match being
    /// played is paused (its pause panel comes up, and stays up when the window comes back).
    void applicationLostFocus();
    /// The app is back: the music resumes if the player is alive in a match that is not paused and
    /// the music switch is on; a rating that was started is closed (rate_over).
    void applicationWillEnterForeground();

    /// Advances the program by exactly one tick: the host callbacks queued by NativeBridge, then
    /// `input` with the ticks run so far, then the director's tick. The frame-loop thread only.
    static void tick(const TickInput& input = {});

  private:
    int launchedLevel_ = 0;
};
