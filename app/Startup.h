#pragma once
// What the program starts once the engine is set up: the game, the way the phone starts it (the
// application object, the loading screen, then the main menu), or straight into a match of a mode;
// or, with --demo, the engine demo. The desktop host that stands in for the phone's activity belongs
// to the game's start-up.
#include <memory>

#include "app/Options.h"

namespace app {

class Startup {
  public:
    virtual ~Startup() = default;
    /// Whether these options can be served; false with a message on stderr (the program then exits
    /// with kUsageError before anything starts).
    [[nodiscard]] virtual bool accepts(const Options& options) { return true; }
    /// Runs the first scene. The director already has its frame size, files, audio and seed.
    virtual void start(const Options& options) = 0;
    /// Before each tick, on the frame-loop thread: the host's queued callbacks.
    virtual void beforeTick() {}
    /// The device back key, before the game sees it: true when it was used up here.
    [[nodiscard]] virtual bool takesBackKey() { return false; }
    /// True while key and button presses and typing must not reach the game.
    [[nodiscard]] virtual bool blocksPresses() { return false; }
    /// The window lost focus or was minimised (the frame loop is paused).
    virtual void background() {}
    /// The window is back (the frame loop runs again).
    virtual void foreground() {}
    /// The run is over (the director still exists, ended or not): let go of the game and commit
    /// what is saved.
    virtual void finish() {}
};

/// The start-up the options ask for: the demo with --demo, else the game.
[[nodiscard]] std::unique_ptr<Startup> makeStartup(const Options& options);

}  // namespace app
