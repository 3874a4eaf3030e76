#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace eng {

void DrawList::clear() {
    quads_.clear();
    runs_.clear();
    runKey_ = 0;
    runBlend_ = kNoRun;
    colourGradients_ = false;
    clip_.reset();
    overlays_.clear();
    overlay_ = -1;
}

void DrawList::setClip(const std::optional<Rect>& clip) {
    if (clip == clip_) return;
    clip_ = clip;
    runBlend_ = kNoRun;
}

void DrawList::setOverlay(const Overlay* overlay) {
    int32_t index = -1;
    if (overlay) {
        // The same overlay as the last one set (the next tile of a floor) names the same entry.
        if (overlays_.empty() || !(overlays_.back() == *overlay)) overlays_.push_back(*overlay);
        index = static_cast<int32_t>(overlays_.size()) - 1;
    }
    if (index == overlay_) return;
    overlay_ = index;
    runBlend_ = kNoRun;
}

void DrawList::startRun(const Texture* texture, uintptr_t key, BlendMode blend) {
    runKey_ = key;
    runBlend_ = blend;
    const uintptr_t page = texture ? texture->placement.page : 0;
    // A clip set and taken back with nothing drawn in between leaves the last run open.
    if (!runs_.empty()) {
        const DrawRun& last = runs_.back();
        const bool sameKey = page ? last.page == page : (last.page == 0 && last.texture == texture);
        if (sameKey && last.blend == blend && last.clip == clip_ && last.overlay == overlay_) return;
    }
    runs_.push_back({texture, page, blend, clip_, overlay_, static_cast<uint32_t>(quads_.size()), 0});
}

void DrawList::addQuad(const Texture* texture, BlendMode blend, const Quad& q) {
    Quad& out = appendQuad(texture, blend);
    out = q;
    auto sameColour = [](const Vertex& a, const Vertex& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    if (!sameColour(q.bl, q.br) || !sameColour(q.bl, q.tl) || !sameColour(q.bl, q.tr))
        colourGradients_ = true;
    if (texture) placeQuad(out, texture->placement);
}

void DrawList::placeQuad(Quad& q, const TexturePlacement& p) {
    for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->u = p.u(v->u);
        v->v = p.v(v->v);
    }
}

void appendRectQuad(DrawList& out, const Texture* texture, BlendMode blend, const Affine& world,
                    const Rect& local, float u0, float v0, float u1, float v1, bool rotated, Color4B color) {
    if (texture) {
        const TexturePlacement& p = texture->placement;
        u0 = p.u(u0);
        u1 = p.u(u1);
        v0 = p.v(v0);
        v1 = p.v(v1);
    }
    appendPlacedRectQuad(out, texture, blend, world, local, u0, v0, u1, v1, rotated, color);
}

void appendPlacedRectQuad(DrawList& out, const Texture* texture, BlendMode blend, const Affine& world,
                          const Rect& local, float u0, float v0, float u1, float v1, bool rotated,
                          Color4B color) {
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

// The overlap of two rectangles; zero-sized where they do not overlap.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
    if (!(x1 > x0) || !(y1 > y0)) return {x0, y0, 0.f, 0.f};
    return {x0, y0, x1 - x0, y1 - y0};
}

void visit(const Node* node, const Affine& parentWorld, uint8_t parentOpacity, bool parentCascades,
           DrawList& out);

// The children and own quads of a node that clips its children: while a child draws, the list's clip
// is narrowed to the node's content box in the world; the node's own quads keep the clip as it was.
// Children are skipped when nothing is left of the box. Kept out of visit(), whose common path it
// would otherwise slow down.
[[gnu::noinline]] void drawClippingNode(const Node* node, const Affine& world, uint8_t displayed,
                                        DrawList& out) {
    const Size& size = node->getContentSize();
    Rect box = world.applyRect(Rect(0.f, 0.f, size.width, size.height));
    const std::optional<Rect> outer = out.clip();
    if (outer) box = intersect(*outer, box);
    if (!(box.size.width > 0.f) || !(box.size.height > 0.f)) {
        node->appendQuads(out, world, displayed);
        return;
    }
    const std::vector<Node*>& children = node->getChildrenInDrawOrder();
    size_t i = 0;
    out.setClip(box);
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(children[i], world, displayed, node->isCascadeOpacityEnabled(), out);
    }
    out.setClip(outer);
    node->appendQuads(out, world, displayed);
    out.setClip(box);
    for (; i < children.size(); ++i)
        visit(children[i], world, displayed, node->isCascadeOpacityEnabled(), out);
    out.setClip(outer);
}

void visit(const Node* node, const Affine& parentWorld, uint8_t parentOpacity, bool parentCascades,
           DrawList& out) {
    if (!node->isVisible()) return;
    Affine world = parentWorld * node->getNodeToParentTransform();
    unsigned opacity = node->getOpacity();
    if (parentCascades) opacity = opacity * parentOpacity / 255;
    auto displayed = static_cast<uint8_t>(opacity);
    if (node->getChildren().empty()) {  // most drawn nodes are leaves
        node->appendQuads(out, world, displayed);
        return;
    }
    if (node->isClippingChildren()) [[unlikely]] {
        drawClippingNode(node, world, displayed, out);
        return;
    }
    // A node's appendQuads never changes the tree, so the cached order stays valid during the walk.
    const std::vector<Node*>& children = node->getChildrenInDrawOrder();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(children[i], world, displayed, node->isCascadeOpacityEnabled(), out);
    }
    node->appendQuads(out, world, displayed);
    for (; i < children.size(); ++i)
        visit(children[i], world, displayed, node->isCascadeOpacityEnabled(), out);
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
