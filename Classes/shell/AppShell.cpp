#include "shell/AppShell.h"

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tick.h"
#include "shell/AudioManager.h"
#include "shell/LoadingScene.h"
#include "shell/NativeBridge.h"

bool AppShell::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    director->setDesignResolutionSize(eng::Director::kDesignWidth, eng::Director::kDesignHeight);
    director->setAnimationInterval(eng::kTickSeconds);
    NativeBridge::installTickDelivery();
    eng::log("-----------------__>>test");
    director->runWithScene(LoadingScene::scene().get());
    return true;
}

void AppShell::applicationDidEnterBackground() {
    AudioManager::getInstance()->pauseBgMusic();
}

void AppShell::applicationWillEnterForeground() {
    // resumeBgMusic checks the player-alive gate and the music switch itself.
    AudioManager::getInstance()->resumeBgMusic();
    GameDataManager* data = GameDataManager::getInstance();
    if (data->is_rate_started()) data->rate_over();
}
