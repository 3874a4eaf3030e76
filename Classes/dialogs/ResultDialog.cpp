#include "dialogs/ResultDialog.h"

#include <algorithm>
#include <cstdio>

#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "data/FormatInt.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/GameScene.h"
#include "shell/AudioManager.h"
#include "shell/NativeBridge.h"
#include "widgets/MyMenuItemImage.h"

namespace {

constexpr const char* kWordFont = "fzcy_god_word.fnt";

// The panel's width as a share of the visible width, its centre as shares of the visible size.
constexpr float kPanelWidth = 0.71014321f;
constexpr float kPanelX = 0.5f;
constexpr float kPanelY = 0.48958333f;
// The title's height above the panel's centre, in shares of its height.
constexpr float kTitleY = 0.45607832f;
// Columns of the length and the kills, in shares of the panel's width from its centre.
constexpr float kLengthColumn = -0.16241969f;
constexpr float kKillsColumn = 0.20908636f;
// The least space between a number and the caption after it on its row, in shares of the panel's
// width.
constexpr float kClearGap = 0.04f;
// The buttons are this much larger than the texts.
constexpr float kButtonScale = 1.25454545f;

// Narrows a label anchored on its left so that it ends at `right` at the latest (a hundredth of a
// unit over is rounding, not worth narrowing for).
void fit_before(eng::Node* label, float right) {
    if (!label) return;
    const float width = label->getContentSize().width;
    const float room = right - label->getPositionX();
    if (width <= 0.f || room <= 0.f || width * label->getScaleX() <= room + 0.01f) return;
    label->setScaleX(room / width);
}

}  // namespace

void ResultDialog::retry() {
    auto* level = dynamic_cast<LevelReplayHook*>(getParent());
    if (!level) return;
    eng::RefPtr<eng::Scene> again = level->replay_scene();
    fade_to(again.get());
}

bool ResultDialog::onTouchBegan(eng::Touch*) {
    return false;
}

void ResultDialog::onExit() {
    eng::LayerColor::onExit();
    if (eng::Director* d = eng::Director::existing()) {
        if (eng::TouchDispatcher* touches = d->getTouchDispatcher()) touches->removeDelegate(this);
    }
    NativeBridge::showAdMobBanner(false);
}

std::optional<ResultDialog::Record> ResultDialog::player_record() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    auto* match = scene ? scene->getChildByTag<GameScene>(GameScene::kSceneTag) : nullptr;
    auto* arena = match ? match->getChildByTag<WorldLayer>(GameScene::kArenaTag) : nullptr;
    if (!arena || !arena->snake_layer) return std::nullopt;
    auto* snake = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
    if (!snake) return std::nullopt;
    return Record{snake->length, snake->kills};
}

ResultDialog::Record ResultDialog::raise_records(Record run) {
    GameDataManager* data = GameDataManager::getInstance();
    const int mode = data->get_game_mode();
    Record best{data->get_highscore(mode), data->get_kill_record(mode)};
    if (run.length > best.length) {
        data->set_highscore(mode, run.length);
        best.length = run.length;
    }
    if (run.kills > best.kills) {
        data->set_kill_record(mode, run.kills);
        best.kills = run.kills;
    }
    return best;
}

std::string ResultDialog::localized(const char* base) {
    return GameDataManager::getInstance()->text_image(base);
}

std::optional<ResultDialog::Panel> ResultDialog::add_panel(const char* dialog, const std::string& title,
                                                           const char* size_log) {
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    eng::RefPtr<eng::Sprite> bg = eng::Sprite::create("gs_dialog_bg.png");
    if (!bg || bg->getContentSize().width <= 0.f) {
        eng::log("%s: no panel image", dialog);
        return std::nullopt;
    }
    // On a screen longer than 1136 x 640 the share of the width would run off the top and bottom,
    // so there the panel keeps the proportions it has on a 1136 x 640 screen.
    Panel panel;
    panel.scale = kPanelWidth * std::min(vs.width, vs.height * (1136.f / 640.f)) / bg->getContentSize().width;
    bg->setScale(panel.scale);
    bg->setPosition(kPanelX * vs.width, kPanelY * vs.height);
    addChild(bg.get(), 1, kBackgroundTag);
    panel.centre = bg->getPosition();
    panel.width = bg->getContentSize().width * panel.scale;
    panel.height = bg->getContentSize().height * panel.scale;
    eng::logDebug("%s %f,%f", size_log, static_cast<double>(panel.width), static_cast<double>(panel.height));

    if (eng::RefPtr<eng::Sprite> t = eng::Sprite::create(title)) {
        t->setScale(panel.scale);
        t->setPosition(panel.centre.x, panel.centre.y + kTitleY * panel.height);
        addChild(t.get(), 2, kTitleTag);
    }
    return panel;
}

eng::LabelBMFont* ResultDialog::add_label(const Panel& panel, const std::string& text, const char* font,
                                          eng::Vec2 anchor, eng::Vec2 position, int tag) {
    eng::RefPtr<eng::LabelBMFont> label = eng::LabelBMFont::create(text, font);
    if (!label) return nullptr;
    label->setScale(panel.text_scale());
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    addChild(label.get(), 3, tag);
    return label.get();
}

void ResultDialog::add_records(const Panel& panel, Record run, Record best, float row1, float row2) {
    const bool zh = GameDataManager::getInstance()->is_chinese();
    const eng::Vec2 P = panel.centre;
    auto caption = [zh](const char* chinese_text, const char* english) {
        return zh ? std::string(chinese_text) + ":" : std::string(english);
    };
    auto label = [&](const std::string& text, const char* font, eng::Vec2 anchor, eng::Vec2 at, int tag) {
        return add_label(panel, text, font, anchor, at, tag);
    };
    const float y1 = P.y + row1 * panel.height;
    const float y2 = P.y + row2 * panel.height;
    const float lx = P.x + kLengthColumn * panel.width;
    const float kx = P.x + kKillsColumn * panel.width;
    // Captions end a small gap left of their column and the values start the same gap right of it;
    // the gap follows the width of the first caption (a quarter of it for the longer English words).
    eng::LabelBMFont* first =
        label(caption("你的长度", "YOUR LENGTH:"), kWordFont, {1.f, 0.5f}, {lx, y1}, kLengthCaptionTag);
    const float firstWidth = first ? first->getContentSize().width * panel.text_scale() : 0.f;
    const float gap = (zh ? 0.05f : 0.05f * 0.25f) * firstWidth;
    if (first) first->setPositionX(lx - gap);
    eng::LabelBMFont* length_value = label(format_int(" %d", run.length), "fzcy_god_num_blue.fnt",
                                           {0.f, 0.5f}, {lx + gap, y1}, kLengthTag);
    eng::LabelBMFont* kills_caption =
        label(caption("击杀数", "YOUR KILLS:"), kWordFont, {1.f, 0.5f}, {kx - gap, y1}, kKillsCaptionTag);
    eng::LabelBMFont* kills_value =
        label(format_int(" %d", run.kills), "fzcy_god_num_blue.fnt", {0.f, 0.5f}, {kx + gap, y1}, kKillsTag);
    eng::LabelBMFont* best_length_caption = label(caption("最大长度", "BEST LENGTH:"), kWordFont, {1.f, 0.5f},
                                                  {lx - gap, y2}, kBestLengthCaptionTag);
    eng::LabelBMFont* best_length_value = label(format_int(" %d", best.length), "fzcy_god_num_red.fnt",
                                                {0.f, 0.5f}, {lx + gap, y2}, kBestLengthTag);
    eng::LabelBMFont* best_kills_caption = label(caption("最多击杀", "BEST KILLS:"), kWordFont, {1.f, 0.5f},
                                                 {kx - gap, y2}, kBestKillsCaptionTag);
    eng::LabelBMFont* best_kills_value = label(format_int(" %d", best.kills), "fzcy_god_num_red.fnt",
                                               {0.f, 0.5f}, {kx + gap, y2}, kBestKillsTag);

    // The lengths of long matches and of the late levels run to six digits. A number that would come
    // closer than a clear gap to the caption after it first moves the two columns apart, the
    // length's to the left and the kills' to the right, as far as the panel's inner edges allow; a
    // number still too long then narrows to end before what follows it on its row.
    const float margin = 0.02f * panel.width;
    const float clear = kClearGap * panel.width;
    const float inner_left = P.x - 0.5f * panel.width + 2.f * margin;
    const float inner_right = P.x + 0.5f * panel.width - 2.f * margin;
    struct Row {
        eng::Node* caption;
        eng::Node* value;
        eng::Node* kills_caption;
        eng::Node* kills_value;
    };
    const Row rows[2] = {{first, length_value, kills_caption, kills_value},
                         {best_length_caption, best_length_value, best_kills_caption, best_kills_value}};
    float need = 0.f, room_left = inner_right - inner_left, room_right = room_left;
    for (const Row& row : rows) {
        if (!row.caption || !row.value || !row.kills_caption || !row.kills_value) continue;
        need = std::max(need, row.value->getBoundingBox().getMaxX() + clear -
                                  row.kills_caption->getBoundingBox().getMinX());
        room_left = std::min(room_left, row.caption->getBoundingBox().getMinX() - inner_left);
        room_right = std::min(room_right, inner_right - row.kills_value->getBoundingBox().getMaxX());
    }
    if (need > 0.f) {
        float left = std::clamp(0.5f * need, 0.f, std::max(room_left, 0.f));
        const float right = std::clamp(need - left, 0.f, std::max(room_right, 0.f));
        left = std::clamp(need - right, 0.f, std::max(room_left, 0.f));
        for (const Row& row : rows) {
            for (eng::Node* n : {row.caption, row.value})
                if (n) n->setPositionX(n->getPositionX() - left);
            for (eng::Node* n : {row.kills_caption, row.kills_value})
                if (n) n->setPositionX(n->getPositionX() + right);
        }
    }
    auto left_of = [&](const eng::Node* n, float otherwise) {
        return n ? n->getBoundingBox().getMinX() - clear : otherwise;
    };
    fit_before(length_value, left_of(kills_caption, inner_right));
    fit_before(best_length_value, left_of(best_kills_caption, inner_right));
    fit_before(kills_value, inner_right);
    fit_before(best_kills_value, inner_right);
}

eng::MenuItem* ResultDialog::add_callback_button(const char* dialog, eng::Menu* menu, const Panel& panel,
                                                 const std::string& file, eng::MenuItem::Callback callback,
                                                 eng::Vec2 position, int tag) {
    eng::RefPtr<MyMenuItemImage> item = MyMenuItemImage::createButton(
        dialog, file, std::move(callback), position, kButtonScale * panel.text_scale(), tag);
    if (item) menu->addChild(item.get(), 0, tag);
    return item.get();
}

void ResultDialog::fade_to(eng::Scene* next) {
    if (!next) return;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(kFadeSeconds, next).get());
}

void ResultDialog::take_the_stage() {
    AudioManager::getInstance()->pauseBgMusic();
    if (eng::TouchDispatcher* touches = eng::Director::getInstance()->getTouchDispatcher())
        touches->addTargetedDelegate(this, kTouchPriority, true);
    NativeBridge::showAdMobBanner(true);
}
