#include "shell/LoadingScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/render/Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "menus/MainMenuScene.h"
#include "shell/AudioManager.h"
#include "shell/NativeBridge.h"
#include "shell/Warmup.h"

namespace {

constexpr const char* kLoadTimer = "loadingResources";
constexpr const char* kBarTimer = "loading_action";
constexpr const char* kStartTimer = "start";
constexpr const char* kWarmUpTimer = "warm_up";

// A sprite of an image file, or null with a log line naming it.
eng::RefPtr<eng::Sprite> image(const std::string& file) {
    auto sprite = eng::Sprite::create(file);
    if (sprite) {
        sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    } else {
        eng::log("loading scene: image %s is missing; it is left out", file.c_str());
    }
    return sprite;
}

// Scale that gives a node the height `height` (1 for an empty node).
float scaleToHeight(const eng::Node& node, float height) {
    const float h = node.getContentSize().height;
    return h > 0.f ? height / h : 1.f;
}

}  // namespace

eng::RefPtr<eng::Scene> LoadingScene::scene() {
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer.get());
    return scene;
}

eng::RefPtr<LoadingScene> LoadingScene::create() {
    return eng::makeInit<LoadingScene>();
}

bool LoadingScene::init() {
    if (!Layer::init()) return false;
    // The store's language is not loaded yet: the device decides.
    const bool chinese = eng::Services::language() == eng::Language::Chinese;
    const eng::Director* director = eng::Director::getInstance();
    const eng::Size v = director->getVisibleSize();
    const eng::Vec2 o = director->getVisibleOrigin();

    if (auto bg = image("ls_bg.png")) {
        bg->setPosition(o.x + 0.5f * v.width, o.y + 0.5f * v.height);
        addChild(bg.get(), 0, kBackgroundTag);
    }
    if (auto title = image(chinese ? "mms_title.png" : "mms_title_en_android.png")) {
        title->setPosition(o.x + 0.5f * v.width, o.y + 0.62473933f * v.height);
        title->setScale(scaleToHeight(*title, 0.36875f * v.height));
        addChild(title.get(), 1, kTitleTag);
    }
    eng::Vec2 textPos(o.x + 0.5f * v.width, o.y + 0.27716667f * v.height);
    float textHeight = 0.f;
    if (auto text = image(chinese ? "loading.png" : "loading_en.png")) {
        text->setPosition(textPos);
        text->setScale(scaleToHeight(*text, (chinese ? 0.14136017f : 0.14685659f) * v.height));
        addChild(text.get(), 2, kLoadingTextTag);
        const eng::Rect box = text->getBoundingBox();
        eng::logDebug("lds size %f,%f", box.size.width, box.size.height);
        textHeight = box.size.height;
    }
    auto bar = eng::LoadingBar::create("ldline.png");
    if (bar) {
        bar->setDirection(eng::LoadingBar::Direction::LEFT);
        bar->setPercent(0.f);
        bar->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        bar->setPosition(textPos.x, textPos.y + (chinese ? 0.31f : 0.315f) * textHeight);
        bar->setScale(scaleToHeight(*bar, 0.043645446f * v.height));
        addChild(bar.get(), 3, kBarTag);
    } else {
        eng::log("loading scene: the progress bar (ldline.png) cannot be made; loading goes on without it");
    }
    return true;
}

void LoadingScene::onEnter() {
    Layer::onEnter();
    NativeBridge::showAdMobBanner(false);
    scheduleOnce([this](float dt) { loadingResources(dt); }, kLoadTimer, kLoadDelaySeconds);
}

void LoadingScene::loadingResources(float) {
    unscheduleAllCallbacks();
    const long began = GameDataManager::get_timestamp();
    loadGame(false);
    // The screens' warm-up runs over the ticks the screen is up anyway, a little in each.
    schedule([this](float) { warm_up_step(kWarmUpMillisPerTick); }, kWarmUpTimer, 0.f);
    schedule([this](float dt) { loading_action(dt); }, kBarTimer, kBarStepSeconds);
    const long elapsed = GameDataManager::get_timestamp() - began;
    const float wait = std::max(static_cast<float>(elapsed), kMinShowSeconds);
    scheduleOnce([this](float dt) { start(dt); }, kStartTimer, wait);
}

void LoadingScene::warm_up_step(double budget_ms) {
    const auto began = std::chrono::steady_clock::now();
    if (warmup::run_queued(budget_ms)) unschedule(kWarmUpTimer);
    last_load_ms_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

void LoadingScene::loadGame(bool warm_up_now) {
    const auto began = std::chrono::steady_clock::now();
    GameDataManager* data = GameDataManager::getInstance();
    data->LoadingData();
    // A new player's name is made up and committed here, not in the tick that starts the first
    // match, where the commit's wait for the disk would fall. It is the first draw of the shared
    // random source after the load either way.
    (void)data->get_player_name();
    AudioManager::getInstance()->loadingAudios();
    // What the menus and the match would otherwise load while they are played: fonts, glyphs,
    // bitmap fonts, image headers.
    if (warm_up_now) {
        warmup::warm_up_screens();
    } else {
        warmup::queue_screens();
    }
    last_load_ms_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

void LoadingScene::loading_action(float) {
    if (progress_percent < 100.f) {
        showPercent(std::floor(progress_percent));
        progress_percent += kBarStepPercent;
    } else {
        showPercent(100.f);
        unschedule(kBarTimer);
    }
}

void LoadingScene::start(float) {
    unschedule(kBarTimer);
    // Whatever of the warm-up is left (a slow device), before the first screen is made.
    if (warmup::queued()) warm_up_step(std::numeric_limits<double>::infinity());
    unschedule(kWarmUpTimer);
    showPercent(100.f);
    eng::Director::getInstance()->replaceScene(
        eng::TransitionFade::create(kFadeSeconds, makeFirstScene().get()).get());
}

void LoadingScene::showPercent(float percent) {
    if (auto* bar = getChildByTag<eng::LoadingBar>(kBarTag)) bar->setPercent(percent);
}

eng::RefPtr<eng::Scene> makeFirstScene() {
    // Straight after loading: the main menu shows no interstitial.
    return MainMenuScene::scene(true);
}
