// Textures that share a page: the draw list moves their coordinates onto it and joins their quads.
#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace eng;

namespace {

RefPtr<Texture> texture(const std::string& name) {
    return Texture::createWithPixels(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255), name);
}

// As a renderer would put a texture at (offset) on a page of the given key, a quarter of it wide.
void place(Texture& t, uintptr_t page, float uOffset, float vOffset) {
    t.placement = TexturePlacement{page, 0.25f, uOffset, 0.25f, vOffset, 0.f, 1.f};
}

// Runs written as texture name (or "p" + page key) and quad count.
std::vector<std::string> runsOf(const DrawList& list) {
    std::vector<std::string> got;
    for (const DrawRun& run : list.runs()) {
        got.push_back((run.page ? "p" + std::to_string(run.page) : run.texture->getName()) +
                      std::to_string(run.quadCount));
    }
    return got;
}

void rect(DrawList& list, const Texture* t, float u0, float v0, float u1, float v1) {
    appendRectQuad(list, t, BlendMode::Alpha, Affine{}, Rect(0, 0, 2, 2), u0, v0, u1, v1, false,
                   {255, 255, 255, 255});
}

}  // namespace

TEST(DrawListPlacement, QuadsOfTexturesOnOnePageFormOneRunWithTheirCoordinatesOnThePage) {
    RefPtr<Texture> a = texture("a"), b = texture("b"), c = texture("c"), alone = texture("alone");
    place(*a, 3, 0.f, 0.f);
    place(*b, 3, 0.5f, 0.f);
    place(*c, 5, 0.f, 0.5f);
    DrawList list;
    rect(list, a.get(), 0.f, 0.f, 1.f, 1.f);
    rect(list, b.get(), 0.f, 0.f, 0.5f, 1.f);
    rect(list, a.get(), 0.f, 0.f, 1.f, 1.f);
    rect(list, c.get(), 0.f, 0.f, 1.f, 1.f);      // another page
    rect(list, alone.get(), 0.f, 0.f, 1.f, 1.f);  // on no page
    rect(list, alone.get(), 0.f, 0.f, 1.f, 1.f);
    rect(list, b.get(), 0.f, 0.f, 1.f, 1.f);
    EXPECT_EQ(runsOf(list), (std::vector<std::string>{"p33", "p51", "alone2", "p31"}));
    EXPECT_EQ(list.runs()[0].texture, a.get()) << "a page run names its first quad's texture";

    const std::vector<Quad>& q = list.quads();
    // b's left half: u 0..0.5 of b is 0.5..0.625 of the page; v 0..1 is 0..0.25.
    EXPECT_FLOAT_EQ(q[1].tl.u, 0.5f);
    EXPECT_FLOAT_EQ(q[1].tr.u, 0.625f);
    EXPECT_FLOAT_EQ(q[1].tl.v, 0.f);
    EXPECT_FLOAT_EQ(q[1].bl.v, 0.25f);
    EXPECT_FLOAT_EQ(q[3].bl.v, 0.75f);
    // A texture on no page keeps its coordinates exactly.
    EXPECT_EQ(q[4].tr.u, 1.f);
    EXPECT_EQ(q[4].bl.v, 1.f);
}

TEST(DrawListPlacement, CoordinatesOutsideTheTextureStopAtItsEdgeOnAPageOnly) {
    RefPtr<Texture> paged = texture("paged"), alone = texture("alone");
    place(*paged, 7, 0.5f, 0.5f);
    DrawList list;
    rect(list, paged.get(), -1.f, -0.5f, 2.f, 1.5f);
    rect(list, alone.get(), -1.f, -0.5f, 2.f, 1.5f);
    // Beyond its own edge on a page is a neighbour: clamped to the texture, 0.5..0.75 of the page.
    const Quad& p = list.quads()[0];
    EXPECT_FLOAT_EQ(p.tl.u, 0.5f);
    EXPECT_FLOAT_EQ(p.tr.u, 0.75f);
    EXPECT_FLOAT_EQ(p.tl.v, 0.5f);
    EXPECT_FLOAT_EQ(p.bl.v, 0.75f);
    // On its own, the GL texture's edge rule applies to coordinates as given.
    const Quad& o = list.quads()[1];
    EXPECT_EQ(o.tl.u, -1.f);
    EXPECT_EQ(o.tr.u, 2.f);
    EXPECT_EQ(o.bl.v, 1.5f);

    // addQuad takes the texture's own coordinates too.
    DrawList direct;
    Quad raw;
    raw.tr.u = 1.f;
    raw.tr.v = 2.f;
    direct.addQuad(paged.get(), BlendMode::Alpha, raw);
    EXPECT_FLOAT_EQ(direct.quads()[0].tr.u, 0.75f);
    EXPECT_FLOAT_EQ(direct.quads()[0].tr.v, 0.75f);
    EXPECT_FLOAT_EQ(direct.quads()[0].bl.u, 0.5f);
}

// A sprite keeps its coordinates on the page between frames: a texture put on a page, moved to
// another (a new renderer) or taken off again shows in the next list built.
TEST(DrawListPlacement, ASpriteFollowsItsTexturesPlacement) {
    RefPtr<Texture> t = texture("t");
    RefPtr<Sprite> sp = Sprite::createWithTexture(t.get(), Rect(2, 0, 2, 4));  // the right half
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(sp);
    auto rightEdge = [&] {
        DrawList list;
        buildDrawList(scene, list);
        EXPECT_EQ(list.quads().size(), 1u);
        return list.quads()[0].tr.u;
    };
    EXPECT_FLOAT_EQ(rightEdge(), 1.f);
    place(*t, 9, 0.25f, 0.f);
    EXPECT_FLOAT_EQ(rightEdge(), 0.5f);
    EXPECT_FLOAT_EQ(rightEdge(), 0.5f);
    place(*t, 11, 0.5f, 0.f);
    EXPECT_FLOAT_EQ(rightEdge(), 0.75f);
    sp->setFlippedX(true);
    EXPECT_FLOAT_EQ(rightEdge(), 0.625f) << "flipped: the right corner shows the half's left edge";
    t->placement = TexturePlacement{};
    EXPECT_FLOAT_EQ(rightEdge(), 0.5f);
}

// Renderers may take a quad's colour whole only while no quad has corners of different colours.
TEST(DrawListPlacement, AQuadWithCornersOfDifferentColoursMarksTheList) {
    RefPtr<Texture> t = texture("t");
    DrawList list;
    rect(list, t.get(), 0.f, 0.f, 1.f, 1.f);
    Quad same;
    list.addQuad(t.get(), BlendMode::Alpha, same);
    EXPECT_FALSE(list.hasColourGradients());
    for (uint8_t Vertex::*channel : {&Vertex::r, &Vertex::g, &Vertex::b, &Vertex::a}) {
        Quad q;
        q.tr.*channel = 10;
        DrawList one;
        one.addQuad(t.get(), BlendMode::Alpha, q);
        EXPECT_TRUE(one.hasColourGradients());
        one.clear();
        EXPECT_FALSE(one.hasColourGradients());
    }
}
