#pragma once
// Whether a draw puts each texel of its texture onto exactly one framebuffer pixel, its centre on
// the pixel's centre. Such a draw looks the same sampled nearest as sampled linearly (every pixel
// centre falls on a texel centre, where linear filtering weighs no neighbour), and nearest
// sampling is much cheaper for a software rasteriser. Plain arithmetic on the draw list's numbers,
// no GL: the renderer asks it for each batch, the tests ask it directly.
#include "engine/core/Types.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng::gl {

/// How far, in pixels or texels, a position may be from the grid and still count as on it. The
/// positions of a floor at whole pixels come out within a few thousandths of a pixel of it; linear
/// filtering off the grid by this much weighs a neighbour by 1/256, less than one step of 8 bits.
inline constexpr float kTexelGridTolerance = 1.f / 256.f;

/// How design units become framebuffer pixels: pixel = (design - origin) * pixelsPerUnit, both axes
/// pointing the same way as design space (y up).
struct PixelMapping {
    Vec2 origin;
    float pixelsPerUnitX = 1.f;
    float pixelsPerUnitY = 1.f;
};

/// True when the quad is upright (a mirror image or a half turn counts; any other turn does not),
/// its edges lie on pixel edges, its texture coordinates (0..1 of a texture of texturePx texels,
/// as the GL texture it is drawn from is: the page for a quad on one) start on texel edges, and it
/// spans as many texels as pixels across and up. False for a quad with no area.
[[nodiscard]] bool quadTexelAligned(const Quad& q, Size texturePx, const PixelMapping& view);

/// True when an overlay puts its texels one to one onto pixel centres over the whole of a frame of
/// framePx pixels: `worldToImage` takes a design point to 0..1 of its image, `place` takes that onto
/// the GL texture it is drawn from (identity for a texture of its own), of texturePx texels.
[[nodiscard]] bool overlayTexelAligned(const Affine& worldToImage, const TexturePlacement& place,
                                       Size texturePx, const PixelMapping& view, Size framePx);

}  // namespace eng::gl
