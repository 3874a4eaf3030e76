#include "menus/NameLayer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Scale9Sprite.h"
#include "shell/Warmup.h"

namespace {

constexpr const char* kFont = "fzy4jw.ttf";
// The box: this share of the visible width W wide, and as high as a 292 x 54 field that is 0.28 W wide.
constexpr float kBoxWidth = 0.22923977f;
constexpr float kBoxHeight = 0.28f * 54.f / 292.f;
// The font size is W over this, in whole units.
constexpr float kFontDivisor = 46.f;
// The note: this share of the text's size, in a warm yellow that reads on the plate.
constexpr float kNoteSize = 0.8f;
const eng::Color4B kNoteColor{255, 214, 90, 255};
// A note too wide for the room is drawn smaller, down to this.
constexpr float kMinNoteScale = 0.5f;
constexpr const char* kNoteTimer = "name_note";

// Characters that draw nothing: the spaces of every width, and the zero-width ones.
constexpr char32_t kBlanks[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
                                0x180E, 0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF};

bool shows_nothing(char32_t cp) {
    if (cp >= 0x2000 && cp <= 0x200D) return true;  // the typographic spaces and the zero-width ones
    return std::find(std::begin(kBlanks), std::end(kBlanks), cp) != std::end(kBlanks);
}

}  // namespace

eng::RefPtr<NameLayer> NameLayer::create() {
    return eng::makeInit<NameLayer>();
}

void NameLayer::warm_up() {
    const float w = eng::Director::getInstance()->getVisibleSize().width;
    const GameDataManager* data = GameDataManager::getInstance();
    warmup::glyphs(kFont, std::trunc(w / kFontDivisor), data->player_name_characters());
    warmup::glyphs(kFont, std::trunc(kNoteSize * w / kFontDivisor), note_text(data->is_chinese()));
}

bool NameLayer::init() {
    if (!eng::Layer::init()) return false;
    const float w = eng::Director::getInstance()->getVisibleSize().width;
    const eng::Size size(kBoxWidth * w, w * kBoxHeight);
    eng::RefPtr<eng::Scale9Sprite> background = eng::Scale9Sprite::create();
    eng::RefPtr<eng::EditBox> box = eng::EditBox::create(size, background.get());
    if (!box) return false;
    box->setFont(kFont, std::trunc(w / kFontDivisor));  // a font that cannot load is logged by the box
    box->setFontColor(eng::Color3B::WHITE);
    box->setPlaceholderFontColor(eng::Color3B::WHITE);
    box->setPlaceHolder(GameDataManager::getInstance()->get_player_name());
    box->setMaxLength(kMaxNameLength);
    box->setInputMode(eng::EditBox::InputMode::ANY);
    box->setReturnType(eng::EditBox::KeyboardReturnType::DONE);
    box->setAnchorPoint({0.f, 0.f});
    box->setPosition(0.f, 0.f);
    box->setDelegate(this);
    addChild(box.get(), 1, kEditBoxTag);
    // The layer is the box's frame: its origin is the box's lower-left corner.
    setContentSize(size);
    const bool zh = GameDataManager::getInstance()->is_chinese();
    if (eng::RefPtr<eng::Label> note =
            eng::Label::create(note_text(zh), kFont, std::trunc(kNoteSize * w / kFontDivisor))) {
        note->setTextColor(kNoteColor);
        note->setAnchorPoint({0.f, 0.5f});
        note->setPosition(eng::EditBox::kTextPadding, 0.5f * size.height);
        note->setVisible(false);
        addChild(note.get(), 2, kNoteTag);
    }

    const eng::Vec2 bg = background->getPosition();
    eng::logDebug("m9 %f,%f", static_cast<double>(bg.x), static_cast<double>(bg.y));
    eng::logDebug("edit box (%f,%f), m9pic(%f,%f)", static_cast<double>(box->getPositionX()),
                  static_cast<double>(box->getPositionY()), static_cast<double>(bg.x),
                  static_cast<double>(bg.y));
    return true;
}

eng::EditBox* NameLayer::edit_box() const {
    return getChildByTag<eng::EditBox>(kEditBoxTag);
}

eng::Label* NameLayer::note() const {
    return getChildByTag<eng::Label>(kNoteTag);
}

const char* NameLayer::note_text(bool chinese) {
    return chinese ? "无法显示这个字符" : "Can't show that character";
}

bool NameLayer::keep_drawable(const eng::Label* label, std::string& utf8) {
    if (!label) return false;
    std::u32string cps;
    eng::text::decodeUtf8(utf8, cps);
    std::string kept;
    bool dropped = false;
    for (size_t i = 0; i < cps.size(); ++i) {
        // A joiner or a variation selector belongs to the characters beside it: it goes with them.
        const bool joins = cps[i] == 0x200D || (cps[i] >= 0xFE00 && cps[i] <= 0xFE0F);
        const bool orphan = joins && ((i > 0 && !label->canDraw(cps[i - 1])) ||
                                      (i + 1 < cps.size() && !label->canDraw(cps[i + 1])));
        if (label->canDraw(cps[i]) && !orphan) {
            kept += eng::text::encodeUtf8(cps[i]);
        } else {
            dropped = true;
        }
    }
    if (dropped) utf8 = std::move(kept);
    return dropped;
}

void NameLayer::show_note() {
    eng::Label* n = note();
    if (!n) return;
    n->setVisible(true);
    const float room =
        (text_room_ > 0.f ? text_room_ : getContentSize().width) - 2.f * eng::EditBox::kTextPadding;
    n->setScale(eng::Label::fitScale(n->getContentSize().width, room, kMinNoteScale));
    unschedule(kNoteTimer);
    scheduleOnce([this](float) { hide_note(); }, kNoteTimer, kNoteSeconds);
    fit_text();
}

void NameLayer::hide_note() {
    unschedule(kNoteTimer);
    eng::Label* n = note();
    if (!n || !n->isVisible()) return;
    n->setVisible(false);
    if (eng::EditBox* box = edit_box()) box->setText(box->getText());  // its labels show as they should again
    fit_text();
}

void NameLayer::set_text_room(float width) {
    text_room_ = width;
    setClippingChildren(width > 0.f);
    if (width > 0.f) setContentSize(eng::Size(width, getContentSize().height));
    fit_text();
}

bool NameLayer::is_blank(const std::string& utf8) {
    std::u32string cps;
    eng::text::decodeUtf8(utf8, cps);
    for (char32_t cp : cps) {
        if (!shows_nothing(cp)) return false;
    }
    return true;
}

void NameLayer::fit_text() {
    eng::EditBox* box = edit_box();
    if (!box) return;
    const float padding = eng::EditBox::kTextPadding;
    const float room = text_room_ - padding;
    const eng::Label* n = note();
    const bool noted = n && n->isVisible();
    for (eng::Label* label : {box->getTextLabel(), box->getPlaceholderLabel()}) {
        if (!label) continue;
        if (noted) label->setVisible(false);  // the note takes the field for its two seconds
        const float width = label->getContentSize().width;
        const float scale = text_room_ > 0.f ? eng::Label::fitScale(width, room, kMinTextScale) : 1.f;
        label->setScale(scale);
        // Cut at the room's end: while the name is typed its end shows, where new characters go.
        const float over = width * scale - room;
        const bool show_end = label == box->getTextLabel() && box->isEditing() && over > 0.f;
        label->setPositionX(show_end ? padding - over : padding);
    }
}

void NameLayer::editBoxEditingDidBegin(eng::EditBox*) {
    eng::logDebug("click");
    kept_name_ = GameDataManager::getInstance()->get_setted_name();
    hide_note();
    fit_text();
}

void NameLayer::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    eng::logDebug("text change=%s", text.c_str());
    std::string name = text;
    const bool dropped = box && keep_drawable(box->getTextLabel(), name);
    if (dropped) box->setText(name);  // the box does not tell its delegate of this
    GameDataManager::getInstance()->set_setted_name(is_blank(name) ? kept_name_ : name);
    if (dropped) {
        show_note();
    } else {
        hide_note();
        fit_text();
    }
}

void NameLayer::editBoxEditingDidEnd(eng::EditBox* box) {
    eng::logDebug("leave click");
    if (box && is_blank(box->getText())) {
        box->setText("");
        box->setPlaceHolder(kept_name_);
    }
    fit_text();
    GameDataManager::getInstance()->save();
}

void NameLayer::editBoxReturn(eng::EditBox*) {
    eng::logDebug("returned");
}
