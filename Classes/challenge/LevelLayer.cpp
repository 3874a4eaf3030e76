#include "challenge/LevelLayer.h"

#include <algorithm>

#include "challenge/Level.h"
#include "challenge/StageScene.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteFrame.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Menu.h"
#include "match/ChallengeGameScene.h"

namespace {

// Layout in shares of the visible width W and height H: the buttons' height, the first column's
// left edge and the step between columns, and the bottom row's lower edge and the step between rows.
constexpr float kButtonHeight = 0.1453125f;
constexpr float kFirstColumnX = 0.11338028f;
constexpr float kColumnStep = 0.13556338f;
constexpr float kBottomRowY = 0.168625f;
constexpr float kRowStep = 0.2171875f;

}  // namespace

eng::RefPtr<LevelLayer> LevelLayer::create(int page) {
    return eng::makeInit<LevelLayer>(page);
}

bool LevelLayer::init(int page) {
    if (!eng::Layer::init()) return false;
    const eng::Size v = eng::Director::getInstance()->getVisibleSize();
    GameDataManager* data = GameDataManager::getInstance();
    current_index = data->get_max_level() - 1;
    const int first = kLevelsPerPage * page + 1;

    // Where the newest unlocked level stands on this page: past its end when every button is
    // passed, before its start when every button is locked.
    int now = current_index - kLevelsPerPage * page;
    if (current_index >= kLevelsPerPage * (page + 1)) now = kLevelsPerPage;
    if (current_index < kLevelsPerPage * page) now = -1;

    eng::SpriteFrame* frame = data->get_frame("ss_now.png");
    const float frameHeight = frame ? frame->getOriginalSize().height : 0.f;
    const float scale = frameHeight > 0.f ? kButtonHeight * v.height / frameHeight : 1.f;
    const float bw = frame ? frame->getOriginalSize().width * scale : 0.f;
    const float bh = frameHeight * scale;

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    menu->setPosition(0.f, 0.f);
    menu->setAnchorPoint({0.f, 0.f});
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int j = kColumns * row + column;
            const int number = first + j;
            if (number > kLastLevel) break;
            const LEVEL_TYPE type = j < now ? LEVEL_PASSED : j == now ? LEVEL_NOW : LEVEL_LOCK;
            eng::RefPtr<Level> button = Level::create(type, this, &LevelLayer::levelClickedCallback, number);
            if (!button) continue;  // its frame is missing; get_frame has logged it
            button->setRestingScale(scale);
            // The keys and the pad start on the newest level, else on the page's first.
            if (type == LEVEL_NOW) button->setInitialFocusRank(2);
            if (j == 0) button->setInitialFocusRank(std::max(button->getInitialFocusRank(), 1));
            const auto x = static_cast<float>(column), y = static_cast<float>(kRows - 1 - row);
            button->setPosition(kFirstColumnX * v.width + x * kColumnStep * v.width + 0.5f * bw,
                                y * kRowStep * v.height + kBottomRowY * v.height + 0.5f * bh);
            menu->addChild(button.get(), 2, button->getTag());
        }
    }
    addChild(menu.get(), 2, kMenuTag);
    return true;
}

void LevelLayer::levelClickedCallback(eng::Ref* sender) {
    // page -> the scroll view's container -> the scroll view -> the stage select
    eng::Node* container = getParent();
    eng::Node* view = container ? container->getParent() : nullptr;
    auto* stage = view ? dynamic_cast<StageScene*>(view->getParent()) : nullptr;
    auto* button = dynamic_cast<Level*>(sender);
    // A key or pad press is never a swipe.
    const bool pressed = stage && (stage->tap_allowed || eng::FocusManager::isPressing());
    if (!pressed || !button || button->get_type() == LEVEL_LOCK) return;
    eng::RefPtr<eng::Scene> next = ChallengeGameScene::scene(button->getTag() - Level::kNumberTagBase);
    if (next) eng::Director::getInstance()->replaceScene(next.get());
}
