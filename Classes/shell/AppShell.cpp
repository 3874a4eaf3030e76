#include "shell/AppShell.h"

#include <algorithm>

#include "data/GameDataManager.h"
#include "data/LevelDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tick.h"
#include "match/ChallengeGameScene.h"
#include "match/DesktopControls.h"
#include "match/GameScene.h"
#include "shell/AudioManager.h"
#include "shell/LoadingScene.h"
#include "shell/NativeBridge.h"

namespace {

// What every launch sets up on the director first.
eng::Director* setUpDirector() {
    eng::Director* director = eng::Director::getInstance();
    director->setDesignResolutionSize(eng::Director::kDesignWidth, eng::Director::kDesignHeight);
    director->setAnimationInterval(eng::kTickSeconds);
    return director;
}

}  // namespace

bool AppShell::applicationDidFinishLaunching() {
    return launch(Launch{});
}

bool AppShell::launch(const Launch& how) {
    eng::Director* director = setUpDirector();
    DesktopControls::set_mouse_steer(how.mouseSteer);
    launchedLevel_ = 0;
    if (how.mode < 0) {
        eng::logDebug("-----------------__>>test");
        director->runWithScene(LoadingScene::scene().get());
        return true;
    }
    // What the loading screen does, without the loading screen: the start-up load, the mode into
    // the store, then the match.
    LoadingScene::loadGame();
    GameDataManager* data = GameDataManager::getInstance();
    data->set_game_mode(how.mode);
    int level = how.level;
    if (how.mode == CHALLENGE_MODE && level == 0)
        level = std::clamp(data->get_max_level(), 1, LevelDataManager::kLastLevel);
    eng::RefPtr<eng::Scene> scene =
        how.mode == CHALLENGE_MODE ? ChallengeGameScene::scene(level) : GameScene::scene();
    if (!scene) {
        eng::logError("quorla: the match cannot be made; ending");
        director->end();
        return false;
    }
    if (how.mode == CHALLENGE_MODE) launchedLevel_ = level;
    director->runWithScene(scene.get());
    return true;
}

void AppShell::applicationDidEnterBackground() {
    AudioManager::getInstance()->pauseBgMusic();
}

void AppShell::applicationLostFocus() {
    applicationDidEnterBackground();
    // A match being played waits under its pause panel for the player to come back and resume it.
    if (GameScene* match = GameScene::running()) (void)match->pause_match();
}

void AppShell::applicationWillEnterForeground() {
    // resumeBgMusic checks the player-alive gate and the music switch itself. A paused match keeps
    // its music paused until it is resumed.
    GameScene* match = GameScene::running();
    if (!match || !match->is_paused()) AudioManager::getInstance()->resumeBgMusic();
    GameDataManager* data = GameDataManager::getInstance();
    if (data->is_rate_started()) data->rate_over();
}

void AppShell::tick(const TickInput& input) {
    eng::Director* director = eng::Director::getInstance();
    // Host callbacks (a finished video) first, so that the input and the tick see their effect.
    NativeBridge::deliverPending();
    if (input) input(director->getTickCount());
    director->tick();
}
