#pragma once
// What the program starts once the engine is set up: the game when it is built in, else the engine
// demo. The game's start-up (and the desktop host that stands in for the phone's activity) plugs in
// here.
#include <memory>

#include "app/Options.h"

namespace app {

class Startup {
public:
    virtual ~Startup() = default;
    /// Runs the first scene. The director already has its frame size, files, audio and seed.
    virtual void start(const Options& options) = 0;
    /// The window lost focus or was minimised (the frame loop is paused).
    virtual void background() {}
    /// The window is back (the frame loop runs again).
    virtual void foreground() {}
};

/// The game's start-up when the program has one, else the demo's.
[[nodiscard]] std::unique_ptr<Startup> makeStartup();

}  // namespace app
