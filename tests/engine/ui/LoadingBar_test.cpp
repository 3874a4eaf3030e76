#include "engine/ui/LoadingBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {

class LoadingBarTest : public ui_test::UiTest {};

TEST_F(LoadingBarTest, OnlyTheFilledShareOfTheImageIsShownFromEitherEnd) {
    std::string file = writeImage("bar.png", 200, 20);
    struct Case {
        LoadingBar::Direction direction;
        float percent;
        float shownPercent;
        Rect textureRect;  // also the drawn rectangle in the bar's space, as the image is untrimmed
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {LoadingBar::Direction::LEFT, 25.f, 25.f, {0, 0, 50, 20}},
        {LoadingBar::Direction::RIGHT, 25.f, 25.f, {150, 0, 50, 20}},
        {LoadingBar::Direction::LEFT, 100.f, 100.f, {0, 0, 200, 20}},
        {LoadingBar::Direction::RIGHT, 50.5f, 50.5f, {99, 0, 101, 20}},
        {LoadingBar::Direction::LEFT, 250.f, 100.f, {0, 0, 200, 20}},
        {LoadingBar::Direction::LEFT, -5.f, 0.f, {0, 0, 0, 20}},
        {LoadingBar::Direction::RIGHT, nan, 0.f, {200, 0, 0, 20}},
    };
    for (const Case& c : cases) {
        RefPtr<LoadingBar> bar = LoadingBar::create(file, c.direction, c.percent);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->getContentSize(), Size(200, 20));  // the whole image, whatever the fill
        EXPECT_EQ(bar->getPercent(), c.shownPercent);
        Sprite* s = bar->getBarSprite();
        EXPECT_EQ(s->getTextureRect(), c.textureRect) << c.percent;
        EXPECT_EQ(s->getPosition(), c.textureRect.origin) << c.percent;
        EXPECT_EQ(s->isVisible(), c.shownPercent > 0.f);
    }
}

TEST_F(LoadingBarTest, TheDrawnQuadCoversTheFilledPartOnly) {
    RefPtr<LoadingBar> bar = LoadingBar::create(writeImage("bar.png", 200, 20), 40.f);
    bar->setPosition(300, 100);  // anchored at its centre: spans 200..400
    scene_->addChild(bar);
    DrawList list;
    buildDrawList(scene_, list);
    ASSERT_EQ(list.quads().size(), 1u);
    const Quad& q = list.quads()[0];
    EXPECT_FLOAT_EQ(q.bl.x, 200.f);
    EXPECT_FLOAT_EQ(q.br.x, 280.f);
    EXPECT_FLOAT_EQ(q.bl.u, 0.f);
    EXPECT_FLOAT_EQ(q.br.u, 0.4f);

    bar->setPercent(0.f);
    list.clear();
    buildDrawList(scene_, list);
    EXPECT_TRUE(list.quads().empty());

    // Filling up in the steps of the loading screen never leaves the bounds of the image.
    for (int step = 0; step <= 125; ++step) {
        bar->setPercent(std::floor(static_cast<float>(step) * 0.8f));
        const Rect& r = bar->getBarSprite()->getTextureRect();
        EXPECT_GE(r.origin.x, 0.f);
        EXPECT_LE(r.getMaxX(), 200.f);
    }
}

TEST_F(LoadingBarTest, ARotatedFrameIsClippedAlongTheUprightImage) {
    // A 40 x 10 image stored turned clockwise at (8, 4) of a 64 x 64 atlas (10 x 40 texels there).
    Texture* atlas = TextureCache::getInstance()->addImage(writeImage("atlas.png", 64, 64));
    ASSERT_NE(atlas, nullptr);
    RefPtr<SpriteFrame> frame =
        SpriteFrame::createWithTexture(atlas, Rect(8, 4, 40, 10), true, Vec2(), Size(40, 10));
    RefPtr<LoadingBar> bar = LoadingBar::create();
    ASSERT_TRUE(bar->loadTextureFromFrame(frame));
    bar->setPercent(50.f);
    EXPECT_EQ(bar->getContentSize(), Size(40, 10));
    bar->setAnchorPoint({0, 0});
    scene_->addChild(bar);
    DrawList list;
    buildDrawList(scene_, list);
    ASSERT_EQ(list.quads().size(), 1u);
    const Quad& q = list.quads()[0];
    auto texel = [](const Vertex& v) { return Vec2(v.u * 64.f, v.v * 64.f); };
    // The image's lower-left corner is the stored block's top-left; its top-left the block's top-right;
    // half way along its bottom edge is half way down the block's left edge.
    EXPECT_EQ(texel(q.bl), Vec2(8, 4));
    EXPECT_EQ(texel(q.tl), Vec2(18, 4));
    EXPECT_EQ(texel(q.br), Vec2(8, 24));
    EXPECT_FLOAT_EQ(q.br.x, 20.f);
    EXPECT_FLOAT_EQ(q.tl.y, 10.f);

    // Filling from the right shows the lower half of the stored block.
    bar->setDirection(LoadingBar::Direction::RIGHT);
    list.clear();
    buildDrawList(scene_, list);
    ASSERT_EQ(list.quads().size(), 1u);
    EXPECT_EQ(texel(list.quads()[0].bl), Vec2(8, 24));
    EXPECT_EQ(texel(list.quads()[0].br), Vec2(8, 44));
    EXPECT_EQ(texel(list.quads()[0].tr), Vec2(18, 44));
    EXPECT_FLOAT_EQ(list.quads()[0].bl.x, 20.f);
}

TEST_F(LoadingBarTest, AMissingImageGivesNullOrKeepsTheOldOne) {
    LogCapture logs;
    EXPECT_FALSE(LoadingBar::create("ldline_missing.png"));
    EXPECT_EQ(logs.count("ldline_missing.png"), 1);
    RefPtr<LoadingBar> bar = LoadingBar::create(writeImage("bar.png", 100, 10), 30.f);
    EXPECT_FALSE(bar->loadTexture(writeFile("bad.png", "\x89PNG broken")));
    EXPECT_FALSE(bar->loadTextureFromFrameName("no_such_frame.png"));
    EXPECT_EQ(logs.count("no_such_frame.png"), 1);
    EXPECT_EQ(bar->getContentSize(), Size(100, 10));
    EXPECT_EQ(bar->getBarSprite()->getTextureRect(), Rect(0, 0, 30, 10));
}

}  // namespace
