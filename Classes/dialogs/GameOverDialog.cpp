#include "dialogs/GameOverDialog.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "challenge/StageScene.h"
#include "data/GameDataManager.h"
#include "dialogs/ReviveDialog.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "match/GameScene.h"
#include "menus/MainMenuScene.h"
#include "shell/AudioManager.h"

namespace {

constexpr const char* kName = "game over dialog";

// Rows of the values in fractions of the background's height above its centre.
constexpr float kRow1 = 0.23956956f;
constexpr float kRow2 = 0.098684211f;
// Challenge mode has no beaten-players line, so its rows move down.
constexpr float kChallengeRow1 = 0.1606362986651039f;
constexpr float kChallengeRow2 = 0.098684211f - 0.07893326133489609f;
// The buttons' column, in fractions of the background's width from its centre.
constexpr float kButtonColumn = 0.23950772f;

}  // namespace

eng::RefPtr<GameOverDialog> GameOverDialog::create(bool time_up) {
    return eng::makeInit<GameOverDialog>(time_up);
}

bool GameOverDialog::init(bool time_up) {
    eng::Director* d = eng::Director::getInstance();
    const eng::Size vs = d->getVisibleSize();
    if (!initWithColor(kShade, vs.width, vs.height)) return false;
    setPosition(d->getVisibleOrigin());

    GameDataManager* data = GameDataManager::getInstance();
    const bool zh = data->is_chinese();
    const bool challenge = data->get_game_mode() == CHALLENGE_MODE;

    // The result: the player's snake while it is still in the arena (a death calls the match's
    // game_over before the body turns into food); else the revive offer that was closed; else 0.
    Record result;
    if (std::optional<Record> player = player_record()) {
        result = *player;
    } else if (eng::Scene* scene = d->getRunningScene()) {
        auto* match = scene->getChildByTag<GameScene>(GameScene::kSceneTag);
        if (auto* offer = match ? match->getChildByTag<ReviveDialog>(GameScene::kReviveTag) : nullptr)
            result = {offer->get_length(), offer->get_kills()};
    }
    length = result.length;
    kills = result.kills;
    // The records move only when beaten.
    const Record best = raise_records(result);

    const std::optional<Panel> panel = add_panel(kName, localized(time_up ? "gs_to" : "gs_go"), "gos bs");
    if (!panel) return false;
    const eng::Vec2 P = panel->centre;
    const float bw = panel->width;
    const float bh = panel->height;

    // The menu goes in before the beaten-players line, which shares its tag: a lookup of tag 10
    // finds the buttons.
    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    const float by = P.y - 0.29314335f * bh;
    // The keys and the pad start on playing again.
    eng::MenuItem* again = nullptr;
    if (!challenge) {
        again = add_button(kName, menu.get(), *panel, localized("gs_resume"), &GameOverDialog::resume,
                           {P.x + kButtonColumn * bw, by});
        add_button(kName, menu.get(), *panel, localized("gs_menu"), &GameOverDialog::mainmenu,
                   {P.x - kButtonColumn * bw, by});
    } else {
        again = add_button(kName, menu.get(), *panel, localized("gs_cd_retry"), &GameOverDialog::retry,
                           {P.x + kButtonColumn * bw, by});
        add_button(kName, menu.get(), *panel, localized("gs_cd_menu"), &GameOverDialog::mainmenu,
                   {P.x - kButtonColumn * bw, by});
    }
    if (again) again->setInitialFocusRank(1);
    addChild(menu.get(), 10, kMenuTag);

    add_records(*panel, result, best, challenge ? kChallengeRow1 : kRow1, challenge ? kChallengeRow2 : kRow2);

    if (!challenge) {
        // The run of blanks in the line leaves room for the percentage drawn over it.
        const std::string line =
            zh ? "打败了" + std::string(12, ' ') + "的玩家" : "Defeated" + std::string(11, ' ') + " players";
        if (eng::LabelBMFont* beaten = add_label(*panel, line, "fzcy_god_word.fnt", {0.5f, 0.5f},
                                                 {P.x, P.y - 0.070583646f * bh}, kBeatenTag)) {
            char percent[32];
            std::snprintf(percent, sizeof percent, "%0.1f%s", static_cast<double>(get_rank(length)), "%");
            const float w10 = beaten->getContentSize().width * panel->text_scale();
            const float c = zh ? -0.001300813f : 0.0346338f;
            add_label(*panel, percent, "fzcy_god_num_yellow.fnt", {0.5f, 0.5f},
                      {beaten->getPositionX() + c * w10, beaten->getPositionY()}, kPercentTag);
        }
    }

    return true;
}

float GameOverDialog::get_rank(int length) {
    const double a = length;
    double r = 0.0;
    if (a <= 30) {
        r = 1.0;
    } else if (a <= 31) {
        r = 1.4;
    } else if (a <= 35) {
        r = 1.4 + 0.4 * (a - 31);
    } else if (a <= 40) {
        r = 3 + 0.6 * (a - 35);
    } else if (a <= 100) {
        r = 6 + 0.0666 * (a - 40);
    } else if (a <= 200) {
        r = 10 + 0.1 * (a - 100);
    } else if (GameDataManager::getInstance()->get_game_mode() == INFINITE_MODE) {
        if (a <= 600)
            r = 20 + 0.05 * (a - 200);
        else if (a <= 1000)
            r = 40 + 0.025 * (a - 600);
        else if (a <= 2000)
            r = 50 + std::sqrt(0.225 * (a - 1000));
        else if (a <= 5000)
            r = 65 + std::sqrt(0.075 * (a - 2000));
        else if (a <= 10000)
            r = 80 + std::sqrt(0.02 * (a - 5000));
        else if (a <= 20000)
            r = 90 + std::sqrt(0.0025 * (a - 10000));
        else if (a <= 140000)
            r = 95 + std::sqrt(0.000192 * (a - 20000));
        else
            r = 99.9;
    } else {
        if (a <= 600)
            r = 20 + 0.0625 * (a - 200);
        else if (a <= 1000)
            r = 45 + 0.025 * (a - 600);
        else if (a <= 2000)
            r = 55 + std::sqrt(0.1 * (a - 1000));
        else if (a <= 5000)
            r = 65 + std::sqrt(0.13333333 * (a - 2000));
        else if (a <= 7000)
            r = 85 + std::sqrt(0.05 * (a - 5000));
        else if (a <= 8500)
            r = 95 + std::sqrt(0.01536 * (a - 7000));
        else
            r = 99.9;
    }
    return static_cast<float>(r);
}

void GameOverDialog::resume() {
    AudioManager::getInstance()->resumeBgMusic();
    eng::RefPtr<eng::Scene> next = GameScene::scene();
    fade_to(next.get());
}

void GameOverDialog::mainmenu() {
    AudioManager::getInstance()->stopBgMusic();
    // A challenge level goes back to the stage select, the other modes to the main menu.
    eng::RefPtr<eng::Scene> next = GameDataManager::getInstance()->get_game_mode() == CHALLENGE_MODE
                                       ? StageScene::scene()
                                       : MainMenuScene::scene(false);
    fade_to(next.get());
}

void GameOverDialog::onEnter() {
    eng::LayerColor::onEnter();
    take_the_stage();
}
