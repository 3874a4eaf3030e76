/*
 * Lays UTF-8 text out into positioned glyph quads cut from font atlas pages, and emits them tinted
 * at draw time. The setters for text, box and alignment store their value and then run layout(),
 * which rebuilds the quads, counts and content size from the stored fields; appendQuads only reads
 * that result. A font must have been loaded by initWithTTF first, since layout() leaves the label
 * empty without an atlas. Quads hold plain page pointers obtained from atlas_, so they belong to
 * that atlas and no other.
 */
#include "engine/render/Label.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

Label::Label() {
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

RefPtr<Label> Label::create(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // Owned by a RefPtr before init runs, so a failed init lets go of the label on return.
    RefPtr<Label> l(new Label());
    return l->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment) ? l : nullptr;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    atlas_ = FontAtlas::get(fontFile, fontSize);  // logs a missing or broken font
    if (!atlas_) return false;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    // Negative sizes become 0, which layout() reads as "fit the text".
    dimensions_ = Size(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    hAlign_ = hAlignment;
    vAlign_ = vAlignment;
    text_ = text;
    layout();
    return true;
}

void Label::setString(const std::string& text) {
    // Unchanged text keeps its quads and does not log its invalid bytes a second time.
    if (text == text_) return;
    text_ = text;
    layout();
}

float Label::fitScale(float width, float room, float minScale) {
    // A zero width passes here too, so the division below never sees one.
    if (room <= 0.f || width <= room) return 1.f;
    // With minScale 0.5, a width of 300 in a room of 200 gives 0.67; in a room of 100 it gives
    // 0.5, not 0.33, and the text still overflows.
    return std::max(room / width, minScale);
}

// Measures by content width, which follows the text only while dimensions_.width is 0; a fixed
// width is reported whatever the text.
bool Label::fitToWidth(const std::string& text, float room, float minScale) {
    setString(text);
    const float scale = fitScale(getContentSize().width, room, minScale);
    // The scale stays as set here during the cutting below, so room 100 at scale 0.5 leaves space
    // for 200 units of unscaled text.
    setScale(scale);
    if (room <= 0.f || getContentSize().width * scale <= room) return false;
    // Still too wide at the smallest scale: drop whole characters from the end until it fits.
    std::u32string cps;
    text::decodeUtf8(text, cps);
    while (!cps.empty()) {
        cps.pop_back();
        std::string cut;
        // Rebuilt from whole code points, so a multi-byte character is never split.
        for (char32_t cp : cps) cut += text::encodeUtf8(cp);
        setString(cut);
        if (getContentSize().width * scale <= room) break;
    }
    return true;
}

void Label::setDimensions(const Size& dimensions) {
    dimensions_ = Size(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    layout();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    hAlign_ = a;
    layout();
}

void Label::setVerticalAlignment(TextVAlignment a) {
    vAlign_ = a;
    layout();
}

float Label::getLineHeight() const {
    return atlas_ ? atlas_->getLineHeight() : 0.f;
}

void Label::layout() {
    glyphs_.clear();
    lineCount_ = 0;
    missingGlyphs_ = 0;
    if (!atlas_) return;
    std::u32string chars;
    if (size_t bad = text::decodeUtf8(text_, chars)) {
        log("label in %s: %zu byte(s) of invalid UTF-8 skipped", fontFile_.c_str(), bad);
    }
    FontAtlas& atlas = *atlas_;
    for (const char32_t cp : chars) {
        if (cp != U'\n' && !atlas.glyph(cp).present) ++missingGlyphs_;
    }
    // The callbacks supply the font's metrics; nullopt marks a character the font lacks, which
    // gets no place in a line.
    std::vector<text::Line> lines = text::breakLines(
        chars,
        [&](char32_t cp) -> std::optional<float> {
            const FontAtlas::Glyph& g = atlas.glyph(cp);
            if (!g.present) return std::nullopt;
            return g.advance;
        },
        [&](char32_t a, char32_t b) { return atlas.kerning(a, b); }, dimensions_.width);
    lineCount_ = static_cast<int>(lines.size());

    // The text's extent: pen advance or ink, whichever reaches further right; one line height a line.
    float textWidth = 0.f;
    // Ink can pass the pen: a glyph at x 20 with left 1 and width 12 reaches 33 even if the line's
    // advance is 30, so the width becomes 33.
    for (const text::Line& line : lines) {
        float w = line.width;
        for (const text::PlacedGlyph& pg : line.glyphs) {
            const FontAtlas::Glyph& g = atlas.glyph(pg.cp);
            if (g.width > 0) w = std::max(w, pg.x + g.left + static_cast<float>(g.width));
        }
        textWidth = std::max(textWidth, w);
    }
    const float lineHeight = atlas.getLineHeight();
    const float textHeight = lineHeight * static_cast<float>(lines.size());
    const float width = dimensions_.width > 0.f ? dimensions_.width : textWidth;
    const float height = dimensions_.height > 0.f ? dimensions_.height : textHeight;
    setContentSize(Size(width, height));

    // The y axis points up, and top is the upper edge of the text block. For a box 100 high and
    // text 40 high it is 100, 70 or 40 for top, centre and bottom.
    const float top = vAlign_ == TextVAlignment::Top      ? height
                      : vAlign_ == TextVAlignment::Center ? (height + textHeight) * 0.5f
                                                          : textHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        const text::Line& line = lines[i];
        const float baseline = top - atlas.getAscender() - lineHeight * static_cast<float>(i);
        const float startX = hAlign_ == TextHAlignment::Left     ? 0.f
                             : hAlign_ == TextHAlignment::Center ? (width - line.width) * 0.5f
                                                                 : width - line.width;
        for (const text::PlacedGlyph& pg : line.glyphs) {
            const FontAtlas::Glyph& g = atlas.glyph(pg.cp);
            const Texture* page = atlas.getPage(g.page);
            // Blanks have an advance but no ink; their space is already in the later glyphs' x, so
            // skipping them shifts nothing.
            if (g.width <= 0 || g.height <= 0 || !page) continue;
            const float pw = static_cast<float>(page->getPixelsWide()),
                        ph = static_cast<float>(page->getPixelsHigh());
            const auto gw = static_cast<float>(g.width), gh = static_cast<float>(g.height);
            // The rectangle starts at its lower-left corner: a glyph 15 high with top 12 hangs 3
            // below the baseline. Texture coordinates are page pixels divided by the page size.
            glyphs_.push_back({Rect(startX + pg.x + g.left, baseline + g.top - gh, gw, gh),
                               static_cast<float>(g.x) / pw, static_cast<float>(g.y) / ph,
                               static_cast<float>(g.x + g.width) / pw,
                               static_cast<float>(g.y + g.height) / ph, page});
        }
    }
}

void Label::appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const {
    if (displayedOpacity == 0 || textColor_.a == 0) return;
    const Color3B& c = getColor();
    // Products are computed as int, so they cannot overflow a byte before the division; 255 leaves
    // a channel unchanged and fractions are cut off, as 200 * 128 / 255 gives 100.
    const Color4B color{static_cast<uint8_t>(textColor_.r * c.r / 255),
                        static_cast<uint8_t>(textColor_.g * c.g / 255),
                        static_cast<uint8_t>(textColor_.b * c.b / 255),
                        static_cast<uint8_t>(textColor_.a * displayedOpacity / 255)};
    for (const GlyphQuad& q : glyphs_) {
        appendRectQuad(out, q.page, BlendMode::Alpha, world, q.local, q.u0, q.v0, q.u1, q.v1, false, color);
    }
}

}  // namespace eng
