#pragma once
// A text label drawn from a TrueType font (FreeType): UTF-8 text, CJK included, several lines with
// '\n', a fill colour. Its content size is the real extent of the text: as wide as the widest line
// and one line height per line (a fixed width wraps the text, a fixed height places the block).
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/DrawList.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"

namespace eng {

class Label : public Node {
  public:
    Label();
    /// A label of text in a font file (found through FileUtils) at fontSize design units. With a
    /// dimensions width the text wraps inside it; with a height the block sits by vAlignment. Null,
    /// with one log line naming the font, when the font cannot be used.
    static RefPtr<Label> create(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(),
                                TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    virtual bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                             const Size& dimensions = Size(),
                             TextHAlignment hAlignment = TextHAlignment::Left,
                             TextVAlignment vAlignment = TextVAlignment::Top);
    /// Forgets the cached fonts and glyph atlases (labels keep theirs).
    static void purgeCachedData() { FontAtlas::purgeCache(); }

    /// Replaces the text (UTF-8) and lays it out again. Invalid UTF-8 is dropped with one log line;
    /// characters the font lacks are dropped with one log line each per font and size.
    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return text_; }
    /// Scale at which a text `width` wide fits in `room`: 1 when it fits (or room is 0 or less),
    /// otherwise room / width, but never below minScale.
    [[nodiscard]] static float fitScale(float width, float room, float minScale);
    /// Fits the text in `room` design units across (in the parent's units): the label is drawn
    /// smaller, down to minScale (scale by fitScale), and a text still too wide is cut at a character
    /// boundary, keeping its start, until it fits. A text that fits keeps scale 1 and is not touched.
    /// Returns whether the text was cut.
    bool fitToWidth(const std::string& text, float room, float minScale);
    /// Fill colour of the glyphs (with alpha); multiplied by the node colour and opacity.
    void setTextColor(const Color4B& color) { textColor_ = color; }
    [[nodiscard]] const Color4B& getTextColor() const { return textColor_; }
    /// Fixed box: width > 0 wraps lines at it, height > 0 fixes the height (0 = fit the text).
    void setDimensions(const Size& dimensions);
    [[nodiscard]] const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment a);
    [[nodiscard]] TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment a);
    [[nodiscard]] TextVAlignment getVerticalAlignment() const { return vAlign_; }

    /// The font file as given.
    [[nodiscard]] const std::string& getFontName() const { return fontFile_; }
    /// The font size, design units.
    [[nodiscard]] float getFontSize() const { return fontSize_; }
    /// Baseline-to-baseline distance, design units.
    [[nodiscard]] float getLineHeight() const;
    /// Number of laid-out lines (0 for empty text).
    [[nodiscard]] int getStringNumLines() const { return lineCount_; }
    /// Number of glyph quads the label draws (blanks draw none).
    [[nodiscard]] size_t getGlyphCount() const { return glyphs_.size(); }
    /// Characters of the text the font has no glyph for, which are not drawn (line breaks aside).
    [[nodiscard]] size_t getMissingGlyphCount() const { return missingGlyphs_; }
    /// Whether the label's font draws a character (false without a font). Logs nothing.
    [[nodiscard]] bool canDraw(char32_t cp) const { return atlas_ && atlas_->hasGlyph(cp); }

    /// One quad per visible glyph, from the glyph atlas pages.
    void appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const override;
    [[nodiscard]] const char* getDescription() const override { return "Label"; }

  private:
    struct GlyphQuad {
        Rect local;
        float u0, v0, u1, v1;
        const Texture* page;
    };
    void layout();

    RefPtr<FontAtlas> atlas_;
    std::string text_;
    std::string fontFile_;
    float fontSize_ = 0.f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_{255, 255, 255, 255};
    std::vector<GlyphQuad> glyphs_;
    int lineCount_ = 0;
    size_t missingGlyphs_ = 0;
};

}  // namespace eng
