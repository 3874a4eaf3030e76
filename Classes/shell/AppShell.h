#pragma once
// The application object the platform starts once it has a surface: sets up the director and runs
// the loading scene, and follows the app into the background and back. The platform's frame loop
// stops ticking before it calls applicationDidEnterBackground and starts again before
// applicationWillEnterForeground; AppShell never drives the loop itself.
class AppShell {
  public:
    AppShell() = default;
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    /// Design resolution 1136 x 640 (fill the screen, crop the rest), 1/60 s frames, host callbacks
    /// delivered on every tick, the log line "-----------------__>>test", then the loading scene.
    /// Returns true.
    bool applicationDidFinishLaunching();
    /// The app went to the background: the music pauses.
    void applicationDidEnterBackground();
    /// The app is back: the music resumes if the player is alive in a match and the music switch is
    /// on; a rating that was started is closed (rate_over).
    void applicationWillEnterForeground();
};
