// The GL renderer and the SDL backend, drawn for real through SDL's offscreen driver (EGL on Mesa,
// no display needed) and read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "app/InputScript.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/gl/ShelfPacker.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/MeshNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextInput.h"

using eng::BlendMode;
using eng::Color4B;
using eng::DrawList;
using eng::FramePixels;
using eng::Rect;
using eng::RefPtr;
using eng::Texture;

namespace {

constexpr int kW = 160, kH = 100;

class Offscreen : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::SdlBackend::useOffscreenDriver();
        eng::BackendConfig cfg;
        cfg.windowWidth = kW;
        cfg.windowHeight = kH;
        cfg.hidden = true;
        cfg.vsync = false;
        cfg.audio = false;
        ASSERT_TRUE(backend.open(cfg)) << "no offscreen GL context";
    }
    void TearDown() override { backend.close(); }

    // Draws the list with the view = the whole frame in pixels, and reads it back.
    FramePixels draw(const DrawList& list, eng::Vec2 origin = {0, 0}, eng::Size view = {kW, kH}) {
        FramePixels px;
        backend.drawFrame(list, origin, view, &px);
        EXPECT_EQ(px.width, kW);
        EXPECT_EQ(px.height, kH);
        return px;
    }

    eng::SdlBackend backend;
};

// Pixel (x, y) of a capture, y counted from the top.
Color4B pixel(const FramePixels& p, int x, int y) {
    const uint8_t* q = &p.rgba[eng::rgbaOffset(x, y, p.width)];
    return {q[0], q[1], q[2], q[3]};
}

void expectNear(Color4B got, Color4B want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// The largest difference of a colour channel between two captures of one size (alpha left out).
int worstChannelDifference(const FramePixels& a, const FramePixels& b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) {
        if (i % 4 != 3) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    }
    return worst;
}

void fill(DrawList& list, const Texture* t, BlendMode blend, Rect r, Color4B c) {
    eng::appendRectQuad(list, t, blend, eng::Affine{}, r, 0.f, 0.f, 1.f, 1.f, false, c);
}

RefPtr<Texture> quadrants() {
    // Row 0 is the top: red | green over blue | white.
    return Texture::createWithPixels(
        2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, "quadrants");
}

}  // namespace

TEST_F(Offscreen, TexturesKeepTheirTopRowOnTopAndDesignYPointsUp) {
    RefPtr<Texture> t = quadrants();
    DrawList list;
    fill(list, t.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), Color4B{255, 255, 255, 255});
    FramePixels p = draw(list);
    // Nearest the corners, each quadrant shows its texel (linear filtering blends only the middle).
    expectNear(pixel(p, 2, 2), {255, 0, 0, 255}, 8, "top-left is texel (0,0), red");
    expectNear(pixel(p, kW - 3, 2), {0, 255, 0, 255}, 8, "top-right green");
    expectNear(pixel(p, 2, kH - 3), {0, 0, 255, 255}, 8, "bottom-left blue");
    expectNear(pixel(p, kW - 3, kH - 3), {255, 255, 255, 255}, 8, "bottom-right white");

    // A small white quad near design (0, 0) lands at the bottom-left of the image: y points up.
    DrawList corner;
    fill(corner, nullptr, BlendMode::Alpha, Rect(0, 0, 10, 10), Color4B{255, 255, 255, 255});
    FramePixels q = draw(corner);
    expectNear(pixel(q, 5, kH - 5), {255, 255, 255, 255}, 2, "bottom-left corner drawn");
    expectNear(pixel(q, 5, 5), {0, 0, 0, 255}, 2, "top-left corner clear");
}

TEST_F(Offscreen, StraightAlphaAndAdditiveBlending) {
    DrawList list;
    fill(list, nullptr, BlendMode::Alpha, Rect(0, 0, kW, kH), Color4B{200, 200, 200, 255});
    fill(list, nullptr, BlendMode::Alpha, Rect(0, 0, 80, kH),
         Color4B{0, 0, 255, 128});  // half blue over grey
    fill(list, nullptr, BlendMode::Additive, Rect(80, 0, 80, kH), Color4B{40, 0, 0, 255});  // adds red
    FramePixels p = draw(list);
    expectNear(pixel(p, 40, 50), {100, 100, 227, 255}, 3, "straight alpha: src*a + dst*(1-a)");
    expectNear(pixel(p, 120, 50), {240, 200, 200, 255}, 3, "additive: src*a + dst");
}

TEST_F(Offscreen, TheViewMapsDesignUnitsOntoTheFrame) {
    // Show only the design rectangle (40, 25) - (120, 75): it fills the whole frame, scaled by 2.
    DrawList list;
    fill(list, nullptr, BlendMode::Alpha, Rect(40, 25, 10, 10), Color4B{255, 255, 0, 255});
    FramePixels p = draw(list, {40, 25}, {80, 50});
    expectNear(pixel(p, 19, kH - 19), {255, 255, 0, 255}, 2, "inside the scaled quad");
    expectNear(pixel(p, 21, kH - 21), {0, 0, 0, 255}, 2, "just past its scaled corner");
}

// Runs on one page with one blend mode are one draw call; a texture goes up once, and again only
// when its pixels change.
TEST_F(Offscreen, RunsOnOnePageShareADrawCallAndUploadsOnlyWhenNeeded) {
    RefPtr<Texture> a = quadrants();
    RefPtr<Texture> b = Texture::createWithPixels(1, 1, {0, 0, 0, 255}, "black");
    DrawList list;
    for (int i = 0; i < 50; ++i)
        fill(list, a.get(), BlendMode::Alpha, Rect(static_cast<float>(i), 0, 4, 4), {255, 255, 255, 255});
    for (int i = 0; i < 30; ++i)
        fill(list, b.get(), BlendMode::Alpha, Rect(static_cast<float>(i), 10, 4, 4), {255, 255, 255, 255});
    for (int i = 0; i < 20; ++i)
        fill(list, a.get(), BlendMode::Additive, Rect(static_cast<float>(i), 20, 4, 4), {255, 255, 255, 255});
    ASSERT_EQ(list.runCount(), 3u);
    draw(list);
    const eng::gl::FrameStats& s = backend.renderer().lastFrameStats();
    EXPECT_EQ(s.drawCalls, 2u) << "a and b share a page; the blend change needs a second call";
    EXPECT_EQ(s.quads, 100u);
    EXPECT_EQ(s.textureUploads, 2u);
    draw(list);
    EXPECT_EQ(backend.renderer().lastFrameStats().textureUploads, 0u);

    // New pixels: uploaded again, and the new content is what is drawn.
    b->updatePixels({255, 0, 255, 255});
    DrawList whole;
    fill(whole, b.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    FramePixels p = draw(whole);
    EXPECT_EQ(backend.renderer().lastFrameStats().textureUploads, 1u);
    expectNear(pixel(p, 80, 50), {255, 0, 255, 255}, 2, "updated texture");
}

// A texture that outlives one context keeps a handle that means nothing in the next: it is
// uploaded again, not drawn with whatever the new context has under that number.
TEST_F(Offscreen, TexturesSurviveANewContext) {
    RefPtr<Texture> red = Texture::createWithPixels(1, 1, {255, 0, 0, 255}, "red");
    DrawList list;
    fill(list, red.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    draw(list);
    ASSERT_NE(red->backendHandle, 0u);
    backend.close();
    eng::BackendConfig cfg;
    cfg.windowWidth = kW;
    cfg.windowHeight = kH;
    cfg.hidden = true;
    cfg.vsync = false;
    cfg.audio = false;
    ASSERT_TRUE(backend.open(cfg));
    // Something else takes the first texture name in the new context.
    RefPtr<Texture> green = Texture::createWithPixels(1, 1, {0, 255, 0, 255}, "green");
    DrawList g;
    fill(g, green.get(), BlendMode::Alpha, Rect(0, 0, 1, 1), {255, 255, 255, 255});
    draw(g);
    FramePixels p = draw(list);
    expectNear(pixel(p, 80, 50), {255, 0, 0, 255}, 2, "still red");
}

// A texture that can load its pixels again lets them go once uploaded, on a page or on its own; a
// new context brings them back from the source, draws them as before, and getPixels() still reads them.
TEST_F(Offscreen, UploadedTexturesWithASourceReleaseTheirPixels) {
    struct Case {
        int w, h;
        const char* where;
    };
    for (const Case& c : {Case{2, 2, "on a page"}, Case{1100, 3, "too wide for a page"}}) {
        SCOPED_TRACE(c.where);
        std::vector<uint8_t> px(static_cast<size_t>(c.w) * static_cast<size_t>(c.h) * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = 255;  // opaque red
            px[i + 3] = 255;
        }
        RefPtr<Texture> t = Texture::createWithPixels(c.w, c.h, px, "sourced");
        int loads = 0;
        t->setPixelSource([&px, &loads] {
            ++loads;
            return px;
        });
        DrawList list;
        fill(list, t.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), {255, 255, 255, 255});
        expectNear(pixel(draw(list), 80, 50), {255, 0, 0, 255}, 2, "first upload");
        EXPECT_FALSE(t->hasPixelsInMemory());
        EXPECT_EQ(backend.renderer().lastFrameStats().releasedPixelBytes, px.size());
        EXPECT_EQ(t->getPixelsWide(), c.w);
        EXPECT_EQ(t->getPixelsHigh(), c.h);
        expectNear(pixel(draw(list), 80, 50), {255, 0, 0, 255}, 2, "drawn again from GL's copy");
        EXPECT_EQ(loads, 0);

        backend.close();
        eng::BackendConfig cfg;
        cfg.windowWidth = kW;
        cfg.windowHeight = kH;
        cfg.hidden = true;
        cfg.vsync = false;
        cfg.audio = false;
        ASSERT_TRUE(backend.open(cfg));
        expectNear(pixel(draw(list), 80, 50), {255, 0, 0, 255}, 2, "a new context");
        EXPECT_EQ(loads, 1);
        EXPECT_FALSE(t->hasPixelsInMemory()) << "released again once uploaded";
        EXPECT_EQ(t->getPixels(), px);
        EXPECT_EQ(loads, 2);
    }
}

// Textures with no source (made in code, or changed since they were loaded) keep their pixels.
TEST_F(Offscreen, TexturesWithoutASourceKeepTheirPixels) {
    RefPtr<Texture> made = quadrants();
    RefPtr<Texture> changed = quadrants();
    changed->setPixelSource([] { return std::vector<uint8_t>(2 * 2 * 4, 0); });
    changed->updateRegion(0, 0, 1, 1, std::vector<uint8_t>{1, 2, 3, 255}.data());
    DrawList list;
    fill(list, made.get(), BlendMode::Alpha, Rect(0, 0, 10, 10), {255, 255, 255, 255});
    fill(list, changed.get(), BlendMode::Alpha, Rect(10, 0, 10, 10), {255, 255, 255, 255});
    draw(list);
    EXPECT_EQ(backend.renderer().lastFrameStats().releasedPixelBytes, 0u);
    EXPECT_TRUE(made->hasPixelsInMemory());
    EXPECT_TRUE(changed->hasPixelsInMemory());
    EXPECT_EQ(changed->getPixels()[0], 1);
}

namespace {

RefPtr<Texture> solid(int w, int h, Color4B c, const std::string& name = "solid") {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return Texture::createWithPixels(w, h, std::move(px), name);
}

// Every pixel of the capture is `want` (within 1).
void expectAll(const FramePixels& p, Color4B want, const char* what) {
    int wrong = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            Color4B got = pixel(p, x, y);
            if (std::abs(got.r - want.r) > 1 || std::abs(got.g - want.g) > 1 ||
                std::abs(got.b - want.b) > 1) {
                if (wrong++ == 0) {
                    ADD_FAILURE() << what << ": (" << x << ", " << y << ") is " << int(got.r) << ","
                                  << int(got.g) << "," << int(got.b);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

// Quads alternating between two small textures are one draw call, each showing its own texture.
TEST_F(Offscreen, AlternatingSmallTexturesAreOneDrawCall) {
    RefPtr<Texture> red = solid(4, 4, {255, 0, 0, 255});
    RefPtr<Texture> blue = solid(4, 4, {0, 0, 255, 255});
    DrawList list;
    for (int i = 0; i < 16; ++i)
        fill(list, i % 2 ? blue.get() : red.get(), BlendMode::Alpha,
             Rect(static_cast<float>(i * 10), 30, 10, 40), {255, 255, 255, 255});
    ASSERT_EQ(list.runCount(), 16u);
    for (int frame = 0; frame < 2; ++frame) {
        FramePixels p = draw(list);
        const eng::gl::FrameStats& s = backend.renderer().lastFrameStats();
        EXPECT_EQ(s.drawCalls, 1u);
        EXPECT_EQ(s.quads, 16u);
        EXPECT_EQ(s.textureBinds, 1u);
        EXPECT_EQ(s.textureUploads, frame == 0 ? 2u : 0u);
        for (int i = 0; i < 16; ++i) {
            const std::string where = "quad " + std::to_string(i);
            // Its middle and both its side columns: the neighbouring quad's colour never leaks in.
            for (int x : {i * 10, i * 10 + 5, i * 10 + 9}) {
                expectNear(pixel(p, x, 50), i % 2 ? Color4B{0, 0, 255, 255} : Color4B{255, 0, 0, 255}, 1,
                           where.c_str());
            }
        }
    }
    eng::gl::TextureStats t = backend.renderer().textureStats();
    EXPECT_EQ(t.paged, 2u);
    EXPECT_EQ(t.standalone, 0u);
}

// Lists built once the textures have their places come with one run per page and draw the same;
// changed pixels still show, though such runs never name the texture; closing wipes the places.
TEST_F(Offscreen, ListsBuiltAfterTheFirstFrameComeInOneRunPerPage) {
    RefPtr<Texture> red = solid(4, 4, {255, 0, 0, 255});
    RefPtr<Texture> blue = solid(4, 4, {0, 0, 255, 255});
    auto build = [&] {
        DrawList list;
        for (int i = 0; i < 16; ++i)
            fill(list, i % 2 ? blue.get() : red.get(), BlendMode::Alpha,
                 Rect(static_cast<float>(i * 10), 30, 10, 40), {255, 255, 255, 255});
        return list;
    };
    auto expectStripes = [&](const FramePixels& p, Color4B odd, const char* what) {
        for (int i = 0; i < 16; ++i) {
            for (int x : {i * 10, i * 10 + 5, i * 10 + 9})
                expectNear(pixel(p, x, 50), i % 2 ? odd : Color4B{255, 0, 0, 255}, 1, what);
        }
    };
    DrawList first = build();
    ASSERT_EQ(first.runCount(), 16u);
    expectStripes(draw(first), {0, 0, 255, 255}, "first frame");
    ASSERT_NE(red->placement.page, 0u);
    EXPECT_EQ(red->placement.page, blue->placement.page);

    DrawList next = build();
    ASSERT_EQ(next.runCount(), 1u);
    EXPECT_EQ(next.runs()[0].page, red->placement.page);
    expectStripes(draw(next), {0, 0, 255, 255}, "a list on the page");
    EXPECT_EQ(backend.renderer().lastFrameStats().drawCalls, 1u);

    blue->updatePixels(std::vector<uint8_t>(4 * 4 * 4, 255));
    expectStripes(draw(build()), {255, 255, 255, 255}, "changed pixels");
    EXPECT_EQ(backend.renderer().lastFrameStats().textureUploads, 1u);

    backend.close();
    EXPECT_EQ(red->placement.page, 0u);
    EXPECT_EQ(blue->placement.page, 0u);
    EXPECT_EQ(build().runCount(), 16u);
}

// Another renderer made ready in the same process takes over: the first one's places are wiped, so
// lists built from then on name their textures and both renderers draw them; a list that names a
// page of the first is not drawn by the second, and that is logged.
TEST_F(Offscreen, ARendererTakingOverWipesThePlacesOfTheOneBefore) {
    RefPtr<Texture> green = solid(4, 4, {0, 255, 0, 255});
    DrawList list;
    fill(list, green.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    draw(list);
    DrawList onFirstPage;
    fill(onFirstPage, green.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    ASSERT_NE(onFirstPage.runs()[0].page, 0u);

    eng::LogCapture logs;
    eng::gl::Renderer second;
    bool ready = false;
    for (auto kind :
         {eng::gl::ContextKind::ES2, eng::gl::ContextKind::Desktop21, eng::gl::ContextKind::Core33}) {
        ready = second.init([](const char* name) { return SDL_GL_GetProcAddress(name); }, kind);
        if (ready) break;
    }
    ASSERT_TRUE(ready);
    EXPECT_EQ(logs.count("takes over texture clean-up"), 1);
    EXPECT_EQ(green->placement.page, 0u);

    DrawList rebuilt;
    fill(rebuilt, green.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    EXPECT_EQ(rebuilt.runs()[0].page, 0u);
    second.setViewport(kW, kH);
    second.draw(rebuilt, {0, 0}, {kW, kH});
    expectAll(second.readPixels(), {0, 255, 0, 255}, "the second renderer");
    EXPECT_NE(green->placement.page, 0u) << "placed by the second renderer now";
    EXPECT_NE(green->placement.page, onFirstPage.runs()[0].page) << "a page key is never used twice";
    second.draw(onFirstPage, {0, 0}, {kW, kH});
    expectAll(second.readPixels(), {0, 0, 0, 255}, "a page it does not hold");
    EXPECT_EQ(logs.count("names a texture page it does not hold"), 1);
    second.shutdown();
    EXPECT_EQ(green->placement.page, 0u);

    expectAll(draw(rebuilt), {0, 255, 0, 255}, "the first renderer, by texture");
}

// Quads of one colour each are drawn with flat colours where the context has them, and look the same
// as with interpolated ones; a quad whose corners differ makes the frame interpolate.
TEST_F(Offscreen, FlatColoursLookLikeInterpolatedOnesAndGradientsStillBlend) {
    RefPtr<Texture> t = quadrants();
    DrawList tinted;
    for (int i = 0; i < 8; ++i) {
        fill(tinted, t.get(), BlendMode::Alpha,
             Rect(static_cast<float>(i * 18), static_cast<float>(i * 9), 40, 30),
             {static_cast<uint8_t>(255 - i * 20), static_cast<uint8_t>(100 + i * 15), 200,
              static_cast<uint8_t>(120 + i * 15)});
    }
    draw(tinted);  // textures get their places; the next list is drawn as the game's are
    const FramePixels flat = draw(tinted);
    const bool es3 = backend.renderer().describe().rfind("OpenGL ES 3", 0) == 0;
    EXPECT_EQ(backend.renderer().lastFrameStats().flatColours, es3) << backend.renderer().describe();

    // The same quads plus a gradient far outside the view: every colour is interpolated now.
    DrawList mixed = tinted;
    eng::Quad gradient;
    for (eng::Vertex* v : {&gradient.bl, &gradient.br, &gradient.tl, &gradient.tr}) v->x = v->y = -500.f;
    gradient.tr.r = 0;
    mixed.addQuad(nullptr, BlendMode::Alpha, gradient);
    ASSERT_TRUE(mixed.hasColourGradients());
    const FramePixels smooth = draw(mixed);
    EXPECT_FALSE(backend.renderer().lastFrameStats().flatColours);
    int differing = 0;
    for (size_t i = 0; i < flat.rgba.size(); ++i) differing += std::abs(flat.rgba[i] - smooth.rgba[i]) > 1;
    EXPECT_EQ(differing, 0) << "flat and interpolated colours of one-colour quads";

    // Red on the left corners, blue on the right: the middle is a blend of both.
    DrawList across;
    eng::Quad q;
    const eng::Vertex red{0, 0, 0, 0, 255, 0, 0, 255}, blue{0, 0, 0, 0, 0, 0, 255, 255};
    q.bl = q.tl = red;
    q.br = q.tr = blue;
    q.bl.x = q.tl.x = 0;
    q.br.x = q.tr.x = kW;
    q.bl.y = q.br.y = 0;
    q.tl.y = q.tr.y = kH;
    across.addQuad(nullptr, BlendMode::Alpha, q);
    const FramePixels p = draw(across);
    expectNear(pixel(p, 2, 50), {253, 0, 2, 255}, 4, "left edge red");
    expectNear(pixel(p, kW / 2, 50), {128, 0, 127, 255}, 4, "middle half and half");
    expectNear(pixel(p, kW - 3, 50), {2, 0, 253, 255}, 4, "right edge blue");
}

// A tiny texture blown up to the whole frame shows its own corner texels right to the frame's edges,
// none of the page around it: neither the textures packed beside it nor the unused rest.
TEST_F(Offscreen, AScaledUpPagedTextureShowsNoNeighbourAtItsEdges) {
    RefPtr<Texture> before = solid(2, 2, {0, 255, 255, 255});
    RefPtr<Texture> t = quadrants();
    RefPtr<Texture> after = solid(2, 2, {255, 0, 255, 255});
    DrawList place;  // in this order: t lands between the other two
    for (const Texture* x : {before.get(), t.get(), after.get()})
        fill(place, x, BlendMode::Alpha, Rect(0, 0, 2, 2), {255, 255, 255, 255});
    draw(place);
    ASSERT_EQ(backend.renderer().textureStats().paged, 3u);

    DrawList list;
    fill(list, t.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    FramePixels p = draw(list);
    // Each texel covers 80 x 50 pixels; within 20 of a corner, linear filtering sees that texel only.
    struct Corner {
        int x, y, dx, dy;
        Color4B texel;
        const char* name;
    };
    const Corner corners[] = {{0, 0, 1, 1, {255, 0, 0, 255}, "top-left"},
                              {kW - 1, 0, -1, 1, {0, 255, 0, 255}, "top-right"},
                              {0, kH - 1, 1, -1, {0, 0, 255, 255}, "bottom-left"},
                              {kW - 1, kH - 1, -1, -1, {255, 255, 255, 255}, "bottom-right"}};
    for (const Corner& c : corners) {
        for (int i = 0; i < 20; ++i) {
            expectNear(pixel(p, c.x + i * c.dx, c.y), c.texel, 1, c.name);  // along the top or bottom edge
            expectNear(pixel(p, c.x, c.y + i * c.dy), c.texel, 1, c.name);  // along the side edge
        }
    }
}

// New pixels of a paged texture, whole or a block, are what the next frame shows; its neighbour on
// the page stays as it was.
TEST_F(Offscreen, ChangedPixelsOfAPagedTextureShowNextFrame) {
    RefPtr<Texture> t = solid(4, 4, {255, 0, 0, 255});
    RefPtr<Texture> neighbour = solid(4, 4, {0, 255, 0, 255});
    DrawList list;
    fill(list, t.get(), BlendMode::Alpha, Rect(0, 0, 80, kH), {255, 255, 255, 255});
    fill(list, neighbour.get(), BlendMode::Alpha, Rect(80, 0, 80, kH), {255, 255, 255, 255});
    draw(list);

    t->updatePixels(std::vector<uint8_t>(4 * 4 * 4, 255));  // white
    FramePixels p = draw(list);
    EXPECT_EQ(backend.renderer().lastFrameStats().textureUploads, 1u);
    for (int x : {0, 40, 79})
        expectNear(pixel(p, x, 50), {255, 255, 255, 255}, 1, "new pixels, edges included");
    for (int x : {80, 120, 159}) expectNear(pixel(p, x, 50), {0, 255, 0, 255}, 1, "neighbour untouched");

    // Texels (1, 1) to (2, 2) become blue: they cover x 20..60, y 25..75 of the frame.
    const std::vector<uint8_t> blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    t->updateRegion(1, 1, 2, 2, blue.data());
    p = draw(list);
    EXPECT_EQ(backend.renderer().lastFrameStats().textureUploads, 1u);
    expectNear(pixel(p, 40, 50), {0, 0, 255, 255}, 1, "the new block");
    expectNear(pixel(p, 5, 5), {255, 255, 255, 255}, 1, "outside the block");
}

// A destroyed texture gives its place back; the smaller texture that gets it shows only itself.
TEST_F(Offscreen, ADestroyedTexturesPlaceShowsOnlyTheTextureThatTakesItOver) {
    RefPtr<Texture> keeper = solid(8, 8, {0, 0, 255, 255});
    RefPtr<Texture> old = solid(8, 8, {255, 0, 0, 255});
    DrawList first;
    fill(first, keeper.get(), BlendMode::Alpha, Rect(0, 0, 8, 8), {255, 255, 255, 255});
    fill(first, old.get(), BlendMode::Alpha, Rect(10, 0, 8, 8), {255, 255, 255, 255});
    draw(first);
    ASSERT_EQ(backend.renderer().textureStats().paged, 2u);
    old = nullptr;  // destroyed: its place is let go at the next frame

    RefPtr<Texture> fresh = solid(6, 6, {0, 255, 0, 255});
    DrawList list;
    fill(list, fresh.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    FramePixels p = draw(list);
    expectAll(p, {0, 255, 0, 255}, "the new texture, edge to edge");
    eng::gl::TextureStats s = backend.renderer().textureStats();
    EXPECT_EQ(s.paged, 2u) << "keeper and fresh; the destroyed one is gone";
    EXPECT_EQ(s.pages, 1u);
}

// A texture too big for a page keeps a GL texture of its own and draws as before.
TEST_F(Offscreen, ALargeTextureStaysOnItsOwn) {
    const int side = backend.renderer().pageSidePx();
    ASSERT_GT(side, 0) << "this context does not page textures";
    const int w = side / 4 + 8, h = 40;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &px[eng::rgbaOffset(x, y, w)];
            q[0] = x < w / 2 ? 255 : 0;  // left half red, right half blue
            q[2] = x < w / 2 ? 0 : 255;
            q[3] = 255;
        }
    }
    RefPtr<Texture> big = Texture::createWithPixels(w, h, std::move(px), "big");
    RefPtr<Texture> small = solid(4, 4, {0, 255, 0, 255});
    DrawList list;
    fill(list, big.get(), BlendMode::Alpha, Rect(0, 50, kW, 50), {255, 255, 255, 255});
    fill(list, small.get(), BlendMode::Alpha, Rect(0, 0, kW, 50), {255, 255, 255, 255});
    FramePixels p = draw(list);
    EXPECT_EQ(backend.renderer().lastFrameStats().drawCalls, 2u);
    eng::gl::TextureStats s = backend.renderer().textureStats();
    EXPECT_EQ(s.standalone, 1u);
    EXPECT_EQ(s.paged, 1u);
    expectNear(pixel(p, 0, 0), {255, 0, 0, 255}, 1, "big, left edge");
    expectNear(pixel(p, 60, 25), {255, 0, 0, 255}, 1, "big, left half");
    expectNear(pixel(p, 100, 25), {0, 0, 255, 255}, 1, "big, right half");
    expectNear(pixel(p, kW - 1, 49), {0, 0, 255, 255}, 1, "big, right edge");
    expectNear(pixel(p, 80, 75), {0, 255, 0, 255}, 1, "small");
}

// Once every page is full, further small textures get a GL texture each and still draw right; a page
// emptied by destroyed textures takes new ones again.
TEST_F(Offscreen, PastThePageCapTexturesStandAloneAndStillDraw) {
    const int side = backend.renderer().pageSidePx();
    ASSERT_GT(side, 0) << "this context does not page textures";
    const int q = side / 4;                   // the largest that is paged: 9 to a page with their borders
    constexpr int kCount = 40, kColumns = 8;  // 20 x 20 cells
    auto colour = [](int i) {
        return Color4B{static_cast<uint8_t>(i * 6), static_cast<uint8_t>(255 - i * 6),
                       static_cast<uint8_t>(i * 37 % 256), 255};
    };
    auto cell = [](int i) {
        return Rect(static_cast<float>(i % kColumns * 20), static_cast<float>(i / kColumns * 20), 20, 20);
    };
    auto cellCentre = [](const FramePixels& p, int i) {
        return pixel(p, (i % kColumns) * 20 + 10, kH - 1 - ((i / kColumns) * 20 + 10));
    };
    std::vector<RefPtr<Texture>> textures;
    DrawList list;
    for (int i = 0; i < kCount; ++i) {
        textures.push_back(solid(q, q, colour(i)));
        fill(list, textures.back().get(), BlendMode::Alpha, cell(i), {255, 255, 255, 255});
    }
    FramePixels p = draw(list);
    eng::gl::TextureStats s = backend.renderer().textureStats();
    EXPECT_EQ(s.pages, static_cast<uint32_t>(eng::gl::Renderer::kMaxPages));
    EXPECT_GE(s.standalone, 1u);
    EXPECT_EQ(s.paged + s.standalone, static_cast<uint32_t>(kCount));
    // In draw order the paged ones come page by page, then one call for each of the others.
    EXPECT_EQ(backend.renderer().lastFrameStats().drawCalls, s.pages + s.standalone);
    for (int i = 0; i < kCount; ++i)
        expectNear(cellCentre(p, i), colour(i), 1, ("cell " + std::to_string(i)).c_str());

    // The first page's textures go; a new one lands on that page instead of standing alone.
    for (int i = 0; i < 9; ++i) textures[static_cast<size_t>(i)] = solid(1, 1, {0, 0, 0, 255});
    RefPtr<Texture> late = solid(q, q, {250, 250, 10, 255});
    DrawList again;
    fill(again, late.get(), BlendMode::Alpha, Rect(0, 0, 20, 20), {255, 255, 255, 255});
    for (int i = 9; i < kCount; ++i)
        fill(again, textures[static_cast<size_t>(i)].get(), BlendMode::Alpha, cell(i), {255, 255, 255, 255});
    p = draw(again);
    eng::gl::TextureStats t = backend.renderer().textureStats();
    EXPECT_EQ(t.standalone, s.standalone);
    EXPECT_EQ(t.paged, s.paged - 9 + 1);
    expectNear(cellCentre(p, 0), {250, 250, 10, 255}, 1, "the late texture");
    for (int i = 9; i < kCount; ++i)
        expectNear(cellCentre(p, i), colour(i), 1, ("cell " + std::to_string(i)).c_str());
}

using eng::gl::ShelfPacker;

namespace {

// A node that fills its content rectangle with one colour.
class Filled : public eng::Node {
  public:
    static RefPtr<Filled> create(Rect r, Color4B c, BlendMode blend = BlendMode::Alpha) {
        RefPtr<Filled> n(new Filled());
        n->setAnchorPoint({0, 0});
        n->setPosition(r.origin);
        n->setContentSize(r.size);
        n->color_ = c;
        n->blend_ = blend;
        return n;
    }
    void appendQuads(DrawList& out, const eng::Affine& world, uint8_t) const override {
        const eng::Size& s = getContentSize();
        eng::appendRectQuad(out, nullptr, blend_, world, Rect(0, 0, s.width, s.height), 0.f, 0.f, 1.f, 1.f,
                            false, color_);
    }

  private:
    Color4B color_;
    BlendMode blend_ = BlendMode::Alpha;
};

// Pixel box: columns x0..x1 and rows y0..y1 (from the top), ends excluded.
struct PixelBox {
    int x0, y0, x1, y1;
    [[nodiscard]] bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Every pixel inside the box is `in`, every other one `out` (within 1); reports the first misses.
void expectBox(const FramePixels& p, PixelBox box, Color4B in, Color4B out, const std::string& what) {
    int wrong = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Color4B want = box.holds(x, y) ? in : out;
            const Color4B got = pixel(p, x, y);
            if (std::abs(got.r - want.r) > 1 || std::abs(got.g - want.g) > 1 ||
                std::abs(got.b - want.b) > 1) {
                if (wrong++ < 3) {
                    ADD_FAILURE() << what << ": (" << x << ", " << y << ") is " << int(got.r) << ","
                                  << int(got.g) << "," << int(got.b) << ", not " << int(want.r) << ","
                                  << int(want.g) << "," << int(want.b);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

// A quad far larger than a clipping node shows only inside the node's rectangle, where design units
// and pixels differ; a full-frame quad drawn after the node is not clipped, and the next frame's
// clear reaches every pixel again.
TEST_F(Offscreen, AClippingNodeLeavesEveryPixelOutsideItUntouched) {
    struct Case {
        const char* what;
        eng::Vec2 viewOrigin;
        eng::Size viewSize;
        Rect clip;     // design units
        PixelBox box;  // worked out by hand from the view
    };
    const Case cases[] = {
        {"0.4 pixels a unit", {20, 10}, {400, 250}, Rect(120, 60, 200, 100), {40, 40, 120, 80}},
        {"2 pixels a unit", {-30, -20}, {80, 50}, Rect(0, 0, 25, 10), {60, 40, 110, 60}},
        {"0.5 across, 2 up", {0, 0}, {320, 50}, Rect(100, 10, 100, 20), {50, 40, 100, 80}},
        {"reaching past the frame", {0, 0}, {320, 200}, Rect(-100, 150, 200, 500), {0, 0, 50, 25}},
    };
    const Color4B red{255, 0, 0, 255}, black{0, 0, 0, 255};
    for (const Case& c : cases) {
        const Rect whole(c.viewOrigin.x, c.viewOrigin.y, c.viewSize.width, c.viewSize.height);
        RefPtr<eng::Node> root = eng::Node::create();
        RefPtr<eng::Node> view = eng::Node::create();
        view->setPosition(c.clip.origin);
        view->setContentSize(c.clip.size);
        view->setClippingChildren(true);
        view->addChild(Filled::create(Rect(-1000, -1000, 3000, 3000), red));
        root->addChild(view);
        DrawList list;
        eng::buildDrawList(root, list);
        expectBox(draw(list, c.viewOrigin, c.viewSize), c.box, red, black, c.what);

        // Drawn after the node, a faint blue over the whole view adds to every pixel.
        root->addChild(Filled::create(whole, {0, 0, 100, 255}, BlendMode::Additive));
        list.clear();
        eng::buildDrawList(root, list);
        ASSERT_EQ(list.runCount(), 2u);
        expectBox(draw(list, c.viewOrigin, c.viewSize), c.box, {255, 0, 100, 255}, {0, 0, 100, 255},
                  std::string(c.what) + ", then an unclipped quad");

        // A clipped run last, then an empty frame: the clear is not clipped.
        root->removeAllChildren();
        root->addChild(Filled::create(whole, {0, 0, 100, 255}));
        root->addChild(view);
        list.clear();
        eng::buildDrawList(root, list);
        draw(list, c.viewOrigin, c.viewSize);
        expectAll(draw(DrawList{}, c.viewOrigin, c.viewSize), black, c.what);
    }
}

// Runs that share a page share a draw call only when their clips cover the same pixels; a clip that
// covers no pixel draws nothing.
TEST_F(Offscreen, RunsWithDifferentClipsAreSeparateDrawCallsAndAnEmptyClipDrawsNothing) {
    RefPtr<Texture> red = solid(2, 2, {255, 0, 0, 255}, "red");
    RefPtr<Texture> green = solid(2, 2, {0, 255, 0, 255}, "green");
    RefPtr<Texture> blue = solid(2, 2, {0, 0, 255, 255}, "blue");
    const Color4B white{255, 255, 255, 255};
    const Rect frame(0, 0, kW, kH);
    DrawList list;
    list.setClip(Rect(0, 0, 80, kH));
    fill(list, red.get(), BlendMode::Alpha, frame, white);
    list.setClip(Rect(0.2f, 0, 79.6f, kH));  // another rectangle, the same pixels: joins
    fill(list, green.get(), BlendMode::Alpha, Rect(0, 50, kW, 50), white);
    list.setClip(Rect(80, 0, 80, kH));
    fill(list, red.get(), BlendMode::Alpha, frame, white);
    list.setClip(Rect(40, 40, 0, 20));  // empty
    fill(list, blue.get(), BlendMode::Alpha, frame, white);
    list.setClip(Rect(40.6f, 40, 0.3f, 20));  // between two pixel centres
    fill(list, blue.get(), BlendMode::Alpha, frame, white);
    list.setClip(Rect(100, 200, 20, 20));  // outside the frame
    fill(list, blue.get(), BlendMode::Alpha, frame, white);
    ASSERT_EQ(list.runCount(), 6u);

    FramePixels p = draw(list);
    const eng::gl::FrameStats& s = backend.renderer().lastFrameStats();
    EXPECT_EQ(s.drawCalls, 2u) << "the two left runs join; the right one is a call of its own";
    EXPECT_EQ(s.quads, 3u);
    EXPECT_EQ(s.scissorChanges, 2u) << "the left box, then the right one";
    // Green over the left half of the upper rows (design y 50..100 is the top half of the image).
    expectBox(p, {0, 0, 80, 50}, {0, 255, 0, 255}, {255, 0, 0, 255}, "red frame, green top-left, no blue");
}

// Where the packer puts a rectangle after some were placed and some given back (a 100 px page).
TEST(ShelfPacker, PlacesGoWhereTheyFitBest) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> placed;  // w, h in order
        std::vector<int> released;                // indices into placed
        std::pair<int, int> ask;
        std::optional<std::pair<int, int>> want;  // x, y
        int heldAfter;
    };
    const Case cases[] = {
        {"left to right on the first shelf", {{30, 10}, {20, 10}}, {}, {10, 10}, {{50, 0}}, 3},
        {"a freed place goes to a rectangle that fits it",
         {{30, 10}, {30, 10}, {30, 10}},
         {1},
         {25, 10},
         {{30, 0}},
         3},
        {"the narrowest free place that holds it",
         {{40, 10}, {10, 10}, {20, 10}, {10, 10}, {15, 10}},
         {0, 2},
         {18, 10},
         {{50, 0}},
         4},
        {"free neighbours join on both sides",
         {{20, 10}, {20, 10}, {20, 10}, {20, 10}, {20, 10}},
         {1, 3, 2},
         {60, 10},
         {{20, 0}},
         3},
        {"a much taller shelf is passed over while there is height left",
         {{50, 30}},
         {},
         {50, 10},
         {{0, 30}},
         2},
        {"a shelf of the same height beats a taller one", {{50, 30}, {50, 10}}, {}, {30, 10}, {{50, 30}}, 3},
        {"a tall shelf takes a short rectangle once the page has no height left",
         {{100, 60}, {50, 40}},
         {},
         {10, 10},
         {{50, 60}},
         3},
        {"an emptied top shelf is taken down", {{10, 50}, {10, 20}}, {1}, {100, 50}, {{0, 50}}, 2},
        {"an emptied page starts over", {{10, 10}, {10, 20}}, {0, 1}, {100, 100}, {{0, 0}}, 1},
        {"a place given back twice counts once", {{10, 10}, {10, 10}}, {0, 0}, {90, 90}, {{0, 10}}, 2},
        {"a full page has no room", {{100, 100}}, {}, {1, 1}, std::nullopt, 1},
        {"no empty rectangle", {}, {}, {0, 5}, std::nullopt, 0},
        {"none larger than the page", {}, {}, {101, 1}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        ShelfPacker packer(100);
        std::vector<ShelfPacker::Slot> slots;
        for (auto [w, h] : c.placed) {
            std::optional<ShelfPacker::Slot> s = packer.allocate(w, h);
            ASSERT_TRUE(s) << c.what;
            slots.push_back(*s);
        }
        for (int i : c.released) packer.release(slots[static_cast<size_t>(i)]);
        std::optional<ShelfPacker::Slot> got = packer.allocate(c.ask.first, c.ask.second);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(std::make_pair(got->x, got->y), *c.want) << c.what;
            EXPECT_EQ(std::make_pair(got->w, got->h), c.ask) << c.what;
        }
        EXPECT_EQ(packer.slotsInUse(), c.heldAfter) << c.what;
    }
}

// However rectangles come and go, their places stay on the page and never overlap, and room that is
// given back is used again.
TEST(ShelfPacker, PlacesNeverOverlapAndFreedRoomIsUsedAgain) {
    constexpr int kSide = 128;
    ShelfPacker packer(kSide);
    std::vector<int> owner(kSide * kSide, -1);  // which held place covers each pixel
    auto ownerAt = [&owner](int x, int y) -> int& { return owner[static_cast<size_t>(y * kSide + x)]; };
    std::vector<std::pair<int, ShelfPacker::Slot>> held;
    uint32_t r = 99;
    auto next = [&r] {
        r = r * 1103515245u + 12345u;
        return static_cast<int>((r >> 8) & 0xffff);
    };
    int placed = 0, refused = 0;
    for (int step = 0; step < 4000; ++step) {
        if (held.empty() || next() % 5 < 3) {
            const int w = 1 + next() % 24, h = 1 + next() % 24;
            std::optional<ShelfPacker::Slot> s = packer.allocate(w, h);
            if (!s) {
                ++refused;
                continue;
            }
            ASSERT_EQ(s->w, w);
            ASSERT_EQ(s->h, h);
            ASSERT_TRUE(s->x >= 0 && s->y >= 0 && s->x + w <= kSide && s->y + h <= kSide) << "step " << step;
            for (int y = s->y; y < s->y + h; ++y) {
                for (int x = s->x; x < s->x + w; ++x) {
                    ASSERT_EQ(ownerAt(x, y), -1) << "step " << step << " overlaps at " << x << "," << y;
                    ownerAt(x, y) = step;
                }
            }
            held.push_back({step, *s});
            ++placed;
        } else {
            const size_t i = static_cast<size_t>(next()) % held.size();
            const ShelfPacker::Slot s = held[i].second;
            packer.release(s);
            for (int y = s.y; y < s.y + s.h; ++y) {
                for (int x = s.x; x < s.x + s.w; ++x) ownerAt(x, y) = -1;
            }
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        }
        ASSERT_EQ(packer.slotsInUse(), static_cast<int>(held.size()));
    }
    // Far more went on than one page holds at once, and the page did fill up now and then.
    EXPECT_GT(placed, 1000);
    EXPECT_GT(refused, 0);
    for (const auto& h : held) packer.release(h.second);
    EXPECT_TRUE(packer.empty());
    EXPECT_EQ(packer.stackHeight(), 0);
    EXPECT_TRUE(packer.allocate(kSide, kSide));
}

TEST_F(Offscreen, F12SavesANewPictureEachTimeAndNeverOverwrites) {
    std::string dir = e2e::freshFolder();
    backend.setScreenshotFolder(dir);
    DrawList list;
    fill(list, nullptr, BlendMode::Alpha, Rect(0, 0, kW, kH), {10, 200, 30, 255});
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F12;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        eng::BackendEvents ignore;
        backend.pollEvents(ignore);
        draw(list);
        paths.push_back(backend.lastScreenshotPath());
    }
    // Three presses within the same second: three files, three names.
    ASSERT_FALSE(paths[0].empty());
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_NE(paths[1], paths[2]);
    for (const std::string& p : paths) {
        EXPECT_EQ(p.rfind(dir, 0), 0u) << p;
        EXPECT_TRUE(e2e::exists(p)) << p;
    }
    // A picture that is already there stays as it was.
    std::string before = e2e::readFile(paths[0]);
    std::string again = eng::saveNewScreenshot(FramePixels{1, 1, {1, 2, 3, 255}}, dir, 0);
    EXPECT_EQ(e2e::readFile(paths[0]), before);
    EXPECT_TRUE(e2e::exists(again));
}

// F3 is the program's statistics key: one press is reported once, a held key's repeats and its
// release not at all, and the game never sees it as a key.
TEST_F(Offscreen, F3IsTakenOnceAndNeverReachesTheGame) {
    struct Keys : eng::BackendEvents {
        int keys = 0;
        void key(eng::KeyCode, bool) override { ++keys; }
    } sink;
    auto push = [](Uint32 type, Uint8 repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_F3;
        e.key.repeat = repeat;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    EXPECT_FALSE(backend.takeStatsKey());
    push(SDL_KEYDOWN, 0);
    push(SDL_KEYDOWN, 1);
    push(SDL_KEYUP, 0);
    backend.pollEvents(sink);
    EXPECT_TRUE(backend.takeStatsKey());
    EXPECT_FALSE(backend.takeStatsKey());
    EXPECT_EQ(sink.keys, 0);
}

namespace {

// What the backend reported, as text, in order.
struct Events : eng::BackendEvents {
    std::vector<std::string> seen;
    void quitRequested() override { seen.push_back("quit"); }
    void frameResized(int w, int h) override {
        seen.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    void focusChanged(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void touch(eng::TouchPhase ph, int id, eng::Vec2 p) override {
        static const char* names[] = {"began", "moved", "ended", "cancelled"};
        seen.push_back(std::string(names[static_cast<int>(ph)]) + " " + std::to_string(id) + " " +
                       std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    }
    void pointerMoved(eng::Vec2 p) override {
        seen.push_back("pointer " + std::to_string(static_cast<int>(p.x)) + "," +
                       std::to_string(static_cast<int>(p.y)));
    }
    void key(eng::KeyCode k, bool down) override {
        seen.push_back(std::string("key ") + eng::keyCodeName(k) + (down ? " down" : " up"));
    }
    void backKey() override { seen.push_back("back"); }
    void gamepadAxis(eng::GamepadAxis a, float v) override {
        seen.push_back(std::string("axis ") + eng::gamepadAxisName(a) + " " + std::to_string(v));
    }
    void gamepadButton(eng::GamepadButton b, bool down) override {
        seen.push_back(std::string("button ") + eng::gamepadButtonName(b) + (down ? " down" : " up"));
    }
    void textTyped(const std::string& t) override { seen.push_back("text " + t); }
    void textDeleteBackward() override { seen.push_back("delete"); }
    void textReturn() override { seen.push_back("return"); }
};

void push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

}  // namespace

TEST_F(Offscreen, SystemEventsBecomeTouchesKeysAndTheBackKey) {
    Events ev;
    backend.pollEvents(ev);  // the size announced after open
    ASSERT_EQ(ev.seen, (std::vector<std::string>{"size 160x100"}));
    ev.seen.clear();

    push(mouse(SDL_MOUSEMOTION, 5, 6));
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    push(mouse(SDL_MOUSEMOTION, 12, 22));
    push(mouse(SDL_MOUSEMOTION, 13, 23, SDL_TOUCH_MOUSEID));  // SDL's copy of a finger: ignored
    push(mouse(SDL_MOUSEBUTTONUP, 14, 24));
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 9876;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    push(finger);
    finger.type = SDL_FINGERUP;
    push(finger);
    push(key(SDL_KEYDOWN, SDLK_LEFT));
    push(key(SDL_KEYDOWN, SDLK_LEFT, 1));  // auto-repeat: not a new press
    push(key(SDL_KEYUP, SDLK_LEFT));
    push(key(SDL_KEYDOWN, SDLK_SPACE));
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_F13));  // a key the game has no use for
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    axis.caxis.value = -32768;
    push(axis);
    axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    axis.caxis.value = 32767;
    push(axis);
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    push(button);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    backend.pollEvents(ev);
    EXPECT_EQ(ev.seen, (std::vector<std::string>{
                           "pointer 5,6", "began 0 10,20", "moved 0 12,22", "ended 0 14,24", "began 1 80,25",
                           "ended 1 80,25", "key Left down", "key Left up", "key Space down", "back",
                           "axis LeftX -1.000000", "axis TriggerRight 1.000000", "button A down", "quit"}));
}

TEST_F(Offscreen, LosingFocusCancelsTheHeldTouchAndReportsOnce) {
    Events ev;
    backend.pollEvents(ev);
    ev.seen.clear();
    push(mouse(SDL_MOUSEBUTTONDOWN, 30, 40));
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(w);
    w.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(w);
    push(mouse(SDL_MOUSEBUTTONUP, 30, 40));  // the release that follows belongs to no touch
    w.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(w);
    backend.pollEvents(ev);
    ASSERT_GE(ev.seen.size(), 3u);
    EXPECT_EQ(ev.seen[0], "began 0 30,40");
    EXPECT_EQ(ev.seen[1].rfind("cancelled 0", 0), 0u) << ev.seen[1];
    EXPECT_EQ(ev.seen[2], "blur");
    EXPECT_EQ(std::count(ev.seen.begin(), ev.seen.end(), "blur"), 1);
    EXPECT_EQ(std::count(ev.seen.begin(), ev.seen.end(), "ended 0 30,40"), 0);
    EXPECT_EQ(ev.seen.back(), "focus");
}

TEST_F(Offscreen, ResizingTheWindowResizesTheFrame) {
    Events ev;
    backend.pollEvents(ev);
    ev.seen.clear();
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 120, 90);
    backend.pollEvents(ev);
    EXPECT_NE(std::find(ev.seen.begin(), ev.seen.end(), "size 120x90"), ev.seen.end())
        << ::testing::PrintToString(ev.seen);
    EXPECT_EQ(backend.getDrawableSizePx(), (eng::Size{120, 90}));
    // The renderer's viewport followed: a full-view quad covers the new frame edge to edge.
    DrawList list;
    fill(list, nullptr, BlendMode::Alpha, Rect(0, 0, 10, 10), {255, 255, 255, 255});
    FramePixels p;
    backend.drawFrame(list, {0, 0}, {10, 10}, &p);
    ASSERT_EQ(p.width, 120);
    ASSERT_EQ(p.height, 90);
    expectNear(pixel(p, 119, 89), {255, 255, 255, 255}, 2, "far corner");
}

namespace {

struct Field : eng::TextInputTarget {
    void insertText(const std::string&) override {}
    void deleteBackward() override {}
    void returnKey() override {}
    void keyboardLost() override {}
};

SDL_Event typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}

}  // namespace

// Text comes only while an edit box holds the keyboard; then backspace and return edit the text
// instead of reaching the game as keys.
TEST_F(Offscreen, TextEventsOnlyWhileAnEditBoxHoldsTheKeyboard) {
    Events ev;
    backend.pollEvents(ev);
    ev.seen.clear();
    push(typed("x"));
    push(key(SDL_KEYDOWN, SDLK_RETURN));
    backend.pollEvents(ev);
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"key Enter down"}));

    Field field;
    eng::TextInput::attach(&field, eng::KeyboardRequest{});
    EXPECT_TRUE(SDL_IsTextInputActive());
    ev.seen.clear();
    push(typed("h\xc3\xa9"));
    push(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    push(key(SDL_KEYDOWN, SDLK_RETURN));
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    backend.pollEvents(ev);
    EXPECT_EQ(ev.seen, (std::vector<std::string>{"text h\xc3\xa9", "delete", "return", "back"}));

    eng::TextInput::detach(&field);
    EXPECT_FALSE(SDL_IsTextInputActive());
    ev.seen.clear();
    push(typed("y"));
    backend.pollEvents(ev);
    EXPECT_TRUE(ev.seen.empty()) << ::testing::PrintToString(ev.seen);
}

// A real resize of the window reaches a recording as a script line, and the window cannot be made
// smaller than a script's resize line can hold.
TEST_F(Offscreen, AWindowResizeIsRecordedAsAScriptLine) {
    eng::Director* d = eng::Director::getInstance();
    d->setFrameSize(kW, kH);
    app::RecordingEvents events;
    events.startRecording();
    backend.pollEvents(events);  // the size announced after open: no change, nothing recorded
    EXPECT_TRUE(events.recorded().empty());

    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 320, 200);
    backend.pollEvents(events);
    ASSERT_EQ(events.recorded().size(), 1u);
    EXPECT_EQ(app::formatEvent(events.recorded()[0]), "0 resize 320 200");
    EXPECT_EQ(d->getFrameSize(), (eng::Size{320, 200}));

    SDL_SetWindowSize(window, 10, 10);
    backend.pollEvents(events);
    ASSERT_EQ(events.recorded().size(), 2u);
    const std::string line = app::formatEvent(events.recorded()[1]);
    EXPECT_EQ(line, "0 resize 64 64");
    EXPECT_EQ(app::parseScript(line + "\n").error, "") << "the recording of it plays";
    eng::Director::destroyInstance();
}

// Opaque runs replace what is below them, alpha and all, in as few calls as any other run; runs
// after them blend again, in this frame and the next.
TEST_F(Offscreen, OpaqueRunsDrawWithBlendingOffAndBatchLikeTheRest) {
    RefPtr<Texture> a = Texture::createWithPixels(1, 1, {255, 255, 255, 255}, "a");
    RefPtr<Texture> b = Texture::createWithPixels(1, 1, {255, 255, 255, 255}, "b");
    DrawList list;
    fill(list, nullptr, BlendMode::Alpha, Rect(0, 0, kW, kH), Color4B{200, 200, 200, 255});
    // Two textures on one page, half transparent as given: drawn opaque, the grey under them is gone.
    fill(list, a.get(), BlendMode::Opaque, Rect(0, 0, 80, kH), Color4B{0, 0, 255, 128});
    fill(list, b.get(), BlendMode::Opaque, Rect(80, 0, 70, kH), Color4B{0, 255, 0, 128});  // grey shows right
    fill(list, nullptr, BlendMode::Alpha, Rect(0, 0, 40, kH), Color4B{255, 0, 0, 128});
    ASSERT_EQ(list.runCount(), 4u);
    for (int frame = 0; frame < 2;
         ++frame) {  // the first places the textures, the second is as the game draws
        const FramePixels p = draw(list);
        const eng::gl::FrameStats& s = backend.renderer().lastFrameStats();
        EXPECT_EQ(s.opaqueBatches, 1u) << "frame " << frame;
        EXPECT_EQ(s.drawCalls, 3u) << "grey, both opaque textures in one call, red; frame " << frame;
        expectNear(pixel(p, 60, 50), {0, 0, 255, 255}, 1, "opaque blue replaces the grey");
        expectNear(pixel(p, 120, 50), {0, 255, 0, 255}, 1, "opaque green replaces the grey");
        expectNear(pixel(p, 20, 50), {128, 0, 127, 255}, 3, "red blends over the opaque blue");
        expectNear(pixel(p, 155, 50), {200, 200, 200, 255}, 1, "the grey beside them");
    }
    // A frame that ends opaque leaves the next one blending.
    DrawList last;
    fill(last, nullptr, BlendMode::Opaque, Rect(0, 0, kW, kH), Color4B{0, 0, 255, 255});
    draw(last);
    DrawList next;
    fill(next, nullptr, BlendMode::Alpha, Rect(0, 0, kW, kH), Color4B{255, 0, 0, 128});
    expectNear(pixel(draw(next), 80, 50), {128, 0, 0, 255}, 3, "half red over the black clear");
}

// A mesh draws its triangles and quads from its texture, interpolating the corners' colours, and
// leaves every pixel outside them as it was.
TEST_F(Offscreen, AMeshDrawsItsPiecesAndLeavesItsHoleUntouched) {
    RefPtr<Texture> t = quadrants();
    // A frame of four quads around the hole (60, 35) - (100, 65), with the texture spread over the
    // whole frame; a triangle in the hole's lower-left corner; white, alpha 255.
    auto at = [](float x, float y) {
        eng::Vertex v;
        v.x = x;
        v.y = y;
        v.u = x / kW;
        v.v = 1.f - y / kH;
        return v;
    };
    auto quad = [&](float x0, float y0, float x1, float y1) {
        return eng::Quad{at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
    };
    std::vector<eng::Quad> pieces{quad(0, 0, kW, 35), quad(0, 65, kW, kH), quad(0, 35, 60, 65),
                                  quad(100, 35, kW, 65)};
    const eng::Vertex apex = at(60, 45);
    pieces.push_back({at(60, 35), at(70, 35), apex, apex});
    RefPtr<eng::MeshNode> mesh = eng::MeshNode::create();
    mesh->setTexture(t.get());
    mesh->setQuads(pieces);
    DrawList list;
    fill(list, nullptr, BlendMode::Alpha, Rect(0, 0, kW, kH), Color4B{90, 90, 90, 255});
    eng::buildDrawList(mesh.get(), list);
    FramePixels p = draw(list);
    // What the mesh covers shows what the texture drawn over the whole frame shows there.
    DrawList whole;
    fill(whole, t.get(), BlendMode::Alpha, Rect(0, 0, kW, kH), Color4B{255, 255, 255, 255});
    const FramePixels ref = draw(whole);
    struct Probe {
        int x, y;  // pixel, y from the top
        const char* where;
    };
    for (const Probe& probe :
         {Probe{2, 2, "top-left"}, Probe{kW - 3, kH - 3, "bottom-right"}, Probe{10, 50, "left of the hole"},
          Probe{130, 40, "right of the hole"}, Probe{62, kH - 37, "inside the triangle"}}) {
        expectNear(pixel(p, probe.x, probe.y), pixel(ref, probe.x, probe.y), 1, probe.where);
    }
    expectNear(pixel(p, 80, 50), {90, 90, 90, 255}, 0, "the hole");
    expectNear(pixel(p, 68, kH - 43), {90, 90, 90, 255}, 0, "beside the triangle, in the hole");

    // Untextured, alpha from 0 on the left to 255 on the right: the grey fades into white.
    eng::Quad ramp = quad(0, 0, kW, kH);
    ramp.bl.a = ramp.tl.a = 0;
    mesh->setTexture(nullptr);
    mesh->setQuads({ramp});
    DrawList faded;
    fill(faded, nullptr, BlendMode::Alpha, Rect(0, 0, kW, kH), Color4B{90, 90, 90, 255});
    eng::buildDrawList(mesh.get(), faded);
    FramePixels f = draw(faded);
    expectNear(pixel(f, 1, 50), {90, 90, 90, 255}, 3, "left: clear");
    expectNear(pixel(f, kW / 2, 50), {172, 172, 172, 255}, 4, "middle: half way to white");
    expectNear(pixel(f, kW - 2, 50), {255, 255, 255, 255}, 3, "right: white");
}

// A run is left out only when opaque quads drawn after it overwrite every pixel it touches; the
// picture is the same either way.
TEST_F(Offscreen, ARunHiddenUnderLaterOpaqueQuadsIsLeftOut) {
    RefPtr<Texture> a = Texture::createWithPixels(1, 1, {255, 255, 255, 255}, "a");
    struct Case {
        const char* what;
        float split;               // the left opaque quad ends here, the right one starts at 80
        std::optional<Rect> clip;  // of the opaque quads
        bool backdropLast;         // the backdrop drawn after the opaque quads instead
        float backdropWidth;       // of the red backdrop, from the left edge
        uint32_t hidden;
    };
    const Case cases[] = {
        {"two halves cover it", 80.f, std::nullopt, false, kW, 1},
        {"a backdrop smaller than the cover", 80.f, std::nullopt, false, 50.f, 1},
        {"a column of pixels left between the halves", 79.f, std::nullopt, false, kW, 0},
        {"a gap narrower than a pixel's middle", 79.75f, std::nullopt, false, kW, 1},
        {"the cover clipped", 80.f, Rect(0, 0, kW, kH), false, kW, 0},
        {"the backdrop drawn after the cover", 80.f, std::nullopt, true, kW, 0},
    };
    for (const Case& c : cases) {
        DrawList list;
        auto backdrop = [&] {
            fill(list, nullptr, BlendMode::Alpha, Rect(0, 0, c.backdropWidth, kH), Color4B{255, 0, 0, 255});
        };
        if (!c.backdropLast) backdrop();
        list.setClip(c.clip);
        fill(list, a.get(), BlendMode::Opaque, Rect(0, 0, c.split, kH), Color4B{0, 0, 255, 255});
        fill(list, a.get(), BlendMode::Opaque, Rect(80, 0, 80, kH), Color4B{0, 0, 255, 255});
        list.setClip(std::nullopt);
        if (c.backdropLast) backdrop();
        const FramePixels p = draw(list);
        EXPECT_EQ(backend.renderer().lastFrameStats().hiddenRuns, c.hidden) << c.what;
        const Color4B left = c.backdropLast ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
        expectNear(pixel(p, 20, 50), left, 1, c.what);
        // Pixel column 79 (centre 79.5) lies in the gap when the left quad ends before it.
        const Color4B gap =
            c.backdropLast || c.split <= 79.5f ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
        expectNear(pixel(p, 79, 50), gap, 1, c.what);
    }
}

// The filter GL holds for the texture bound on a unit (0: the last batch's, 1: its overlay's), or -1.
int boundTextureFilter(unsigned unit = 0) {
    using GetTexParameteriv = void (*)(unsigned target, unsigned name, int* out);
    using ActiveTexture = void (*)(unsigned unit);
    auto get = reinterpret_cast<GetTexParameteriv>(SDL_GL_GetProcAddress("glGetTexParameteriv"));
    auto active = reinterpret_cast<ActiveTexture>(SDL_GL_GetProcAddress("glActiveTexture"));
    if (!get || !active) return -1;
    constexpr unsigned kTexture0 = 0x84C0;
    active(kTexture0 + unit);
    int filter = -1;
    get(0x0DE1 /* GL_TEXTURE_2D */, 0x2800 /* GL_TEXTURE_MAG_FILTER */, &filter);
    active(kTexture0);
    return filter;
}
constexpr int kGlNearest = 0x2600, kGlLinear = 0x2601;

// An image whose texels fall one to one on pixel centres is sampled nearest and shows exactly the
// pixels linear sampling gave it, its own texels. A texture's filter changes only when a batch wants
// the other one, and goes back to linear for a batch that is not aligned, on a page or standing alone.
TEST_F(Offscreen, AnAlignedImageSampledNearestShowsThePixelsLinearSamplingGave) {
    const int side = backend.renderer().pageSidePx();
    ASSERT_GT(side, 0) << "this context does not page textures";
    // Noise: nearly every texel differs from its neighbours, so that a blend with one shows.
    auto noise = [](int w, int h, const char* name) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        uint32_t r = 12345;
        for (size_t i = 0; i < px.size(); ++i) {
            r = r * 1103515245u + 12345u;
            px[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(r >> 24);
        }
        return Texture::createWithPixels(w, h, std::move(px), name);
    };
    struct Case {
        const char* what;
        int w, h;
        float x;  // of the image's left edge; a wide one reaches past the frame's left edge
    };
    for (const Case& c : {Case{"on a page", 24, 16, 7.f}, Case{"standing alone", side / 4 + 8, 20, -60.f}}) {
        SCOPED_TRACE(c.what);
        RefPtr<Texture> t = noise(c.w, c.h, c.what);
        const auto w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        const Rect at(c.x, 20, w, h);
        DrawList aligned;
        fill(aligned, t.get(), BlendMode::Alpha, at, {255, 255, 255, 255});
        // The same, and the image stretched below it in the same batch: sampled linearly.
        DrawList withStretched;
        fill(withStretched, t.get(), BlendMode::Alpha, at, {255, 255, 255, 255});
        fill(withStretched, t.get(), BlendMode::Alpha, Rect(0, 60, 150, 30), {255, 255, 255, 255});
        ASSERT_EQ(withStretched.runCount(), 1u);

        draw(withStretched);  // places the texture
        const FramePixels linear = draw(withStretched);
        EXPECT_EQ(backend.renderer().lastFrameStats().nearestBatches, 0u);
        EXPECT_EQ(backend.renderer().lastFrameStats().filterSwitches, 0u);
        EXPECT_EQ(boundTextureFilter(), kGlLinear);
        const FramePixels nearest = draw(aligned);
        EXPECT_EQ(backend.renderer().lastFrameStats().nearestBatches, 1u);
        EXPECT_EQ(backend.renderer().lastFrameStats().filterSwitches, 1u);
        EXPECT_EQ(boundTextureFilter(), kGlNearest);
        int differ = 0, notTexel = 0;
        const std::vector<uint8_t>& texels = t->getPixels();
        for (int y = 0; y < c.h; ++y) {
            const int row = kH - 20 - c.h + y;  // the image's top row is design y 20 + h
            for (int i = 0; i < c.w; ++i) {
                const int col = static_cast<int>(c.x) + i;
                if (col < 0 || col >= kW) continue;
                const Color4B n = pixel(nearest, col, row), l = pixel(linear, col, row);
                differ += n.r != l.r || n.g != l.g || n.b != l.b;
                const uint8_t* q = &texels[eng::rgbaOffset(i, y, c.w)];
                notTexel += n.r != q[0] || n.g != q[1] || n.b != q[2];
            }
        }
        EXPECT_EQ(differ, 0) << "pixels that nearest sampling changed";
        EXPECT_EQ(notTexel, 0) << "pixels that are not their texel";

        // Drawn again: nothing to change. Then the stretched image wants linear back, and gets it.
        draw(aligned);
        EXPECT_EQ(backend.renderer().lastFrameStats().filterSwitches, 0u);
        const FramePixels again = draw(withStretched);
        EXPECT_EQ(backend.renderer().lastFrameStats().filterSwitches, 1u);
        EXPECT_EQ(backend.renderer().lastFrameStats().nearestBatches, 0u);
        EXPECT_EQ(boundTextureFilter(), kGlLinear);
        EXPECT_EQ(again.rgba, linear.rgba) << "the stretched image is sampled linearly again";
    }
}

// An overlay whose texels fall one to one on pixel centres is sampled nearest on its own unit,
// whatever the floor under it wants, and looks as its image drawn over the floor would.
TEST_F(Offscreen, AnAlignedOverlayIsSampledNearestOnItsOwn) {
    // A shade with sharp steps of colour and alpha from texel to texel, too wide for a page (one on
    // a page with the floor would have to take the floor's filter): the frame shows its left part.
    const int side = backend.renderer().pageSidePx();
    ASSERT_GT(side, 0) << "this context does not page textures";
    const int wide = side / 4 + 8;
    std::vector<uint8_t> px(static_cast<size_t>(wide) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < wide; ++x) {
            uint8_t* q = &px[eng::rgbaOffset(x, y, wide)];
            q[0] = static_cast<uint8_t>((x * 37 + y * 11) & 255);
            q[1] = static_cast<uint8_t>((x * 5 + y * 73) & 255);
            q[2] = static_cast<uint8_t>((x ^ y) * 3 & 255);
            q[3] = static_cast<uint8_t>((x + y) % 2 ? 200 : 60);
        }
    }
    RefPtr<Texture> image = Texture::createWithPixels(wide, kH, std::move(px), "shade");
    RefPtr<Texture> floor = quadrants();
    eng::Overlay overlay;  // one texel a pixel from the frame's left edge, v down
    overlay.texture = image.get();
    overlay.worldToImage.a = 1.f / static_cast<float>(wide);
    overlay.worldToImage.d = -1.f / kH;
    overlay.worldToImage.ty = 1.f;
    // The 2 x 2 floor stretched over the frame: linear, under a nearest overlay.
    DrawList one;
    one.setOverlay(&overlay);
    fill(one, floor.get(), BlendMode::Opaque, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    one.setOverlay(nullptr);
    draw(one);
    const FramePixels got = draw(one);
    EXPECT_EQ(backend.renderer().lastFrameStats().overlayBatches, 1u);
    EXPECT_EQ(backend.renderer().lastFrameStats().nearestBatches, 0u) << "the stretched floor";
    EXPECT_EQ(boundTextureFilter(0), kGlLinear) << "the floor";
    EXPECT_EQ(boundTextureFilter(1), kGlNearest) << "the overlay";

    // The floor, then the image over it in a pass of its own (aligned too, so nearest as well).
    DrawList two;
    fill(two, floor.get(), BlendMode::Opaque, Rect(0, 0, kW, kH), {255, 255, 255, 255});
    fill(two, image.get(), BlendMode::Alpha, Rect(0, 0, static_cast<float>(wide), kH), {255, 255, 255, 255});
    const FramePixels want = draw(two);
    EXPECT_LE(worstChannelDifference(got, want), 2)
        << "the largest difference of a channel (the blend stage rounds more often)";
}

// An overlay laid over opaque quads looks as its image drawn over them with straight alpha would,
// in the same draw call, on a page or standing alone, tinted by its colour; beyond the rectangle it
// is stretched over, its clear edge leaves the quads as they are.
TEST_F(Offscreen, AnOverlayLooksAsItsImageBlendedOverTheQuadsWould) {
    const int side = backend.renderer().pageSidePx();
    ASSERT_GT(side, 0) << "this context does not page textures";
    // A smooth shade, as a vignette is, clear at the edge (beyond it the image carries its edge
    // on), its colour changing downwards: nearly every texel a different blend.
    auto shade = [](int w, int h, const char* name) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* q = &px[eng::rgbaOffset(x, y, w)];
                q[0] = static_cast<uint8_t>(255 * y / (h - 1));
                q[1] = 40;
                q[2] = static_cast<uint8_t>(255 - 255 * y / (h - 1));
                const double across = std::sin(3.14159265 * x / (w - 1)),
                             down = std::sin(3.14159265 * y / (h - 1));
                q[3] = static_cast<uint8_t>(std::lround(255.0 * across * down));
            }
        }
        return Texture::createWithPixels(w, h, std::move(px), name);
    };
    struct Case {
        const char* what;
        int w, h;  // of the overlay's image
        Color4B color;
    };
    const Case cases[] = {{"on a page", 16, 8, {255, 255, 255, 255}},
                          {"standing alone", side / 4 + 8, 40, {255, 255, 255, 255}},
                          {"tinted and half faded", 16, 8, {255, 128, 255, 128}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Texture> floor = quadrants();
        RefPtr<Texture> image = shade(c.w, c.h, c.what);
        const Rect over(20, 10, 120, 80);  // where the image is stretched, in design units = pixels
        eng::Overlay overlay;
        overlay.texture = image.get();
        overlay.worldToImage.a = 1.f / over.size.width;
        overlay.worldToImage.tx = -over.origin.x / over.size.width;
        overlay.worldToImage.d = -1.f / over.size.height;
        overlay.worldToImage.ty = 1.f + over.origin.y / over.size.height;
        overlay.color = c.color;

        // The floor in two opaque tiles under the overlay, one pass.
        DrawList one;
        one.setOverlay(&overlay);
        fill(one, floor.get(), BlendMode::Opaque, Rect(0, 0, 80, kH), {255, 255, 255, 255});
        fill(one, floor.get(), BlendMode::Opaque, Rect(80, 0, 80, kH), {255, 255, 255, 255});
        one.setOverlay(nullptr);
        ASSERT_EQ(one.runCount(), 1u);
        draw(one);  // the first frame places the textures
        const FramePixels got = draw(one);
        const eng::gl::FrameStats stats = backend.renderer().lastFrameStats();
        EXPECT_EQ(stats.drawCalls, 1u);
        EXPECT_EQ(stats.overlayBatches, 1u);

        // The same picture in two passes: the floor, then the image blended over it.
        DrawList two;
        fill(two, floor.get(), BlendMode::Opaque, Rect(0, 0, 80, kH), {255, 255, 255, 255});
        fill(two, floor.get(), BlendMode::Opaque, Rect(80, 0, 80, kH), {255, 255, 255, 255});
        fill(two, image.get(), BlendMode::Alpha, over, c.color);
        const FramePixels want = draw(two);
        // The blend stage rounds the image's colour and each of its two products to 8 bits; the
        // shader rounds once, at the end.
        EXPECT_LE(worstChannelDifference(got, want), 2) << "the largest difference of a channel";
        // Outside the rectangle the floor shows as it is: a page's neighbours do not show there.
        DrawList bare;
        fill(bare, floor.get(), BlendMode::Opaque, Rect(0, 0, 80, kH), {255, 255, 255, 255});
        fill(bare, floor.get(), BlendMode::Opaque, Rect(80, 0, 80, kH), {255, 255, 255, 255});
        const FramePixels plain = draw(bare);
        for (auto [x, y] : {std::pair{150, 50}, std::pair{10, 50}, std::pair{80, 5}, std::pair{80, 95}})
            expectNear(pixel(got, x, y), pixel(plain, x, y), 0, "outside the overlay");
    }
}

// A translucent black layer over the whole frame (a dialog's dim) is not blended over every pixel:
// the colours of everything drawn before it are darkened instead, which must look the same as the
// blend. Only such a layer: anything else is blended as it comes.
TEST_F(Offscreen, AVeilOverTheWholeFrameIsFoldedIntoWhatItCoversAndLooksTheSame) {
    RefPtr<Texture> floor = quadrants();
    RefPtr<Texture> glow = Texture::createWithPixels(1, 1, {255, 255, 255, 160}, "glow");
    RefPtr<Texture> tint = Texture::createWithPixels(1, 1, {200, 40, 40, 128}, "tint");
    eng::Overlay overlay;  // a flat tint over the floor's left tile, as the vignette lies over it
    overlay.texture = tint.get();
    overlay.worldToImage.a = 1.f / 80.f;
    overlay.worldToImage.d = -1.f / kH;
    overlay.worldToImage.ty = 1.f;
    struct Veil {
        Color4B color;
        Rect where;
    };
    const Rect frame(0, 0, kW, kH);
    struct Case {
        const char* what;
        std::vector<Veil> veils;
        BlendMode spriteBlend;
        uint32_t folded;
    };
    const Case cases[] = {
        {"one dim", {{{0, 0, 0, 180}, frame}}, BlendMode::Alpha, 1},
        {"two dims, one over the other",
         {{{0, 0, 0, 100}, frame}, {{0, 0, 0, 180}, frame}},
         BlendMode::Alpha,
         2},
        {"larger than the frame", {{{0, 0, 0, 180}, Rect(-10, -10, kW + 20, kH + 20)}}, BlendMode::Alpha, 1},
        {"not black", {{{30, 0, 0, 180}, frame}}, BlendMode::Alpha, 0},
        {"short of the frame's edge", {{{0, 0, 0, 180}, Rect(0, 0, kW - 1, kH)}}, BlendMode::Alpha, 0},
        {"over additive light", {{{0, 0, 0, 180}, frame}}, BlendMode::Additive, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene, then the veils, then a panel over them that no veil may darken. The reference
        // draws each veil as two halves, which no renderer takes for a veil, so it blends them.
        auto scene = [&](bool halves) {
            DrawList list;
            list.setOverlay(&overlay);
            fill(list, floor.get(), BlendMode::Opaque, Rect(0, 0, 80, kH), {255, 255, 255, 255});
            list.setOverlay(nullptr);
            fill(list, floor.get(), BlendMode::Opaque, Rect(80, 0, 80, kH), {255, 255, 255, 255});
            fill(list, glow.get(), c.spriteBlend, Rect(30, 20, 100, 60), {120, 200, 255, 255});
            for (const Veil& v : c.veils) {
                if (halves) {
                    Rect left = v.where, right = v.where;
                    left.size.width /= 2;
                    right.origin.x += left.size.width;
                    right.size.width -= left.size.width;
                    fill(list, nullptr, BlendMode::Alpha, left, v.color);
                    fill(list, nullptr, BlendMode::Alpha, right, v.color);
                } else {
                    fill(list, nullptr, BlendMode::Alpha, v.where, v.color);
                }
            }
            fill(list, glow.get(), BlendMode::Alpha, Rect(60, 40, 40, 20), {255, 255, 255, 255});
            return list;
        };
        const DrawList veiled = scene(false), reference = scene(true);
        draw(veiled);  // the first frame places the textures
        const FramePixels got = draw(veiled);
        EXPECT_EQ(backend.renderer().lastFrameStats().foldedVeils, c.folded);
        const FramePixels want = draw(reference);
        EXPECT_EQ(backend.renderer().lastFrameStats().foldedVeils, 0u);
        EXPECT_LE(worstChannelDifference(got, want), 2)
            << "the folded veil looks different from the blended one";
        // The picture is darkened at all, and the panel after the veils is not.
        EXPECT_LT(pixel(got, 150, 95).r, 200);
        expectNear(pixel(got, 80, 50), pixel(want, 80, 50), 2, "the panel over the veils");
    }
}

// A panel whose opaque middle is drawn with blending off and its border in strips looks exactly
// as the one blended quad it was, upright at any scale and mirrored.
TEST_F(Offscreen, APanelDrawnAroundItsOpaqueMiddleLooksAsOneQuad) {
    constexpr int w = 120, h = 80, border = 6;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &px[eng::rgbaOffset(x, y, w)];
            q[0] = static_cast<uint8_t>(2 * x);
            q[1] = static_cast<uint8_t>(3 * y);
            q[2] = static_cast<uint8_t>((x * y) % 256);
            const bool edge = x < border || y < border || x >= w - border || y >= h - border;
            q[3] = edge ? static_cast<uint8_t>(40 + 30 * std::min({x, y, w - 1 - x, h - 1 - y})) : 255;
        }
    }
    RefPtr<Texture> panel = Texture::createWithPixels(w, h, std::move(px), "panel");
    RefPtr<Texture> back = quadrants();
    for (const float scale : {1.f, 1.2f, 0.77f}) {
        for (const bool flip : {false, true}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + (flip ? ", mirrored" : ""));
            RefPtr<eng::Sprite> s = eng::Sprite::createWithTexture(panel.get());
            s->setPosition(eng::Vec2(80.3f, 50.f));
            s->setScale(scale);
            s->setFlippedX(flip);
            DrawList split;
            fill(split, back.get(), BlendMode::Opaque, Rect(0, 0, kW, kH), {255, 255, 255, 255});
            eng::buildDrawList(s.get(), split);
            ASSERT_EQ(split.quads().size(), 6u) << "the backdrop, the middle and four strips";
            draw(split);  // the first frame places the textures
            const FramePixels got = draw(split);
            // The reference: the same image as one blended quad where the sprite puts it.
            DrawList whole;
            fill(whole, back.get(), BlendMode::Opaque, Rect(0, 0, kW, kH), {255, 255, 255, 255});
            const float sw = w * scale, sh = h * scale;
            eng::appendRectQuad(whole, panel.get(), BlendMode::Alpha, eng::Affine{},
                                Rect(80.3f - sw / 2, 50.f - sh / 2, sw, sh), flip ? 1.f : 0.f, 0.f,
                                flip ? 0.f : 1.f, 1.f, false, {255, 255, 255, 255});
            const FramePixels want = draw(whole);
            EXPECT_LE(worstChannelDifference(got, want), 1);
        }
    }
}
