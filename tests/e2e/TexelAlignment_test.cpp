// When a quad or an overlay puts its texels one to one on pixel centres, so that the renderer may
// sample it nearest: plain arithmetic, no GL.
#include "engine/platform/gl/TexelAlignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/render/DrawList.h"

using eng::Affine;
using eng::Quad;
using eng::Rect;
using eng::Size;
using eng::Vec2;
using eng::gl::overlayTexelAligned;
using eng::gl::PixelMapping;
using eng::gl::quadTexelAligned;

namespace {

// The quad a sprite of `local` (design units) draws through `world`, with texture rectangle u0,v0
// (top-left) to u1,v1, as the draw list makes it.
Quad quadOf(const Affine& world, Rect local, float u0, float v0, float u1, float v1) {
    eng::DrawList list;
    eng::appendRectQuad(list, nullptr, eng::BlendMode::Alpha, world, local, u0, v0, u1, v1, false,
                        {255, 255, 255, 255});
    return list.quads().at(0);
}

Affine translated(float x, float y) {
    Affine m;
    m.tx = x, m.ty = y;
    return m;
}

Affine rotated(float degrees, Vec2 at) {
    const float r = degrees * 3.14159265f / 180.f;
    Affine m;
    m.a = std::cos(r), m.b = -std::sin(r), m.c = std::sin(r), m.d = std::cos(r);  // clockwise
    m.tx = at.x, m.ty = at.y;
    return m;
}

Affine scaled(float s, Vec2 at) {
    Affine m;
    m.a = s, m.d = s;
    m.tx = at.x, m.ty = at.y;
    return m;
}

}  // namespace

TEST(TexelAlignment, OnlyUprightQuadsWithTexelsOnPixelCentresCount) {
    const PixelMapping one{};                        // design units are pixels
    const PixelMapping two{{10.f, 20.f}, 2.f, 2.f};  // two pixels a unit, the view starting at (10, 20)
    const PixelMapping wide{{0.f, 0.f}, 1.758f, 1.758f};
    const Size image{64.f, 32.f}, page{1024.f, 1024.f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A 64 x 32 image at (100, 50) with all of its texture, or at its place on a page (a 2-texel
    // border at (298, 130)).
    const float pu0 = 300.f / 1024.f, pv0 = 132.f / 1024.f, pu1 = 364.f / 1024.f, pv1 = 164.f / 1024.f;
    struct Case {
        const char* what;
        Quad quad;
        Size texels;
        PixelMapping view;
        bool aligned;
    };
    const Case cases[] = {
        {"upright, one texel a pixel", quadOf(translated(100, 50), Rect(0, 0, 64, 32), 0, 0, 1, 1), image,
         one, true},
        {"at its place on a page", quadOf(translated(100, 50), Rect(0, 0, 64, 32), pu0, pv0, pu1, pv1), page,
         one, true},
        {"mirrored", quadOf(translated(100, 50), Rect(0, 0, 64, 32), 1, 0, 0, 1), image, one, true},
        {"turned half round", quadOf(rotated(180.f, {164, 82}), Rect(0, 0, 64, 32), 0, 0, 1, 1), image, one,
         true},
        {"half the size at two pixels a unit", quadOf(translated(110, 40), Rect(0, 0, 32, 16), 0, 0, 1, 1),
         image, two, true},
        {"shifted by 0.3 px", quadOf(translated(100.3f, 50), Rect(0, 0, 64, 32), 0, 0, 1, 1), image, one,
         false},
        {"shifted by 0.3 px upwards", quadOf(translated(100, 50.3f), Rect(0, 0, 64, 32), 0, 0, 1, 1), image,
         one, false},
        {"scaled by 1.01", quadOf(scaled(1.01f, {100, 50}), Rect(0, 0, 64, 32), 0, 0, 1, 1), image, one,
         false},
        {"scaled by 1.01 across only", quadOf(translated(100, 50), Rect(0, 0, 64.64f, 32), 0, 0, 1, 1), image,
         one, false},
        {"turned by 10 degrees", quadOf(rotated(10.f, {100, 50}), Rect(0, 0, 64, 32), 0, 0, 1, 1), image, one,
         false},
        {"turned a quarter", quadOf(rotated(90.f, {100, 50}), Rect(0, 0, 32, 32), 0, 0, 0.5f, 1), image, one,
         false},
        {"texture half a texel off",
         quadOf(translated(100, 50), Rect(0, 0, 64, 32), 0.5f / 64, 0, 1 + 0.5f / 64, 1), image, one, false},
        {"texture half a texel off on a page",
         quadOf(translated(100, 50), Rect(0, 0, 64, 32), pu0, pv0 + 0.5f / 1024, pu1, pv1 + 0.5f / 1024),
         page, one, false},
        {"a whole image at 1.758 pixels a unit", quadOf(translated(100, 50), Rect(0, 0, 64, 32), 0, 0, 1, 1),
         image, wide, false},
        {"no area", quadOf(translated(100, 50), Rect(0, 0, 0, 32), 0, 0, 0, 1), image, one, false},
        {"not a number", quadOf(translated(nan, 50), Rect(0, 0, 64, 32), 0, 0, 1, 1), image, one, false},
    };
    for (const Case& c : cases) EXPECT_EQ(quadTexelAligned(c.quad, c.texels, c.view), c.aligned) << c.what;

    // Within a small fraction of a pixel of the grid is on it: positions carry float rounding.
    const Quad nearly = quadOf(translated(100.001f, 49.999f), Rect(0, 0, 64, 32), 0, 0, 1, 1);
    EXPECT_TRUE(quadTexelAligned(nearly, image, one));
    const Quad beyond = quadOf(translated(100.01f, 50), Rect(0, 0, 64, 32), 0, 0, 1, 1);
    EXPECT_FALSE(quadTexelAligned(beyond, image, one));
}

TEST(TexelAlignment, AnOverlayCountsWhenItsTexelsFallOnPixelCentresAcrossTheFrame) {
    // An image of w x h stretched over the rectangle at (x, y) of w * stretch by h * stretch design
    // units, v down, as an arena's vignette is laid over the screen.
    auto over = [](float x, float y, float w, float h, float stretch) {
        Affine m;
        m.a = 1.f / (w * stretch), m.tx = -x / (w * stretch);
        m.d = -1.f / (h * stretch), m.ty = 1.f + y / (h * stretch);
        return m;
    };
    const Size frame{1136.f, 640.f}, image{1136.f, 640.f};
    const PixelMapping one{};
    eng::TexturePlacement own;     // a texture of its own
    eng::TexturePlacement placed;  // 64 x 32 at (300, 132) of a 1024 page
    placed.uScale = 64.f / 1024, placed.uOffset = 300.f / 1024, placed.vScale = 32.f / 1024,
    placed.vOffset = 132.f / 1024;
    struct Case {
        const char* what;
        Affine worldToImage;
        const eng::TexturePlacement& place;
        Size texels;
        PixelMapping view;
        bool aligned;
    };
    const Case cases[] = {
        {"over the frame, one texel a pixel", over(0, 0, 1136, 640, 1), own, image, one, true},
        {"moved by whole pixels", over(-3, 7, 1136, 640, 1), own, image, one, true},
        {"on a page", over(20, 10, 64, 32, 1), placed, {1024, 1024}, one, true},
        {"at two pixels a unit over half the frame",
         over(10, 20, 1136, 640, 0.5f),
         own,
         image,
         {{10.f, 20.f}, 2.f, 2.f},
         true},
        {"shifted by 0.3 px", over(0.3f, 0, 1136, 640, 1), own, image, one, false},
        {"shifted by 0.3 px upwards", over(0, 0.3f, 1136, 640, 1), own, image, one, false},
        {"stretched by 1.01", over(0, 0, 1136, 640, 1.01f), own, image, one, false},
        {"half a texel off", over(0.5f, 0.5f, 1136, 640, 1), own, image, one, false},
        {"on a page half a texel off", over(20.5f, 10, 64, 32, 1), placed, {1024, 1024}, one, false},
        {"at 1.758 pixels a unit", over(0, 0, 1136, 640, 1), own, image, {{0.f, 0.f}, 1.758f, 1.758f}, false},
        {"a view with no pixels", over(0, 0, 1136, 640, 1), own, image, {{0.f, 0.f}, 0.f, 0.f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlayTexelAligned(c.worldToImage, c.place, c.texels, c.view, frame), c.aligned) << c.what;
    }
    // Turned: a texel across the screen moves down the image.
    Affine turned = over(0, 0, 1136, 640, 1);
    turned.b = 0.01f / 640.f;
    EXPECT_FALSE(overlayTexelAligned(turned, own, image, one, frame));
    // A drift of 1.002 stays within the tolerance over a frame 2 pixels wide, not over 1136.
    const Affine slight = over(0, 0, 1136, 640, 1.f / 1.002f);
    EXPECT_FALSE(overlayTexelAligned(slight, own, image, one, frame));
    EXPECT_TRUE(overlayTexelAligned(slight, own, image, one, {1.f, 1.f}));
}
