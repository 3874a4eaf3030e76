#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using namespace eng;

namespace {

using Px = std::array<uint8_t, 4>;
constexpr Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

// The texel a corner of a quad shows: half a texel from the corner toward the quad's middle.
Px texelAt(const Texture& t, const Quad& q, const Vertex& corner) {
    float cu = (q.bl.u + q.br.u + q.tl.u + q.tr.u) / 4.f, cv = (q.bl.v + q.br.v + q.tl.v + q.tr.v) / 4.f;
    float w = static_cast<float>(t.getPixelsWide()), h = static_cast<float>(t.getPixelsHigh());
    int x = static_cast<int>(std::floor((corner.u + (cu > corner.u ? 0.5f : -0.5f) / w) * w));
    int y = static_cast<int>(std::floor((corner.v + (cv > corner.v ? 0.5f : -0.5f) / h) * h));
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(t.getPixelsWide()) + static_cast<size_t>(x)) * 4;
    const auto& p = t.getPixels();
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

DrawList draw(Node* root) {
    DrawList list;
    buildDrawList(root, list);
    return list;
}

class SpriteTest : public render_test::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas.plist"));
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas3.plist"));
    }
};

}  // namespace

// The fixture frames hold a small image with a red top-left, green top-right, blue bottom-left and
// yellow bottom-right corner; "turned" ones are stored rotated in the atlas. Whatever the packing and
// the mirroring, each corner of the drawn quad must show the matching corner of the image.
TEST_F(SpriteTest, EveryCornerShowsTheImageCornerForUprightAndRotatedFrames) {
    struct Flip {
        bool x, y;
        Px bl, br, tl, tr;
    };
    const Flip flips[] = {
        {false, false, kBlue, kYellow, kRed, kGreen},
        {true, false, kYellow, kBlue, kGreen, kRed},
        {false, true, kRed, kGreen, kBlue, kYellow},
        {true, true, kGreen, kRed, kYellow, kBlue},
    };
    for (const char* name : {"plain.png", "turned.png", "plain3.png", "turned3.png"}) {
        for (const Flip& f : flips) {
            SCOPED_TRACE(std::string(name) + (f.x ? " flipX" : "") + (f.y ? " flipY" : ""));
            RefPtr<Sprite> s = Sprite::createWithSpriteFrameName(name);
            ASSERT_TRUE(s);
            s->setFlippedX(f.x);
            s->setFlippedY(f.y);
            DrawList list = draw(s);
            ASSERT_EQ(list.quads().size(), 1u);
            const Quad& q = list.quads()[0];
            const Texture& t = *s->getTexture();
            EXPECT_EQ(texelAt(t, q, q.bl), f.bl);
            EXPECT_EQ(texelAt(t, q, q.br), f.br);
            EXPECT_EQ(texelAt(t, q, q.tl), f.tl);
            EXPECT_EQ(texelAt(t, q, q.tr), f.tr);
        }
    }
}

TEST_F(SpriteTest, RotatedFrameDrawsUprightWithItsOwnSize) {
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(6, 4));  // upright: 6 wide, 4 tall, though stored 4 x 6
    DrawList list = draw(s);
    const Quad& q = list.quads()[0];
    EXPECT_FLOAT_EQ(q.br.x - q.bl.x, 6.f);
    EXPECT_FLOAT_EQ(q.tl.y - q.bl.y, 4.f);
    // The texture span is 4 texels across and 6 down.
    EXPECT_FLOAT_EQ(std::fabs(q.tl.u - q.bl.u) * 32.f, 4.f);
    EXPECT_FLOAT_EQ(std::fabs(q.br.v - q.bl.v) * 16.f, 6.f);
}

TEST_F(SpriteTest, TrimmedFrameKeepsTheOriginalSizeAndDrawsWhereThePixelsWere) {
    // plain.png: 8 x 4 pixels cut from a 12 x 8 image, their centre (1, -1) from its centre; so they
    // sat 3 from the left and 1 from the bottom.
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(12, 8));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getOffsetPosition(), Vec2(3, 1));
    s->setPosition(100, 50);  // lower-left of the content at (94, 46)
    DrawList list = draw(s);
    ASSERT_EQ(list.quads().size(), 1u);
    EXPECT_FLOAT_EQ(list.quads()[0].bl.x, 97.f);
    EXPECT_FLOAT_EQ(list.quads()[0].bl.y, 47.f);
    EXPECT_FLOAT_EQ(list.quads()[0].tr.x, 105.f);
    EXPECT_FLOAT_EQ(list.quads()[0].tr.y, 51.f);

    s->setFlippedX(true);  // mirrored: the pixels sat 1 from the left
    EXPECT_EQ(s->getOffsetPosition(), Vec2(1, 1));
    s->setFlippedY(true);
    EXPECT_EQ(s->getOffsetPosition(), Vec2(1, 3));

    RefPtr<Sprite> full = Sprite::createWithSpriteFrameName("full.png");
    EXPECT_EQ(full->getOffsetPosition(), Vec2(0, 0));
    EXPECT_EQ(full->getContentSize(), Size(4, 4));
}

TEST_F(SpriteTest, BoundingBoxUsesTheUntrimmedSizeWithScaleAndRotation) {
    struct Case {
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Rect box;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, 1.f, 1.f, 0.f, Rect(94, 46, 12, 8)},
        {{0.5f, 0.5f}, 2.f, 0.5f, 0.f, Rect(88, 48, 24, 4)},
        {{0.5f, 0.5f}, 2.f, 2.f, 90.f, Rect(92, 38, 16, 24)},
        // Clockwise: the sprite's +x now points down, its +y to the right.
        {{0.f, 0.f}, 2.f, 2.f, 90.f, Rect(100, 26, 16, 24)},
        {{1.f, 1.f}, 1.f, 1.f, 180.f, Rect(100, 50, 12, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleX << "x" << c.scaleY << " rot " << c.rotation);
        RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("plain.png");
        s->setAnchorPoint(c.anchor);
        s->setPosition(100, 50);
        s->setScale(c.scaleX, c.scaleY);
        s->setRotation(c.rotation);
        Rect b = s->getBoundingBox();
        EXPECT_NEAR(b.origin.x, c.box.origin.x, 1e-3);
        EXPECT_NEAR(b.origin.y, c.box.origin.y, 1e-3);
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3);
    }
}

TEST_F(SpriteTest, CreationFromFilesTexturesAndFrames) {
    RefPtr<Sprite> whole = Sprite::create("atlas.png");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->getContentSize(), Size(32, 16));
    EXPECT_EQ(whole->getTextureRect(), Rect(0, 0, 32, 16));
    EXPECT_STREQ(whole->getDescription(), "Sprite");

    RefPtr<Sprite> part = Sprite::create("atlas.png", Rect(24, 8, 4, 4));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->getContentSize(), Size(4, 4));
    EXPECT_EQ(part->getTexture(), whole->getTexture());

    RefPtr<Sprite> empty = Sprite::create();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getContentSize(), Size());
    EXPECT_EQ(empty->getSpriteFrame(), nullptr);
    EXPECT_TRUE(draw(empty).quads().empty());
    empty->setTexture(whole->getTexture());  // an empty sprite takes the whole texture
    EXPECT_EQ(empty->getContentSize(), Size(32, 16));

    EXPECT_FALSE(Sprite::createWithTexture(nullptr));
    EXPECT_FALSE(Sprite::createWithSpriteFrame(nullptr));
}

TEST_F(SpriteTest, UnknownFramesAndBadFilesGiveNullAndOneLine) {
    struct Case {
        std::function<RefPtr<Sprite>()> make;
        const char* named;
    };
    const Case cases[] = {
        {[] { return Sprite::createWithSpriteFrameName("ghost.png"); }, "ghost.png"},
        {[] { return Sprite::create("missing.png"); }, "missing.png"},
        {[] { return Sprite::create("broken.png"); }, "broken.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        LogCapture logs;
        EXPECT_FALSE(c.make());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(c.named), 1);
    }
}

TEST_F(SpriteTest, ChangingTheDisplayFrame) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("full.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSpriteFrame(), cache->getSpriteFrameByName("full.png"));
    EXPECT_TRUE(s->isFrameDisplayed(cache->getSpriteFrameByName("full.png")));

    s->setDisplayFrame(cache->getSpriteFrameByName("turned.png"));
    EXPECT_EQ(s->getContentSize(), Size(6, 4));
    EXPECT_TRUE(s->isTextureRectRotated());
    EXPECT_TRUE(s->isFrameDisplayed(cache->getSpriteFrameByName("turned.png")));
    EXPECT_TRUE(s->isFrameDisplayed(cache->getSpriteFrameByName("turned3.png")));  // same rectangle
    EXPECT_FALSE(s->isFrameDisplayed(cache->getSpriteFrameByName("full.png")));
    EXPECT_FALSE(s->isFrameDisplayed(nullptr));

    s->setSpriteFrame("plain.png");
    EXPECT_EQ(s->getContentSize(), Size(12, 8));
    {
        LogCapture logs;
        s->setSpriteFrame("ghost.png");
        EXPECT_EQ(logs.count("ghost.png"), 1);
    }
    EXPECT_EQ(s->getContentSize(), Size(12, 8));  // unchanged

    // A sprite made from another's current frame looks the same, trimming included.
    RefPtr<Sprite> copy = Sprite::createWithSpriteFrame(s->getSpriteFrame());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getContentSize(), Size(12, 8));
    EXPECT_EQ(copy->getOffsetPosition(), s->getOffsetPosition());

    // After a plain texture rect the frame describes that rect, untrimmed.
    s->setTextureRect(Rect(24, 8, 4, 4));
    ASSERT_NE(s->getSpriteFrame(), nullptr);
    EXPECT_EQ(s->getSpriteFrame()->getRect(), Rect(24, 8, 4, 4));
    EXPECT_EQ(s->getSpriteFrame()->getOffset(), Vec2());
    EXPECT_EQ(s->getOffsetPosition(), Vec2());
}

TEST_F(SpriteTest, ColourOpacityAndBlend) {
    RefPtr<Node> parent = Node::create();
    parent->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("full.png");
    s->setColor(Color3B{200, 100, 50});
    s->setOpacity(128);
    s->setBlendMode(BlendMode::Additive);
    parent->addChild(s);
    DrawList list = draw(parent);
    ASSERT_EQ(list.quads().size(), 1u);
    const Vertex& v = list.quads()[0].tr;
    EXPECT_EQ(v.r, 200);
    EXPECT_EQ(v.g, 100);
    EXPECT_EQ(v.b, 50);
    EXPECT_EQ(v.a, 64);  // 128 of 128
    EXPECT_EQ(list.runs()[0].blend, BlendMode::Additive);

    // An opaque sprite is drawn with blending off only while nothing fades it.
    s->setBlendMode(BlendMode::Opaque);
    EXPECT_EQ(draw(parent).runs()[0].blend, BlendMode::Alpha) << "faded by itself and its parent";
    s->setOpacity(255);
    parent->setOpacity(255);
    EXPECT_EQ(draw(parent).runs()[0].blend, BlendMode::Opaque);
    parent->setOpacity(254);
    EXPECT_EQ(draw(parent).runs()[0].blend, BlendMode::Alpha) << "faded by its parent";

    s->setOpacity(0);
    EXPECT_TRUE(draw(parent).quads().empty());

    // An untextured rect is a plain colour fill.
    RefPtr<Sprite> fill = Sprite::create();
    fill->setTextureRect(Rect(0, 0, 10, 5));
    DrawList fillList = draw(fill);
    ASSERT_EQ(fillList.runs().size(), 1u);
    EXPECT_EQ(fillList.runs()[0].texture, Texture::white());
}

namespace {

// A w x h image: opaque except where `clear` says so (alpha 0 there).
RefPtr<Texture> imageWith(int w, int h, const std::function<bool(int, int)>& clear) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 200);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) px[rgbaOffset(x, y, w) + 3] = clear(x, y) ? 0 : 255;
    }
    return Texture::createWithPixels(w, h, std::move(px), "panel");
}

}  // namespace

TEST(OpaqueInterior, TheLargestOpaqueRectangleAroundTheMiddle) {
    using R = Texture::TexelRect;
    struct Case {
        const char* what;
        int w, h;
        std::function<bool(int, int)> clear;
        R want;
    };
    const Case cases[] = {
        {"all opaque", 40, 30, [](int, int) { return false; }, {0, 0, 40, 30}},
        {"a clear border of 3",
         40,
         30,
         [](int x, int y) { return x < 3 || y < 3 || x >= 37 || y >= 27; },
         {3, 3, 34, 24}},
        {"a clear middle", 40, 30, [](int x, int y) { return x == 20 && y == 15; }, {}},
        // A plus sign: the wide bar beats the tall one.
        {"a plus",
         60,
         40,
         [](int x, int y) { return !(y >= 15 && y < 25) && !(x >= 25 && x < 35); },
         {0, 15, 60, 10}},
        // A hole off the middle: the rectangle stops short of it, on the side that leaves more.
        {"a hole to the right", 40, 30, [](int x, int y) { return x == 30 && y == 10; }, {0, 0, 30, 30}},
        {"a hole above", 40, 30, [](int x, int y) { return x == 21 && y == 3; }, {0, 4, 40, 26}},
        {"too large to look at", 1025, 1024, [](int, int) { return false; }, {}},
    };
    for (const Case& c : cases) {
        RefPtr<Texture> t = imageWith(c.w, c.h, c.clear);
        EXPECT_EQ(t->opaqueInterior(), c.want) << c.what;
        // Whatever it found holds only opaque texels.
        const R& r = t->opaqueInterior();
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x)
                ASSERT_FALSE(c.clear(x, y)) << c.what << " at " << x << "," << y;
        }
    }
}

// A large image with an opaque middle goes out as that middle, drawn with blending off, and four
// strips around it that cover the rest of the image, every pixel of it by one quad only outside
// where they overlap the middle's edge; small, faded, turned or partly shown images stay one quad.
TEST_F(SpriteTest, APanelWithAnOpaqueMiddleDrawsItWithBlendingOff) {
    RefPtr<Texture> panel = imageWith(200, 120, [](int x, int y) {
        const int dx = std::max({8 - x, x - 191, 0}), dy = std::max({8 - y, y - 111, 0});
        return dx * dx + dy * dy > 0 || x < 2 || y < 2;  // a border of 8 texels, with corners
    });
    ASSERT_EQ(panel->opaqueInterior(), (Texture::TexelRect{8, 8, 184, 104}));
    for (const bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "mirrored" : "as it is");
        RefPtr<Sprite> s = Sprite::createWithTexture(panel.get());
        s->setPosition(Vec2(300, 200));
        s->setScale(1.5f);
        s->setFlippedX(flip);
        const DrawList list = draw(s);
        ASSERT_EQ(list.quads().size(), 5u);
        EXPECT_EQ(list.runs()[0].blend, BlendMode::Opaque);
        EXPECT_EQ(list.runs()[0].quadCount, 1u);
        ASSERT_EQ(list.runs().size(), 2u);
        EXPECT_EQ(list.runs()[1].blend, BlendMode::Alpha);
        // The middle's corners show texels 9..190 across and 9..110 down (mirrored: across turned).
        const Quad& m = list.quads()[0];
        const float u9 = 9.f / 200.f, u191 = 191.f / 200.f;
        EXPECT_FLOAT_EQ(m.bl.u, flip ? u191 : u9);
        EXPECT_FLOAT_EQ(m.br.u, flip ? u9 : u191);
        EXPECT_FLOAT_EQ(m.tl.v, 9.f / 120.f);
        EXPECT_FLOAT_EQ(m.bl.v, 111.f / 120.f);
        // Each point of the image is in one strip, or in the middle (and at most one strip there),
        // and a point shows the texel it showed as one quad.
        const Quad whole = [&] {
            RefPtr<Sprite> one = Sprite::createWithTexture(panel.get());
            one->setPosition(Vec2(300, 200));
            one->setScale(1.5f);
            one->setFlippedX(flip);
            one->setOpacity(254);  // faded: one quad
            const DrawList l = draw(one);
            EXPECT_EQ(l.quads().size(), 1u);
            return l.quads()[0];
        }();
        auto inside = [](const Quad& q, float x, float y, float& u, float& v) {
            const float x0 = std::min(q.bl.x, q.tr.x), x1 = std::max(q.bl.x, q.tr.x);
            const float y0 = std::min(q.bl.y, q.tr.y), y1 = std::max(q.bl.y, q.tr.y);
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            const float fx = (x - q.bl.x) / (q.br.x - q.bl.x), fy = (y - q.bl.y) / (q.tl.y - q.bl.y);
            u = q.bl.u + fx * (q.br.u - q.bl.u);
            v = q.bl.v + fy * (q.tl.v - q.bl.v);
            return true;
        };
        for (float y = whole.bl.y + 0.25f; y < whole.tl.y; y += 1.5f) {
            for (float x = whole.bl.x + 0.25f; x < whole.br.x; x += 1.5f) {
                float wu = 0, wv = 0, u = 0, v = 0;
                ASSERT_TRUE(inside(whole, x, y, wu, wv));
                int strips = 0;
                for (size_t i = 1; i < 5; ++i) {
                    if (inside(list.quads()[i], x, y, u, v)) {
                        ++strips;
                        EXPECT_NEAR(u, wu, 1e-4f);
                        EXPECT_NEAR(v, wv, 1e-4f);
                    }
                }
                const bool middle = inside(list.quads()[0], x, y, u, v);
                if (middle) {
                    EXPECT_NEAR(u, wu, 1e-4f);
                    EXPECT_NEAR(v, wv, 1e-4f);
                }
                ASSERT_TRUE(middle ? strips <= 1 : strips == 1)
                    << x << "," << y << ": " << strips << " strips";
            }
        }
    }
    // What stays one quad.
    struct Case {
        const char* what;
        std::function<void(Sprite&)> set;
    };
    const Case cases[] = {
        {"faded", [](Sprite& s) { s.setOpacity(200); }},
        {"turned", [](Sprite& s) { s.setRotation(10.f); }},
        {"added light", [](Sprite& s) { s.setBlendMode(BlendMode::Additive); }},
        {"partly shown", [](Sprite& s) { s.setTextureRect(Rect(0, 0, 100, 120)); }},
    };
    for (const Case& c : cases) {
        RefPtr<Sprite> s = Sprite::createWithTexture(panel.get());
        c.set(*s);
        EXPECT_EQ(draw(s).quads().size(), 1u) << c.what;
    }
    // Too small a middle: a 40 x 40 image with a border of 8.
    RefPtr<Texture> small =
        imageWith(40, 40, [](int x, int y) { return x < 8 || y < 8 || x >= 32 || y >= 32; });
    RefPtr<Sprite> s = Sprite::createWithTexture(small.get());
    EXPECT_EQ(draw(s).quads().size(), 1u) << "small";
}
