/*
 * Lays text out into quads that point into a bitmap font's page images, and emits them in the
 * node's colour. Changes to text, width, alignment or font go through layout(), which rebuilds the
 * quads, line count and content size together; appendQuads then only reads them. Quads keep plain
 * page pointers obtained from font_, so replacing the font has to be followed by a new layout, as
 * setFntFile does.
 */
#include "engine/render/LabelBMFont.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

LabelBMFont::LabelBMFont() {
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

RefPtr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                        TextHAlignment alignment) {
    RefPtr<LabelBMFont> l(new LabelBMFont());
    // The RefPtr already owns the label, so a failed init drops it here.
    return l->initWithString(text, fntFile, width, alignment) ? l : nullptr;
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment) {
    font_ = BMFontConfiguration::create(fntFile);  // logs what failed
    if (!font_) return false;
    fntFile_ = fntFile;
    text_ = text;
    // A negative width counts as 0, which means no wrapping.
    width_ = std::max(0.f, width);
    align_ = alignment;
    layout();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void LabelBMFont::setWidth(float width) {
    width_ = std::max(0.f, width);
    layout();
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    align_ = alignment;
    layout();
}

bool LabelBMFont::setFntFile(const std::string& fntFile) {
    // Loaded into a local first: on failure font_, fntFile_ and the quads still match one another.
    RefPtr<BMFontConfiguration> font = BMFontConfiguration::create(fntFile);
    if (!font) return false;
    font_ = font;
    fntFile_ = fntFile;
    layout();
    return true;
}

float LabelBMFont::getLineHeight() const {
    return font_ ? static_cast<float>(font_->getLineHeight()) : 0.f;
}

void LabelBMFont::layout() {
    glyphs_.clear();
    lineCount_ = 0;
    if (!font_) return;
    const BMFontConfiguration& font = *font_;
    std::u32string chars;
    if (size_t bad = text::decodeUtf8(text_, chars)) {
        log("label in %s: %zu byte(s) of invalid UTF-8 skipped", fntFile_.c_str(), bad);
    }
    std::vector<text::Line> lines = text::breakLines(
        chars,
        [&](char32_t cp) -> std::optional<float> {
            const BMFontConfiguration::Glyph* g = font.getGlyph(cp);
            if (!g) {
                // The lookup can meet the same character many times; noteMissing lets the log line
                // through once per font.
                if (font.noteMissing(cp)) {
                    log("bitmap font %s has no glyph for U+%04X \"%s\"; skipped", fntFile_.c_str(),
                        static_cast<unsigned>(cp), text::encodeUtf8(cp).c_str());
                }
                return std::nullopt;
            }
            return static_cast<float>(g->xAdvance);
        },
        [&](char32_t a, char32_t b) { return static_cast<float>(font.getKerning(a, b)); }, width_);
    lineCount_ = static_cast<int>(lines.size());

    float textWidth = 0.f;
    for (const text::Line& line : lines) {
        float w = line.width;
        for (const text::PlacedGlyph& pg : line.glyphs) {
            const BMFontConfiguration::Glyph* g = font.getGlyph(pg.cp);
            // Ink may reach past the pen advance: a glyph at x 40 with offset 2 and width 10 needs
            // 52 units. No null test on g is needed, because characters without a glyph were
            // refused above and are not placed.
            if (g->width > 0) w = std::max(w, pg.x + static_cast<float>(g->xOffset + g->width));
        }
        textWidth = std::max(textWidth, w);
    }
    const float lineHeight = static_cast<float>(font.getLineHeight());
    const float width = width_ > 0.f ? width_ : textWidth;
    // There is no fixed height here, so the block always fills the content box and needs no
    // vertical alignment.
    const float height = lineHeight * static_cast<float>(lines.size());
    setContentSize(Size(width, height));

    for (size_t i = 0; i < lines.size(); ++i) {
        const text::Line& line = lines[i];
        // Lines run downward from the top in y-up space: two lines of 32 give a height of 64 and
        // line tops at 64 and 32.
        const float lineTop = height - lineHeight * static_cast<float>(i);
        // Alignment uses the line's pen advance, not its ink, so an overhanging last glyph does
        // not shift the line.
        const float startX = align_ == TextHAlignment::Left     ? 0.f
                             : align_ == TextHAlignment::Center ? (width - line.width) * 0.5f
                                                                : width - line.width;
        for (const text::PlacedGlyph& pg : line.glyphs) {
            const BMFontConfiguration::Glyph* g = font.getGlyph(pg.cp);
            const Texture* page = font.getPageTexture(g->page);
            // Glyphs without ink, such as spaces, draw nothing, but their advance already moved
            // the glyphs after them.
            if (g->width <= 0 || g->height <= 0 || !page) continue;
            const float pw = static_cast<float>(page->getPixelsWide()),
                        ph = static_cast<float>(page->getPixelsHigh());
            const auto gw = static_cast<float>(g->width), gh = static_cast<float>(g->height);
            // The font's y offset is measured down from the line top: with top 64, offset 5 and
            // height 20, the rectangle spans 39 to 59.
            const float top = lineTop - static_cast<float>(g->yOffset);
            glyphs_.push_back({Rect(startX + pg.x + static_cast<float>(g->xOffset), top - gh, gw, gh),
                               static_cast<float>(g->x) / pw, static_cast<float>(g->y) / ph,
                               static_cast<float>(g->x + g->width) / pw,
                               static_cast<float>(g->y + g->height) / ph, page});
        }
    }
}

void LabelBMFont::appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const {
    if (displayedOpacity == 0) return;
    const Color3B& c = getColor();
    // The glyph image carries its own alpha; the vertex alpha is just the displayed opacity.
    const Color4B color{c.r, c.g, c.b, displayedOpacity};
    for (const GlyphQuad& q : glyphs_) {
        appendRectQuad(out, q.page, BlendMode::Alpha, world, q.local, q.u0, q.v0, q.u1, q.v1, false, color);
    }
}

}  // namespace eng
