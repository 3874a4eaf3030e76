/*
 * Checks how a nine-patch cuts an image into pieces and lays them out for a given size. Most tests
 * write an image, create a patch with cap insets, resize it and compare each piece's place in the
 * node with its part of the texture. Others build a draw list from the scene to count quads or to
 * read the texture coordinates that reach the vertices. The last test covers images that cannot be
 * loaded.
 */
#include "engine/ui/Scale9Sprite.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

using namespace eng;

namespace {

class Scale9SpriteTest : public ui_test::UiTest {};

// Compares the fields one by one with a tolerance of 0.001, because scaled pieces may carry float
// rounding. The label tells which piece failed.
void expectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3f) << what;
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3f) << what;
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3f) << what;
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3f) << what;
}

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeEdgesStretchOneWayAndTheCentreBoth) {
    RefPtr<Scale9Sprite> patch = Scale9Sprite::create(writeImage("panel.png", 30, 30), Rect(10, 10, 10, 10));
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->getContentSize(), Size(30, 30));
    // The insets leave 10 units on each side, and these keep their size. The centre takes the
    // rest: 100 - 20 = 80 wide and 50 - 20 = 30 high.
    patch->setPreferredSize(Size(100, 50));
    struct Piece {
        const char* name;
        Rect inNode;     // where it is drawn, in the nine-patch's space
        Rect inTexture;  // which part of the image
    };
    // The order matches the index given to getPiece: row by row from the top left, with the centre
    // at 4. Node space counts y upwards and the texture counts it downwards, so the top row is at
    // y 40 in the node but at y 0 in the image.
    const Piece pieces[9] = {
        {"top-left", {0, 40, 10, 10}, {0, 0, 10, 10}},       {"top", {10, 40, 80, 10}, {10, 0, 10, 10}},
        {"top-right", {90, 40, 10, 10}, {20, 0, 10, 10}},    {"left", {0, 10, 10, 30}, {0, 10, 10, 10}},
        {"centre", {10, 10, 80, 30}, {10, 10, 10, 10}},      {"right", {90, 10, 10, 30}, {20, 10, 10, 10}},
        {"bottom-left", {0, 0, 10, 10}, {0, 20, 10, 10}},    {"bottom", {10, 0, 80, 10}, {10, 20, 10, 10}},
        {"bottom-right", {90, 0, 10, 10}, {20, 20, 10, 10}},
    };
    for (int i = 0; i < 9; ++i) {
        Sprite* p = patch->getPiece(i);
        ASSERT_NE(p, nullptr) << pieces[i].name;
        expectRect(p->getBoundingBox(), pieces[i].inNode, pieces[i].name);
        expectRect(p->getTextureRect(), pieces[i].inTexture, pieces[i].name);
    }
    DrawList list;
    scene_->addChild(patch);
    buildDrawList(scene_, list);
    EXPECT_EQ(list.quads().size(), 9u);
    EXPECT_EQ(list.runCount(), 1u);  // one texture, one run
}

TEST_F(Scale9SpriteTest, InsetsDefaultToTheMiddleThirdAreClippedAndCornersShrinkInASmallBox) {
    std::string file = writeImage("panel.png", 30, 60);
    struct Case {
        Rect insets;
        Size size;
        Rect topLeftInNode;
        Rect centreInNode;  // zero size: hidden
    };
    // In the second case the insets are cut to the 30 x 60 image, which leaves 5 on the left, 50
    // at the top and nothing on the right or at the bottom. The centre is then 40 - 5 = 35 by 80 -
    // 50 = 30. In the third, two 10 x 20 corners per side need 20 x 40 but the box is 10 x 20, so
    // they shrink to 5 x 10.
    const Case cases[] = {
        {{}, {90, 90}, {0, 70, 10, 20}, {10, 20, 70, 50}},              // thirds: 10 x 20 corners
        {{5, 50, 100, 100}, {40, 80}, {0, 30, 5, 50}, {5, 0, 35, 30}},  // clipped to the image: no bottom row
        {{10, 20, 10, 20}, {10, 20}, {0, 10, 5, 10}, {5, 10, 0, 0}},    // corners halve, the centre vanishes
    };
    for (const Case& c : cases) {
        RefPtr<Scale9Sprite> patch = Scale9Sprite::create(file, c.insets);
        ASSERT_TRUE(patch);
        patch->setContentSize(c.size);
        expectRect(patch->getPiece(0)->getBoundingBox(), c.topLeftInNode, "top-left");
        Sprite* centre = patch->getPiece(4);
        ASSERT_NE(centre, nullptr);
        // A centre squeezed to nothing still exists and is merely hidden, so its rectangle is
        // compared just when it is shown.
        bool shown = c.centreInNode.size.width > 0.f;
        EXPECT_EQ(centre->isVisible(), shown);
        if (shown) expectRect(centre->getBoundingBox(), c.centreInNode, "centre");
    }
    // Insets that reach the image's bottom leave no bottom row.
    RefPtr<Scale9Sprite> clipped = Scale9Sprite::create(file, Rect(5, 50, 100, 100));
    // A piece with no area in the image is not created at all, unlike one that is hidden because
    // the box is too small.
    EXPECT_EQ(clipped->getPiece(6), nullptr);
    EXPECT_EQ(clipped->getPiece(7), nullptr);
}

TEST_F(Scale9SpriteTest, AnEmptyNinePatchHasASizeAndDrawsNothing) {
    RefPtr<Scale9Sprite> empty = Scale9Sprite::create();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    empty->setPreferredSize(Size(260, 40));
    // Setting insets without an image must neither create pieces nor change the size set before.
    empty->setCapInsets(Rect(1, 1, 1, 1));
    EXPECT_EQ(empty->getContentSize(), Size(260, 40));
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    scene_->addChild(empty);
    DrawList list;
    buildDrawList(scene_, list);
    EXPECT_TRUE(list.quads().empty());
}

TEST_F(Scale9SpriteTest, PiecesOfARotatedFrameComeFromTheRightTexels) {
    // A 30 x 12 image stored turned clockwise at (2, 3) of a 64 x 64 atlas.
    Texture* atlas = TextureCache::getInstance()->addImage(writeImage("atlas.png", 64, 64));
    // The rectangle gives the size before turning. The stored block is 12 wide and 30 high,
    // covering x 2 to 14 and y 3 to 33 of the atlas.
    RefPtr<SpriteFrame> frame =
        SpriteFrame::createWithTexture(atlas, Rect(2, 3, 30, 12), true, Vec2(), Size(30, 12));
    RefPtr<Scale9Sprite> patch = Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 4, 10, 4));
    ASSERT_TRUE(patch);
    // With the anchor at zero the patch starts at the origin, so its corners fall on exact values
    // that the loop below can compare with ==.
    patch->setAnchorPoint({0, 0});
    scene_->addChild(patch);
    DrawList list;
    buildDrawList(scene_, list);
    ASSERT_EQ(list.quads().size(), 9u);
    auto texel = [](const Vertex& v) { return Vec2(v.u * 64.f, v.v * 64.f); };
    // The image's top-left corner is the stored block's top-right corner, its bottom-right corner the
    // block's bottom-left; find the quads drawn at those corners of the nine-patch.
    bool sawTopLeft = false, sawBottomRight = false;
    for (const Quad& q : list.quads()) {
        if (q.tl.x == 0.f && q.tl.y == 12.f) {
            sawTopLeft = true;
            // An image point (x, y) is stored at (14 - y, 3 + x). The top-left piece is 10 x 4, so
            // it runs from (14, 3) to (10, 13).
            EXPECT_EQ(texel(q.tl), Vec2(14, 3));
            EXPECT_EQ(texel(q.br), Vec2(10, 13));
        }
        if (q.br.x == 30.f && q.br.y == 0.f) {
            sawBottomRight = true;
            EXPECT_EQ(texel(q.br), Vec2(2, 33));
            EXPECT_EQ(texel(q.tl), Vec2(6, 23));
        }
    }
    // Without this check the test would pass if no quad matched either corner.
    EXPECT_TRUE(sawTopLeft && sawBottomRight);
}

TEST_F(Scale9SpriteTest, AMissingImageGivesNullAndAFailedSwapKeepsTheOldImage) {
    LogCapture logs;
    EXPECT_FALSE(Scale9Sprite::create("frame_missing.png"));
    EXPECT_FALSE(Scale9Sprite::createWithSpriteFrameName("unknown_frame.png"));
    EXPECT_EQ(logs.count("frame_missing.png"), 1);
    EXPECT_EQ(logs.count("unknown_frame.png"), 1);
    RefPtr<Scale9Sprite> patch = Scale9Sprite::create(writeImage("ok.png", 12, 12));
    patch->setContentSize(Size(50, 50));
    // The file exists but does not decode. Both sizes are checked because they differ, 12 x 12 for
    // the image and 50 x 50 for the node, and a failed swap may change neither.
    EXPECT_FALSE(patch->initWithFile(writeFile("bad.png", "garbage")));
    EXPECT_EQ(patch->getOriginalSize(), Size(12, 12));
    EXPECT_EQ(patch->getContentSize(), Size(50, 50));
}

}  // namespace
