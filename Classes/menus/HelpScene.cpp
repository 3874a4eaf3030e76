#include "menus/HelpScene.h"

#include <algorithm>
#include <string>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "menus/MainMenuScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

// The close button: its centre and its width, in shares of the visible width W and height H.
constexpr float kCloseX = 0.93779343f;
constexpr float kCloseY = 0.89433818f;
constexpr float kCloseWidth = 0.073943662f;

eng::RefPtr<eng::Sprite> image(const std::string& file) {
    eng::RefPtr<eng::Sprite> sprite = eng::Sprite::create(file);
    if (!sprite) eng::log("help: image %s is missing; it is left out", file.c_str());
    return sprite;
}

// Scale that makes a node cover (cover = true) or fit into an area.
float scaleFor(const eng::Node& node, eng::Size area, bool cover) {
    const eng::Size s = node.getContentSize();
    if (s.width <= 0.f || s.height <= 0.f) return 1.f;
    const float sx = area.width / s.width;
    const float sy = area.height / s.height;
    return cover ? std::max(sx, sy) : std::min(sx, sy);
}

}  // namespace

eng::RefPtr<eng::Scene> HelpScene::scene() {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    if (eng::RefPtr<HelpScene> layer = create()) scene->addChild(layer.get());
    return scene;
}

eng::RefPtr<HelpScene> HelpScene::create() {
    return eng::makeInit<HelpScene>();
}

bool HelpScene::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    const eng::Director* director = eng::Director::getInstance();
    const eng::Size v = director->getVisibleSize();
    setContentSize(v);
    setPosition(director->getVisibleOrigin());
    const bool chinese = GameDataManager::getInstance()->is_chinese();
    const eng::Vec2 centre(0.5f * v.width, 0.5f * v.height);

    if (eng::RefPtr<eng::Sprite> bg = image("help_bg.png")) {
        bg->setPosition(centre);
        bg->setScale(scaleFor(*bg, v, true));
        addChild(bg.get(), 1, kBackgroundTag);
    }
    if (eng::RefPtr<eng::Sprite> text = image(chinese ? "help_tips.png" : "help_tips_en.png")) {
        text->setPosition(centre);
        text->setScale(scaleFor(*text, v, false));
        addChild(text.get(), 2, kTextTag);
    }

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    menu->setPosition(eng::Vec2(0.f, 0.f));
    if (eng::RefPtr<MyMenuItemImage> close =
            MyMenuItemImage::create("set_close.png", "set_close.png", this, &HelpScene::back)) {
        close->setPosition(kCloseX * v.width, kCloseY * v.height);
        const float width = close->getContentSize().width;
        if (width > 0.f) close->setButtonScale(kCloseWidth * v.width / width);
        menu->addChild(close.get(), 0, kCloseTag);
    } else {
        eng::log("help: the close button (set_close.png) is missing; the back key still leaves");
    }
    addChild(menu.get(), 5, kMenuTag);
    return true;
}

void HelpScene::keyBackClicked() {
    back();
}

void HelpScene::back() {
    if (leaving_) return;
    GameDataManager* data = GameDataManager::getInstance();
    eng::Director* director = eng::Director::getInstance();
    eng::RefPtr<eng::Scene> next;
    if (!data->get_first_time()) {
        // Opened from the menu, which waits below: go back to it rather than pile up a new one. It was
        // told on the way here that it is not the first menu of the run any more.
        if (director->getSceneStackSize() > 1) {
            leaving_ = true;
            director->popScene(kFadeSeconds);
            return;
        }
        next = MainMenuScene::scene(false);
    } else {
        next = MainMenuScene::mode_scene(data->get_game_mode());
        if (next) {
            data->set_first_time(false);
        } else {
            // The mode's screen cannot be shown: back to the menu, help still due before the first match.
            next = MainMenuScene::scene(false);
        }
    }
    leaving_ = true;
    director->replaceScene(eng::TransitionFade::create(kFadeSeconds, next.get()).get());
}
