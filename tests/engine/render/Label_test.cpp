#include "engine/render/Label.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"

using namespace eng;

namespace {

// The CJK font the build found (see tests/CMakeLists.txt), reached through the asset search path.
class LabelTest : public render_test::FontTest {
  protected:
    RefPtr<Label> make(const std::string& text, float size = 24.f, Size dims = Size(),
                       TextHAlignment h = TextHAlignment::Left) {
        RefPtr<Label> l = Label::create(text, font_, size, dims, h);
        EXPECT_TRUE(l) << text;
        return l;
    }

    static DrawList draw(Node* n) {
        DrawList list;
        buildDrawList(n, list);
        return list;
    }
};

}  // namespace

TEST_F(LabelTest, ContentSizeGrowsWithTheText) {
    float previous = 0.f;
    float height = 0.f;
    for (const char* text :
         {"i", "in", "ink", "ink well", "ink well!", "ink well! \xE4\xB8\xAD\xE6\x96\x87"}) {
        SCOPED_TRACE(text);
        RefPtr<Label> l = make(text);
        EXPECT_GT(l->getContentSize().width, previous);
        previous = l->getContentSize().width;
        if (height == 0.f) height = l->getContentSize().height;
        EXPECT_FLOAT_EQ(l->getContentSize().height, height);  // one line
        EXPECT_EQ(l->getStringNumLines(), 1);
    }
    EXPECT_FLOAT_EQ(height, make("x")->getLineHeight());
    EXPECT_GT(height, 24.f * 0.9f);  // a 24-unit font has a line at least about that tall

    // Two lines are twice as tall as one; the widest line sets the width.
    RefPtr<Label> one = make("abcd");
    RefPtr<Label> two = make("ab\nabcd");
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2.f * one->getContentSize().height);
    EXPECT_FLOAT_EQ(two->getContentSize().width, one->getContentSize().width);
    EXPECT_EQ(two->getStringNumLines(), 2);

    // A bigger size is a bigger label.
    EXPECT_GT(make("abcd", 48.f)->getContentSize().width, one->getContentSize().width * 1.8f);
    // Chinese glyphs are there (quads drawn), and wider than Latin letters.
    RefPtr<Label> cjk = make("\xE4\xB8\xAD\xE6\x96\x87");  // 中文
    EXPECT_EQ(cjk->getGlyphCount(), 2u);
    EXPECT_GT(cjk->getContentSize().width, make("ab")->getContentSize().width);
}

TEST_F(LabelTest, BlanksHaveWidthButNoQuadsAndEmptyTextHasNoSize) {
    RefPtr<Label> blanks = make("   ");
    EXPECT_GT(blanks->getContentSize().width, 0.f);
    EXPECT_EQ(blanks->getGlyphCount(), 0u);
    EXPECT_TRUE(draw(blanks).quads().empty());

    RefPtr<Label> empty = make("");
    EXPECT_EQ(empty->getContentSize(), Size());
    EXPECT_EQ(empty->getStringNumLines(), 0);
    EXPECT_STREQ(empty->getDescription(), "Label");
    EXPECT_EQ(empty->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(LabelTest, SetStringLaysOutAgain) {
    RefPtr<Label> l = make("12");
    Size small = l->getContentSize();
    l->setString("12345\n6");
    EXPECT_EQ(l->getString(), "12345\n6");
    EXPECT_GT(l->getContentSize().width, small.width);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 2.f * small.height);
    EXPECT_EQ(l->getGlyphCount(), 6u);
    l->setString("12");
    EXPECT_EQ(l->getContentSize(), small);
}

TEST_F(LabelTest, MissingGlyphIsSkippedWithOneLogLine) {
    const std::string missing = "\xF4\x8F\xBF\xBD";  // U+10FFFD, a private-use character no font draws
    Size plain = make("ab")->getContentSize();
    LogCapture logs;
    RefPtr<Label> l = make("a" + missing + "b" + missing);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("U+10FFFD"), 1);
    EXPECT_EQ(logs.count(font_), 1);
    EXPECT_EQ(l->getContentSize(), plain);
    EXPECT_EQ(l->getGlyphCount(), 2u);
    // Laying the same character out again in that font and size does not log again.
    l->setString(missing + "ab");
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(LabelTest, InvalidUtf8IsSkippedWithOneLogLine) {
    Size plain = make("abc")->getContentSize();
    LogCapture logs;
    const std::string broken = "a\377b\344\270c";  // a stray 0xFF and a cut-off character
    RefPtr<Label> l = make(broken);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("UTF-8"), 1);
    EXPECT_EQ(l->getContentSize(), plain);
    EXPECT_EQ(l->getString(), broken);  // the text is kept as given
}

TEST_F(LabelTest, LinesAlignInsideTheLabel) {
    // First line "i" under a wider second line: its glyph moves right by half, then all, of the slack.
    auto firstGlyphX = [&](TextHAlignment a) {
        RefPtr<Label> l = make("i\nwwww", 24.f, Size(), a);
        return draw(l).quads().at(0).bl.x;
    };
    RefPtr<Label> probe = make("i\nwwww");
    const float slack = probe->getContentSize().width - make("i")->getContentSize().width;
    ASSERT_GT(slack, 10.f);
    const float left = firstGlyphX(TextHAlignment::Left);
    EXPECT_NEAR(firstGlyphX(TextHAlignment::Center) - left, slack / 2.f, 1.0f);
    EXPECT_NEAR(firstGlyphX(TextHAlignment::Right) - left, slack, 1.0f);
}

TEST_F(LabelTest, FixedWidthWrapsAndFixedHeightHoldsTheBox) {
    const float wordsWidth = make("abc abc")->getContentSize().width;
    RefPtr<Label> l = make("abc abc abc", 24.f, Size(wordsWidth + 1.f, 0.f));
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(l->getContentSize().width, wordsWidth + 1.f);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 2.f * l->getLineHeight());

    l->setDimensions(Size(0.f, 200.f));
    EXPECT_EQ(l->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 200.f);
    float topY = draw(l).quads().at(0).tl.y;
    l->setVerticalAlignment(TextVAlignment::Bottom);
    float bottomY = draw(l).quads().at(0).tl.y;
    EXPECT_NEAR(topY - bottomY, 200.f - l->getLineHeight(), 0.01f);
}

TEST_F(LabelTest, GlyphsAreRasterisedIntoOneSharedPageAndTinted) {
    RefPtr<Label> a = make("Hi");
    RefPtr<Label> b = make("iH");
    DrawList la = draw(a), lb = draw(b);
    ASSERT_EQ(la.runCount(), 1u);
    ASSERT_EQ(lb.runCount(), 1u);
    EXPECT_EQ(la.runs()[0].texture, lb.runs()[0].texture);  // same font and size: same atlas page

    // The page really holds ink where the 'H' quad samples.
    const Texture& page = *la.runs()[0].texture;
    const Quad& h = la.quads()[0];
    const auto wide = static_cast<float>(page.getPixelsWide()),
               high = static_cast<float>(page.getPixelsHigh());
    int x0 = static_cast<int>(h.tl.u * wide), x1 = static_cast<int>(h.tr.u * wide);
    int y0 = static_cast<int>(h.tl.v * high), y1 = static_cast<int>(h.bl.v * high);
    unsigned ink = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            ink += page.getPixels()[eng::rgbaOffset(x, y, page.getPixelsWide()) + 3];
    }
    EXPECT_GT(ink, 255u * 10u);
    // Where no glyph is, the page is clear white, so filtering at a glyph's edge fades to nothing.
    const size_t corner =
        eng::rgbaOffset(page.getPixelsWide() - 1, page.getPixelsHigh() - 1, page.getPixelsWide());
    EXPECT_EQ(page.getPixels()[corner], 255);
    EXPECT_EQ(page.getPixels()[corner + 1], 255);
    EXPECT_EQ(page.getPixels()[corner + 2], 255);
    EXPECT_EQ(page.getPixels()[corner + 3], 0);

    a->setTextColor(Color4B{255, 0, 200, 255});
    a->setColor(Color3B{128, 255, 255});
    a->setOpacity(51);
    DrawList tinted = draw(a);
    const Vertex& v = tinted.quads()[0].bl;
    EXPECT_EQ(v.r, 128);
    EXPECT_EQ(v.g, 0);
    EXPECT_EQ(v.b, 200);
    EXPECT_EQ(v.a, 51);
}

TEST_F(LabelTest, BadFontsAndSizesGiveNullAndOneLine) {
    std::string dir = render_test::scratchDir("bad-fonts");
    std::ofstream(dir + "/garbage.ttf") << "definitely not a font";
    std::ofstream(dir + "/empty.ttf");
    FileUtils::setSearchPaths({dir, std::filesystem::path(QUORLA_TEST_FONT).parent_path().string()});
    struct Case {
        std::string font;
        float size;
        std::string named;
    };
    const Case cases[] = {
        {"nowhere.ttf", 24.f, "nowhere.ttf"},
        {"garbage.ttf", 24.f, "garbage.ttf"},
        {"empty.ttf", 24.f, "empty.ttf"},
        {font_, 0.f, font_},
        {font_, -3.f, font_},
        {font_, 1e6f, font_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font + " @ " + std::to_string(c.size));
        LogCapture logs;
        EXPECT_FALSE(Label::create("text", c.font, c.size));
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(c.named), 1);
    }
}
