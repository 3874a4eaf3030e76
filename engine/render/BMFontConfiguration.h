#pragma once
// A bitmap font in the text .fnt format: info, common, page, chars/char and kernings/kerning lines.
// Parsed fonts are cached by file; their page images load through the texture cache.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

class BMFontConfiguration : public Ref {
  public:
    /// Largest coordinate, size or offset accepted in a font file, in pixels.
    static constexpr int kMaxCoordinate = 65536;

    /// One character of the font (pixels; origin top-left of its page).
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int xOffset = 0;  ///< from the pen position to the ink's left edge
        int yOffset = 0;  ///< from the line's top down to the ink's top edge
        int xAdvance = 0;
        int page = 0;
    };

    /// The font of a .fnt file (found through FileUtils) with its page images loaded (they sit beside
    /// it). Cached by file. Null, with one log line naming the file that failed, when the font file is
    /// missing or malformed or a page image cannot load or is smaller than the glyphs need.
    static RefPtr<BMFontConfiguration> create(const std::string& fntFile);
    /// Parses .fnt text without loading pages. Null, with one log line naming nameForLogs (and the
    /// line number) when it is malformed; a page file that is not a plain name beside the font (an
    /// absolute path, a ".." part, a control character) makes it malformed.
    static RefPtr<BMFontConfiguration> parse(std::string_view text, const std::string& nameForLogs);
    /// Forgets every cached font (labels keep theirs).
    static void purgeCache();

    /// The glyph of a character, or null.
    [[nodiscard]] const Glyph* getGlyph(char32_t cp) const;
    /// Kerning amount between two characters (0 when none).
    [[nodiscard]] int getKerning(char32_t left, char32_t right) const;
    /// Every character of the font, by code point.
    [[nodiscard]] const std::unordered_map<char32_t, Glyph>& getGlyphs() const { return glyphs_; }
    /// Every kerning amount, by pair: the left code point in the upper 32 bits, the right one below.
    [[nodiscard]] const std::unordered_map<uint64_t, int>& getKernings() const { return kernings_; }
    /// Width and height of the pages the file gives (0: not given), pixels.
    [[nodiscard]] int getScaleW() const { return scaleW_; }
    [[nodiscard]] int getScaleH() const { return scaleH_; }
    /// True the first time a missing character is reported for this font (callers log it once).
    bool noteMissing(char32_t cp) const { return reportedMissing_.insert(cp).second; }

    /// Distance between lines, pixels.
    [[nodiscard]] int getLineHeight() const { return lineHeight_; }
    /// Baseline below the line's top, pixels.
    [[nodiscard]] int getBase() const { return base_; }
    /// Face name from the info line (may be empty).
    [[nodiscard]] const std::string& getFaceName() const { return faceName_; }
    /// Page image files, by page id, as the font names them.
    [[nodiscard]] const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    /// Page textures, by page id (empty for a font made by parse()).
    [[nodiscard]] Texture* getPageTexture(int page) const;
    /// Number of characters.
    [[nodiscard]] size_t getGlyphCount() const { return glyphs_.size(); }
    /// The .fnt file as given (or the name given to parse()).
    [[nodiscard]] const std::string& getFileName() const { return fileName_; }

  private:
    BMFontConfiguration() = default;
    static uint64_t pairKey(char32_t a, char32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

    std::string fileName_;
    std::string faceName_;
    int lineHeight_ = 0;
    int base_ = 0;
    int scaleW_ = 0, scaleH_ = 0;
    std::vector<std::string> pageFiles_;
    std::vector<RefPtr<Texture>> pages_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, int> kernings_;
    mutable std::unordered_set<char32_t> reportedMissing_;
};

}  // namespace eng
