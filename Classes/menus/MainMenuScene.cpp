/*
 * Builds the main menu from images placed in shares of the visible area, and turns each button
 * into a method call on the layer. The three mode buttons meet in choose_mode, which stores the
 * mode, reports it and replaces the scene with first-run help or the mode's own screen. Help and
 * quit are pushed on top instead, so this same object is entered again afterwards. Screen changes
 * pass through begin_leaving, whose flag onEnter clears. The chosen mode and the first-run flag
 * live in GameDataManager, where HelpScene::back reads them to decide where to go next.
 */
#include "menus/MainMenuScene.h"

#include <cstdio>
#include <string>

#include "challenge/StageScene.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/GameScene.h"
#include "menus/HelpScene.h"
#include "menus/QuitScene.h"
#include "menus/SettingLayer.h"
#include "shell/NativeBridge.h"
#include "skins/SkinScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

constexpr const char* kInterstitialKey = "showAdmobDelay";

// Layout, in shares of the visible width W and height H.
constexpr float kTitleX = 0.27112676f;
constexpr float kTitleY = 0.56208333f;
// The mode buttons share one x and stand roughly 0.268 H apart, infinite mode highest and time
// mode lowest.
constexpr float kModeX = 0.73532864f;
constexpr float kInfiniteY = 0.79479167f;
constexpr float kChallengeY = 0.52760417f;
constexpr float kTimeY = 0.25885417f;
// A mode button rests at this share of the scale A that the small buttons use.
constexpr float kModeScale = 0.93793103f;
// A: the width of the small-button column block, as a share of W, over the infinite-mode image's width.
constexpr float kBlockWidth = 0.33920188f;
constexpr float kSmallY = 0.10729167f;
// The small buttons sit in one row at equal steps of about 0.1103 W: 0.0739, 0.1842, 0.2945,
// 0.4048. Moving one alone breaks the even spacing.
constexpr float kSettingsX = 0.07394366f;
constexpr float kSkinsX = 0.1842385f;
constexpr float kLeaderboardX = 0.29453334f;
constexpr float kHelpX = 0.40482818f;
// Long screens move the title and the small buttons up by this share of H.
constexpr float kLongScreenLift = 0.03f;

// The Chinese image, or its English twin ("name_en.png").
std::string localized(const std::string& zh, const std::string& en) {
    // Both names are passed in full because the English one cannot be derived from the Chinese:
    // the title's ends in "_en_android".
    return GameDataManager::getInstance()->is_chinese() ? zh : en;
}

eng::RefPtr<eng::Sprite> image(const std::string& file) {
    eng::RefPtr<eng::Sprite> sprite = eng::Sprite::create(file);
    if (!sprite) eng::log("main menu: image %s is missing; it is left out", file.c_str());
    return sprite;
}

}  // namespace

eng::RefPtr<eng::Scene> MainMenuScene::scene(bool skip) {
    eng::logDebug("------------->>>scene");
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    // When the layer cannot be made the scene is still returned, empty, so callers get no null to
    // test for.
    if (eng::RefPtr<MainMenuScene> layer = create(skip)) scene->addChild(layer.get());
    return scene;
}

eng::RefPtr<MainMenuScene> MainMenuScene::create(bool skip) {
    eng::RefPtr<MainMenuScene> layer(new MainMenuScene());
    // Must be set before the layer enters the stage, since onEnter reads it; init does not.
    layer->skip_interstitial = skip;
    if (!layer->init()) return nullptr;
    return layer;
}

bool MainMenuScene::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    const eng::Director* director = eng::Director::getInstance();
    const eng::Size v = director->getVisibleSize();
    const eng::Vec2 o = director->getVisibleOrigin();
    // On a long screen with H = 1000 this is 30 units, otherwise 0. It lifts the title and the
    // small buttons and also narrows the block that A is computed from.
    const float e = GameDataManager::isIphoneX() ? kLongScreenLift * v.height : 0.f;

    if (eng::RefPtr<eng::Sprite> bg = image("mms_bg.png")) {
        // The layer itself is not moved, so the images add the visible origin here. The buttons
        // leave it out because their menu is placed at that origin.
        bg->setPosition(o.x + 0.5f * v.width, o.y + 0.5f * v.height);
        addChild(bg.get(), 0, kBackgroundTag);
    }
    if (eng::RefPtr<eng::Sprite> title = image(localized("mms_title.png", "mms_title_en_android.png"))) {
        title->setPosition(o.x + kTitleX * v.width, o.y + kTitleY * v.height + e);
        addChild(title.get(), 0, kTitleTag);
    }

    auto button = [this](const std::string& file, void (MainMenuScene::*action)(), int tag, eng::Vec2 at,
                         float scale) {
        return MyMenuItemImage::createButton("main menu", file, this, action, at, scale, tag);
    };
    // This button is made first, at scale 1, because its image width is needed to work out the
    // scale of all the others.
    const std::string infiniteFile = localized("infinite_mode.png", "infinite_mode_en.png");
    eng::RefPtr<MyMenuItemImage> infinite = button(infiniteFile, &MainMenuScene::infinite_mode, kInfiniteTag,
                                                   eng::Vec2(kModeX * v.width, kInfiniteY * v.height), 1.f);
    // Every button is sized from the infinite-mode image, so the screen keeps its proportions.
    const float infiniteWidth = infinite ? infinite->getContentSize().width : 0.f;
    // With W = 1000, e = 0 and an image 400 wide, A is 339.2 / 400 = 0.848 and the mode buttons
    // get 0.795, about 318 units across. Without the image there is no width to divide by, so A
    // falls back to 1.
    const float a = infiniteWidth > 0.f ? (kBlockWidth * v.width - e) / infiniteWidth : 1.f;
    const float modeScale = kModeScale * a;
    if (infinite) infinite->setButtonScale(modeScale);

    eng::RefPtr<MyMenuItemImage> challenge =
        button(localized("challenge_mode.png", "challenge_mode_en.png"), &MainMenuScene::challenge_mode,
               kChallengeTag, eng::Vec2(kModeX * v.width, kChallengeY * v.height), modeScale);
    eng::RefPtr<MyMenuItemImage> time =
        button(localized("time_mode.png", "time_mode_en.png"), &MainMenuScene::time_mode, kTimeTag,
               eng::Vec2(kModeX * v.width, kTimeY * v.height), modeScale);
    if (time) time->setInitialFocusRank(1);  // the keys and the pad start on the five-minute match
    const float smallY = kSmallY * v.height + e;
    eng::RefPtr<MyMenuItemImage> settings =
        button("mms_set.png", &MainMenuScene::set, kSettingsTag, eng::Vec2(kSettingsX * v.width, smallY), a);
    eng::RefPtr<MyMenuItemImage> skins =
        button("mms_theme.png", &MainMenuScene::theme, kSkinsTag, eng::Vec2(kSkinsX * v.width, smallY), a);
    eng::RefPtr<MyMenuItemImage> leaderboard = button("mms_rank.png", &MainMenuScene::rank, kLeaderboardTag,
                                                      eng::Vec2(kLeaderboardX * v.width, smallY), a);
    eng::RefPtr<MyMenuItemImage> helpButton =
        button("mms_help.png", &MainMenuScene::help, kHelpTag, eng::Vec2(kHelpX * v.width, smallY), a);

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    // Buttons whose image was missing are null and skipped. The tag is passed on again because
    // disable_or_not finds the buttons by it.
    for (MyMenuItemImage* item : {infinite.get(), challenge.get(), time.get(), settings.get(), skins.get(),
                                  leaderboard.get(), helpButton.get()}) {
        if (item) menu->addChild(item, 0, item->getTag());
    }
    menu->setPosition(o);
    addChild(menu.get(), 1, kMenuTag);
    return true;
}

void MainMenuScene::onEnter() {
    eng::Layer::onEnter();
    // A menu uncovered by a pop is the same object that set this flag when it pushed help or quit;
    // without the reset its buttons would stay dead.
    leaving_ = false;
    eng::logDebug("------------->>>onEnter:%d", skip_interstitial ? 1 : 0);
    NativeBridge::showAdMobBanner(false);
    GameDataManager* data = GameDataManager::getInstance();
    // While skip_interstitial is set the allowance is left untouched for a later entry. Otherwise
    // it is spent as soon as the timer is set, so entering again within the second cannot claim it
    // twice.
    if (!skip_interstitial && data->getCanShowChartbootInterstitial()) {
        scheduleOnce([this](float) { showAdmobDelay(); }, kInterstitialKey, kInterstitialDelaySeconds);
        data->setCanShowChartbootInterstitial(false);
    }
}

void MainMenuScene::keyBackClicked() {
    // With the settings panel open the back key closes the panel; the quit screen waits for the next.
    if (auto* panel = getChildByTag<SettingLayer>(kSettingsPanelTag)) {
        panel->close();
        return;
    }
    // Pushed rather than replaced, so the menu stays on the scene stack below the quit screen.
    if (!begin_leaving()) return;
    eng::Director::getInstance()->pushScene(
        eng::TransitionFade::create(kFadeSeconds, QuitScene::scene().get()).get());
}

void MainMenuScene::showAdmobDelay() {
    NativeBridge::showChartboostInterstitial();
}

void MainMenuScene::infinite_mode() {
    choose_mode(INFINITE_MODE, "infinite_mode");
}

void MainMenuScene::time_mode() {
    choose_mode(TIME_MODE, "time_mode");
}

void MainMenuScene::challenge_mode() {
    choose_mode(CHALLENGE_MODE, "challenge_mode");
}

void MainMenuScene::set() {
    // One panel at a time: a second one would share its tag, and lookups by tag could not tell
    // them apart.
    if (leaving_ || getChildByTag(kSettingsPanelTag)) return;
    eng::RefPtr<SettingLayer> panel = SettingLayer::create();
    if (!panel) return;  // logged; the buttons stay as they are
    addChild(panel.get(), kSettingsPanelZ, kSettingsPanelTag);
    // Comes after the null check above, because without a panel nothing would be there to enable
    // the buttons again.
    disable_or_not(true);
}

void MainMenuScene::theme() {
    if (!begin_leaving()) return;
    eng::Director::getInstance()->replaceScene(
        eng::TransitionFade::create(kFadeSeconds, SkinScene::scene().get()).get());
}

void MainMenuScene::rank() {
    // No begin_leaving here: the scene does not change, so the menu must keep reacting.
    NativeBridge::showLeaderboard(GameDataManager::getInstance()->get_game_mode());
}

void MainMenuScene::help() {
    // Checked before anything is changed, so a refused tap neither notes help as opened nor
    // touches skip_interstitial.
    if (!begin_leaving()) return;
    GameDataManager::getInstance()->setHelpEnter(true);
    // Leaving help brings this menu back, and a menu that is returned to is not the first one.
    skip_interstitial = false;
    eng::Director::getInstance()->pushScene(
        eng::TransitionFade::create(kHelpFadeSeconds, HelpScene::scene().get()).get());
}

void MainMenuScene::disable_or_not(bool flag) {
    auto* menu = getChildByTag<eng::Menu>(kMenuTag);
    if (!menu) return;
    // Relies on the button tags being consecutive, settings 3 to time mode 9. A new button needs a
    // tag inside these bounds, or it stays active under the panel.
    for (int tag = kSettingsTag; tag <= kTimeTag; ++tag) {
        if (auto* item = menu->getChildByTag<MyMenuItemImage>(tag)) item->setEnabled(!flag);
    }
}

eng::RefPtr<eng::Scene> MainMenuScene::mode_scene(int mode) {
    // Both log when their screen cannot be made.
    if (mode == CHALLENGE_MODE) return StageScene::scene();
    // Any mode other than challenge starts a match. HelpScene::back calls this too and falls back
    // to the menu on null.
    return GameScene::scene();
}

void MainMenuScene::choose_mode(int mode, const char* buttonName) {
    // Tested before the events below, so a second tap during the fade is not reported or stored.
    if (leaving_) return;
    char message[64];
    // The longest name, "challenge_mode", makes 39 characters plus the terminator, well within 64;
    // snprintf would cut a longer one.
    std::snprintf(message, sizeof message, "{page:\"mainmenu\", btn:\"%s\"}", buttonName);
    NativeBridge::postMessage("normal", message);
    GameDataManager* data = GameDataManager::getInstance();
    // Stored before leaving because on the first run only the store carries the choice through
    // help to HelpScene::back.
    data->set_game_mode(mode);
    NativeBridge::logEvent_GameModeChoose(mode);
    eng::RefPtr<eng::Scene> next = data->get_first_time() ? HelpScene::scene() : mode_scene(mode);
    // The null test comes first: if the screen could not be made, begin_leaving is not called and
    // the menu stays usable, though the new mode remains stored.
    if (!next || !begin_leaving()) return;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(kFadeSeconds, next.get()).get());
}

bool MainMenuScene::begin_leaving() {
    if (leaving_) return false;
    leaving_ = true;
    return true;
}
