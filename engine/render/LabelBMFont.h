#pragma once
// A label drawn from a bitmap font (.fnt and its page images): UTF-8 text, several lines with '\n',
// kerning, alignment, optional wrapping width. Its content size comes from the glyph metrics: the
// widest line by pen advance or ink, and the font's line height per line. Anchor (0.5, 0.5).
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/DrawList.h"
#include "engine/render/TextLayout.h"

namespace eng {

class LabelBMFont : public Node {
  public:
    LabelBMFont();
    /// A label of text in a .fnt font (found through FileUtils, cached). width > 0 wraps lines at
    /// that many design units. Null, with one log line naming the failing file, when the font or a
    /// page image is missing or malformed.
    static RefPtr<LabelBMFont> create(const std::string& text, const std::string& fntFile, float width = 0.f,
                                      TextHAlignment alignment = TextHAlignment::Left);
    virtual bool initWithString(const std::string& text, const std::string& fntFile, float width = 0.f,
                                TextHAlignment alignment = TextHAlignment::Left);
    /// Forgets the cached fonts (labels keep theirs).
    static void purgeCachedData() { BMFontConfiguration::purgeCache(); }

    /// Replaces the text (UTF-8) and lays it out again. Invalid UTF-8 is dropped with one log line;
    /// characters the font lacks are dropped with one log line each per font.
    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return text_; }
    /// Wrapping width in design units (0 = no wrapping).
    void setWidth(float width);
    [[nodiscard]] float getWidth() const { return width_; }
    /// How lines sit across the label.
    void setAlignment(TextHAlignment alignment);
    [[nodiscard]] TextHAlignment getAlignment() const { return align_; }
    /// Switches to another font file; false (logged, label unchanged) when it cannot load.
    bool setFntFile(const std::string& fntFile);
    [[nodiscard]] const std::string& getFntFile() const { return fntFile_; }
    /// The parsed font.
    [[nodiscard]] BMFontConfiguration* getConfiguration() const { return font_.get(); }
    /// The font's line height, design units.
    [[nodiscard]] float getLineHeight() const;
    /// Number of laid-out lines (0 for empty text).
    [[nodiscard]] int getStringNumLines() const { return lineCount_; }
    /// Number of glyph quads the label draws.
    [[nodiscard]] size_t getGlyphCount() const { return glyphs_.size(); }

    /// One quad per glyph with ink, from the font's page textures; colour times displayed opacity.
    void appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const override;
    [[nodiscard]] const char* getDescription() const override { return "LabelBMFont"; }

  private:
    struct GlyphQuad {
        Rect local;
        float u0, v0, u1, v1;
        const Texture* page;
    };
    void layout();

    RefPtr<BMFontConfiguration> font_;
    std::string text_;
    std::string fntFile_;
    float width_ = 0.f;
    TextHAlignment align_ = TextHAlignment::Left;
    std::vector<GlyphQuad> glyphs_;
    int lineCount_ = 0;
};

}  // namespace eng
