#include "app/Startup.h"

#include "app/DemoScene.h"
#include "app/DesktopHost.h"
#include "app/GameDump.h"
#include "app/TreeDump.h"
#include "data/GameDataManager.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/store/SettingsStore.h"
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

// The day's record holder of a mode as a row of the host's leaderboard, while it is a name the game
// made up (the holder of time and infinite mode, until the player beats it for the day).
std::optional<DesktopHost::Score> dayHolder(int mode) {
    if (mode != TIME_MODE && mode != INFINITE_MODE) return std::nullopt;
    GameDataManager* data = GameDataManager::getInstance();
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const std::string m = std::to_string(mode);
    if (store->getBool("break_mode" + m + "_record", false) && data->valid_record(mode)) return std::nullopt;
    std::string name = store->getString("last_record_holder_for_mode" + m, "");
    if (name.empty()) return std::nullopt;
    return DesktopHost::Score{store->getInt("last_record_for_mode" + m, 0), eng::Services::nowSeconds(),
                              std::move(name)};
}

// The game as the phone runs it, with the desktop host in place of the phone's activity.
class GameStartup : public Startup {
  public:
    void start(const Options& o) override {
        host_ = std::make_unique<DesktopHost>(eng::FileUtils::getWritablePath(), o.showAds);
        NativeBridge::reset();
        NativeBridge::setHost(host_.get());
        host_->setAppHooks([this] { shell_.applicationDidEnterBackground(); },
                           [this] { shell_.applicationWillEnterForeground(); });
        // The name as it stands, never one invented here: inventing draws from the game's random source.
        host_->setBoardSources(
            [] {
                GameDataManager* data = GameDataManager::getInstance();
                return data->get_name_setted() ? data->get_setted_name() : std::string();
            },
            dayHolder);
        registerGameDump(host_.get());
        AppShell::Launch how;
        how.mouseSteer = o.mouseSteer;
        if (!o.mode.empty()) {
            how.mode = o.mode == "challenge"  ? CHALLENGE_MODE
                       : o.mode == "infinite" ? INFINITE_MODE
                                              : TIME_MODE;
            how.level = o.level.value_or(0);
        }
        (void)shell_.launch(how);
    }

    int startedLevel() const override { return shell_.launchedLevel(); }
    bool takesBackKey() override { return host_ && host_->backKey(); }
    bool blocksPresses() override { return host_ && host_->isCovering(); }
    bool takesPress(const ScriptEvent& e) override {
        if (!host_) return false;
        if (e.kind == ScriptEvent::Kind::Key) return host_->pressKey(e.key);
        if (e.kind == ScriptEvent::Kind::Button) return host_->pressButton(e.button);
        return false;
    }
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
    std::unique_ptr<DesktopHost> host_;  ///< made at the start, once the data folder is known
    AppShell shell_;
};

}  // namespace

std::unique_ptr<Startup> makeStartup(const Options& options) {
    if (options.demo) return std::make_unique<DemoStartup>();
    return std::make_unique<GameStartup>();
}

}  // namespace app
