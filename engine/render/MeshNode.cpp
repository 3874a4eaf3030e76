/*
 * Draws a stored list of coloured quads by transforming a copy of each into world space and
 * tinting its corners.
 */
#include "engine/render/MeshNode.h"

namespace eng {

RefPtr<MeshNode> MeshNode::create() {
    return makeInit<MeshNode>();
}

void MeshNode::appendQuads(DrawList& out, const Affine& world, uint8_t displayedOpacity) const {
    if (displayedOpacity == 0 || quads_.empty()) return;
    const Color3B& tint = getColor();
    // Multiplies two 0..255 factors, rounding down: 255 changes nothing, and 200 by 128 gives 100.
    auto scale = [](uint8_t channel, unsigned by) { return static_cast<uint8_t>(channel * by / 255u); };
    const Texture* texture = texture_ ? texture_.get() : Texture::white();
    for (const Quad& in : quads_) {
        // Works on a copy, so the stored quads stay in node space and are not transformed again
        // next time.
        Quad q = in;
        for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            const Vec2 p = world.apply({v->x, v->y});
            v->x = p.x;
            v->y = p.y;
            if (!texture_) {  // the middle of the white texel, wherever its page puts it
                v->u = 0.5f;
                v->v = 0.5f;
            }
            v->r = scale(v->r, tint.r);
            v->g = scale(v->g, tint.g);
            v->b = scale(v->b, tint.b);
            v->a = scale(v->a, displayedOpacity);
        }
        out.addQuad(texture, blend_, q);
    }
}

}  // namespace eng
