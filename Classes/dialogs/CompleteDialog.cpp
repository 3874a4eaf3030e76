#include "dialogs/CompleteDialog.h"

#include <optional>

#include "challenge/LevelLayer.h"
#include "challenge/StageScene.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/ui/Menu.h"
#include "match/ChallengeGameScene.h"
#include "shell/AudioManager.h"

namespace {

constexpr const char* kName = "level complete dialog";

// Rows of the values in shares of the panel's height above its centre; the buttons, on one row, in
// shares of its size from its centre.
constexpr float kRow1 = 0.16063630f;
constexpr float kRow2 = 0.098684211f - 0.07893326133489609f;
constexpr float kSideButtonColumn = 0.31512231f;
constexpr float kButtonRow = -0.29314335f;

}  // namespace

eng::RefPtr<CompleteDialog> CompleteDialog::create(int level) {
    return eng::makeInit<CompleteDialog>(level);
}

bool CompleteDialog::init(int) {
    eng::Director* d = eng::Director::getInstance();
    const eng::Size vs = d->getVisibleSize();
    if (!initWithColor(kShade, 2.f * vs.width, 2.f * vs.height)) return false;
    // One screen width left of the screen; onEnter slides it on.
    setPosition(d->getVisibleOrigin() + eng::Vec2(-vs.width, 0.f));

    // The run's result, and the records of the level; one moves only when beaten.
    const Record result = player_record().value_or(Record{});
    const Record best = raise_records(result);

    const std::optional<Panel> panel = add_panel(kName, localized("gs_cd_title"), "cd size");
    if (!panel) return false;
    const eng::Vec2 P = panel->centre;
    const float pw = panel->width;
    const float ph = panel->height;

    add_records(*panel, result, best, kRow1, kRow2);

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    menu->setPosition(0.f, 0.f);
    // The keys and the pad start on the next level, or on the retry when there is none.
    if (eng::MenuItem* retry = add_button(kName, menu.get(), *panel, localized("gs_cd_retry"),
                                          &CompleteDialog::retry, {P.x, P.y + kButtonRow * ph}))
        retry->setInitialFocusRank(1);
    add_button(kName, menu.get(), *panel, localized("gs_cd_menu"), &CompleteDialog::mainmenu,
               {P.x - kSideButtonColumn * pw, P.y + kButtonRow * ph});
    if (eng::MenuItem* nextButton =
            add_button(kName, menu.get(), *panel, localized("gs_cd_next"), &CompleteDialog::next,
                       {P.x + kSideButtonColumn * pw, P.y + kButtonRow * ph}, kNextTag))
        nextButton->setInitialFocusRank(2);
    addChild(menu.get(), 10, kMenuTag);
    return true;
}

void CompleteDialog::mainmenu() {
    AudioManager::getInstance()->stopBgMusic();
    eng::RefPtr<eng::Scene> stages = StageScene::scene();
    fade_to(stages.get());
}

void CompleteDialog::next() {
    auto* level = dynamic_cast<ChallengeGameScene*>(getParent());
    // There is no level after the last; its button is hidden there.
    if (!level || level->get_lv() >= LevelLayer::kLastLevel) return;
    eng::RefPtr<eng::Scene> following = ChallengeGameScene::scene(level->get_lv() + 1);
    fade_to(following.get());
}

void CompleteDialog::onEnter() {
    auto* level = dynamic_cast<ChallengeGameScene*>(getParent());
    if (!level) return;
    if (level->get_lv() >= LevelLayer::kLastLevel) {
        auto* menu = getChildByTag<eng::Menu>(kMenuTag);
        if (eng::Node* next_button = menu ? menu->getChildByTag(kNextTag) : nullptr)
            next_button->setVisible(false);
    }
    eng::LayerColor::onEnter();
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    runAction(eng::MoveBy::create(kSlideSeconds, {width, 0.f}).get());
    take_the_stage();
    AudioManager::getInstance()->play_effect("win.mp3");
}
