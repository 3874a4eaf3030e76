// The GL renderer and the SDL backend, drawn for real through SDL's offscreen driver (EGL on Mesa,
// no display needed) and read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/gl/ShelfPacker.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/render/DrawList.h"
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
    const uint8_t* q = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    return {q[0], q[1], q[2], q[3]};
}

void expectNear(Color4B got, Color4B want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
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

// One draw call per run; a texture goes up once, and again only when its pixels change.
TEST_F(Offscreen, OneDrawCallPerRunAndUploadsOnlyWhenNeeded) {
    RefPtr<Texture> a = quadrants();
    RefPtr<Texture> b = Texture::createWithPixels(1, 1, {0, 0, 0, 255}, "black");
    DrawList list;
    for (int i = 0; i < 50; ++i)
        fill(list, a.get(), BlendMode::Alpha, Rect(i, 0, 4, 4), {255, 255, 255, 255});
    for (int i = 0; i < 30; ++i)
        fill(list, b.get(), BlendMode::Alpha, Rect(i, 10, 4, 4), {255, 255, 255, 255});
    for (int i = 0; i < 20; ++i)
        fill(list, a.get(), BlendMode::Additive, Rect(i, 20, 4, 4), {255, 255, 255, 255});
    ASSERT_EQ(list.runCount(), 3u);
    draw(list);
    const eng::gl::FrameStats& s = backend.renderer().lastFrameStats();
    EXPECT_EQ(s.drawCalls, 3u);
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

using eng::gl::ShelfPacker;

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
                    ASSERT_EQ(owner[y * kSide + x], -1)
                        << "step " << step << " overlaps at " << x << "," << y;
                    owner[y * kSide + x] = step;
                }
            }
            held.push_back({step, *s});
            ++placed;
        } else {
            const size_t i = static_cast<size_t>(next()) % held.size();
            const ShelfPacker::Slot s = held[i].second;
            packer.release(s);
            for (int y = s.y; y < s.y + s.h; ++y) {
                for (int x = s.x; x < s.x + s.w; ++x) owner[y * kSide + x] = -1;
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
