/*
 * Checks a batch node, which draws its child sprites as one run of quads sharing a texture and a
 * blend mode. Sprites come from the frames of atlas.png; the tests add them to a batch, then look
 * at its capacity, at the draw list built from the tree, or at the log. The draw list shows order
 * and blending, while captured log lines show that a refused child or texture change is reported
 * once and leaves the state as it was. Frame names resolve only after the atlas sheet is in the
 * shared frame cache.
 */
#include "engine/render/SpriteBatchNode.h"

#include <gtest/gtest.h>

#include <set>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using namespace eng;

namespace {

// Loads the atlas sheet before each test body, since frame() looks its names up in the shared
// cache. A failed ASSERT in SetUp keeps the body from running with null sprites.
class SpriteBatchNodeTest : public render_test::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas.plist"));
    }
    static RefPtr<Sprite> frame(const char* name) { return Sprite::createWithSpriteFrameName(name); }
};

}  // namespace

TEST_F(SpriteBatchNodeTest, CapacityGrowsGeometricallyAndNeverFallsBelowTheChildren) {
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("atlas.png", 2);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->getCapacity(), 2u);
    batch->addChild(frame("full.png"));
    batch->addChild(frame("full.png"));
    EXPECT_EQ(batch->getCapacity(), 2u);  // exactly full: no growth yet

    // A set keeps each distinct capacity once, so its size counts the starting value plus the
    // growth steps. From 2, growing by a third passes the 1002 children after about 22 steps.
    std::set<size_t> capacities{batch->getCapacity()};
    for (int i = 0; i < 1000; ++i) {
        batch->addChild(frame(i % 2 ? "plain.png" : "turned.png"));
        ASSERT_GE(batch->getCapacity(), batch->getChildrenCount());
        capacities.insert(batch->getCapacity());
    }
    // Growing by a third each time takes a couple of dozen steps, not one per sprite.
    EXPECT_LT(capacities.size(), 30u);
    // The lower bound rules out one big jump that would satisfy the upper bound.
    EXPECT_GT(capacities.size(), 5u);

    size_t grown = batch->getCapacity();
    batch->removeAllChildren();
    EXPECT_EQ(batch->getCapacity(), grown);  // never shrinks
    batch->reserveCapacity(grown + 100);
    EXPECT_EQ(batch->getCapacity(), grown + 100);
    batch->reserveCapacity(3);
    EXPECT_EQ(batch->getCapacity(), grown + 100);

    // A third of zero is zero, so growth by proportion alone would leave no room for the first
    // child.
    RefPtr<SpriteBatchNode> none = SpriteBatchNode::create("atlas.png", 0);
    none->addChild(frame("full.png"));
    EXPECT_GE(none->getCapacity(), 1u);
}

TEST_F(SpriteBatchNodeTest, ChildrenDrawAsOneRunInZOrder) {
    Texture* other = TextureCache::getInstance()->addImage("font.png");
    ASSERT_NE(other, nullptr);
    RefPtr<Node> root = Node::create();
    // The font sprites on either side differ in texture from the batch, so they bound its run and
    // put it at index 1 of three.
    root->addChild(Sprite::createWithTexture(other));
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("atlas.png", 10);
    root->addChild(batch);
    root->addChild(Sprite::createWithTexture(other));

    const char* names[] = {"plain.png", "turned.png", "full.png"};
    for (int i = 0; i < 50; ++i) {
        RefPtr<Sprite> s = frame(names[i % 3]);
        // The x position records the insertion order. A trimmed plain.png draws its centre 1 to
        // the right, yet same-group sprites are 2 apart, so x still rises: i = 3 lands at 4, below
        // i = 5.
        s->setPosition(static_cast<float>(i), 0.f);
        s->setLocalZOrder(i % 2 ? -1 : 1);  // children both below and above the batch node itself
        // The red channel marks the z group, 1 for below and 2 for above, so it can be read back
        // from the vertices.
        s->setColor(i % 2 ? Color3B{1, 1, 1} : Color3B{2, 2, 2});
        if (i % 5 == 0) s->setBlendMode(BlendMode::Additive);  // ignored inside the batch
        batch->addChild(s);
    }
    batch->setBlendMode(BlendMode::Alpha);

    DrawList list;
    buildDrawList(root, list);
    ASSERT_EQ(list.runCount(), 3u);
    const DrawRun& run = list.runs()[1];
    EXPECT_EQ(run.texture, batch->getTexture());
    EXPECT_EQ(run.blend, BlendMode::Alpha);
    EXPECT_EQ(run.quadCount, 50u);
    // Draw order inside the run: the z -1 children (odd i) first, each group in insertion order.
    float previousX = -1.f;
    for (uint32_t q = 0; q < run.quadCount; ++q) {
        // The quad array is shared by the runs, so the index starts at this run's first quad.
        const Quad& quad = list.quads()[run.firstQuad + q];
        EXPECT_EQ(quad.bl.r, q < 25 ? 1 : 2) << "quad " << q;
        float x = (quad.bl.x + quad.tr.x) / 2.f;
        if (q == 25) previousX = -1.f;  // second group starts over
        EXPECT_GT(x, previousX) << "quad " << q;
        previousX = x;
    }

    batch->setBlendMode(BlendMode::Additive);
    list.clear();
    buildDrawList(root, list);
    ASSERT_EQ(list.runCount(), 3u);
    EXPECT_EQ(list.runs()[1].blend, BlendMode::Additive);
}

TEST_F(SpriteBatchNodeTest, RefusesWhatIsNotASpriteOfItsTexture) {
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("atlas.png");
    ASSERT_TRUE(batch);
    EXPECT_STREQ(batch->getDescription(), "SpriteBatchNode");
    EXPECT_EQ(batch->getCapacity(), SpriteBatchNode::kDefaultCapacity);
    RefPtr<Node> plain = Node::create();
    RefPtr<Sprite> stranger = Sprite::create("font.png");
    RefPtr<Sprite> blank = Sprite::create();
    // A node that is no sprite, a sprite of another texture and a sprite without a texture. The
    // casts give the braced list one element type.
    for (Node* n : {plain.get(), static_cast<Node*>(stranger.get()), static_cast<Node*>(blank.get())}) {
        SCOPED_TRACE(n->getDescription());
        LogCapture logs;
        batch->addChild(n, 0, 7);
        EXPECT_EQ(logs.lines().size(), 1u);
        // The line names the batch's own texture, which tells the reader which batch refused the
        // child.
        EXPECT_EQ(logs.count("atlas.png"), 1);
        EXPECT_EQ(batch->getChildrenCount(), 0u);
        EXPECT_EQ(n->getParent(), nullptr);
    }
}

TEST_F(SpriteBatchNodeTest, ABatchedSpriteKeepsToTheBatchTexture) {
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("atlas.png");
    RefPtr<Sprite> s = frame("full.png");
    batch->addChild(s, 3, 9);
    EXPECT_EQ(s->getBatchNode(), batch.get());
    EXPECT_EQ(batch->getChildByTag(9), s.get());

    s->setSpriteFrame("turned.png");  // same atlas: fine
    EXPECT_TRUE(s->isTextureRectRotated());

    RefPtr<SpriteFrame> foreign = SpriteFrame::create("font.png", Rect(0, 0, 5, 8));
    ASSERT_TRUE(foreign);
    {
        LogCapture logs;
        s->setSpriteFrame(foreign);
        s->setTexture(foreign->getTexture());
        EXPECT_EQ(logs.lines().size(), 2u);
    }
    EXPECT_EQ(s->getTexture(), batch->getTexture());
    // The rotation set by turned.png survives, so a refused frame changes neither the texture nor
    // the way the rectangle is read.
    EXPECT_TRUE(s->isTextureRectRotated());

    s->removeFromParent();
    EXPECT_EQ(s->getBatchNode(), nullptr);
    s->setSpriteFrame(foreign);  // out of the batch it may show anything
    EXPECT_EQ(s->getTexture(), foreign->getTexture());
}

TEST_F(SpriteBatchNodeTest, MissingImageIsNullAndOneLine) {
    LogCapture logs;
    EXPECT_FALSE(SpriteBatchNode::create("nowhere.png", 500));
    // A null texture gives null silently; the single line expected below belongs to the missing
    // file.
    EXPECT_FALSE(SpriteBatchNode::createWithTexture(nullptr));
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("nowhere.png"), 1);
}
