// The glyph atlas cache across shapes of the screen: screens size their text by the visible size,
// so each shape brings new font sizes; the atlases nobody holds any more go when the shape changes,
// all but the few most recently asked for, and an atlas a label holds is never dropped.
#include "engine/render/FontAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/Director.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"

using namespace eng;

namespace {

class FontAtlasTest : public render_test::FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        if (IsSkipped()) return;
        Director::destroyInstance();
        director_ = Director::getInstance();
    }
    void TearDown() override {
        Director::destroyInstance();
        FontTest::TearDown();
    }

    // The labels of a screen built in the current shape: a title by the visible height, a line by
    // the visible width, and a fixed-size caption, as the game's screens size theirs.
    std::vector<RefPtr<Label>> buildScreen() {
        const Size v = director_->getVisibleSize();
        std::vector<RefPtr<Label>> screen;
        for (float size : {std::trunc(v.height / 12.f), std::trunc(v.width / 40.f), 20.f}) {
            RefPtr<Label> l = Label::create("Ready \xE4\xB8\xAD", font_, size);
            EXPECT_TRUE(l) << size;
            screen.push_back(l);
        }
        return screen;
    }

    // Ink under a label's first quad, read from the page it samples.
    static unsigned inkUnderFirstQuad(Label* label) {
        DrawList list;
        buildDrawList(label, list);
        if (list.quads().empty() || list.runCount() == 0) return 0;
        const Texture& page = *list.runs()[0].texture;
        const Quad& q = list.quads()[0];
        const auto wide = static_cast<float>(page.getPixelsWide()),
                   high = static_cast<float>(page.getPixelsHigh());
        unsigned ink = 0;
        for (int y = static_cast<int>(q.tl.v * high); y < static_cast<int>(q.bl.v * high); ++y) {
            for (int x = static_cast<int>(q.tl.u * wide); x < static_cast<int>(q.tr.u * wide); ++x)
                ink += page.getPixels()[rgbaOffset(x, y, page.getPixelsWide()) + 3];
        }
        return ink;
    }

    Director* director_ = nullptr;
};

// Thirty shapes, each building a screen that replaces the last: the cache holds what the screens on
// hand hold and a few more, not one set of atlases per shape met.
TEST_F(FontAtlasTest, ManyShapesOfTheScreenKeepTheCacheBounded) {
    RefPtr<Label> kept = Label::create("Kept", font_, 31.f);  // a label that lives through them all
    ASSERT_TRUE(kept);
    const size_t keptGlyphs = kept->getGlyphCount();
    const unsigned keptInk = inkUnderFirstQuad(kept);
    ASSERT_GT(keptInk, 0u);

    std::vector<RefPtr<Label>> screen = buildScreen();
    size_t most = 0, mostPages = 0;
    for (int i = 0; i < 30; ++i) {
        const float w = 700.f + 53.f * static_cast<float>(i), h = 1100.f - 17.f * static_cast<float>(i);
        director_->setFrameSize(w, h);
        screen = buildScreen();  // the old screen goes, as a replaced scene does
        most = std::max(most, FontAtlas::cachedAtlasCount());
        mostPages = std::max(mostPages, FontAtlas::cachedPageCount());
    }
    // Held: the kept label's atlas and the screen's three; at a change of shape the screen before
    // is still up (three more), and the few unused ones kept for a shape the screen turns back to.
    const size_t bound = 1 + 3 + 3 + FontAtlas::kKeptUnused;
    EXPECT_LE(most, bound);
    EXPECT_LE(mostPages, bound) << "small sizes fit one page each";

    // The label that was held all along still draws the same glyphs from a page that holds them.
    EXPECT_EQ(kept->getGlyphCount(), keptGlyphs);
    EXPECT_EQ(inkUnderFirstQuad(kept), keptInk);
    // The screen on hand draws too.
    for (const RefPtr<Label>& l : screen) EXPECT_GT(inkUnderFirstQuad(l), 0u);
}

// An atlas asked for and let go (a warm-up rasterising ahead of its screen) survives until the shape
// changes, and then too while it is among the most recently asked for; a resize that keeps the
// visible size (the same shape, more pixels) drops nothing.
TEST_F(FontAtlasTest, AWarmedAtlasLastsUntilItsScreenIsBuilt) {
    {
        RefPtr<FontAtlas> warm = FontAtlas::get(font_, 27.f);
        ASSERT_TRUE(warm);
        ASSERT_TRUE(warm->glyph(U'W').present);
        ASSERT_EQ(warm->getPageCount(), 1u);
    }
    // Older atlases nobody holds, more than the cache keeps.
    for (size_t i = 0; i < FontAtlas::kKeptUnused + 4; ++i) {
        ASSERT_TRUE(FontAtlas::get(font_, 40.f + static_cast<float>(i)));
    }
    {
        RefPtr<FontAtlas> again = FontAtlas::get(font_, 27.f);  // the warm-up touches it last
        ASSERT_TRUE(again);
    }
    const size_t before = FontAtlas::cachedAtlasCount();
    director_->setFrameSize(2272.f, 1280.f);  // twice the design size: the same visible size
    EXPECT_EQ(FontAtlas::cachedAtlasCount(), before);

    director_->setFrameSize(2436.f, 1125.f);  // the phone's long screen
    EXPECT_EQ(FontAtlas::cachedAtlasCount(), FontAtlas::kKeptUnused);
    RefPtr<FontAtlas> used = FontAtlas::get(font_, 27.f);
    ASSERT_TRUE(used);
    EXPECT_EQ(used->getPageCount(), 1u) << "the warmed atlas, its glyph still on its page";
    EXPECT_TRUE(used->hasGlyph(U'W'));
    EXPECT_EQ(FontAtlas::cachedAtlasCount(), FontAtlas::kKeptUnused) << "found, not made again";
}

// dropUnused by itself: of the atlases nobody holds it keeps the most recently asked for, and it
// never drops one that is held, however old.
TEST_F(FontAtlasTest, DropUnusedKeepsTheHeldAndTheMostRecentlyAsked) {
    RefPtr<FontAtlas> held = FontAtlas::get(font_, 10.f);  // the oldest of all, but held
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->glyph(U'h').present);
    for (float size : {11.f, 12.f, 13.f, 14.f, 15.f}) {
        RefPtr<FontAtlas> a = FontAtlas::get(font_, size);
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->glyph(U'a').present);  // one page: tells the atlas from a new one
    }
    for (float size : {14.f, 11.f}) (void)FontAtlas::get(font_, size);  // asked again: now the newest
    struct Case {
        size_t keep;
        std::vector<float> left;  // unused sizes still cached after the call, least recently asked first
    };
    const Case cases[] = {{5, {12.f, 13.f, 15.f, 14.f, 11.f}}, {2, {14.f, 11.f}}, {2, {14.f, 11.f}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("keep " + std::to_string(c.keep));
        const size_t had = FontAtlas::cachedAtlasCount();
        EXPECT_EQ(FontAtlas::dropUnused(c.keep), had - 1 - c.left.size());
        EXPECT_EQ(FontAtlas::cachedAtlasCount(), 1 + c.left.size());
        // Each one left is the atlas made before, its glyph on its page (asked in the order they
        // were, so the order of recency stays).
        for (float size : c.left) EXPECT_EQ(FontAtlas::get(font_, size)->getPageCount(), 1u) << size;
    }
    EXPECT_EQ(FontAtlas::cachedAtlasCount(), 1u);
    EXPECT_EQ(FontAtlas::get(font_, 10.f).get(), held.get());
    EXPECT_TRUE(held->hasGlyph(U'h'));
    EXPECT_EQ(FontAtlas::get(font_, 11.f)->getPageCount(), 0u) << "dropped: made afresh";
}

}  // namespace

// A new atlas starts on a small page, as most hold a few words at one size; glyphs that outgrow it
// go on full pages, and one too large for those on a page of its own. The same font under a
// second name draws the same glyphs.
TEST_F(FontAtlasTest, PagesStartSmallAndGrowAsTheGlyphsNeed) {
    RefPtr<FontAtlas> small = FontAtlas::get(font_, 20.f);
    ASSERT_TRUE(small);
    ASSERT_TRUE(small->glyph(U'A').present);
    ASSERT_EQ(small->getPageCount(), 1u);
    EXPECT_EQ(small->getPage(0)->getPixelsWide(), FontAtlas::kFirstPageSize);
    // Enough different characters to fill the first page: later pages are full size.
    for (char32_t c = 0x4e00; small->getPageCount() < 2 && c < 0x4e00 + 2000; ++c) (void)small->glyph(c);
    ASSERT_GE(small->getPageCount(), 2u);
    EXPECT_EQ(small->getPage(1)->getPixelsWide(), FontAtlas::kPageSize);
    // A glyph larger than the first page, at a large size.
    RefPtr<FontAtlas> large = FontAtlas::get(font_, 300.f);
    ASSERT_TRUE(large);
    const FontAtlas::Glyph& big = large->glyph(U'W');
    ASSERT_TRUE(big.present);
    ASSERT_GT(big.height, FontAtlas::kFirstPageSize / 2);
    EXPECT_GE(large->getPage(big.page)->getPixelsWide(), std::max(big.width, big.height));

    const std::string copy = ::testing::TempDir() + "same-font-other-name.ttf";
    std::filesystem::copy_file(QUORLA_TEST_FONT, copy, std::filesystem::copy_options::overwrite_existing);
    RefPtr<FontAtlas> twin = FontAtlas::get(copy, 20.f);
    ASSERT_TRUE(twin);
    const FontAtlas::Glyph& a = small->glyph(U'A');
    const FontAtlas::Glyph& b = twin->glyph(U'A');
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.advance, b.advance);
    std::filesystem::remove(copy);
}
