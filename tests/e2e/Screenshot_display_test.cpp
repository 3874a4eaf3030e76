// Screenshots taken by the quorla binary: headless through the offscreen driver, and from a real
// window under Xvfb when it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "E2eSupport.h"
#include "engine/render/Image.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    size_t colours = 0;      ///< distinct colours
    double commonest = 1.0;  ///< share of the pixels that have the commonest colour
};

Picture look(const std::string& path) {
    Picture p;
    eng::Image img;
    std::string bytes = e2e::readFile(path);
    if (!img.initWithImageData(bytes, path)) return p;
    p.width = img.getWidth();
    p.height = img.getHeight();
    std::map<uint32_t, size_t> counts;
    const std::vector<uint8_t>& d = img.getData();
    for (size_t i = 0; i + 3 < d.size(); i += 4)
        ++counts[uint32_t{d[i]} << 16 | uint32_t{d[i + 1]} << 8 | d[i + 2]];
    size_t most = 0;
    for (const auto& [c, n] : counts) most = std::max(most, n);
    p.colours = counts.size();
    p.commonest = d.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(d.size() / 4);
    return p;
}

void expectAScene(const Picture& p, int w, int h, const std::string& what) {
    EXPECT_EQ(p.width, w) << what;
    EXPECT_EQ(p.height, h) << what;
    // A blank (or single-colour) frame fails both; the demo and the game draw many blended shapes.
    EXPECT_GT(p.colours, 50u) << what;
    EXPECT_LT(p.commonest, 0.9) << what;
}

}  // namespace

TEST(Screenshot, HeadlessPicturesHaveTheFrameSizeAndShowTheScene) {
    std::string dir = e2e::freshFolder();
    struct Size {
        int w, h;
    };
    for (Size s : {Size{1136, 640}, Size{2436, 1125}, Size{1024, 768}}) {
        std::string name = std::to_string(s.w) + "x" + std::to_string(s.h);
        std::string png = dir + name + ".png";
        e2e::Env env;
        env.unset = {"DISPLAY", "WAYLAND_DISPLAY"};  // headless must not need a display
        e2e::Run r = e2e::quorla(
            {"--demo", "--headless", "--ticks", "30", "--seed", "5", "--window", name, "--screenshot", png},
            env);
        ASSERT_EQ(r.status, 0) << r.output;
        expectAScene(look(png), s.w, s.h, name);
    }
}

// The game's match drawn headless at the two landscape shapes: arena, snake, controls and HUD, in
// time mode and in a challenge level.
TEST(Screenshot, MatchPicturesShowTheArena) {
    std::string dir = e2e::freshFolder();
    for (const char* mode : {"time", "challenge"}) {
        for (const char* name : {"1136x640", "2436x1125"}) {
            std::string png = dir + mode + name + ".png";
            e2e::Run r = e2e::quorla({"--headless", "--mode", mode, "--ticks", "120", "--seed", "5",
                                      "--window", name, "--screenshot", png});
            ASSERT_EQ(r.status, 0) << r.output;
            const Picture p = look(png);
            expectAScene(p, name[0] == '1' ? 1136 : 2436, name[0] == '1' ? 640 : 1125,
                         std::string(mode) + name);
        }
    }
}

// --stats-overlay draws the figures' box into the top-left corner of the picture and nothing else:
// the same run without it gives the same pixels everywhere outside the box.
TEST(Screenshot, StatsOverlaySitsInTheTopLeftCorner) {
    const std::string dir = e2e::freshFolder();
    auto shot = [&](const std::string& name, bool overlay) {
        std::vector<std::string> args = {"--demo", "--headless", "--ticks",      "30",
                                         "--seed", "5",          "--screenshot", dir + name};
        if (overlay) args.push_back("--stats-overlay");
        e2e::Run r = e2e::quorla(args);
        EXPECT_EQ(r.status, 0) << r.output;
        eng::Image img;
        EXPECT_TRUE(img.initWithImageData(e2e::readFile(dir + name), name)) << name;
        return img;
    };
    const eng::Image plain = shot("plain.png", false);
    const eng::Image shown = shot("overlay.png", true);
    ASSERT_EQ(plain.getWidth(), 1136);
    ASSERT_EQ(shown.getWidth(), 1136);
    ASSERT_EQ(plain.getData().size(), shown.getData().size());
    const int w = plain.getWidth(), h = plain.getHeight();
    size_t changedInCorner = 0, changedElsewhere = 0, cornerPixels = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = 4 * (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
            const bool same = std::equal(plain.getData().begin() + static_cast<std::ptrdiff_t>(i),
                                         plain.getData().begin() + static_cast<std::ptrdiff_t>(i + 3),
                                         shown.getData().begin() + static_cast<std::ptrdiff_t>(i));
            // Five lines of small text: well inside 420 x 140 pixels of a 1136 x 640 frame.
            const bool corner = x < 420 && y < 140;
            cornerPixels += corner;
            if (!same) ++(corner ? changedInCorner : changedElsewhere);
        }
    }
    EXPECT_GT(changedInCorner, cornerPixels / 4) << "the box covers a good part of the corner";
    EXPECT_EQ(changedElsewhere, 0u);
}

// The stage select drawn headless at the two landscape shapes, reached the way a player reaches it:
// the main menu's challenge button, then (on a fresh data folder) help's close button.
TEST(Screenshot, StageSelectPicturesShowTheLevels) {
    std::string dir = e2e::freshFolder();
    struct Shape {
        const char* name;
        int w, h;
        float originY, height;  // the visible area's bottom and height in design units
    };
    for (Shape s :
         {Shape{"1136x640", 1136, 640, 0.f, 640.f}, Shape{"2436x1125", 2436, 1125, 57.65f, 524.7f}}) {
        const std::string script = dir + s.name + ".txt";
        std::ostringstream taps;
        taps << "600 tap 835.33 " << s.originY + 0.52760417f * s.height << "\n"
             << "720 tap 1065.33 " << s.originY + 0.89433818f * s.height << "\n";
        e2e::writeFile(script, taps.str());
        const std::string png = dir + "stages" + s.name + ".png";
        const std::string tree = dir + "stages" + s.name + ".json";
        e2e::Run r = e2e::quorla({"--headless", "--ticks", "800", "--seed", "5", "--window", s.name,
                                  "--input", script, "--screenshot", png, "--dump-tree", tree});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(e2e::readFile(tree).find("\"StageScene\""), std::string::npos) << "the stage select is up";
        expectAScene(look(png), s.w, s.h, std::string("stage select ") + s.name);
    }
}

TEST(Screenshot, UnreadableFolderForTheShotFailsTheRun) {
    std::string dir = e2e::freshFolder();
    e2e::Run r = e2e::quorla({"--headless", "--ticks", "3", "--screenshot", dir + "none/shot.png"});
    EXPECT_EQ(r.status, 2) << r.output;
}

TEST(Screenshot, WindowUnderXvfbTakesTheSamePicture) {
    if (e2e::runProgram("/bin/sh", {"-c", "command -v xvfb-run >/dev/null"}).status != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    std::string dir = e2e::freshFolder();
    std::string png = dir + "window.png";
    e2e::Env env;
    env.unset = {"SDL_VIDEODRIVER"};
    env.set.push_back({"QUORLA_LOG", "info"});  // the line naming the video driver is an info line
    // Under the sanitizer build: SDL's X11 backend brings libdbus, which leaks at exit (not ours).
    const char* lsan = std::getenv("LSAN_OPTIONS");
    env.set.push_back({"LSAN_OPTIONS", std::string(lsan ? std::string(lsan) + ":" : "") +
                                           "suppressions=" QUORLA_E2E_DIR "/lsan.supp"});
    e2e::Run r = e2e::runProgram("/usr/bin/xvfb-run",
                                 {"-a", "-s", "-screen 0 1280x800x24", QUORLA_BIN, "--demo", "--data-dir",
                                  dir, "--mute", "--ticks", "20", "--window", "800x450", "--screenshot", png},
                                 env);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("on x11"), std::string::npos) << "drawn in a real X window:\n" << r.output;
    expectAScene(look(png), 800, 450, "window");
}
