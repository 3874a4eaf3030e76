/*
 * Checks the text steps below the labels without a font or a texture: bytes decoded to code
 * points, then code points broken into lines. breakLines learns about the font only through an
 * advance and a kerning callback, so a made-up font with round numbers stands in for a real one.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/render/TextLayout.h"

using namespace eng;
using namespace eng::text;

// The result counts dropped bytes, not bad sequences: an encoded surrogate counts 3.
TEST(LabelTextLayout, Utf8DecodingDropsMalformedBytes) {
    struct Case {
        std::string bytes;
        std::u32string chars;
        size_t dropped;
    };
    // Octal escapes are used where a hex digit such as b or A follows, since a hex escape would
    // swallow it.
    const Case cases[] = {
        {"abc", U"abc", 0},
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"\u00E9\u4E2D\U0001F600", 0},
        {"a\200b", U"ab", 1},                  // stray continuation byte
        {"\xC0\x80", U"", 2},                  // overlong NUL: C0 is never a lead byte
        {"\xE0\x80\x80z", U"z", 3},            // overlong three-byte form
        {"\xED\xA0\x80", U"", 3},              // a surrogate
        {"\xF4\x90\x80\x80", U"", 4},          // past U+10FFFF
        {"\xF5\x80", U"", 2},                  // lead byte no form uses, then a stray continuation
        {"x\xE4\xB8", U"x", 2},                // cut off at the end
        {"\344A\344\270\255", U"A\u4E2D", 1},  // cut short by an ASCII byte, which is kept
        {"", U"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::u32string out;
        EXPECT_EQ(decodeUtf8(c.bytes, out), c.dropped);
        EXPECT_EQ(out, c.chars);
    }
    // One code point for each UTF-8 length, from one byte to four, must survive the round trip.
    for (char32_t cp : {U'a', U'\u00E9', U'\u4E2D', U'\U0001F600'}) {
        std::u32string back;
        EXPECT_EQ(decodeUtf8(encodeUtf8(cp), back), 0u);
        EXPECT_EQ(back, std::u32string(1, cp));
    }
}

namespace {

// A monospace font of advance 10 that lacks '#', with "AV" kerned by -2.
const AdvanceFn kAdvance = [](char32_t cp) -> std::optional<float> {
    // No advance means no glyph: the character is left out and takes no width, so "a#b" measures
    // 20.
    if (cp == U'#') return std::nullopt;
    return 10.f;
};
const KerningFn kKerning = [](char32_t a, char32_t b) { return a == U'A' && b == U'V' ? -2.f : 0.f; };

// Keeps only the characters placed, so dropped ones and blanks swallowed at a break show as
// missing.
std::vector<std::u32string> lineTexts(const std::vector<Line>& lines) {
    std::vector<std::u32string> out;
    for (const Line& l : lines) {
        std::u32string s;
        for (const PlacedGlyph& g : l.glyphs) s.push_back(g.cp);
        out.push_back(s);
    }
    return out;
}

}  // namespace

TEST(LabelTextLayout, LinesWrapsAndWidths) {
    struct Case {
        std::u32string text;
        float maxWidth;
        std::vector<std::u32string> lines;
        std::vector<float> widths;
    };
    // A maxWidth of 0 means no wrapping. "aa bb" fills 50 exactly and stays whole; at 35 it
    // breaks, and the blank at the break counts for neither line. A word without blanks breaks
    // before the glyph that would pass the limit, so "abc" ends at 30. Carriage return and tab are
    // dropped by breakLines itself, as the advance callback would give them 10.
    const Case cases[] = {
        {U"", 0, {}, {}},
        {U"ab\ncd", 0, {U"ab", U"cd"}, {20, 20}},
        {U"\n", 0, {U"", U""}, {0, 0}},
        {U"AVA", 0, {U"AVA"}, {28}},
        {U"a#b", 0, {U"ab"}, {20}},
        {U"a\rb\tc", 0, {U"abc"}, {30}},
        {U"   ", 0, {U"   "}, {30}},  // blanks count when nothing wraps
        {U"aa bb cc", 35, {U"aa", U"bb", U"cc"}, {20, 20, 20}},
        {U"aa bb cc", 50, {U"aa bb", U"cc"}, {50, 20}},
        {U"abcdefgh", 35, {U"abc", U"def", U"gh"}, {30, 30, 20}},
        {U"\u4E2D\u6587\u5B57", 25, {U"\u4E2D\u6587", U"\u5B57"}, {20, 10}},
        {U"ab \u4E2D\u6587", 45, {U"ab \u4E2D", U"\u6587"}, {40, 10}},
        {U"ab    cd", 30, {U"ab", U"cd"}, {20, 20}},
        {U"ab\n  cd", 30, {U"ab", U"  c", U"d"}, {20, 30, 10}},  // blanks typed at a line start stay
    };
    for (const Case& c : cases) {
        // Narrowed to chars for the trace label only; the comparison uses the full code points.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text.begin(), c.text.end())) + " in " +
                     std::to_string(c.maxWidth));
        std::vector<Line> lines = breakLines(c.text, kAdvance, kKerning, c.maxWidth);
        EXPECT_EQ(lineTexts(lines), c.lines);
        // Must stop the test on a mismatch, as the loop indexes widths by line.
        ASSERT_EQ(lines.size(), c.widths.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_FLOAT_EQ(lines[i].width, c.widths[i]) << "line " << i;
    }
}

TEST(LabelTextLayout, PenPositionsIncludeKerning) {
    // Kerning moves the second glyph of the pair and all after it: V stands at 10 - 2 = 8, the
    // last A at 8 + 10 = 18.
    std::vector<Line> lines = breakLines(U"AVA", kAdvance, kKerning, 0);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].glyphs[0].x, 0);
    EXPECT_FLOAT_EQ(lines[0].glyphs[1].x, 8);
    EXPECT_FLOAT_EQ(lines[0].glyphs[2].x, 18);
}
