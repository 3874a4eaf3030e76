#include "engine/platform/gl/TexelAlignment.h"

#include <cmath>

namespace eng::gl {

namespace {

// Both false for NaN: a broken number never counts as aligned.
bool near(float a, float b) {
    return std::fabs(a - b) <= kTexelGridTolerance;
}

bool onGrid(float x) {
    return std::fabs(x - std::round(x)) <= kTexelGridTolerance;
}

}  // namespace

bool quadTexelAligned(const Quad& q, Size texturePx, const PixelMapping& view) {
    auto pixel = [&view](const Vertex& v) {
        return Vec2{(v.x - view.origin.x) * view.pixelsPerUnitX, (v.y - view.origin.y) * view.pixelsPerUnitY};
    };
    auto texel = [texturePx](const Vertex& v) { return Vec2{v.u * texturePx.width, v.v * texturePx.height}; };
    const Vec2 bl = pixel(q.bl), br = pixel(q.br), tl = pixel(q.tl), tr = pixel(q.tr);
    const Vec2 sbl = texel(q.bl), sbr = texel(q.br), stl = texel(q.tl), str = texel(q.tr);
    // Upright on the screen and on the texture: the left and right edges run straight up, the
    // bottom and top straight across, and along each the texture coordinate across stays the same.
    if (!near(bl.x, tl.x) || !near(br.x, tr.x) || !near(bl.y, br.y) || !near(tl.y, tr.y)) return false;
    if (!near(sbl.x, stl.x) || !near(sbr.x, str.x) || !near(sbl.y, sbr.y) || !near(stl.y, str.y))
        return false;
    // Edges on pixel edges, texture coordinates on texel edges.
    if (!onGrid(bl.x) || !onGrid(br.x) || !onGrid(bl.y) || !onGrid(tl.y)) return false;
    if (!onGrid(sbl.x) || !onGrid(sbr.x) || !onGrid(sbl.y) || !onGrid(stl.y)) return false;
    // One texel per pixel each way (either way round: a mirror image still puts centres on centres).
    const float w = std::fabs(br.x - bl.x), h = std::fabs(tl.y - bl.y);
    if (w < 0.5f || h < 0.5f) return false;
    return near(std::fabs(sbr.x - sbl.x), w) && near(std::fabs(stl.y - sbl.y), h);
}

bool overlayTexelAligned(const Affine& worldToImage, const TexturePlacement& place, Size texturePx,
                         const PixelMapping& view, Size framePx) {
    if (!(view.pixelsPerUnitX != 0.f) || !(view.pixelsPerUnitY != 0.f)) return false;
    // The texel coordinates of a framebuffer position (px, py): s = sx px + sy py + s0, t likewise.
    const Affine& m = worldToImage;
    const float toS = texturePx.width * place.uScale, toT = texturePx.height * place.vScale;
    const float sx = toS * m.a / view.pixelsPerUnitX, sy = toS * m.c / view.pixelsPerUnitY;
    const float tx = toT * m.b / view.pixelsPerUnitX, ty = toT * m.d / view.pixelsPerUnitY;
    const float s0 =
        toS * (m.a * view.origin.x + m.c * view.origin.y + m.tx) + texturePx.width * place.uOffset;
    const float t0 =
        toT * (m.b * view.origin.x + m.d * view.origin.y + m.ty) + texturePx.height * place.vOffset;
    // One texel per pixel along each axis and none across it, to within the tolerance over the frame.
    const float driftS = std::fabs(std::fabs(sx) - 1.f) * framePx.width + std::fabs(sy) * framePx.height;
    const float driftT = std::fabs(tx) * framePx.width + std::fabs(std::fabs(ty) - 1.f) * framePx.height;
    if (!(driftS <= kTexelGridTolerance) || !(driftT <= kTexelGridTolerance)) return false;
    // The centre of the first pixel on a texel centre, and with it every pixel's. (Where a page's
    // overlay is clamped to its image, the coordinates stop on the image's edge, between two texels
    // of one colour: its edge and the border that repeats it.)
    return onGrid(s0 + 0.5f * (sx + sy) - 0.5f) && onGrid(t0 + 0.5f * (tx + ty) - 0.5f);
}

}  // namespace eng::gl
