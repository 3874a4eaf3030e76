#include "app/Startup.h"

#include "app/DemoScene.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace app {

namespace {

class DemoStartup : public Startup {
public:
    void start(const Options& options) override {
        if (!options.mode.empty()) eng::log("quorla: --mode and --level need the game; showing the engine demo");
        eng::RefPtr<eng::Scene> scene = createDemoScene();
        if (scene) eng::Director::getInstance()->runWithScene(scene);
    }
    void background() override {
        eng::log("demo: in the background, paused");
        eng::Audio::get().pauseMusic();
    }
    void foreground() override {
        eng::log("demo: back in the foreground");
        eng::Audio::get().resumeMusic();
    }
};

}  // namespace

std::unique_ptr<Startup> makeStartup() { return std::make_unique<DemoStartup>(); }

}  // namespace app
