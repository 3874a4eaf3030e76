#include "engine/ui/EditBox.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Scale9Sprite.h"

namespace eng {

namespace {

// The C0 and C1 controls and DEL, and the bidirectional formatting characters: the Arabic letter
// mark, the left-to-right and right-to-left marks, the embeddings and overrides, and the isolates.
// Any of the latter would turn the text around it (a name drawn backwards, a score shown inside it).
bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Characters that belong to the character before them: the combining marks of the scripts the game
// may meet, the medial vowels and final consonants of Hangul jamo, the zero-width joiners, the
// variation selectors, the emoji skin tones and the tag characters. Sorted, first and last of each.
constexpr char32_t kExtenders[][2] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A},   {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0900, 0x0903},
    {0x093A, 0x093C}, {0x093E, 0x094F}, {0x0951, 0x0957},   {0x0962, 0x0963},   {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1160, 0x11FF},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
    {0x200C, 0x200D}, {0x20D0, 0x20FF}, {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFF9E, 0xFF9F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

bool isExtender(char32_t cp) {
    const auto* it = std::lower_bound(std::begin(kExtenders), std::end(kExtenders), cp,
                                      [](const char32_t(&range)[2], char32_t c) { return range[1] < c; });
    return it != std::end(kExtenders) && (*it)[0] <= cp;
}

constexpr char32_t kJoiner = 0x200D;

/// Where the cluster that starts at `start` ends (one past its last character): a character joins the
/// cluster of the one before it when it is a mark (or the like), or follows a joiner. The one rule
/// for clusters: the cut of a text and the backspace both go by it.
size_t clusterEnd(const std::u32string& cps, size_t start) {
    size_t end = start + 1;
    while (end < cps.size() && (isExtender(cps[end]) || cps[end - 1] == kJoiner)) ++end;
    return end;
}

/// The last code point of valid UTF-8, 0 for an empty text.
char32_t lastChar(const std::string& utf8) {
    if (utf8.empty()) return 0;
    size_t start = utf8.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
    std::u32string cps;
    if (text::decodeUtf8(utf8.substr(start), cps) != 0 || cps.empty()) return 0;
    return cps.back();
}

/// Number of code points in valid UTF-8 (every byte that is not a continuation byte starts one).
size_t countChars(const std::string& utf8) {
    size_t n = 0;
    for (const char byte : utf8) n += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return n;
}

}  // namespace

EditBox::EditBox() {
    setAnchorPoint({0.5f, 0.5f});
}

EditBox::~EditBox() = default;

RefPtr<EditBox> EditBox::create(const Size& size, Scale9Sprite* background) {
    RefPtr<Scale9Sprite> hold(background);
    RefPtr<EditBox> box(new EditBox());
    if (!box->initWithSizeAndBackgroundSprite(size, background)) return nullptr;
    return box;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background) {
    if (size.width < 0.f || size.height < 0.f) {
        log("EditBox: negative size %.1fx%.1f refused", size.width, size.height);
        return false;
    }
    RefPtr<Scale9Sprite> bg(background);
    if (!bg) bg = Scale9Sprite::create();
    if (bg->getParent()) {
        log("EditBox: background already has a parent; using an empty one");
        bg = Scale9Sprite::create();
    }
    if (background_) removeChild(background_, true);
    background_ = bg.get();
    bg->setAnchorPoint({0.f, 0.f});
    bg->setPosition(0.f, 0.f);
    addChild(bg, -1);
    setContentSize(size);
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (background_) background_->setContentSize(size);
    layoutLabels();
}

// ---- text ----

bool EditBox::cleanText(const std::string& in, size_t roomChars, std::string& out, char32_t after) {
    std::u32string decoded;
    if (text::decodeUtf8(in, decoded) != 0) return false;
    std::u32string cps;
    for (char32_t cp : decoded)
        if (!isControl(cp)) cps += cp;
    // With nothing before the text, marks at its start have no letter: they are left out.
    size_t start = 0;
    if (after == 0)
        while (start < cps.size() && isExtender(cps[start])) ++start;
    out.clear();
    size_t taken = 0;
    while (start < cps.size()) {
        const size_t end = clusterEnd(cps, start);
        const size_t size = end - start;
        if (size > roomChars - taken) break;  // a cluster is kept whole or not at all
        for (size_t k = start; k < end; ++k) out += text::encodeUtf8(cps[k]);
        taken += size;
        start = end;
    }
    return true;
}

size_t EditBox::getTextLength() const {
    return countChars(text_);
}

void EditBox::setText(const std::string& utf8) {
    std::string cleaned;
    size_t room = maxLength_ > 0 ? static_cast<size_t>(maxLength_) : std::string::npos;
    if (!cleanText(utf8, room, cleaned)) {
        log("EditBox: text is not valid UTF-8; kept the old text");
        return;
    }
    text_ = std::move(cleaned);
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& utf8) {
    std::string cleaned;
    if (!cleanText(utf8, std::string::npos, cleaned)) {
        log("EditBox: placeholder is not valid UTF-8; kept the old one");
        return;
    }
    placeholder_ = std::move(cleaned);
    refreshLabels();
}

void EditBox::setMaxLength(int characters) {
    maxLength_ = characters;
    if (maxLength_ > 0 && countChars(text_) > static_cast<size_t>(maxLength_)) setText(text_);
}

void EditBox::insertText(const std::string& utf8) {
    if (!editing_) return;
    size_t have = countChars(text_);
    size_t room = std::string::npos;
    if (maxLength_ > 0)
        room = have >= static_cast<size_t>(maxLength_) ? 0 : static_cast<size_t>(maxLength_) - have;
    std::string cleaned;
    if (!cleanText(utf8, room, cleaned, lastChar(text_))) {
        log("EditBox: typed text is not valid UTF-8; ignored");
        return;
    }
    if (cleaned.empty()) return;
    text_ += cleaned;
    refreshLabels();
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    // The whole last cluster goes: a letter with its marks, or characters joined by U+200D, in one
    // press, so that no mark is left over without its letter. Clusters are found from the start, as
    // the cut finds them (the text holds only what cleanText kept).
    std::u32string cps;
    (void)text::decodeUtf8(text_, cps);
    size_t last = 0;
    for (size_t start = 0; start < cps.size(); start = clusterEnd(cps, start)) last = start;
    std::string kept;
    for (size_t k = 0; k < last; ++k) kept += text::encodeUtf8(cps[k]);
    text_ = std::move(kept);
    refreshLabels();
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

// ---- look ----

void EditBox::setFont(const std::string& fontFile, float fontSize) {
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    rebuildLabels();
}

void EditBox::setPlaceholderFont(const std::string& fontFile, float fontSize) {
    placeholderFontFile_ = fontFile;
    placeholderFontSize_ = fontSize;
    rebuildLabels();
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    refreshLabels();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    refreshLabels();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refreshLabels();
}

void EditBox::rebuildLabels() {
    for (Label** l : {&textLabel_, &placeholderLabel_}) {
        if (*l) removeChild(*l, true);
        *l = nullptr;
    }
    if (fontFile_.empty() || !(fontSize_ > 0.f) || fontFile_ == failedFont_) return;
    RefPtr<Label> text = Label::create("", fontFile_, fontSize_);  // logs a font that cannot load
    if (text) {
        textLabel_ = text.get();
        addChild(text, 1);
    } else {
        failedFont_ = fontFile_;
    }
    const std::string& phFont = placeholderFontFile_.empty() ? fontFile_ : placeholderFontFile_;
    float phSize = placeholderFontSize_ > 0.f ? placeholderFontSize_ : fontSize_;
    RefPtr<Label> ph;
    if (phFont != fontFile_ || text) ph = Label::create("", phFont, phSize);  // the same bad font logs once
    if (ph) {
        placeholderLabel_ = ph.get();
        addChild(ph, 1);
    }
    refreshLabels();
}

void EditBox::refreshLabels() {
    if (textLabel_) {
        textLabel_->setString(inputFlag_ == InputFlag::PASSWORD ? std::string(countChars(text_), '*')
                                                                : text_);
        textLabel_->setTextColor(Color4B{fontColor_.r, fontColor_.g, fontColor_.b, 255});
        textLabel_->setVisible(!text_.empty());
    }
    if (placeholderLabel_) {
        placeholderLabel_->setString(placeholder_);
        placeholderLabel_->setTextColor(
            Color4B{placeholderColor_.r, placeholderColor_.g, placeholderColor_.b, 255});
        placeholderLabel_->setVisible(text_.empty());
    }
    layoutLabels();
}

void EditBox::layoutLabels() {
    Vec2 at(kTextPadding, getContentSize().height * 0.5f);
    for (Label* l : {textLabel_, placeholderLabel_}) {
        if (!l) continue;
        l->setAnchorPoint({0.f, 0.5f});
        l->setPosition(at);
    }
}

// ---- editing ----

bool EditBox::attachWithIME() {
    if (editing_) return true;
    if (!enabled_ || !isRunning()) return false;
    RefPtr<EditBox> keep(this);
    editing_ = true;
    KeyboardRequest request;
    request.mode = inputMode_;
    request.returnKey = returnType_;
    request.password = inputFlag_ == InputFlag::PASSWORD;
    TextInput::attach(this, request);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
    return true;
}

void EditBox::endEditing(bool returned) {
    if (!editing_) return;
    RefPtr<EditBox> keep(this);
    editing_ = false;
    TextInput::detach(this);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    if (returned && delegate_) delegate_->editBoxReturn(this);
}

void EditBox::detachWithIME() {
    endEditing(false);
}

void EditBox::returnKey() {
    endEditing(true);
}

void EditBox::keyboardLost() {
    endEditing(false);
}

void EditBox::setEnabled(bool on) {
    enabled_ = on;
    if (!on) detachWithIME();
}

void EditBox::focusEntered(FocusSource source) {
    if (source == FocusSource::Keyboard) attachWithIME();
}

// ---- touch ----

void EditBox::setTouchPriority(int priority) {
    if (priority == priority_) return;
    priority_ = priority;
    if (registered_)
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, priority_, true);
}

void EditBox::onEnter() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, priority_, true);
    registered_ = true;
    Node::onEnter();
    joinFocus();
}

void EditBox::onExit() {
    leaveFocus();
    touchDown_ = false;
    detachWithIME();
    if (registered_) {
        if (Director* d = Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
        registered_ = false;
    }
    Node::onExit();
}

bool EditBox::isShown() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

bool EditBox::containsWorldPoint(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

bool EditBox::onTouchBegan(Touch* touch) {
    if (!enabled_ || !isRunning() || !isShown()) return false;
    if (!containsWorldPoint(touch->getLocation())) {
        detachWithIME();  // a touch elsewhere ends the editing
        return false;
    }
    touchDown_ = true;
    return true;
}

void EditBox::onTouchEnded(Touch* touch) {
    if (!touchDown_) return;
    touchDown_ = false;
    if (containsWorldPoint(touch->getLocation())) attachWithIME();
}

}  // namespace eng
