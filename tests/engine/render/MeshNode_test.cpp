// A mesh node's quads in the draw list: through its transform, tinted, from its texture or white.
#include "engine/render/MeshNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Texture.h"

using namespace eng;

namespace {

Vertex corner(float x, float y, float u, float v, uint8_t a) {
    Vertex c;
    c.x = x;
    c.y = y;
    c.u = u;
    c.v = v;
    c.r = 200;
    c.g = 100;
    c.b = 50;
    c.a = a;
    return c;
}

// A triangle (its last two corners the same) and a quad with alpha rising to the right.
std::vector<Quad> twoPieces() {
    const Vertex t = corner(0, 10, 0.f, 0.f, 255);
    return {Quad{corner(0, 0, 0.f, 1.f, 255), corner(10, 0, 1.f, 1.f, 255), t, t},
            Quad{corner(10, 0, 0.f, 1.f, 0), corner(20, 0, 1.f, 1.f, 255), corner(10, 10, 0.f, 0.f, 0),
                 corner(20, 10, 1.f, 0.f, 255)}};
}

}  // namespace

TEST(MeshNode, QuadsGoThroughTheTransformTintedAndFromTheirTexture) {
    RefPtr<Texture> image = Texture::createWithPixels(2, 2, std::vector<uint8_t>(16, 255), "image");
    image->placement = TexturePlacement{7, 0.5f, 0.25f, 0.5f, 0.f, 0.f, 1.f};  // as a page would put it
    RefPtr<Node> parent = Node::create();
    parent->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    RefPtr<MeshNode> mesh = MeshNode::create();
    mesh->setQuads(twoPieces());
    mesh->setTexture(image.get());
    mesh->setPosition(Vec2(100, 50));
    mesh->setScale(2.f);
    mesh->setColor(Color3B{255, 0, 255});
    parent->addChild(mesh);

    DrawList list;
    buildDrawList(parent.get(), list);
    ASSERT_EQ(list.quads().size(), 2u);
    ASSERT_EQ(list.runs().size(), 1u);
    EXPECT_EQ(list.runs()[0].page, 7u);
    EXPECT_EQ(list.runs()[0].blend, BlendMode::Alpha);
    EXPECT_TRUE(list.hasColourGradients());
    const Quad& q = list.quads()[1];
    EXPECT_FLOAT_EQ(q.tr.x, 140.f);
    EXPECT_FLOAT_EQ(q.tr.y, 70.f);
    EXPECT_FLOAT_EQ(q.tr.u, 0.75f) << "on the page";
    EXPECT_FLOAT_EQ(q.bl.v, 0.5f);
    EXPECT_EQ(q.tr.r, 200);
    EXPECT_EQ(q.tr.g, 0) << "tinted";
    EXPECT_EQ(q.tr.b, 50);
    EXPECT_EQ(q.tr.a, 128) << "faded by the parent";
    EXPECT_EQ(q.bl.a, 0);

    // Untextured: the white texel, whatever the quads' own coordinates; blend as set.
    mesh->setTexture(nullptr);
    mesh->setBlendMode(BlendMode::Additive);
    list.clear();
    buildDrawList(parent.get(), list);
    ASSERT_EQ(list.runs().size(), 1u);
    EXPECT_EQ(list.runs()[0].texture, Texture::white());
    EXPECT_EQ(list.runs()[0].blend, BlendMode::Additive);
    const TexturePlacement& white = Texture::white()->placement;
    EXPECT_FLOAT_EQ(list.quads()[0].bl.u, white.u(0.5f));

    // Nothing to draw: faded out, or no quads.
    mesh->setOpacity(0);
    list.clear();
    buildDrawList(parent.get(), list);
    EXPECT_TRUE(list.quads().empty());
    mesh->setOpacity(255);
    mesh->setQuads({});
    buildDrawList(parent.get(), list);
    EXPECT_TRUE(list.quads().empty());
}
