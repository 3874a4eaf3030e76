/*
 * Builds the panel over a won challenge level and turns its buttons into scene changes. init runs
 * before the dialog has a parent, so it finds the snake through the running scene; it raises the
 * records of the current game mode, then places labels and buttons from the panel's scaled box.
 * onEnter expects a ChallengeGameScene as parent, slides the finished layout on and joins the
 * touch handlers. Retry and next ask that parent for the level, and the handlers end in fade_to,
 * which replaces the running scene.
 */
#include "CompleteDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "AudioManager.h"
#include "ChallengeGameScene.h"
#include "GameDataManager.h"
#include "GameScene.h"
#include "LevelLayer.h"
#include "MyMenuItemImage.h"
#include "NativeBridge.h"
#include "Snake.h"
#include "StageScene.h"
#include "WorldLayer.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"

namespace {

const eng::Color4B kShade{0, 0, 0, 180};

constexpr const char* kWordFont = "fzcy_god_word.fnt";

// Rows of the values in shares of the panel's height above its centre, columns in shares of its
// width from its centre.
constexpr float kRow1 = 0.16063630f;
// The second row works out at about 0.0198 of the height above the centre. On a panel 400 high the
// rows lie about 64 and 8 above the centre.
constexpr float kRow2 = 0.098684211f - 0.07893326133489609f;
constexpr float kLengthColumn = -0.16241969f;
constexpr float kKillsColumn = 0.20908636f;
constexpr float kSideButtonColumn = 0.31512231f;
constexpr float kRetryRow = -0.28345479f;
constexpr float kSideButtonRow = -0.29314335f;

struct Result {
    int length = 0;
    int kills = 0;
};

// The run's result: the player's snake, still in the arena while the dialog is made; else 0.
Result run_result() {
    // Each lookup may find nothing, and then both numbers are 0, which beats no record of 0 or
    // more. The match must still be in the running scene when the dialog is created.
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    auto* match = scene ? scene->getChildByTag<GameScene>(GameScene::kSceneTag) : nullptr;
    auto* arena = match ? match->getChildByTag<WorldLayer>(GameScene::kArenaTag) : nullptr;
    if (!arena || !arena->snake_layer) return {};
    auto* snake = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
    return snake ? Result{snake->length, snake->kills} : Result{};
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
    // The content width is the unscaled one, so the new factor replaces the old scale and is not
    // multiplied by it. A label 200 wide at scale 0.8 takes 160; with room for 120 its x scale
    // becomes 120 / 200 = 0.6. The height stays as it was.
    const float room = right - label->getPositionX();
    if (width <= 0.f || room <= 0.f || width * label->getScaleX() <= room) return;
    label->setScaleX(room / width);
}

void fade_to(eng::Scene* next) {
    // A scene that could not be made leaves the player on the present one.
    if (!next) return;
    eng::Director::getInstance()->replaceScene(
        eng::TransitionFade::create(CompleteDialog::kFadeSeconds, next).get());
}

}  // namespace

eng::RefPtr<CompleteDialog> CompleteDialog::create(int level) {
    return eng::makeInit<CompleteDialog>(level);
}

bool CompleteDialog::init(int) {
    eng::Director* d = eng::Director::getInstance();
    const eng::Size vs = d->getVisibleSize();
    // Twice the screen in both directions: while the layer waits one width to the left, its right
    // half already covers the screen, so the shade is there from the start and the panel slides
    // in.
    if (!initWithColor(kShade, 2.f * vs.width, 2.f * vs.height)) return false;
    // One screen width left of the screen; onEnter slides it on.
    setPosition(d->getVisibleOrigin() + eng::Vec2(-vs.width, 0.f));

    GameDataManager* data = GameDataManager::getInstance();
    const int mode = data->get_game_mode();
    const bool zh = data->get_language() == 1;
    auto localized = [zh](const char* base) { return std::string(base) + (zh ? ".png" : "_en.png"); };

    // The records of the level; one moves only when beaten.
    int best_length = data->get_highscore(mode);
    int best_kills = data->get_kill_record(mode);
    const Result result = run_result();
    // Comparing before the labels are made lets the best row show a new record at once. The
    // records are also saved before the panel image is looked for, so a missing image costs the
    // dialog and not the record.
    if (result.length > best_length) {
        data->set_highscore(mode, result.length);
        best_length = result.length;
    }
    if (result.kills > best_kills) {
        data->set_kill_record(mode, result.kills);
        best_kills = result.kills;
    }

    eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("gs_dialog_bg.png");
    if (!panel || panel->getContentSize().width <= 0.f) {
        eng::log("level complete dialog: no panel image");
        return false;
    }
    // The panel spans 0.71 of the width; on a screen longer than 1136 x 640 that would run off the
    // top and bottom, so there it keeps the proportions it has on a 1136 x 640 screen.
    const float s =
        0.71014321f * std::min(vs.width, vs.height * (1136.f / 640.f)) / panel->getContentSize().width;
    // At 1136 x 640 both terms of the minimum are 1136 and the panel is about 807 wide. At 1280 x
    // 640 the height term still gives 1136, so it stays 807 and does not grow to 909; at 960 x 640
    // the width decides and it is about 682.
    panel->setScale(s);
    panel->setPosition(0.5f * vs.width, 0.48958333f * vs.height);
    addChild(panel.get(), 1, kBackgroundTag);
    const eng::Vec2 P = panel->getPosition();
    const float pw = panel->getContentSize().width * s;
    const float ph = panel->getContentSize().height * s;
    eng::log("cd size %f,%f", static_cast<double>(pw), static_cast<double>(ph));

    if (eng::RefPtr<eng::Sprite> title = eng::Sprite::create(localized("gs_cd_title"))) {
        title->setScale(s);
        title->setPosition(P.x, P.y + 0.45607832f * ph);
        addChild(title.get(), 2, kTitleTag);
    }

    const float ls = 0.8f * s;
    auto label = [&](const std::string& text, const char* font, eng::Vec2 anchor, eng::Vec2 pos,
                     int tag) -> eng::LabelBMFont* {
        eng::RefPtr<eng::LabelBMFont> l = eng::LabelBMFont::create(text, font);
        // Callers below check for a null label. A label that was made is held by the dialog as its
        // child, so the raw pointer outlasts the local reference.
        if (!l) return nullptr;
        l->setScale(ls);
        l->setAnchorPoint(anchor);
        l->setPosition(pos);
        addChild(l.get(), 3, tag);
        return l.get();
    };
    auto caption = [zh](const char* chinese, const char* english) {
        return zh ? std::string(chinese) + ":" : std::string(english);
    };
    const float y1 = P.y + kRow1 * ph;
    const float y2 = P.y + kRow2 * ph;
    const float lx = P.x + kLengthColumn * pw;
    const float kx = P.x + kKillsColumn * pw;
    // Captions end a small gap left of their column and the values start the same gap right of it;
    // the gap follows the width of the first caption (a quarter of it for the longer English words).
    eng::LabelBMFont* first =
        label(caption("你的长度", "YOUR LENGTH:"), kWordFont, {1.f, 0.5f}, {lx, y1}, kLengthCaptionTag);
    // The first caption has to exist before it can be measured, so it is placed at the column and
    // moved afterwards. A caption 200 wide on the screen gives a gap of 0.05 x 200 = 10 in Chinese
    // and 2.5 in English.
    const float g = (first ? first->getContentSize().width * ls : 0.f) * (zh ? 1.f : 0.25f);
    const float gap = 0.05f * g;
    if (first) first->setPositionX(lx - gap);
    eng::LabelBMFont* length_value = label(format_int(" %d", result.length), "fzcy_god_num_blue.fnt",
                                           {0.f, 0.5f}, {lx + gap, y1}, kLengthTag);
    eng::LabelBMFont* kills_caption =
        label(caption("击杀数", "YOUR KILLS:"), kWordFont, {1.f, 0.5f}, {kx - gap, y1}, kKillsCaptionTag);
    eng::LabelBMFont* kills_value = label(format_int(" %d", result.kills), "fzcy_god_num_blue.fnt",
                                          {0.f, 0.5f}, {kx + gap, y1}, kKillsTag);
    label(caption("最大长度", "BEST LENGTH:"), kWordFont, {1.f, 0.5f}, {lx - gap, y2}, kBestLengthCaptionTag);
    eng::LabelBMFont* best_length_value = label(format_int(" %d", best_length), "fzcy_god_num_red.fnt",
                                                {0.f, 0.5f}, {lx + gap, y2}, kBestLengthTag);
    eng::LabelBMFont* best_kills_caption = label(caption("最多击杀", "BEST KILLS:"), kWordFont, {1.f, 0.5f},
                                                 {kx - gap, y2}, kBestKillsCaptionTag);
    eng::LabelBMFont* best_kills_value = label(format_int(" %d", best_kills), "fzcy_god_num_red.fnt",
                                               {0.f, 0.5f}, {kx + gap, y2}, kBestKillsTag);
    // The lengths of the late levels run to six digits: a number too long for its place narrows to
    // end before what follows it on its row.
    const float margin = 0.02f * pw;
    auto left_of = [&](const eng::Node* n, float otherwise) {
        return n ? n->getBoundingBox().getMinX() - margin : otherwise;
    };
    const float inner_right = P.x + 0.5f * pw - 2.f * margin;
    // The limit for the lengths is the left edge of the kills captions, so this waits until those
    // are placed. On a panel 800 wide the margin is 16: lengths end 16 before the caption, kills
    // 32 inside the panel's right edge.
    fit_before(length_value, left_of(kills_caption, inner_right));
    fit_before(best_length_value, left_of(best_kills_caption, inner_right));
    fit_before(kills_value, inner_right);
    fit_before(best_kills_value, inner_right);

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    menu->setPosition(0.f, 0.f);
    auto button = [&](const std::string& file, void (CompleteDialog::*action)(), eng::Vec2 pos, int tag) {
        eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::create(file, file, this, action);
        if (!item) {
            eng::log("level complete dialog: button image %s is missing; the button is left out",
                     file.c_str());
            return;
        }
        // 0.8 x 1.25454545 is about 1.004, so the buttons get nearly the panel's own scale and not
        // the smaller one of the labels.
        item->setButtonScale(ls * 1.25454545f);
        item->setPosition(pos);
        menu->addChild(item.get(), 0, tag);
    };
    button(localized("gs_cd_retry"), &CompleteDialog::retry, {P.x, P.y + kRetryRow * ph}, -1);
    button(localized("gs_cd_menu"), &CompleteDialog::mainmenu,
           {P.x - kSideButtonColumn * pw, P.y + kSideButtonRow * ph}, -1);
    // The next button has a tag of its own because onEnter must find it to hide it.
    button(localized("gs_cd_next"), &CompleteDialog::next,
           {P.x + kSideButtonColumn * pw, P.y + kSideButtonRow * ph}, kNextTag);
    addChild(menu.get(), 10, kMenuTag);
    return true;
}

void CompleteDialog::retry() {
    auto* level = dynamic_cast<ChallengeGameScene*>(getParent());
    if (!level) return;
    // The local reference keeps the new scene alive until the transition has been built around it.
    eng::RefPtr<eng::Scene> again = level->replay_scene();
    fade_to(again.get());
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

bool CompleteDialog::onTouchBegan(eng::Touch*) {
    return false;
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
    // A relative move by the same width that init took off the x position, which brings the layer
    // to the visible origin. The two must change together.
    runAction(eng::MoveBy::create(kSlideSeconds, {width, 0.f}).get());
    AudioManager::getInstance()->pauseBgMusic();
    if (eng::TouchDispatcher* touches = eng::Director::getInstance()->getTouchDispatcher())
        touches->addTargetedDelegate(this, kTouchPriority, true);
    NativeBridge::showAdMobBanner(true);
    AudioManager::getInstance()->play_effect("win.mp3");
}

void CompleteDialog::onExit() {
    eng::LayerColor::onExit();
    // existing() may give null; then there are no touch handlers to leave and just the banner is
    // hidden.
    if (eng::Director* d = eng::Director::existing()) {
        if (eng::TouchDispatcher* touches = d->getTouchDispatcher()) touches->removeDelegate(this);
    }
    NativeBridge::showAdMobBanner(false);
}
