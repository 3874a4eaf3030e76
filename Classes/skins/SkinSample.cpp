/*
 * Draws one skin of the list as a button and carries out a tap on it. init reads the cell's state
 * from the game data, lays out the frame, name, preview, badge and price, and leaves it to
 * show_state to pick what is visible. A press only notes the skin in the owning SkinLayer; the
 * list then calls update_sample, which opens the purchase dialog for a skin not owned, or else
 * puts the skin into battle or takes it out. The owned and chosen fields drive the picture, so
 * they are set before each show_state.
 */
#include "skins/SkinSample.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "arena/SnakeNode.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "shell/Warmup.h"
#include "skins/SkinLayer.h"
#include "skins/SkinNames.h"
#include "skins/SkinScene.h"

namespace {

// Prices in coins, by skin number - 1.
constexpr int kPrices[SkinSample::kSkinCount] = {
    50,   50,   50,   50,   50,   100,  100,  100,  100,  100,   // 1-10
    150,  150,  150,  150,  150,  200,  200,  200,  200,  200,   // 11-20
    500,  1000, 1000, 1000, 800,  500,  500,  500,  1000, 1000,  // 21-30
    600,  600,  800,  800,  800,  400,  400,  400,  400,  800,   // 31-40
    250,  250,  250,  250,  250,  500,  500,  600,  600,  600,   // 41-50
    1200, 1200, 1200, 1200, 1200, 300,  300,  300,  300,  300,   // 51-60
    350,  350,  350,  350,  350,  1300, 1300, 1300, 1300, 1300,  // 61-70
};

constexpr const char* kFrameNotOwned = "skin_list_bg3.png";
constexpr const char* kFrameOwned = "skin_list_bg1.png";
constexpr const char* kFrameChosen = "skin_list_bg2.png";
constexpr const char* kNameFont = "fzy4jw.ttf";

// Layout in shares of the cell frame's own size.
constexpr float kInnerY = 0.59767442f;
constexpr float kNameY = 0.8836451f;
constexpr float kTailY = 0.32933991f;
// Segment i sits at kTailY + 0.04 * (i - 1) of the frame's height: the tail at 0.329, the head,
// segment 10, at 0.689.
constexpr float kSegmentStep = 0.04f;
// The state badge and the price plate take the same place; the price sits on the plate's middle
// line, right of the coin drawn at the plate's left end.
constexpr float kBadgeY = 0.10791637f;
constexpr float kPriceX = 0.55931972f;
// The cell's width as a share of the visible width.
constexpr float kCellWidth = 0.1713615f;
// Name size as a share of the frame width, and the factors of the normal and the smaller label.
constexpr float kNameBase = 0.10725751f;
constexpr float kNameNormal = 1.3f;
// For a frame 200 wide the base is 21.45, giving a name size of 27.9 normally and 23.6 for the
// smaller label.
constexpr float kNameSmall = 1.1f;
// The price sits on its plate a little smaller than the name.
constexpr float kPriceSize = 0.9f;

// The cell's frame has gently rounded corners.
constexpr float kFocusRoundness = 0.25f;

// Skins above 38 are drawn larger; 53 and 55 are then brought back down a little.
constexpr float kLarge = 1.3125f;
// Multiplied on top of kLarge, so these two end at 1.3125 * 0.7778 = 1.02 times their own scale.
constexpr float kSmaller = 0.77777778f;

bool one_of(int skin, std::initializer_list<int> skins) {
    return std::find(skins.begin(), skins.end(), skin) != skins.end();
}

// Ownership is tested first, so chosen has no effect on a skin that is not owned.
const char* cell_frame(bool owned, bool chosen) {
    if (!owned) return kFrameNotOwned;
    return chosen ? kFrameChosen : kFrameOwned;
}

std::string badge_frame(bool chosen) {
    if (GameDataManager::getInstance()->is_chinese()) return chosen ? "skin_apr.png" : "skin_own.png";
    return chosen ? "skin_apr_en.png" : "skin_own_en.png";
}

// The atlas frame of preview segment i (1 the tail to 10 the head).
std::string segment_frame(int skin, int i) {
    // Only the body between tail and head has these special frames: skin 48 uses "482.png" for
    // segments 2 to 9, while its two ends still come from SnakeNode.
    if (i >= 2 && i <= 9) {
        if (skin == 37) return "373.png";
        if (one_of(skin, {48, 54, 56, 57, 61, 66})) return std::to_string(skin) + "2.png";
    }
    // SnakeNode counts from the other end: the head, i = 10, asks for index 0 and the tail, i = 1,
    // for index 9.
    return SnakeNode::get_frame_file(skin, SkinSample::kSegments - i);
}

// Size, anchor and placement corrections of the preview's head.
void tune_head(eng::Sprite* head, int skin, eng::Size cs) {
    // The scale is collected here and set once at the end, replacing what the sprite had. init
    // multiplies the general factors onto it afterwards, so the two steps cannot be swapped.
    float scale = 1.f;
    head->setRotation(-90.f);
    // The head is turned a quarter, so a change of the anchor's y shifts it sideways in the cell,
    // not up or down.
    if (one_of(skin, {11, 12, 13, 14, 17, 18, 45, 55})) head->setAnchorPoint({0.5f, 0.52f});
    if (skin == 46) {
        head->setAnchorPoint({0.5f, 0.48f});
        scale = 1.2f;
    } else {
        if (one_of(skin, {21, 22, 23, 24, 28, 30})) scale = 0.85f;
        // Of this group 32 and 35 get 0.85 and the others 0.75.
        if ((skin >= 31 && skin <= 35) || skin == 53 || skin == 55)
            scale = (skin == 32 || skin == 35) ? 0.85f : 0.75f;
        if (skin == 29) scale = 0.9f;
        if (skin == 25) scale = 0.75f;
        if (skin == 26) {
            scale = 0.9f;
            // Replaces the place init gave the head: about 0.713 of the height instead of 0.689,
            // and a little right of the middle.
            head->setPosition(0.53401361f * cs.width, (0.36f + 0.35279134f) * cs.height);
        }
        if (skin == 40) {
            scale = 1.4831873f;
            head->setAnchorPoint({0.45f, 0.49f});
        }
        if (skin == 39) scale = 1.4831873f;
        if (skin == 36) head->setAnchorPoint({0.5f, 0.7341772f});
        if (skin == 54) scale *= 1.13513514f;
    }
    head->setScale(scale);
}

}  // namespace

eng::RefPtr<SkinSample> SkinSample::create(int skin, int position) {
    eng::RefPtr<SkinSample> cell(new SkinSample());
    if (!cell->init(skin, position)) return nullptr;
    return cell;
}

void SkinSample::warm_up() {
    GameDataManager* data = GameDataManager::getInstance();
    // The frame of a skin not owned is measured for all cells. The sizes below match those of init
    // only as long as the three state frames are equally wide.
    eng::SpriteFrame* frame = data->get_frame(cell_frame(false, false));
    eng::RefPtr<eng::Sprite> cell = frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!cell) return;  // no cells to draw names in
    const float fs = kNameBase * cell->getContentSize().width;
    const bool zh = data->is_chinese();
    for (int skin = 1; skin <= kSkinCount; ++skin) {
        // Has to stay the same formula as in init: glyphs rasterised at another size would not
        // serve the labels.
        const float nameSize = (!zh && need_shrink(skin)) ? kNameSmall * fs : kNameNormal * fs;
        warmup::glyphs(kNameFont, nameSize, get_name(skin));
    }
    warmup::glyphs(kNameFont, kPriceSize * fs, warmup::kDigits);
}

bool SkinSample::init(int skin_number, int list_position) {
    GameDataManager* data = GameDataManager::getInstance();
    skin = skin_number;
    position = list_position;
    // Ownership is asked by list position, but the skin in battle is stored by skin number; mixing
    // the two up would show another skin's state.
    owned = GameDataManager::own_snake(position);
    chosen = owned && skin == data->get_the_one_in_battle();
    eng::SpriteFrame* frame = data->get_frame(cell_frame(owned, chosen));
    // The same frame serves both of the button's pictures. It comes first because the content size
    // used for the whole layout below is the frame's.
    if (!frame || !SpriteButton::init(frame, frame)) return false;
    setTarget(this, &SkinSample::choose_this);

    const eng::Size cs = getContentSize();
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    // Brings the cell to a fixed share of the visible width: at 1136 it is 194.7 wide, so a 200
    // wide frame is scaled by 0.973. The children are placed in unscaled frame units and shrink or
    // grow with it.
    if (cs.width > 0.f) setScale(kCellWidth * vs.width / cs.width);
    auto at = [cs](float x, float y) { return eng::Vec2(x * cs.width, y * cs.height); };
    // Adds a child from an atlas frame. The returned pointer is borrowed, since the cell holds the
    // sprite; null means the frame is missing and the cell simply goes without it.
    auto sprite = [&](const std::string& name, eng::Vec2 p, int z, int tag) -> eng::Sprite* {
        eng::SpriteFrame* f = data->get_frame(name);  // logs a missing frame
        eng::RefPtr<eng::Sprite> s = f ? eng::Sprite::createWithSpriteFrame(f) : nullptr;
        if (!s) return nullptr;
        s->setPosition(p);
        addChild(s.get(), z, tag);
        return s.get();
    };
    auto label = [&](const std::string& text, float size, eng::Vec2 p, int tag) {
        eng::RefPtr<eng::Label> l = eng::Label::create(text, kNameFont, size);
        if (!l) return;  // the label has logged the font
        l->setAnchorPoint({0.5f, 0.5f});
        l->setTextColor({255, 255, 255, 255});
        l->setPosition(p);
        addChild(l.get(), 2, tag);
    };

    setFocusRoundness(kFocusRoundness);
    if (position == 1) setInitialFocusRank(1);  // the keys and the pad start at the top of the list

    sprite("skin_list_bg.png", at(0.5f, kInnerY), 1, kInnerTag);

    const float fs = kNameBase * cs.width;
    const bool zh = GameDataManager::getInstance()->is_chinese();
    const float nameSize = (!zh && need_shrink(skin)) ? kNameSmall * fs : kNameNormal * fs;
    label(get_name(skin), nameSize, at(0.5f, kNameY), kNameTag);

    for (int i = 1; i <= kSegments; ++i) {
        eng::Sprite* s =
            sprite(segment_frame(skin, i), at(0.5f, kTailY + kSegmentStep * static_cast<float>(i - 1)), 2,
                   kSegmentTag + i);
        // A missing segment is left out, and the others keep their places.
        if (!s) continue;
        if (i == kSegments) {
            // The head gets its turn inside tune_head for every skin; the other segments are
            // turned only for skins above 35.
            tune_head(s, skin, cs);
        } else if (skin > 35) {
            s->setRotation(-90.f);
        }
        // Starts from the scale tune_head may have set. The head of skin 55 ends at 0.75 * 1.3125
        // * 0.7778 = 0.766.
        float scale = s->getScaleX();
        if (skin > 38) scale *= kLarge;
        if (skin == 53 || skin == 55) scale *= kSmaller;
        s->setScale(scale);
    }

    // Badge, plate and price are all made whatever the state, so that a later purchase only has to
    // switch their visibility in show_state.
    sprite(badge_frame(chosen), at(0.5f, kBadgeY), 2, kBadgeTag);
    sprite("skin_buy.png", at(0.5f, kBadgeY), 2, kPlateTag);
    label(std::to_string(get_price(skin)), kPriceSize * fs, at(kPriceX, kBadgeY), kPriceTag);
    show_state();
    return true;
}

// Works from the two fields alone and does not read the game data for them, so a caller updates
// owned and chosen first. A frame that cannot be found leaves the earlier picture in place.
void SkinSample::show_state() {
    GameDataManager* data = GameDataManager::getInstance();
    if (eng::SpriteFrame* frame = data->get_frame(cell_frame(owned, chosen))) setSpriteFrame(frame, frame);
    if (auto* badge = getChildByTag<eng::Sprite>(kBadgeTag)) {
        if (eng::SpriteFrame* f = data->get_frame(badge_frame(chosen))) badge->setSpriteFrame(f);
        badge->setVisible(owned);
    }
    if (eng::Node* plate = getChildByTag(kPlateTag)) plate->setVisible(!owned);
    if (eng::Node* price = getChildByTag(kPriceTag)) price->setVisible(!owned);
}

// Used after a purchase and for the skin that was in battle until another was picked. It changes
// only this cell; the stored values are the caller's business.
void SkinSample::show_owned() {
    owned = true;
    chosen = false;
    show_state();
}

SkinLayer* SkinSample::list() const {
    // cell -> row layer -> table cell -> table container -> table view -> list
    const eng::Node* node = this;
    // The count of five is tied to how the table nests its nodes: one more layer between cell and
    // list would make the cast below fail and return null. A cell not attached that deep gives
    // null too.
    for (int i = 0; i < 5 && node; ++i) node = node->getParent();
    return dynamic_cast<SkinLayer*>(const_cast<eng::Node*>(node));
}

bool SkinSample::onTouchBegan(eng::Touch* touch) {
    if (SkinLayer* l = list()) {
        const eng::TableView* t = l->table();
        // Rows can reach past the list's edge while scrolled. A touch outside the table's view is
        // refused, so a part of a cell lying there does not react.
        if (t && !t->getViewRect().containsPoint(touch->getLocation())) return false;
    }
    return SpriteButton::onTouchBegan(touch);
}

void SkinSample::focusReleased() {
    eng::RefPtr<SkinSample> keep(this);
    // The base call comes first so that the button's action can note the skin, which the row tap
    // below then uses up.
    SpriteButton::focusReleased();
    // cell -> row layer -> table cell
    eng::Node* row = getParent();
    auto* cell = row ? dynamic_cast<eng::TableViewCell*>(row->getParent()) : nullptr;
    // A press by focus has no touch from which the table could make a row tap, so the tap is
    // delivered by hand. Without it the note would stay unused.
    if (SkinLayer* l = list(); l && cell) l->tableCellTouched(l->table(), cell);
}

void SkinSample::choose_this(SpriteButton*) {
    eng::logDebug("choose this le ? %d, ", skin);
    if (SkinLayer* l = list()) l->touched_skin = skin;
}

void SkinSample::update_sample() {
    GameDataManager* data = GameDataManager::getInstance();
    // Read again at each tap, because the field only holds what was true when it was last set.
    owned = GameDataManager::own_snake(position);
    if (!owned) {
        chosen = false;
        // Climbs to whichever ancestor is the skin screen, so this does not depend on the depth of
        // the tree as list() does. The cell stays unchanged until the dialog's purchase calls
        // show_owned.
        for (eng::Node* n = getParent(); n; n = n->getParent()) {
            if (auto* screen = dynamic_cast<SkinScene*>(n)) {
                screen->skin_dialog(skin, position);
                return;
            }
        }
        eng::log("skin list: no skin screen to sell skin %d", skin);
        return;
    }
    // Has to be read before the new choice is stored, or the cell to reset could no longer be
    // found.
    const int old = data->get_the_one_in_battle();
    if (old == skin) {
        // A tap on the skin already in battle takes it out, with 0 stored for none.
        data->set_the_one_in_battle(0);
        chosen = false;
        show_state();
        return;
    }
    data->set_the_one_in_battle(skin);
    chosen = true;
    show_state();
    eng::logDebug("chu chang");
    SkinLayer* l = list();
    // With 12 in battle and a tap on 30, 30 is stored and shown as chosen here, then the cell of
    // 12 falls back to owned. If the row of 12 is not built, it reads the new state when it is
    // next made.
    SkinSample* previous = l ? l->find_cell(old) : nullptr;
    if (!previous) return;  // none was chosen, or its row is not built
    eng::logDebug("s type is %d, old type is %d", skin, old);
    previous->show_owned();
}

int SkinSample::get_price(int skin) {
    // Keeps the table index in range: skin 25 reads entry 24, which is 800, and a number outside
    // the table costs 0.
    if (skin < 1 || skin > kSkinCount) return 0;
    return kPrices[skin - 1];
}

// Callers apply this only when the language is not Chinese.
bool SkinSample::need_shrink(int skin) {
    return one_of(skin, {9, 18, 24, 36, 39, 40});
}

// Returns a pointer to constant text that the caller must not free; an unknown skin number gives
// an empty name.
const char* SkinSample::get_name(int skin) {
    return skin_names::of(skin, GameDataManager::getInstance()->get_language());
}
