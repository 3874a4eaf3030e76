#include "match/ScoreLayer.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "data/FormatInt.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/store/SettingsStore.h"
#include "shell/Warmup.h"

namespace {

constexpr int kArenaTag = 10;
constexpr const char* kNumberFont = "fzcy_length.fnt";
constexpr const char* kTextFont = "fzy4jw.ttf";
constexpr const char* kRankTimer = "update_rank";

// Fractions of the visible height and of the images' displayed sizes that place the HUD.
constexpr float kPanelHeight = 0.071499998f;   // panel height / H
constexpr float kPanelDrop = 1.06097561f;      // panel centre below the top, in panel heights
constexpr float kPanelRow = 0.21875f;          // the words' rows above and below its centre, in heights
constexpr float kPanelInset = 0.109375f;       // its border and a clear band, in heights
constexpr float kNumberHeight = 0.041035354f;  // panel number height / H
constexpr float kBoardHeight = 0.38972701f;    // board height / H
constexpr float kBoardSquash = 0.941176f;      // board x scale relative to its y scale
constexpr float kRowFirst = 0.24511828f;       // first row below the board's top, in board heights
constexpr float kRowStep = 0.076103867f;       // row spacing, in board heights
constexpr float kNameColumn = 0.7924f;         // name column left of the board's right edge, in widths
constexpr float kLengthColumn = 0.03f;         // length column (right-aligned), in widths
constexpr float kPlaceColumn = 0.86676565f;    // place-number column, in widths
constexpr float kHolderRow = 0.1468f;          // record holder's row below the top, in heights
constexpr float kTargetRight = 0.95774648f;    // right edge of the target list / W
constexpr float kTargetTop = 0.94609375f;      // first target row / H, of the numbers and their icons
constexpr float kTargetStep = 0.085f;          // target row spacing / H
constexpr float kIconGap = 6.f;                // least space between a target icon and its number, units
constexpr float kIconFill = 0.94f;             // most of a target row's height an icon takes

// The board's font sizes, in board units (the visible height over 36): names, lengths and places.
constexpr float kBoardUnits = 36.f;
constexpr float kNameSize = 0.88888889f;
constexpr float kLengthSize = 1.82857144f;
constexpr float kPlaceSize = 0.9f;

// A name too wide for its row is drawn smaller, down to this share of its size, then cut.
constexpr float kMinNameScale = 0.7f;
// Least space between a name and the length on its right, in the name's font sizes.
constexpr float kNameGap = 0.5f;

const eng::Color4B kHolderNameColor{255, 72, 60, 255};
const eng::Color4B kHolderScoreColor{232, 111, 43, 255};

// Icons of the target kinds; the length goal (slot 6) has none.
constexpr const char* kTargetIcons[8] = {"apple.png", "banana.png",     "grape.png", "orange.png",
                                         "pear.png",  "strawberry.png", "",          "snake_head.png"};

std::string localized(const std::string& base) {
    return GameDataManager::getInstance()->text_image(base);
}

// The image as a sprite; a missing one is logged and stands in as an empty sprite (size zero), so
// the rest of the layout still finds its place.
eng::RefPtr<eng::Sprite> image(const std::string& file) {
    eng::RefPtr<eng::Sprite> sprite = eng::Sprite::create(file);
    if (sprite) return sprite;
    eng::log("score layer: image %s is missing", file.c_str());
    return eng::Sprite::create();
}

eng::Size displayed(const eng::Node* node) {
    const eng::Size& c = node->getContentSize();
    return {c.width * node->getScaleX(), c.height * node->getScaleY()};
}

// The score panel's art: the words fill a column on its left, this share of its width; the numbers
// go right of it on the words' rows.
float panel_column() {
    return GameDataManager::getInstance()->is_chinese() ? 0.43373494f : 0.61682243f;
}

// Shows a number in the score panel: a number too long for the panel's clear part (six digits and
// more) is drawn narrower so that it stays inside the border.
void show_number(eng::LabelBMFont* label, const eng::Node* panel, int value) {
    label->setString(format_int("%d", value));
    label->setScaleX(label->getScaleY());
    const float width = label->getContentSize().width * label->getScaleY();
    if (!panel || width <= 0.f) return;
    const eng::Rect box = panel->getBoundingBox();
    const float room = box.getMaxX() - kPanelInset * box.size.height - label->getPositionX();
    if (room > 0.f && width > room) label->setScaleX(label->getScaleY() * room / width);
}

// Shows text in a name label so that it ends before the length label of its row: a name too long
// is drawn smaller and then cut (see Label::fitToWidth).
void show_name(eng::Label* name, const eng::Label* length, const std::string& text) {
    float room = 0.f;
    if (length) {
        const float lengthLeft =
            length->getPositionX() - length->getAnchorPoint().x * displayed(length).width;
        room = std::max(lengthLeft - kNameGap * name->getFontSize() - name->getPositionX(), 1.f);
    }
    name->fitToWidth(text, room, kMinNameScale);
}

eng::SettingsStore* store() {
    return eng::SettingsStore::getInstance();
}

std::string mode_key(const char* format) {
    return format_int(format, GameDataManager::getInstance()->get_game_mode());
}

// The player holds the mode's record: broken today.
bool player_holds_record() {
    GameDataManager* data = GameDataManager::getInstance();
    const int mode = data->get_game_mode();
    const bool broken = store()->getBool(mode_key("break_mode%d_record"), false);
    const bool valid = data->valid_record(mode);
    eng::logDebug("gamemode %d, %d,%d,", mode, broken ? 1 : 0, valid ? 1 : 0);
    return broken && valid;
}

}  // namespace

eng::RefPtr<ScoreLayer> ScoreLayer::create() {
    return eng::makeInit<ScoreLayer>();
}

void ScoreLayer::warm_up() {
    const GameDataManager* data = GameDataManager::getInstance();
    const float L = eng::Director::getInstance()->getVisibleSize().height / kBoardUnits;
    // The rows show rivals and the player; the holder's row a record holder or the player.
    warmup::glyphs(kTextFont, kNameSize * L, data->name_table_text(true));
    warmup::glyphs(kTextFont, kNameSize * L, data->player_name_characters());
    warmup::glyphs(kTextFont, kLengthSize * L, warmup::kDigits);
    warmup::glyphs(kTextFont, kPlaceSize * L, warmup::kDigits);
}

bool ScoreLayer::init() {
    if (!eng::Layer::init()) return false;
    eng::Director* d = eng::Director::getInstance();
    setPosition(d->getVisibleOrigin());
    setContentSize(d->getVisibleSize());

    const float l = build_panel();
    if (GameDataManager::getInstance()->get_game_mode() != CHALLENGE_MODE) {
        build_board(l);
        schedule([this](float) { update_rank(); }, kRankTimer, 1.f);
    }
    return true;
}

float ScoreLayer::build_panel() {
    const eng::Size vs = getContentSize();
    eng::RefPtr<eng::Sprite> panel = image(localized("gs_score"));
    const float imageHeight = panel->getContentSize().height;
    if (imageHeight > 0.f) panel->setScale(kPanelHeight * vs.height / imageHeight);
    const eng::Size p = displayed(panel.get());
    // The box starts half its word column in from the left edge; the numbers follow the column.
    const float column = panel_column() * p.width;
    panel->setAnchorPoint({0.f, 0.5f});
    panel->setPosition(0.5f * column, vs.height - kPanelDrop * p.height);
    addChild(panel.get(), 1, kPanelTag);
    const eng::Vec2 at = panel->getPosition();

    eng::RefPtr<eng::LabelBMFont> length = eng::LabelBMFont::create("30", kNumberFont);
    eng::RefPtr<eng::LabelBMFont> kills = eng::LabelBMFont::create("0", kNumberFont);
    float l = 1.f;
    if (length && length->getContentSize().height > 0.f)
        l = kNumberHeight * vs.height / length->getContentSize().height;

    // The English words are longer, so its numbers are a little smaller.
    const bool zh = GameDataManager::getInstance()->is_chinese();
    const float scale = zh ? l : 0.84615385f * l;
    const float x = at.x + column;
    if (length) {
        length->setScale(scale);
        length->setAnchorPoint({0.f, 0.5f});
        length->setPosition(x, at.y + kPanelRow * p.height);
        addChild(length.get(), 2, kLengthTag);
    }
    if (kills) {
        kills->setScale(scale);
        kills->setAnchorPoint({0.f, 0.5f});
        kills->setPosition(x, at.y - kPanelRow * p.height);
        addChild(kills.get(), 2, kKillsTag);
    }
    return l;
}

void ScoreLayer::build_board(float l) {
    const eng::Size vs = getContentSize();
    const float L = vs.height / kBoardUnits;

    eng::RefPtr<eng::Sprite> board = image(localized("gs_rank"));
    const float imageHeight = board->getContentSize().height;
    const float F = imageHeight > 0.f ? kBoardHeight * vs.height / imageHeight : 1.f;
    board->setScale(kBoardSquash * F, F);
    board->setAnchorPoint({1.f, 1.f});
    board->setPosition((GameDataManager::isIphoneX() ? 0.95178404f : 0.99178404f) * vs.width,
                       0.98333333f * vs.height);
    addChild(board.get(), 1, kBoardTag);
    const eng::Vec2 B = board->getPosition();
    const eng::Size b = displayed(board.get());

    auto text = [&](const std::string& s, float size, eng::Vec2 anchor, eng::Vec2 pos, int tag,
                    eng::Color4B color, float scale) {
        eng::RefPtr<eng::Label> label = eng::Label::create(s, kTextFont, size);
        if (!label) return;
        label->setTextColor(color);
        label->setScale(scale);
        label->setAnchorPoint(anchor);
        label->setPosition(pos);
        addChild(label.get(), 2, tag);
    };

    const float holderY = B.y - kHolderRow * b.height;
    text("", kNameSize * L, {0.f, 0.5f}, {B.x - kNameColumn * b.width, holderY}, kHolderNameTag,
         kHolderNameColor, 1.f);
    text(format_int("%d", get_best_score()), kLengthSize * L, {1.f, 0.5f},
         {B.x - kLengthColumn * b.width, holderY}, kHolderScoreTag, kHolderScoreColor, l);
    if (auto* name = getChildByTag<eng::Label>(kHolderNameTag))
        show_name(name, getChildByTag<eng::Label>(kHolderScoreTag), get_best_player());

    for (int i = 0; i < kRows; ++i) {
        const float y = B.y - (kRowFirst + kRowStep * static_cast<float>(i)) * b.height;
        text(" ", kNameSize * L, {0.f, 0.5f}, {B.x - kNameColumn * b.width, y}, kRowNameTag + i, kRowColor,
             1.f);
        text("   ", kLengthSize * L, {1.f, 0.5f}, {B.x - kLengthColumn * b.width, y}, kRowLengthTag + i,
             kRowColor, l);
        text(format_int("%d", i + 1), kPlaceSize * L, {0.5f, 0.5f}, {B.x - kPlaceColumn * b.width, y},
             kRowPlaceTag + i, kRowColor, 1.f);
    }
}

void ScoreLayer::update_score(Snake* snake) {
    if (!snake) return;
    const eng::Node* panel = getChildByTag(kPanelTag);
    if (auto* length = getChildByTag<eng::LabelBMFont>(kLengthTag)) show_number(length, panel, snake->length);
    if (auto* kills = getChildByTag<eng::LabelBMFont>(kKillsTag)) show_number(kills, panel, snake->kills);
}

void ScoreLayer::update_score(int kills, int length) {
    const eng::Node* panel = getChildByTag(kPanelTag);
    if (auto* label = getChildByTag<eng::LabelBMFont>(kLengthTag)) show_number(label, panel, length);
    if (auto* label = getChildByTag<eng::LabelBMFont>(kKillsTag)) show_number(label, panel, kills);
    check_record(length);
}

void ScoreLayer::check_record(int length) {
    GameDataManager* data = GameDataManager::getInstance();
    const int mode = data->get_game_mode();
    if (length <= store()->getInt(mode_key("last_record_for_mode%d"), 0)) return;
    data->break_record(mode, length);
    auto* name = getChildByTag<eng::Label>(kHolderNameTag);
    auto* score = getChildByTag<eng::Label>(kHolderScoreTag);
    if (score) score->setString(format_int("%d", length));
    if (name)
        show_name(name, score, data->get_player_name());
    else
        eng::log("best player not foound");
    if (!score) eng::log("best score not foound");
}

void ScoreLayer::update_rank() {
    if (!dynamic_cast<MatchLayerHook*>(getParent())) return;
    auto* arena = getParent()->getChildByTag<WorldLayer>(kArenaTag);
    if (!arena || !arena->snake_layer) return;

    std::vector<Snake*> snakes;
    for (const eng::RefPtr<eng::Node>& child : arena->snake_layer->getChildren())
        if (auto* snake = dynamic_cast<Snake*>(child.get())) snakes.push_back(snake);
    // An exchange sort, longest first: equal lengths end up in the order that these swaps leave,
    // which is what decides their places on the board.
    for (size_t i = 0; i < snakes.size(); ++i)
        for (size_t k = i + 1; k < snakes.size(); ++k)
            if (snakes[i]->length < snakes[k]->length) std::swap(snakes[i], snakes[k]);
    if (snakes.size() > kRows) snakes.resize(kRows);

    GameDataManager* data = GameDataManager::getInstance();
    for (int k = 0; k < kRows; ++k) {
        auto* name = getChildByTag<eng::Label>(kRowNameTag + k);
        auto* place = getChildByTag<eng::Label>(kRowPlaceTag + k);
        auto* length = getChildByTag<eng::Label>(kRowLengthTag + k);
        if (!name || !place || !length) {
            eng::log("no rank list _find");
            return;
        }
        if (static_cast<size_t>(k) >= snakes.size()) {
            name->setString("");
            length->setString("");
            continue;
        }
        Snake* snake = snakes[static_cast<size_t>(k)];
        const bool player = snake->getTag() == Snake::kPlayerTag;
        const eng::Color4B color = player ? kPlayerRowColor : kRowColor;
        length->setString(format_int("%02d", snake->length));
        show_name(name, length, player ? data->get_player_name() : snake->name);
        place->setTextColor(color);
        name->setTextColor(color);
        length->setTextColor(color);
        if (player) check_record(snake->length);
    }
}

std::string ScoreLayer::get_best_player() {
    if (player_holds_record()) return GameDataManager::getInstance()->get_player_name();
    return store()->getString(mode_key("last_record_holder_for_mode%d"), "");
}

int ScoreLayer::get_best_score() {
    if (player_holds_record()) return store()->getInt(mode_key("breaked_mode%d_record"), 2333);
    return store()->getInt(mode_key("last_record_for_mode%d"), 0);
}

void ScoreLayer::show_record_holder(const std::string& name, const std::string& score) {
    auto* scoreLabel = getChildByTag<eng::Label>(kHolderScoreTag);
    if (scoreLabel) scoreLabel->setString(score);
    if (auto* label = getChildByTag<eng::Label>(kHolderNameTag)) show_name(label, scoreLabel, name);
}

void ScoreLayer::add_target() {
    auto* length = getChildByTag<eng::LabelBMFont>(kLengthTag);
    if (!length) {
        eng::log("score layer: no length number, no target list");
        return;
    }
    const eng::Size vs = getContentSize();
    const bool zh = GameDataManager::getInstance()->is_chinese();
    const float s = length->getScaleY();  // its x scale narrows for a long number

    eng::RefPtr<eng::Sprite> title = image(localized("gs_target"));
    title->setScale((zh ? 2.16595041f : 2.64727273f) * s);
    title->setAnchorPoint({1.f, 0.5f});
    title->setPosition(0.73239437f * vs.width, kTargetTop * vs.height);

    auto* level = dynamic_cast<TargetGoalsHook*>(getParent());
    if (!level) return;
    const std::array<int, 8> goals = level->target_goals();

    // g: how far the widest entry reaches left of the right edge line; the title goes left of it.
    const float right = kTargetRight * vs.width;
    float g = 0.f;
    int row = 0;
    GameDataManager* data = GameDataManager::getInstance();
    for (int i = 0; i < 8; ++i) {
        const int goal = goals[static_cast<size_t>(i)];
        if (goal <= 0) continue;
        const float rowOffset = kTargetStep * static_cast<float>(row);
        eng::RefPtr<eng::LabelBMFont> label = eng::LabelBMFont::create(format_int("0/%d", goal), kNumberFont);
        float lw = 0.f;
        if (label) {
            label->setScale(1.6f * s);
            label->setAnchorPoint({1.f, 0.5f});
            label->setPosition(right, vs.height * (kTargetTop - rowOffset));
            addChild(label.get(), 2, kTargetLabelTag + i);
            lw = displayed(label.get()).width;
            g = std::max(g, 2.f * (lw - 18.f));
        }
        if (i != 6) {
            eng::SpriteFrame* frame = data->get_frame(kTargetIcons[i]);
            eng::RefPtr<eng::Sprite> icon = frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
            if (icon) {
                // On a short screen the rows come closer than an icon is tall: it shrinks to its row.
                const float rowHeight = kTargetStep * vs.height;
                const float iconHeight = icon->getContentSize().height;
                if (iconHeight > kIconFill * rowHeight) icon->setScale(kIconFill * rowHeight / iconHeight);
                icon->setAnchorPoint({1.f, 0.5f});
                // Beside a short number the usual offset would reach into it: then a small gap.
                const float offset = std::max(2.f * (lw - 18.f), lw + kIconGap);
                icon->setPosition(right - offset, vs.height * (kTargetTop - rowOffset));
                addChild(icon.get(), 2, kTargetIconTag + i);
                g = std::max(g, (right - icon->getPositionX()) + displayed(icon.get()).width + 18.f);
            }
        }
        ++row;
    }
    title->setPositionX(right - g);
    addChild(title.get(), 2, kTargetTitleTag);
}
