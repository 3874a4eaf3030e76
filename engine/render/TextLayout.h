#pragma once
// Text pieces shared by the labels: alignment, UTF-8 decoding and greedy line breaking.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// Where lines sit across the label.
enum class TextHAlignment : uint8_t { Left, Center, Right };
/// Where the block of lines sits in a label taller than its text.
enum class TextVAlignment : uint8_t { Top, Center, Bottom };

namespace text {

/// Decodes UTF-8 into code points. Malformed bytes (bad lead or continuation bytes, overlong forms,
/// surrogates, values past U+10FFFF, a cut-off sequence) are dropped; returns how many were dropped.
size_t decodeUtf8(std::string_view utf8, std::u32string& out);
/// Encodes one code point as UTF-8.
[[nodiscard]] std::string encodeUtf8(char32_t cp);
/// True for characters that a line may break before and after on their own (CJK ideographs, kana,
/// hangul, full-width forms and CJK punctuation).
[[nodiscard]] bool isBreakableAlone(char32_t cp);

/// One laid-out glyph: its character and where its pen position is on the line (design units).
struct PlacedGlyph {
    char32_t cp = 0;
    float x = 0.f;
};

/// One line: its glyphs in order and the pen position after the last one.
struct Line {
    std::vector<PlacedGlyph> glyphs;
    float width = 0.f;
};

/// Advance of a character, or empty when the font has no glyph for it (the character is dropped).
using AdvanceFn = std::function<std::optional<float>(char32_t)>;
/// Kerning to add between two characters (negative pulls them together).
using KerningFn = std::function<float(char32_t left, char32_t right)>;

/// Lays code points out into lines: '\n' ends a line, '\r' and other control characters are ignored.
/// With maxWidth > 0 lines also wrap before the word (or lone CJK character) that would pass it; the
/// blanks at a wrap are dropped, and a word longer than a line is cut between characters.
[[nodiscard]] std::vector<Line> breakLines(const std::u32string& text, const AdvanceFn& advance,
                                           const KerningFn& kerning, float maxWidth);

}  // namespace text
}  // namespace eng
