#pragma once
// Glyphs of one TrueType font at one size, rasterised with FreeType on first use into shared atlas
// textures (white, coverage in alpha). Labels of the same font file and size share one atlas.
//
// The cache keeps each atlas while someone holds it (a label holds its own). Screens choose their
// font sizes from the visible size when they are built, so each new shape of the screen brings new
// sizes: when the visible size changes (the director calls dropUnused), the atlases nobody holds any
// more are let go, all but the kKeptUnused most recently asked for. So the cache holds the atlases of
// the screens that exist, those made since the last change of shape (a warm-up's, rasterised ahead
// of the screen that will use them), and a few more for a shape the screen turns back to.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Texture.h"

namespace eng {

class FontAtlas : public Ref {
  public:
    /// Side of an atlas page in pixels (a glyph bigger than that gets a page of its own).
    static constexpr int kPageSize = 512;
    /// Side of an atlas's first shared page (its later ones are kPageSize).
    static constexpr int kFirstPageSize = 256;
    /// Largest font size accepted, in design units.
    static constexpr float kMaxFontSize = 1024.f;

    /// A glyph's metrics and where it sits in the atlas.
    struct Glyph {
        bool present = false;  ///< false: the font has no glyph for the character
        float advance = 0.f;   ///< pen advance, design units
        float left = 0.f;      ///< ink left edge from the pen position
        float top = 0.f;       ///< ink top edge above the baseline
        int width = 0;         ///< ink size in pixels (0 for blanks)
        int height = 0;
        int page = -1;     ///< atlas page (-1 when there is no ink)
        int x = 0, y = 0;  ///< ink position in the page, pixels, origin top-left
    };

    /// The shared atlas of a font file (found through FileUtils) at a size. Null, with one log line
    /// naming the file, when it is missing or not a font, or when the size is out of range.
    static RefPtr<FontAtlas> get(const std::string& fontFile, float fontSize);
    /// Forgets every cached font and atlas (labels keep theirs alive).
    static void purgeCache();
    /// How many atlases nobody holds dropUnused keeps by default: the most recently asked for.
    static constexpr size_t kKeptUnused = 8;
    /// Drops the cached atlases that nobody but the cache holds, except the `keepRecent` of them most
    /// recently asked for (get). An atlas still held stays, whatever its age. Returns how many went.
    static size_t dropUnused(size_t keepRecent = kKeptUnused);
    /// Atlases in the cache (held or not).
    [[nodiscard]] static size_t cachedAtlasCount();
    /// Atlas pages of the cached atlases.
    [[nodiscard]] static size_t cachedPageCount();

    /// The glyph of a character, rasterised on first use. A character the font lacks is logged once
    /// per atlas (naming the font and the character) and comes back with present = false.
    const Glyph& glyph(char32_t cp);
    /// Whether the font draws a character (the check logs nothing; a character it has is rasterised).
    [[nodiscard]] bool hasGlyph(char32_t cp);
    /// Kerning between two characters, design units.
    [[nodiscard]] float kerning(char32_t left, char32_t right) const;
    /// Baseline-to-baseline distance, design units.
    [[nodiscard]] float getLineHeight() const { return lineHeight_; }
    /// Height of the tallest ink above the baseline, design units.
    [[nodiscard]] float getAscender() const { return ascender_; }
    /// Atlas page textures.
    [[nodiscard]] Texture* getPage(int page) const;
    [[nodiscard]] size_t getPageCount() const { return pages_.size(); }
    /// Characters looked up so far (rasterised, or found blank or missing).
    [[nodiscard]] size_t getGlyphCount() const { return glyphs_.size(); }
    [[nodiscard]] const std::string& getFontFile() const { return fontFile_; }
    ~FontAtlas() override;

    struct Impl;

  private:
    FontAtlas() = default;
    bool place(int w, int h, int& page, int& x, int& y);

    std::unique_ptr<Impl> impl_;
    std::string fontFile_;
    float lineHeight_ = 0.f;
    float ascender_ = 0.f;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<RefPtr<Texture>> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // packing cursor in the last shared page
    int sharedPage_ = -1;                            // the page new small glyphs go to
    int sharedSide_ = 0;                             // its side in pixels
};

}  // namespace eng
