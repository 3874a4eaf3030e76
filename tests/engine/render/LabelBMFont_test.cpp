/*
 * Checks labels drawn from bitmap fonts against a small fixture font whose metrics let the
 * expected sizes and corners be worked out by hand. Text goes through LabelBMFont to a content
 * size and a line count, and through buildDrawList to quads whose corners, texels and colours are
 * compared. The font data behind the labels is tested through BMFontConfiguration, parsed from
 * text in memory or loaded and cached by file. Refused fonts must give null and one log line
 * naming the culprit, so a LogCapture has to be in place before the call it watches.
 */
#include "engine/render/LabelBMFont.h"

#include <gtest/gtest.h>

#include <fstream>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/TextureCache.h"

using namespace eng;

// tests/data/render/font.fnt: line height 10; 'A', 'B', 'V' 5 x 8 ink with advance 6 and 2 below the
// line top; ' ' advance 4; '中' 8 x 8 ink at offset (1, 1) with advance 10; "AV" kerned by -2.

namespace {

// Holds static helpers and no state of its own, so what one test does to a label cannot reach the
// next through the fixture.
class LabelBMFontTest : public render_test::RenderTest {
  protected:
    // Uses EXPECT rather than ASSERT because ASSERT cannot stand in a function that returns a
    // value; a failed create is reported with its text and the null still goes to the caller.
    static RefPtr<LabelBMFont> make(const std::string& text, float width = 0.f,
                                    TextHAlignment align = TextHAlignment::Left) {
        RefPtr<LabelBMFont> l = LabelBMFont::create(text, "font.fnt", width, align);
        EXPECT_TRUE(l) << text;
        return l;
    }
    // Collects into a fresh list on each call, so quad 0 is the first glyph of the node passed in
    // and not something left from an earlier draw.
    static DrawList draw(Node* n) {
        DrawList list;
        buildDrawList(n, list);
        return list;
    }
};

// A valid start with one 32 x 16 page, so a case that adds a line to it is refused for that line
// alone.
const std::string kHeader =
    "info face=\"T\" size=10\ncommon lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1\npage id=0 "
    "file=\"font.png\"\n";

}  // namespace

// Width is the widest line's sum of advances and kerning, height is the line count times 10. "AV"
// is 6 - 2 + 6 = 10 wide and "A B" is 6 + 4 + 6 = 16.
TEST_F(LabelBMFontTest, ContentSizeFromTheGlyphMetrics) {
    struct Case {
        std::string text;
        Size size;
        int lines;
    };
    // Empty text has no line at all, while a lone newline parts two empty lines and so is 20 tall
    // with no width. The literal for the ideograph and the A is in two pieces because a hex escape
    // would take the A as one more digit.
    const Case cases[] = {
        {"A", {6, 10}, 1},
        {"AB", {12, 10}, 1},
        {"AV", {10, 10}, 1},  // kerned
        {"A B", {16, 10}, 1},
        {"AB\nA", {12, 20}, 2},
        {"\xE4\xB8\xAD"
         "A",
         {16, 10},
         1},  // 中A
        {"\xE4\xB8\xAD", {10, 10}, 1},
        {"", {0, 0}, 0},
        {"\n", {0, 20}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RefPtr<LabelBMFont> l = make(c.text);
        EXPECT_EQ(l->getContentSize(), c.size);
        EXPECT_EQ(l->getStringNumLines(), c.lines);
    }
    // Changing the string must lay the label out again: three lines, 12 wide, 30 tall.
    RefPtr<LabelBMFont> l = make("A");
    l->setString("AB\nAB\nAB");
    EXPECT_EQ(l->getContentSize(), Size(12, 30));
    EXPECT_EQ(l->getString(), "AB\nAB\nAB");
    EXPECT_FLOAT_EQ(l->getLineHeight(), 10.f);
    EXPECT_STREQ(l->getDescription(), "LabelBMFont");
}

TEST_F(LabelBMFontTest, GlyphQuadsSitOnTheirLineWithTheirTexels) {
    RefPtr<LabelBMFont> l = make("AV\nB");
    // With the anchor at the bottom left corner, the quad corners can be read directly as label
    // coordinates.
    l->setAnchorPoint(Vec2(0, 0));
    DrawList list = draw(l);
    ASSERT_EQ(list.quads().size(), 3u);
    // The three glyphs share one page, so they go out in a single run, with the very texture the
    // cache holds for that page.
    ASSERT_EQ(list.runCount(), 1u);
    EXPECT_EQ(list.runs()[0].texture, TextureCache::getInstance()->getTextureForKey("font.png"));
    // V starts at 6 - 2 = 4, and its ink bottom is 20 - 2 - 8 = 10. Its texels run from 12 to 17
    // across the 32-wide page.
    struct Expect {
        Rect rect;
        float u0, v0, u1, v1;
    };
    // Label 20 tall: line 0 top at 20, line 1 top at 10; ink tops 2 lower.
    const Expect e[] = {
        {Rect(0, 10, 5, 8), 0.f, 0.f, 5.f / 32, 8.f / 16},         // A
        {Rect(4, 10, 5, 8), 12.f / 32, 0.f, 17.f / 32, 8.f / 16},  // V, pulled 2 left
        {Rect(0, 0, 5, 8), 6.f / 32, 0.f, 11.f / 32, 8.f / 16},    // B on the second line
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Quad& q = list.quads()[i];
        EXPECT_FLOAT_EQ(q.bl.x, e[i].rect.getMinX());
        EXPECT_FLOAT_EQ(q.bl.y, e[i].rect.getMinY());
        EXPECT_FLOAT_EQ(q.tr.x, e[i].rect.getMaxX());
        EXPECT_FLOAT_EQ(q.tr.y, e[i].rect.getMaxY());
        // v grows downwards while y grows upwards, so the top left corner carries the smaller v.
        EXPECT_FLOAT_EQ(q.tl.u, e[i].u0);
        EXPECT_FLOAT_EQ(q.tl.v, e[i].v0);
        EXPECT_FLOAT_EQ(q.br.u, e[i].u1);
        EXPECT_FLOAT_EQ(q.br.v, e[i].v1);
    }
}

TEST_F(LabelBMFontTest, AlignmentAndWrapping) {
    // "A" over "AB": the short line moves right by half, then all, of the 6 units of slack.
    const std::pair<TextHAlignment, float> aligns[] = {
        {TextHAlignment::Left, 0.f}, {TextHAlignment::Center, 3.f}, {TextHAlignment::Right, 6.f}};
    for (const auto& [align, x] : aligns) {
        RefPtr<LabelBMFont> l = make("A\nAB", 0.f, align);
        l->setAnchorPoint(Vec2(0, 0));
        EXPECT_FLOAT_EQ(draw(l).quads().at(0).bl.x, x);
    }
    // "AB AB" is 12 + 4 + 12 = 28, just the width allowed, so a line that fills the limit exactly
    // still fits.
    RefPtr<LabelBMFont> wrapped = make("AB AB AB", 28.f);
    EXPECT_EQ(wrapped->getStringNumLines(), 2);  // "AB AB" is 28 wide, the third word wraps
    EXPECT_EQ(wrapped->getContentSize(), Size(28, 20));
    // Width 0 turns wrapping off, and the three words and two blanks make one line of 36 + 8 = 44.
    wrapped->setWidth(0.f);
    EXPECT_EQ(wrapped->getStringNumLines(), 1);
    EXPECT_EQ(wrapped->getContentSize(), Size(44, 10));
}

// A character the font lacks takes no quad and no advance, so "AZBZ" is as wide as "AB". The log
// remembers it by font and code point, not by label.
TEST_F(LabelBMFontTest, MissingGlyphIsSkippedWithOneLogLine) {
    LogCapture logs;
    RefPtr<LabelBMFont> l = make("AZBZ");
    EXPECT_EQ(l->getContentSize(), Size(12, 10));
    EXPECT_EQ(l->getGlyphCount(), 2u);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("U+005A"), 1);
    EXPECT_EQ(logs.count("font.fnt"), 1);
    // Neither new text on the same label nor a second label of the same font repeats the line for
    // Z.
    l->setString("ZZ");
    make("Z");
    EXPECT_EQ(logs.lines().size(), 1u);  // once per font

    logs.clear();
    // The byte C3 opens a two-byte form, but '(' cannot continue it: C3 alone is dropped and '('
    // is kept as a character of its own, which the font then lacks.
    RefPtr<LabelBMFont> bad = make("A\xC3(B");
    EXPECT_EQ(bad->getContentSize(), Size(12, 10));  // '(' is missing too: two lines in all
    EXPECT_EQ(logs.count("UTF-8"), 1);
    EXPECT_EQ(logs.count("U+0028"), 1);
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(LabelBMFontTest, ColourAndOpacityReachTheVertices) {
    RefPtr<LabelBMFont> l = make("AB");
    l->setColor(Color3B{10, 20, 30});
    l->setOpacity(99);
    DrawList list = draw(l);
    ASSERT_EQ(list.quads().size(), 2u);
    // Taken from the second glyph, so the colour must reach more than the first quad. The channels
    // stay as set, not multiplied by the opacity.
    const Vertex& v = list.quads()[1].tl;
    EXPECT_EQ(v.r, 10);
    EXPECT_EQ(v.g, 20);
    EXPECT_EQ(v.b, 30);
    EXPECT_EQ(v.a, 99);
}

TEST_F(LabelBMFontTest, FontsAreCachedAndQuotedValuesKeepTheirBlanks) {
    RefPtr<BMFontConfiguration> a = BMFontConfiguration::create("font.fnt");
    ASSERT_TRUE(a);
    // The bare name and the full path lead to one cached object, so labels of one font share its
    // configuration.
    EXPECT_EQ(BMFontConfiguration::create(render_test::dataDir() + "/font.fnt"), a);
    EXPECT_EQ(make("A")->getConfiguration(), a.get());
    EXPECT_EQ(a->getFaceName(), "Fixture Sans");
    EXPECT_EQ(a->getGlyphCount(), 5u);
    EXPECT_EQ(a->getKerning(U'A', U'V'), -2);
    // Kerning belongs to an ordered pair: A then V is pulled in, V then A is not.
    EXPECT_EQ(a->getKerning(U'V', U'A'), 0);

    // With CRLF line ends the carriage return must not stick to the last value of a line, and
    // blanks inside quotes neither split a value nor collapse.
    RefPtr<BMFontConfiguration> crlf = BMFontConfiguration::parse(
        "info face=\"With  blanks\"\r\ncommon lineHeight=12 pages=1\r\npage id=0 file=\"my page.png\"\r\n"
        "char id=65 x=0 y=0 width=1 height=1 xadvance=2\r\n",
        "crlf.fnt");
    ASSERT_TRUE(crlf);
    EXPECT_EQ(crlf->getFaceName(), "With  blanks");
    EXPECT_EQ(crlf->getPageFiles().at(0), "my page.png");
    EXPECT_EQ(crlf->getLineHeight(), 12);
    ASSERT_NE(crlf->getGlyph(U'A'), nullptr);
    EXPECT_EQ(crlf->getGlyph(U'A')->xAdvance, 2);
}

TEST_F(LabelBMFontTest, MalformedFontTextGivesNullAndOneLine) {
    // The char cases each break one rule: 30 + 5 = 35 runs past a page 32 wide, 1114112 is one
    // above U+10FFFF, and 99999999999 does not fit a 32-bit integer.
    const std::string cases[] = {
        "",
        "BMF\x03\x01\x02",
        "<?xml version=\"1.0\"?><font/>",
        "info face=\"x\"\npage id=0 file=\"a.png\"\n",  // no common line
        "common lineHeight=0 pages=1\npage id=0 file=\"a.png\"\n",
        "common lineHeight=10 pages=2\npage id=0 file=\"a.png\"\n",  // page 1 missing
        "common lineHeight=10 pages=1\npage id=1 file=\"a.png\"\n",
        "common lineHeight=10 pages=1\npage id=0 file=\"\"\n",
        "common lineHeight=10 pages=1\npage id=0 file=\"a.png\n",
        "common lineHeight=ten pages=1\npage id=0 file=\"a.png\"\n",
        "common lineHeight=10 pages=1\ncommon lineHeight=10 pages=1\npage id=0 file=\"a.png\"\n",
        "page id=0 file=\"a.png\"\ncommon lineHeight=10 pages=1\n",
        kHeader + "char id=65 x=0 y=0 width=5 height=8 xadvance=6 page=1\n",
        kHeader + "char id=65 x=30 y=0 width=5 height=8 xadvance=6\n",  // past scaleW
        kHeader + "char id=65 x=0 y=0 width=-5 height=8 xadvance=6\n",
        kHeader + "char id=1114112 x=0 y=0 width=5 height=8 xadvance=6\n",
        kHeader + "char x=0 y=0 width=5 height=8 xadvance=6\n",
        kHeader + "char id=65 x=0 y=0 width=5 height=8\n",
        kHeader + "char id=65 x=0 y=0 width=5 height=8 xadvance=99999999999\n",
        kHeader + "kerning first=65 second=B amount=1\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Made anew for each case, so the count of one line is that case's own.
        LogCapture logs;
        EXPECT_FALSE(BMFontConfiguration::parse(text, "bad.fnt"));
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count("bad.fnt"), 1);
    }
}

TEST_F(LabelBMFontTest, BadFilesGiveNullAndOneLineNamingTheFile) {
    std::string dir = render_test::scratchDir("bad-fnt");
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // a label reads it.
    std::ofstream(dir + "/torn.fnt") << "common lineHeight=10 pages=1\npage id=0 file=\"font.png";
    std::ofstream(dir + "/nopage.fnt") << "common lineHeight=10 pages=1\npage id=0 file=\"gone.png\"\n";
    std::ofstream(dir + "/brokenpage.fnt") << "common lineHeight=10 pages=1\npage id=0 file=\"broken.png\"\n";
    // The common line gives no scaleW here, so the overrun to 35 shows only against the page image
    // itself.
    std::ofstream(dir + "/toobig.fnt") << "common lineHeight=10 pages=1\npage id=0 file=\"font.png\"\n"
                                          "char id=65 x=30 y=0 width=5 height=8 xadvance=6\n";
    std::ofstream(dir + "/broken.png") << "\x89PNG\r\n\x1a\n";
    // A good copy of the page, so the fonts that name it fail for their own text. Binary mode
    // keeps the image bytes unchanged where text mode would translate line ends.
    std::ofstream(dir + "/font.png", std::ios::binary)
        << std::ifstream(render_test::dataDir() + "/font.png", std::ios::binary).rdbuf();
    FileUtils::setSearchPaths({dir});
    // The second name is the one the log must give: when the page is at fault, that is the image
    // and not the font that asked for it.
    const std::pair<const char*, const char*> cases[] = {
        {"missing.fnt", "missing.fnt"},   {"torn.fnt", "torn.fnt"},     {"nopage.fnt", "gone.png"},
        {"brokenpage.fnt", "broken.png"}, {"toobig.fnt", "toobig.fnt"},
    };
    for (const auto& [file, named] : cases) {
        SCOPED_TRACE(file);
        LogCapture logs;
        EXPECT_FALSE(LabelBMFont::create("A", file));
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(named), 1);
    }
    // A label keeps its font when switching to a bad one fails.
    FileUtils::setSearchPaths({render_test::dataDir(), dir});
    RefPtr<LabelBMFont> l = make("AB");
    // The new font is loaded before the old one is given up, so both the file name and the layout
    // stay as they were.
    EXPECT_FALSE(l->setFntFile("torn.fnt"));
    EXPECT_EQ(l->getFntFile(), "font.fnt");
    EXPECT_EQ(l->getContentSize(), Size(12, 10));
}
