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

namespace {

constexpr const char* kFont = "fzy4jw.ttf";
// The box: this share of the visible width W wide, and as high as a 292 x 54 field that is 0.28 W wide.
constexpr float kBoxWidth = 0.22923977f;
constexpr float kBoxHeight = 0.28f * 54.f / 292.f;
// The font size is W over this, in whole units.
constexpr float kFontDivisor = 46.f;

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
    for (eng::Label* label : {box->getTextLabel(), box->getPlaceholderLabel()}) {
        if (!label) continue;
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
    fit_text();
}

void NameLayer::editBoxTextChanged(eng::EditBox*, const std::string& text) {
    eng::logDebug("text change=%s", text.c_str());
    GameDataManager::getInstance()->set_setted_name(is_blank(text) ? kept_name_ : text);
    fit_text();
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
