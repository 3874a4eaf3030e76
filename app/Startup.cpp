#include "app/Startup.h"

#include <algorithm>

#include "app/DemoScene.h"
#include "app/DesktopHost.h"
#include "app/GameDump.h"
#include "app/TreeDump.h"
#include "data/GameDataManager.h"
#include "data/LevelDataManager.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tick.h"
#include "engine/store/SettingsStore.h"
#include "match/ChallengeGameScene.h"
#include "match/DesktopControls.h"
#include "match/GameScene.h"
#include "shell/AppShell.h"
#include "shell/AudioManager.h"
#include "shell/GlobalSchedule.h"
#include "shell/NativeBridge.h"

namespace app {

namespace {

class DemoStartup : public Startup {
  public:
    void start(const Options&) override {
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

// The game as the phone runs it, with the desktop host in place of the phone's activity.
class GameStartup : public Startup {
  public:
    void start(const Options& o) override {
        host_ = std::make_unique<DesktopHost>(eng::FileUtils::getWritablePath());
        NativeBridge::reset();
        NativeBridge::setHost(host_.get());
        host_->setAppHooks([this] { shell_.applicationDidEnterBackground(); },
                           [this] { shell_.applicationWillEnterForeground(); });
        DesktopControls::set_mouse_steer(o.mouseSteer);
        registerGameDump(host_.get());
        if (o.mode.empty()) {
            (void)shell_.applicationDidFinishLaunching();
            return;
        }
        const int mode = o.mode == "challenge"  ? CHALLENGE_MODE
                         : o.mode == "infinite" ? INFINITE_MODE
                                                : TIME_MODE;
        startMatch(mode, o.level.value_or(0));
    }

    void beforeTick() override { NativeBridge::deliverPending(); }
    bool takesBackKey() override { return host_ && host_->backKey(); }
    bool blocksPresses() override { return host_ && host_->isCovering(); }
    void background() override { shell_.applicationDidEnterBackground(); }
    // Back from the background under a video or another full-screen overlay, the game stays covered:
    // its foreground work waits until the overlay closes (the host runs it then).
    void foreground() override {
        if (!host_ || !host_->isCovering()) shell_.applicationWillEnterForeground();
    }

    void finish() override {
        if (!host_) return;  // never started
        host_->shutdown();
        // The screens leave the stage while the singletons they may reach on their way out still
        // exist (the quit screen has done this already).
        if (eng::Director* d = eng::Director::existing(); d && !d->isEnded()) {
            d->end();
            d->tick();
        }
        NativeBridge::setHost(nullptr);
        NativeBridge::reset();
        clearDumpWriters();
        // The quit screen lets go of these itself; a run that ends otherwise (a tick limit, the window
        // closed) does it here. Either way the settings store is committed last.
        if (GlobalSchedule::m_pSchedule) GlobalSchedule::stop();
        AudioManager::deleteSelf();
        GameDataManager::destroyInstance();
        eng::SettingsStore::destroyInstance();
    }

  private:
    // What the launch and the loading screen do, without the loading screen: the director's set-up,
    // the start-up load, the mode into the store, then the match. A challenge match plays `level`, or
    // with 0 the newest unlocked level.
    void startMatch(int mode, int level) {
        eng::Director* director = eng::Director::getInstance();
        director->setDesignResolutionSize(eng::Director::kDesignWidth, eng::Director::kDesignHeight);
        director->setAnimationInterval(eng::kTickSeconds);
        NativeBridge::installTickDelivery();
        GameDataManager* data = GameDataManager::getInstance();
        data->LoadingData();
        AudioManager::getInstance()->loadingAudios();
        data->set_game_mode(mode);
        if (mode == CHALLENGE_MODE && level == 0)
            level = std::clamp(data->get_max_level(), 1, LevelDataManager::kLastLevel);
        eng::RefPtr<eng::Scene> scene =
            mode == CHALLENGE_MODE ? ChallengeGameScene::scene(level) : GameScene::scene();
        if (!scene) {
            eng::log("quorla: the match cannot be made; ending");
            director->end();
            return;
        }
        director->runWithScene(scene.get());
    }

    std::unique_ptr<DesktopHost> host_;  ///< made at the start, once the data folder is known
    AppShell shell_;
};

}  // namespace

std::unique_ptr<Startup> makeStartup(const Options& options) {
    if (options.demo) return std::make_unique<DemoStartup>();
    return std::make_unique<GameStartup>();
}

}  // namespace app
