#include "engine/render/DrawList.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace eng {

void DrawList::clear() {
    quads_.clear();
    runs_.clear();
}

void DrawList::addQuad(const Texture* texture, BlendMode blend, const Quad& q) {
    if (runs_.empty() || runs_.back().texture != texture || runs_.back().blend != blend) {
        runs_.push_back({texture, blend, static_cast<uint32_t>(quads_.size()), 0});
    }
    quads_.push_back(q);
    ++runs_.back().quadCount;
}

void appendRectQuad(DrawList& out, const Texture* texture, BlendMode blend, const Affine& world, const Rect& local,
                    float u0, float v0, float u1, float v1, bool rotated, Color4B color) {
    auto corner = [&](float x, float y, float u, float v) {
        Vec2 p = world.apply({x, y});
        return Vertex{p.x, p.y, u, v, color.r, color.g, color.b, color.a};
    };
    float x0 = local.getMinX(), x1 = local.getMaxX(), y0 = local.getMinY(), y1 = local.getMaxY();
    Quad q;
    if (!rotated) {
        q.bl = corner(x0, y0, u0, v1);
        q.br = corner(x1, y0, u1, v1);
        q.tl = corner(x0, y1, u0, v0);
        q.tr = corner(x1, y1, u1, v0);
    } else {
        // The atlas holds the image turned 90 degrees clockwise: its top-left corner is at (u1, v0).
        q.bl = corner(x0, y0, u0, v0);
        q.br = corner(x1, y0, u0, v1);
        q.tl = corner(x0, y1, u1, v0);
        q.tr = corner(x1, y1, u1, v1);
    }
    out.addQuad(texture, blend, q);
}

namespace {

void visit(const Node* node, const Affine& parentWorld, uint8_t parentOpacity, bool parentCascades, DrawList& out) {
    if (!node->isVisible()) return;
    Affine world = parentWorld * node->getNodeToParentTransform();
    unsigned opacity = node->getOpacity();
    if (parentCascades) opacity = opacity * parentOpacity / 255;
    auto displayed = static_cast<uint8_t>(opacity);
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
