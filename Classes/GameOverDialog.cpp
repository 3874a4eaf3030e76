/*
 * Closes a match: takes its length and kills, raises the records of the current mode, and lays out
 * a panel whose rows and buttons depend on whether that is challenge mode. match_result finds the
 * numbers through the running scene, so the dialog has to be created while the match is still on
 * the stage. get_rank turns the length into the percentage shown outside challenge mode. The
 * button handlers make a scene and pass it to fade_to, while onEnter and onExit take and give back
 * the touch registration and the banner.
 */
#include "GameOverDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "AudioManager.h"
#include "GameDataManager.h"
#include "GameScene.h"
#include "MainMenuScene.h"
#include "MyMenuItemImage.h"
#include "NativeBridge.h"
#include "ReviveDialog.h"
#include "Snake.h"
#include "StageScene.h"
#include "WorldLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"

namespace {

const eng::Color4B kShade{0, 0, 0, 180};

constexpr const char* kWordFont = "fzcy_god_word.fnt";

// Rows of the values in fractions of the background's height above its centre.
constexpr float kRow1 = 0.23956956f;
constexpr float kRow2 = 0.098684211f;
// Challenge mode has no beaten-players line, so its rows move down.
constexpr float kChallengeRow1 = 0.1606362986651039f;
// Both challenge rows lie 0.0789 lower than the normal ones (0.2396 to 0.1606, 0.0987 to 0.0198),
// so the distance between the rows stays 0.1409 of the height.
constexpr float kChallengeRow2 = 0.098684211f - 0.07893326133489609f;

// Columns of the length and the kills, in fractions of the background's width from its centre.
constexpr float kLengthColumn = -0.16241969f;
constexpr float kKillsColumn = 0.20908636f;
// Used with both signs, so the two buttons stand equally far from the centre: about 192 to either
// side on a panel 800 wide.
constexpr float kButtonColumn = 0.23950772f;

struct Result {
    int length = 0;
    int kills = 0;
};

// The result of the match: the player's snake while it is still in the arena (a death calls the
// match's game_over before the body turns into food); else the revive offer that was closed; else 0.
Result match_result() {
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* scene = d->getRunningScene();
    auto* match = scene ? scene->getChildByTag<GameScene>(GameScene::kSceneTag) : nullptr;
    if (!match) return {};
    auto* arena = match->getChildByTag<WorldLayer>(GameScene::kArenaTag);
    if (arena && arena->snake_layer) {
        if (auto* snake = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag))
            return {snake->length, snake->kills};
    }
    // Reached when the arena has no player's snake any more. The offer must still be a child of
    // the match to hand over the run's numbers; with neither found, both are 0.
    if (auto* offer = match->getChildByTag<ReviveDialog>(GameScene::kReviveTag))
        return {offer->get_length(), offer->get_kills()};
    return {};
}

std::string format_int(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// Narrows a label anchored on its left so that it ends at `right` at the latest.
void fit_before(eng::Node* label, float right) {
    if (!label) return;
    const float width = label->getContentSize().width;
    const float room = right - label->getPositionX();
    // A label that fits keeps its scale: 300 wide at 0.5 takes 150, so room for 160 changes
    // nothing, while room for 100 sets the x scale to 0.333. The first two tests keep an empty
    // label from a division by zero and a negative room from mirroring the text.
    if (width <= 0.f || room <= 0.f || width * label->getScaleX() <= room) return;
    label->setScaleX(room / width);
}

void fade_to(eng::Scene* next) {
    if (!next) return;
    eng::Director::getInstance()->replaceScene(
        eng::TransitionFade::create(GameOverDialog::kFadeSeconds, next).get());
}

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
    const int mode = data->get_game_mode();
    const bool zh = data->get_language() == 1;
    const bool challenge = mode == CHALLENGE_MODE;

    // The result and the records; a record moves only when beaten.
    int best_length = data->get_highscore(mode);
    int best_kills = data->get_kill_record(mode);
    const Result result = match_result();
    length = result.length;
    kills = result.kills;
    // The records are saved before the panel image is loaded: if that image is missing there is no
    // dialog, but a new record stays. On a tie the stored value is not written again.
    if (length > best_length) {
        data->set_highscore(mode, length);
        best_length = length;
    }
    if (kills > best_kills) {
        data->set_kill_record(mode, kills);
        best_kills = kills;
    }

    auto localized = [zh](const char* base) { return std::string(base) + (zh ? ".png" : "_en.png"); };
    eng::RefPtr<eng::Sprite> bg = eng::Sprite::create("gs_dialog_bg.png");
    if (!bg || bg->getContentSize().width <= 0.f) {
        eng::log("game over dialog: no background image");
        return false;
    }
    // The dialog spans 0.71 of the width; on a screen longer than 1136 x 640 that would run off the
    // top and bottom, so there it keeps the proportions it has on a 1136 x 640 screen.
    const float g =
        0.71014321f * std::min(vs.width, vs.height * (1136.f / 640.f)) / bg->getContentSize().width;
    // Screens up to the shape of 1136 x 640 are measured by their width, longer ones by their
    // height: 1400 x 640 counts as 1136 wide, which gives a panel of about 807 and not 994.
    bg->setScale(g);
    bg->setPosition(0.5f * vs.width, 0.48958333f * vs.height);
    addChild(bg.get(), 1, kBackgroundTag);
    const eng::Vec2 P = bg->getPosition();
    const float bw = bg->getContentSize().width * g;
    const float bh = bg->getContentSize().height * g;
    eng::log("gos bs %f,%f", static_cast<double>(bw), static_cast<double>(bh));

    if (eng::RefPtr<eng::Sprite> title = eng::Sprite::create(localized(time_up ? "gs_to" : "gs_go"))) {
        title->setScale(g);
        title->setPosition(P.x, P.y + 0.45607832f * bh);
        addChild(title.get(), 2, kTitleTag);
    }

    const float s = 0.8f * g;
    // The menu goes in before the beaten-players line, which shares its tag: a lookup of tag 10
    // finds the buttons.
    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    auto button = [&](const std::string& file, void (GameOverDialog::*action)(), eng::Vec2 pos) {
        eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::create(file, file, this, action);
        if (!item) return;
        item->setButtonScale(1.25454545f * s);
        item->setPosition(pos);
        menu->addChild(item.get());
    };
    const float by = P.y - 0.29314335f * bh;
    // The left button leads to mainmenu in both layouts. The right one starts a new match or, in
    // challenge mode, replays the level, which needs a parent that is a LevelReplayHook.
    if (!challenge) {
        button(localized("gs_resume"), &GameOverDialog::resume, {P.x + kButtonColumn * bw, by});
        button(localized("gs_menu"), &GameOverDialog::mainmenu, {P.x - kButtonColumn * bw, by});
    } else {
        button(localized("gs_cd_retry"), &GameOverDialog::retry, {P.x + kButtonColumn * bw, by});
        button(localized("gs_cd_menu"), &GameOverDialog::mainmenu,
               {P.x - kButtonColumn * bw, P.y - 0.29345479f * bh});
    }
    addChild(menu.get(), 10, kMenuTag);

    auto label = [&](const std::string& text, const char* font, eng::Vec2 anchor, eng::Vec2 pos,
                     int tag) -> eng::LabelBMFont* {
        eng::RefPtr<eng::LabelBMFont> l = eng::LabelBMFont::create(text, font);
        if (!l) return nullptr;
        l->setScale(s);
        l->setAnchorPoint(anchor);
        l->setPosition(pos);
        addChild(l.get(), 3, tag);
        return l.get();
    };
    auto caption = [zh](const char* chinese, const char* english) {
        return zh ? std::string(chinese) + ":" : std::string(english);
    };

    const float r1 = challenge ? kChallengeRow1 : kRow1;
    const float r2 = challenge ? kChallengeRow2 : kRow2;
    const float y1 = P.y + r1 * bh;
    const float y2 = P.y + r2 * bh;
    const float lx = P.x + kLengthColumn * bw;
    const float kx = P.x + kKillsColumn * bw;
    // Captions end a small gap d left of their column and the values start d right of it; the gap
    // follows the width of the first caption.
    eng::LabelBMFont* first =
        label(caption("你的长度", "YOUR LENGTH:"), kWordFont, {1.f, 0.5f}, {lx, y1}, kLengthCaptionTag);
    const float firstWidth = first ? first->getContentSize().width * s : 0.f;
    // For a first caption 240 wide on the screen the gap is 0.05 x 240 = 12 in Chinese and a
    // quarter of that, 3, in English. Without the caption the gap is 0 and both sides meet at the
    // column.
    const float gap = (zh ? 0.05f : 0.05f * 0.25f) * firstWidth;
    if (first) first->setPositionX(lx - gap);
    eng::LabelBMFont* length_value =
        label(format_int(" %d", length), "fzcy_god_num_blue.fnt", {0.f, 0.5f}, {lx + gap, y1}, kLengthTag);
    eng::LabelBMFont* kills_caption =
        label(caption("击杀数", "YOUR KILLS:"), kWordFont, {1.f, 0.5f}, {kx - gap, y1}, kKillsCaptionTag);
    eng::LabelBMFont* kills_value =
        label(format_int(" %d", kills), "fzcy_god_num_blue.fnt", {0.f, 0.5f}, {kx + gap, y1}, kKillsTag);
    label(caption("最大长度", "BEST LENGTH:"), kWordFont, {1.f, 0.5f}, {lx - gap, y2}, kBestLengthCaptionTag);
    eng::LabelBMFont* best_length_value = label(format_int(" %d", best_length), "fzcy_god_num_red.fnt",
                                                {0.f, 0.5f}, {lx + gap, y2}, kBestLengthTag);
    eng::LabelBMFont* best_kills_caption = label(caption("最多击杀", "BEST KILLS:"), kWordFont, {1.f, 0.5f},
                                                 {kx - gap, y2}, kBestKillsCaptionTag);
    eng::LabelBMFont* best_kills_value = label(format_int(" %d", best_kills), "fzcy_god_num_red.fnt",
                                               {0.f, 0.5f}, {kx + gap, y2}, kBestKillsTag);
    // A very long number narrows to end before what follows it on its row.
    const float margin = 0.02f * bw;
    auto left_of = [&](const eng::Node* n, float otherwise) {
        // The box and the label positions are both in the dialog's coordinates, so they can be
        // compared. Without a neighbour the number may run up to the panel's inner edge.
        return n ? n->getBoundingBox().getMinX() - margin : otherwise;
    };
    const float inner_right = P.x + 0.5f * bw - 2.f * margin;
    fit_before(length_value, left_of(kills_caption, inner_right));
    fit_before(best_length_value, left_of(best_kills_caption, inner_right));
    fit_before(kills_value, inner_right);
    fit_before(best_kills_value, inner_right);

    if (!challenge) {
        // The run of blanks in the line leaves room for the percentage drawn over it.
        const std::string line =
            zh ? "打败了" + std::string(12, ' ') + "的玩家" : "Defeated" + std::string(11, ' ') + " players";
        // The percentage takes its place from this line, so without the line it is not drawn
        // either.
        if (eng::LabelBMFont* beaten =
                label(line, kWordFont, {0.5f, 0.5f}, {P.x, P.y - 0.070583646f * bh}, kBeatenTag)) {
            char percent[32];
            // The percent sign goes in as a string argument, so it is not taken for a conversion.
            // A length of 40 gives 6.0%.
            std::snprintf(percent, sizeof percent, "%0.1f%s", static_cast<double>(get_rank(length)), "%");
            const float w10 = beaten->getContentSize().width * s;
            const float c = zh ? -0.001300813f : 0.0346338f;
            label(percent, "fzcy_god_num_yellow.fnt", {0.5f, 0.5f},
                  {beaten->getPositionX() + c * w10, beaten->getPositionY()}, kPercentTag);
        }
    }

    return true;
}

float GameOverDialog::get_rank(int length) {
    // The pieces join up, so the percentage does not fall as the length grows; a changed factor
    // has to keep the joints together. 35 gives 1.4 + 0.4 x 4 = 3, the start of the next piece,
    // and 40 gives 3 + 0.6 x 5 = 6.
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
        // At 100 this reaches 9.996, shown as 10.0, and the next piece goes on from 10.
        r = 6 + 0.0666 * (a - 40);
    } else if (a <= 200) {
        // Above 200 the mode decides. Infinite mode asks for longer runs: 3000 gives 65 +
        // sqrt(75), about 73.7, against 65 + sqrt(133.3), about 76.5, in the other modes.
        r = 10 + 0.1 * (a - 100);
    } else if (GameDataManager::getInstance()->get_game_mode() == INFINITE_MODE) {
        // The square roots climb quickly after a threshold and flatten towards the next: 1000 to
        // 2000 runs from 50 to 50 + sqrt(225) = 65, and half of that rise is done by 1250.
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
        // This curve reaches 95 + sqrt(23.04) = 99.8 at 8500, where infinite mode needs 140000.
        // Longer runs get 99.9 on both curves, so 100 percent is never shown.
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
    // Undoes the pause from onEnter before the new match comes up.
    AudioManager::getInstance()->resumeBgMusic();
    eng::RefPtr<eng::Scene> next = GameScene::scene();
    fade_to(next.get());
}

void GameOverDialog::retry() {
    // The parent is asked for the hook and not for a scene class; dynamic_cast finds the hook
    // within the same object, or gives null for a parent without it, and then the button does
    // nothing.
    auto* level = dynamic_cast<LevelReplayHook*>(getParent());
    if (!level) return;
    eng::RefPtr<eng::Scene> next = level->replay_scene();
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

bool GameOverDialog::onTouchBegan(eng::Touch*) {
    // An unclaimed touch goes on to the other handlers, so the swallow flag given at registration
    // holds nothing back from the buttons.
    return false;
}

void GameOverDialog::onEnter() {
    eng::LayerColor::onEnter();
    AudioManager::getInstance()->pauseBgMusic();
    if (eng::TouchDispatcher* touches = eng::Director::getInstance()->getTouchDispatcher())
        touches->addTargetedDelegate(this, kTouchPriority, true);
    NativeBridge::showAdMobBanner(true);
}

void GameOverDialog::onExit() {
    eng::LayerColor::onExit();
    // The director may be gone when the dialog leaves; asking for the existing one allows for
    // that.
    if (eng::Director* d = eng::Director::existing()) {
        if (eng::TouchDispatcher* touches = d->getTouchDispatcher()) touches->removeDelegate(this);
    }
    NativeBridge::showAdMobBanner(false);
}
