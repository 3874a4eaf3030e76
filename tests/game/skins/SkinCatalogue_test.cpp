// The skin catalogue and the skin list: names in both languages, prices, the English names that get
// the smaller label, the ten-segment previews of all 70 skins, the cells' states on a fresh install,
// and the table of 14 rows of 5.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "LayoutCases.h"
#include "SkinFixture.h"
#include "arena/SnakeNode.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "skins/SkinNames.h"

namespace {

using SkinCatalogueTest = SkinFixture;

// The frame a sprite shows is the cache's frame of this name.
bool shows(const eng::Sprite* sprite, const std::string& frame) {
    // The comparison is by texture and rectangle, so two names for the same area of one sheet
    // count as the same frame. A null sprite or a name without a frame gives false, which fails
    // the caller's check instead of crashing.
    eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite && f && sprite->getTexture() == f->getTexture() && sprite->getTextureRect() == f->getRect();
}

TEST(SkinNames, SeventyNamesInBothLanguagesFitTheirCellsAndDiffer) {
    // Duplicates collapse in a set, so its size at the end tells whether all names of one language
    // differ.
    std::set<std::string> zh, en;
    for (int skin = 1; skin <= skin_names::kCount; ++skin) {
        const char* z = skin_names::of(skin, 1);
        const char* e = skin_names::of(skin, 0);
        // strlen counts bytes, not characters: a Chinese character takes three in UTF-8, so "金黄"
        // uses six. The upper limit leaves one byte of the cell for the terminating zero.
        EXPECT_GT(std::strlen(z), 0u) << skin;
        EXPECT_GT(std::strlen(e), 0u) << skin;
        EXPECT_LE(std::strlen(z), skin_names::kCellBytes - 1) << skin;
        EXPECT_LE(std::strlen(e), skin_names::kCellBytes - 1) << skin;
        zh.insert(z);
        en.insert(e);
    }
    // The number is written out rather than taken from kCount, so a changed kCount fails here even
    // if every name is still unique.
    EXPECT_EQ(zh.size(), 70u);
    EXPECT_EQ(en.size(), 70u);
    // The colours and countries as the catalogue lists them; any other number has no name.
    struct Named {
        int skin;
        const char* zh;
        const char* en;
    };
    for (const Named& n :
         {Named{1, "金黄", "Yellow"}, Named{9, "银灰", "Silvery Grey"}, Named{10, "深绿", "Blue"},
          Named{11, "中国", "China"}, Named{18, "荷兰", "Netherlands"}, Named{20, "中国香港", "China HK"}}) {
        EXPECT_STREQ(skin_names::of(n.skin, 1), n.zh);
        EXPECT_STREQ(skin_names::of(n.skin, 2), n.en) << "every language but Chinese reads English";
    }
    // Both numbers just outside the range give an empty string and not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(skin_names::of(0, 1), "");
    EXPECT_STREQ(skin_names::of(71, 0), "");
}

TEST(SkinPrices, EveryGroupCostsWhatTheCatalogueSays) {
    struct Range {
        int first, last, price;
    };
    // Both ends of a range are inclusive: {1, 5, 50} covers five skins and {21, 21, 500} covers
    // one.
    const Range ranges[] = {{1, 5, 50},     {6, 10, 100},   {11, 15, 150}, {16, 20, 200},  {21, 21, 500},
                            {22, 24, 1000}, {25, 25, 800},  {26, 28, 500}, {29, 30, 1000}, {31, 32, 600},
                            {33, 35, 800},  {36, 39, 400},  {40, 40, 800}, {41, 45, 250},  {46, 47, 500},
                            {48, 50, 600},  {51, 55, 1200}, {56, 60, 300}, {61, 65, 350},  {66, 70, 1300}};
    // Counts the skins checked, so that a gap in the table above shows up as a total other than
    // 70.
    int covered = 0;
    for (const Range& r : ranges) {
        for (int skin = r.first; skin <= r.last; ++skin, ++covered)
            EXPECT_EQ(SkinSample::get_price(skin), r.price) << skin;
    }
    EXPECT_EQ(covered, 70);
    EXPECT_EQ(SkinSample::get_price(0), 0);
    EXPECT_EQ(SkinSample::get_price(71), 0);

    std::set<int> shrunk;
    // The scan also takes in 0 and 71, and the comparison is with the whole set, so an extra skin
    // fails as surely as a missing one.
    for (int skin = 0; skin <= 71; ++skin)
        if (SkinSample::need_shrink(skin)) shrunk.insert(skin);
    EXPECT_EQ(shrunk, (std::set<int>{9, 18, 24, 36, 39, 40}));
}

TEST_F(SkinCatalogueTest, EveryPreviewHasTenSegmentsOfItsOwnSkinHeadUpAndTurnedBodiesAbove35) {
    // The capture has to start before the first cell is created, because the check after the loop
    // counts the lines logged while the previews are built.
    eng::LogCapture log;
    for (int skin = 1; skin <= SkinSample::kSkinCount; ++skin) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        eng::RefPtr<SkinSample> c = SkinSample::create(skin, skin);
        ASSERT_TRUE(c);
        // Taken from segment 1 and compared with the other nine, so checking its name once after
        // the loop covers the whole preview.
        eng::Texture* atlas = nullptr;
        for (int i = 1; i <= SkinSample::kSegments; ++i) {
            auto* segment = c->getChildByTag<eng::Sprite>(SkinSample::kSegmentTag + i);
            ASSERT_NE(segment, nullptr) << "segment " << i;
            if (!atlas) atlas = segment->getTexture();
            EXPECT_EQ(segment->getTexture(), atlas) << "segment " << i << " comes from the skin's own sheet";
            // The head is turned for every skin, the other segments only from skin 36 on. Skin 35
            // has segments 1 to 9 at 0 and segment 10 at -90; skin 36 has all ten at -90.
            const bool turned = i == SkinSample::kSegments || skin > 35;
            EXPECT_FLOAT_EQ(segment->getRotation(), turned ? -90.f : 0.f) << "segment " << i;
            // The head at the top, the tail at the bottom.
            if (i > 1) {
                // Y grows upwards, so each segment must lie higher than the one numbered before
                // it; segment 1 has none to compare with.
                EXPECT_GT(segment->getPositionY(),
                          c->getChildByTag(SkinSample::kSegmentTag + i - 1)->getPositionY());
            }
        }
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getName(), "s" + std::to_string(skin) + ".png");
        EXPECT_TRUE(shows(c->getChildByTag<eng::Sprite>(SkinSample::kSegmentTag + 10),
                          SnakeNode::get_frame_file(skin, 0)))
            << "the top segment is the head";
    }
    EXPECT_EQ(log.count("can't find frame"), 0) << "every preview frame exists";
}

TEST_F(SkinCatalogueTest, SkinsWithTheirOwnBodyImagesUseThemBetweenTailAndHead) {
    struct Body {
        int skin;
        const char* frame;
    };
    for (const Body& b : {Body{37, "373.png"}, Body{48, "482.png"}, Body{54, "542.png"}, Body{56, "562.png"},
                          Body{57, "572.png"}, Body{61, "612.png"}, Body{66, "662.png"}}) {
        eng::RefPtr<SkinSample> c = SkinSample::create(b.skin, b.skin);
        ASSERT_TRUE(c);
        // Segments 1 and 10 are left out because they are the tail and the head, which have images
        // of their own.
        for (int i = 2; i <= 9; ++i)
            EXPECT_TRUE(shows(c->getChildByTag<eng::Sprite>(SkinSample::kSegmentTag + i), b.frame))
                << b.skin << " segment " << i;
    }
}

TEST_F(SkinCatalogueTest, AFreshInstallOwnsTheFirstThreePositionsAndPricesTheRest) {
    show_screen();
    // These five skins fill the first row and show both states: 1 to 3 owned, 4 and 5 for sale.
    for (int skin = 1; skin <= 5; ++skin) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        SkinSample* c = cell(skin);
        ASSERT_NE(c, nullptr);
        const bool owned = skin <= 3;
        EXPECT_EQ(c->owned, owned);
        EXPECT_FALSE(c->chosen);
        EXPECT_TRUE(shows(c, owned ? "skin_list_bg1.png" : "skin_list_bg3.png"));
        // The badge, plate and price exist in every cell and only their visibility depends on
        // ownership, so their frame and text are checked even where they are hidden.
        EXPECT_EQ(c->getChildByTag(SkinSample::kBadgeTag)->isVisible(), owned);
        EXPECT_TRUE(shows(c->getChildByTag<eng::Sprite>(SkinSample::kBadgeTag), "skin_own_en.png"));
        EXPECT_EQ(c->getChildByTag(SkinSample::kPlateTag)->isVisible(), !owned);
        auto* price = c->getChildByTag<eng::Label>(SkinSample::kPriceTag);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->isVisible(), !owned);
        EXPECT_EQ(price->getString(), std::to_string(SkinSample::get_price(skin)));
        auto* name = c->getChildByTag<eng::Label>(SkinSample::kNameTag);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), skin_names::of(skin, 0));
    }
}

TEST_F(SkinCatalogueTest, PricesSitOnTheMiddleLineOfTheirPlates) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(testing::Message() << c);
        // Lets go of the previous layout's scene before the harness it ran in is replaced.
        scene = nullptr;
        restartHarness(c.widthPx, c.heightPx);
        load(c.language);
        // A fatal assertion inside a helper returns only from the helper; this wrapper ends the
        // test too, so the loop below never runs on a half-built screen.
        ASSERT_NO_FATAL_FAILURE(show_screen());
        int priced = 0;
        for (int skin = 1; skin <= SkinSample::kSkinCount; ++skin) {
            SkinSample* s = cell(skin);
            // Rows out of view are not built and have no cell to measure, and an owned cell hides
            // its plate and price.
            if (!s || s->owned) continue;
            SCOPED_TRACE("skin " + std::to_string(skin));
            const eng::Rect plate = worldBox(s->getChildByTag(SkinSample::kPlateTag));
            const eng::Rect price = worldBox(s->getChildByTag(SkinSample::kPriceTag));
            EXPECT_NEAR(price.getMidY(), plate.getMidY(), 1.f);
            EXPECT_TRUE(inside(price, plate));
            ++priced;
        }
        // Without this count the test would pass with nothing measured. The first row alone
        // supplies two, skins 4 and 5.
        EXPECT_GE(priced, 2) << "the built rows hold skins for sale";
    }
}

TEST_F(SkinCatalogueTest, LongEnglishNamesGetTheSmallerLabelAndChineseNamesNever) {
    for (eng::Language language : {eng::Language::English, eng::Language::Chinese}) {
        eng::Services::forceLanguage(&language);
        // The stored language is switched along with the engine's, before any cell is created, so
        // that the two agree while a cell is built.
        data->set_language(language == eng::Language::Chinese ? 1 : 0);
        const bool zh = language == eng::Language::Chinese;
        // The six skins that need_shrink picks, with 1 and 41 as ordinary ones for contrast.
        for (int skin : {1, 9, 18, 24, 36, 39, 40, 41}) {
            eng::RefPtr<SkinSample> c = SkinSample::create(skin, skin);
            ASSERT_TRUE(c);
            auto* name = c->getChildByTag<eng::Label>(SkinSample::kNameTag);
            ASSERT_NE(name, nullptr);
            const float base = 0.10725751f * c->getContentSize().width;
            // For a cell 200 wide the base is about 21.45, giving 23.60 for a shrunk name and
            // 27.89 for any other.
            const float expected = (!zh && SkinSample::need_shrink(skin)) ? 1.1f * base : 1.3f * base;
            EXPECT_NEAR(name->getFontSize(), expected, 1e-3f) << skin << (zh ? " zh" : " en");
            EXPECT_EQ(name->getString(), skin_names::of(skin, zh ? 1 : 0));
        }
    }
}

TEST_F(SkinCatalogueTest, FourteenRowsOfFiveEndWithPositions66To70) {
    show_screen();
    eng::TableView* t = table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getNumberOfCells(), SkinLayer::kRows);
    // The first row is built at the top; scrolling to the end builds the last.
    auto skins_of_row = [&](int row) {
        std::set<int> skins;
        eng::TableViewCell* r = t->cellAtIndex(row);
        eng::Node* cells = r ? r->getChildByTag(SkinLayer::kRowTag) : nullptr;
        // A row that is not built yields an empty set, so the comparison fails with a readable
        // message instead of dereferencing null.
        if (!cells) return skins;
        for (const auto& child : cells->getChildren()) {
            if (auto* c = dynamic_cast<SkinSample*>(child.get())) {
                // A cell is tagged with its skin, while the set collects positions; the two are
                // separate values that happen to match on a fresh install.
                EXPECT_EQ(c->getTag(), c->skin);
                skins.insert(c->position);
            }
        }
        return skins;
    };
    // Has to come before the scroll, which takes this row away.
    EXPECT_EQ(skins_of_row(0), (std::set<int>{1, 2, 3, 4, 5}));
    // No tick runs between this call and the checks below, so the table must swap its rows within
    // the call itself.
    t->setContentOffset(t->maxContainerOffset());
    EXPECT_EQ(t->cellAtIndex(0), nullptr) << "rows scrolled away are recycled";
    // Rows count from 0, so the last is 13 and starts at position 13 * 5 + 1 = 66.
    EXPECT_EQ(skins_of_row(13), (std::set<int>{66, 67, 68, 69, 70}));
    // Five cells of a row sit side by side inside the list.
    const eng::Rect view = t->getViewRect();
    for (int skin = 66; skin <= 70; ++skin) {
        SkinSample* c = cell(skin);
        ASSERT_NE(c, nullptr);
        const eng::Vec2 at = centreOf(c);
        EXPECT_TRUE(at.x > view.getMinX() && at.x < view.getMaxX()) << skin;
        // Skin 66 opens the row; skin 65 belongs to the row above, so there is no left neighbour
        // to compare it with.
        if (skin > 66) {
            EXPECT_GT(at.x, centreOf(cell(skin - 1)).x);
        }
    }
}

}  // namespace
