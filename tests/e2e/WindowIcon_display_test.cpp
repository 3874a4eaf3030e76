// The window icon on real windows: the backend opens with a good, a missing or a broken icon file
// (through the offscreen driver), and the program's window under Xvfb carries the generated picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "E2eSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlBackend.h"

namespace {

const std::string kIcon = std::string(QUORLA_BUILD_DIR) + "/assets/app_icon.png";

bool installed(const char* tool) {
    return e2e::runProgram("/bin/sh", {"-c", std::string("command -v ") + tool + " >/dev/null"}).status == 0;
}

}  // namespace

TEST(WindowIcon, TheWindowOpensWithItsIconOrWithoutIt) {
    const std::string dir = e2e::freshFolder();
    e2e::writeFile(dir + "broken.png", "not a picture");
    struct Case {
        const char* what;
        std::string file;
        int iconLines;
    };
    const Case cases[] = {
        {"the generated icon", kIcon, 0},
        {"a missing file", dir + "missing.png", 1},
        {"a file that is no picture", dir + "broken.png", 1},
    };
    eng::SdlBackend::useOffscreenDriver();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::SdlBackend backend;
        eng::BackendConfig cfg;
        cfg.windowWidth = 64;
        cfg.windowHeight = 48;
        cfg.hidden = true;
        cfg.vsync = false;
        cfg.audio = false;
        cfg.iconFile = c.file;
        eng::LogCapture log;
        ASSERT_TRUE(backend.open(cfg)) << "no offscreen GL context";
        EXPECT_TRUE(backend.hasSurface());
        EXPECT_EQ(log.count(c.file), c.iconLines);
        EXPECT_EQ(log.count("icon"), c.iconLines);
        backend.close();
    }
}

TEST(WindowIcon, TheProgramsWindowUnderXvfbCarriesTheGeneratedPicture) {
    if (!installed("xvfb-run") || !installed("xprop")) GTEST_SKIP() << "xvfb-run or xprop is not installed";
    const std::string dir = e2e::freshFolder();
    // The window's _NET_WM_ICON holds the width, the height, then ARGB pixels row by row: print the
    // size and the pixel at (200, 198), on the snake's head. The program is asked to quit (SIGTERM
    // reaches SDL as a quit) once the property has been read, or after 20 s without it.
    const std::string script = R"(
"$1" --demo --mute --data-dir "$2" --ticks 36000 >"$2/run.log" 2>&1 &
pid=$!
icon=
for i in $(seq 1 200); do
  icon=$(xprop -name 'Coil Carnival' -notype -f _NET_WM_ICON 32x ' = $0 $1 $50890' _NET_WM_ICON 2>&1)
  case "$icon" in *0x*) break ;; esac
  sleep 0.1
done
echo "icon:$icon"
kill -TERM $pid
wait $pid
echo "status:$?"
cat "$2/run.log"
)";
    e2e::Env env;
    env.unset = {"SDL_VIDEODRIVER"};
    env.set.push_back({"QUORLA_LOG", "info"});  // the line naming the video driver is an info line
    // Under the sanitizer build: SDL's X11 backend brings libdbus, which leaks at exit (not ours).
    const char* lsan = std::getenv("LSAN_OPTIONS");
    env.set.push_back({"LSAN_OPTIONS", std::string(lsan ? std::string(lsan) + ":" : "") +
                                           "suppressions=" QUORLA_E2E_DIR "/lsan.supp"});
    const e2e::Run r = e2e::runProgram(
        "/usr/bin/xvfb-run",
        {"-a", "-s", "-screen 0 1280x800x24", "/bin/sh", "-c", script, "sh", QUORLA_BIN, dir}, env);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("icon:_NET_WM_ICON = 0x100 0x100 0xff7ed321"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("status:0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("on x11"), std::string::npos) << "drawn in a real X window:\n" << r.output;
    EXPECT_EQ(r.output.find("window icon"), std::string::npos) << r.output;
}
