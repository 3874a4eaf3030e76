#include "engine/render/DrawList.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace eng {

void DrawList::clear() {
    quads_.clear();
    runs_.clear();
}

void DrawList::startRun(const Texture* texture, BlendMode blend) {
    runs_.push_back({texture, blend, static_cast<uint32_t>(quads_.size()), 0});
}

void appendRectQuad(DrawList& out, const Texture* texture, BlendMode blend, const Affine& world, const Rect& local,
                    float u0, float v0, float u1, float v1, bool rotated, Color4B color) {
    // One corner through the transform, the others along the two transformed edges.
    const Vec2 bl = world.apply({local.getMinX(), local.getMinY()});
    const float w = local.size.width, h = local.size.height;
    const Vec2 ex{world.a * w, world.b * w}, ey{world.c * h, world.d * h};
    Quad& q = out.appendQuad(texture, blend);
    auto corner = [&color](Vertex& vx, float x, float y, float u, float v) {
        vx.x = x;
        vx.y = y;
        vx.u = u;
        vx.v = v;
        vx.r = color.r;
        vx.g = color.g;
        vx.b = color.b;
        vx.a = color.a;
    };
    // Upright, the image's top-left corner is at (u0, v0); the atlas may hold it turned 90 degrees
    // clockwise, with its top-left corner at (u1, v0).
    const float blU = u0, blV = rotated ? v0 : v1;
    const float brU = rotated ? u0 : u1, brV = v1;
    const float tlU = rotated ? u1 : u0, tlV = v0;
    const float trU = u1, trV = rotated ? v1 : v0;
    corner(q.bl, bl.x, bl.y, blU, blV);
    corner(q.br, bl.x + ex.x, bl.y + ex.y, brU, brV);
    corner(q.tl, bl.x + ey.x, bl.y + ey.y, tlU, tlV);
    corner(q.tr, bl.x + ex.x + ey.x, bl.y + ex.y + ey.y, trU, trV);
}

namespace {

void visit(const Node* node, const Affine& parentWorld, uint8_t parentOpacity, bool parentCascades, DrawList& out) {
    if (!node->isVisible()) return;
    Affine world = parentWorld * node->getNodeToParentTransform();
    unsigned opacity = node->getOpacity();
    if (parentCascades) opacity = opacity * parentOpacity / 255;
    auto displayed = static_cast<uint8_t>(opacity);
    if (node->getChildren().empty()) {  // most drawn nodes are leaves
        node->appendQuads(out, world, displayed);
        return;
    }
    // A node's appendQuads never changes the tree, so the cached order stays valid during the walk.
    const std::vector<Node*>& children = node->getChildrenInDrawOrder();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(children[i], world, displayed, node->isCascadeOpacityEnabled(), out);
    }
    node->appendQuads(out, world, displayed);
    for (; i < children.size(); ++i) visit(children[i], world, displayed, node->isCascadeOpacityEnabled(), out);
}

}  // namespace

void buildDrawList(Node* root, DrawList& out) {
    if (!root) return;
    Affine identity;
    if (auto* t = dynamic_cast<TransitionScene*>(root)) {
        if (Scene* shown = t->getSceneToDraw()) visit(shown, identity, 255, false, out);
    }
    visit(root, identity, 255, false, out);
}

}  // namespace eng
