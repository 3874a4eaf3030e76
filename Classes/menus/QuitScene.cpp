/*
 * Builds a yes/no screen and carries out the answer. scene() wraps a layer whose init() lays out
 * backdrop, panel and two buttons, skipping whatever cannot be loaded. Both buttons and the back
 * key end in yesCallback() or noCallback(), which share leaving_: the first answer sets it, and
 * later ones are ignored until onEnter() clears it.
 */
#include "menus/QuitScene.h"

#include <algorithm>
#include <string>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "shell/AudioManager.h"
#include "shell/GlobalSchedule.h"
#include "shell/NativeBridge.h"
#include "widgets/MyMenuItemImage.h"

namespace {

// The buttons: their centres and their width, in shares of the visible width W and height H.
constexpr float kYesX = 0.35460094f;
constexpr float kNoX = 0.65835681f;
constexpr float kButtonY = 0.39270833f;
constexpr float kButtonWidth = 0.075117371f;

eng::RefPtr<eng::Sprite> image(const std::string& file) {
    eng::RefPtr<eng::Sprite> sprite = eng::Sprite::create(file);
    if (!sprite) eng::log("quit: image %s is missing; it is left out", file.c_str());
    return sprite;
}

// Returns null when the item cannot be made, so the caller must test before adding it. `x` and
// `width` come in layer units, already multiplied by the visible width, while the height is worked
// out here.
eng::RefPtr<MyMenuItemImage> button(const std::string& file, QuitScene* screen, void (QuitScene::*action)(),
                                    float x, float width) {
    eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::create(file, file, screen, action);
    if (!item) {
        eng::log("quit: button image %s is missing; the button is left out", file.c_str());
        return nullptr;
    }
    item->setPosition(x, kButtonY * eng::Director::getInstance()->getVisibleSize().height);
    const float w = item->getContentSize().width;
    // Scales by width, so the picture keeps its proportions: a 144 wide image asked to be 72 wide
    // gets 0.5. A zero width is skipped, as it would divide by zero.
    if (w > 0.f) item->setButtonScale(width / w);
    return item;
}

}  // namespace

eng::RefPtr<eng::Scene> QuitScene::scene() {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    if (eng::RefPtr<QuitScene> layer = create()) scene->addChild(layer.get());
    return scene;
}

eng::RefPtr<QuitScene> QuitScene::create() {
    return eng::makeInit<QuitScene>();
}

bool QuitScene::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    const eng::Director* director = eng::Director::getInstance();
    const eng::Size v = director->getVisibleSize();
    const eng::Vec2 o = director->getVisibleOrigin();
    const eng::Vec2 centre(o.x + 0.5f * v.width, o.y + 0.5f * v.height);
    const bool chinese = GameDataManager::getInstance()->is_chinese();

    if (eng::RefPtr<eng::Sprite> bg = image("ls_bg.png")) {
        bg->setPosition(centre);
        // As tall as the screen, and wider where the screen is wider than the picture.
        const eng::Size s = bg->getContentSize();
        // The larger ratio covers both directions: an 800x480 picture on a 1000x500 area gets
        // max(1.04, 1.25) = 1.25 and is drawn 1000x600, spilling over above and below.
        if (s.width > 0.f && s.height > 0.f) bg->setScale(std::max(v.height / s.height, v.width / s.width));
        addChild(bg.get(), 0, kBackgroundTag);
    }
    // The panel sits in the middle of the screen, where the buttons (placed from the origin) expect it.
    if (eng::RefPtr<eng::Sprite> panel = image(chinese ? "quit_bg.png" : "quit_bg_en.png")) {
        panel->setPosition(centre);
        addChild(panel.get(), 0, kPanelTag);
    }

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    const float width = kButtonWidth * v.width;
    if (eng::RefPtr<MyMenuItemImage> yes =
            button("quit_yes.png", this, &QuitScene::yesCallback, kYesX * v.width, width))
        menu->addChild(yes.get(), 0, kYesTag);
    if (eng::RefPtr<MyMenuItemImage> no =
            button("quit_no.png", this, &QuitScene::noCallback, kNoX * v.width, width)) {
        no->setInitialFocusRank(1);  // the keys and the pad start on staying
        menu->addChild(no.get(), 0, kNoTag);
    }
    // The button positions leave out the visible origin, so the menu carries it for both; `centre`
    // already includes it.
    menu->setPosition(o);
    addChild(menu.get(), 1, kMenuTag);
    return true;
}

void QuitScene::onEnter() {
    eng::Layer::onEnter();
    leaving_ = false;
    NativeBridge::showAdMobMRect(false);
    NativeBridge::showAdMobBanner(true);
}

void QuitScene::keyBackClicked() {
    noCallback();
}

void QuitScene::yesCallback() {
    if (leaving_) return;
    leaving_ = true;
    eng::logDebug("game  snake  exit _+_+_+");
    // Some values are only written, not flushed, when they change: leave nothing behind.
    GameDataManager::getInstance()->save();
    // Must follow save(), which needs the store still alive.
    GameDataManager::destroyInstance();
    AudioManager::deleteSelf();
    eng::Director::getInstance()->end();
    GlobalSchedule::stop();
}

void QuitScene::noCallback() {
    // Without this check a second tap or back key could pop another scene, the one meant to be
    // returned to.
    if (leaving_) return;
    leaving_ = true;
    NativeBridge::showAdMobBanner(true);
    eng::Director::getInstance()->popScene();
}
