// The desktop window's icon: the picture the generator draws for it, and the backend's loading of it
// into an SDL surface, from good files and from missing or broken ones.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlIcon.h"
#include "engine/render/Image.h"

namespace {

const std::string kAssets = std::string(QUORLA_BUILD_DIR) + "/assets/";
constexpr const char* kIcon = "app_icon.png";
constexpr int kIconSize = 256;

struct Rgba {
    int r, g, b, a;
};

Rgba pixelAt(const eng::Image& img, int x, int y) {
    const uint8_t* p = img.getData().data() + eng::rgbaOffset(x, y, img.getWidth());
    return {p[0], p[1], p[2], p[3]};
}

// Colour and alpha within the tolerance; a transparent pixel's colour is not looked at.
bool near(Rgba got, Rgba want, int tolerance) {
    if (want.a == 0) return got.a == 0;
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

std::string describe(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

eng::Image decode(const std::string& path) {
    eng::Image img;
    EXPECT_TRUE(img.initWithImageData(e2e::readFile(path), path)) << path;
    return img;
}

// Looks files up in one folder for the length of a test, as the program does in its assets folder.
class SearchIn {
  public:
    explicit SearchIn(const std::string& folder) : saved_(eng::FileUtils::getSearchPaths()) {
        eng::FileUtils::setSearchPaths({folder});
    }
    ~SearchIn() { eng::FileUtils::setSearchPaths(saved_); }
    SearchIn(const SearchIn&) = delete;
    SearchIn& operator=(const SearchIn&) = delete;

  private:
    std::vector<std::string> saved_;
};

}  // namespace

TEST(WindowIcon, GeneratedPictureIsTheTitleOnTheSkyWithTheSnakeAndAStar) {
    const eng::Image img = decode(kAssets + kIcon);
    ASSERT_EQ(img.getWidth(), kIconSize);
    ASSERT_EQ(img.getHeight(), kIconSize);

    // Points of app/quorla.svg (the same 256-unit square) that lie inside one flat fill.
    struct Probe {
        const char* what;
        int x, y;
        Rgba want;
    };
    const Probe probes[] = {
        {"outside the rounded tile", 2, 2, {0, 0, 0, 0}},
        {"in the rounded-off corner", 14, 14, {0, 0, 0, 0}},
        {"head", 200, 198, {0x7e, 0xd3, 0x21, 255}},
        {"white of the upper eye", 208, 190, {255, 255, 255, 255}},
        {"pupil of the lower eye", 214, 206, {0x1b, 0x1f, 0x4b, 255}},
        {"green bead at the tail", 40, 200, {0x7e, 0xd3, 0x21, 255}},
        {"yellow bead", 76, 206, {0xff, 0xd2, 0x3f, 255}},
        {"star", 218, 38, {0xff, 0xd2, 0x3f, 255}},
    };
    for (const Probe& p : probes) {
        const Rgba got = pixelAt(img, p.x, p.y);
        EXPECT_TRUE(near(got, p.want, 3)) << p.what << " at " << p.x << "," << p.y << " is " << describe(got);
    }

    // The sky is blue everywhere the words, the snake and the star are not.
    for (auto [x, y] : {std::pair{128, 14}, {16, 200}, {244, 110}, {128, 240}}) {
        const Rgba c = pixelAt(img, x, y);
        EXPECT_TRUE(c.a == 255 && c.b > c.r + 100 && c.b > c.g)
            << "sky at " << x << "," << y << " is " << describe(c);
    }
    // The words: gold in the middle of "COIL" (its "O"'s stroke), pink in "CARNIVAL", dark outlines;
    // across each line's row, fill, outline and sky alternate.
    auto countAlong = [&img](int y, auto&& pick) {
        int n = 0;
        for (int x = 20; x < 236; ++x) n += pick(pixelAt(img, x, y));
        return n;
    };
    const int gold = countAlong(84, [](Rgba c) { return c.r > 230 && c.g > 150 && c.b < 140; });
    const int pink = countAlong(140, [](Rgba c) { return c.r > 230 && c.g < 190 && c.b > 120 && c.b < 230; });
    const int ink = countAlong(84, [](Rgba c) { return c.r < 60 && c.g < 60 && c.b < 110; });
    EXPECT_GT(gold, 20) << "the gold of COIL";
    EXPECT_GT(pink, 20) << "the pink of CARNIVAL";
    EXPECT_GT(ink, 10) << "the words' outlines";

    // Covered where the tile is: 240 x 240 less its four rounded corners (radius 52), in a 256 square.
    size_t covered = 0;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) covered += pixelAt(img, x, y).a >= 128;
    }
    const double tile = (240.0 * 240.0 - (4 - 3.14159265) * 52 * 52) / (kIconSize * kIconSize);
    EXPECT_NEAR(static_cast<double>(covered) / (kIconSize * kIconSize), tile, 0.005);
}

TEST(WindowIcon, GoodFilesLoadAsSurfacesOfTheirSizeAndPixels) {
    const std::string dir = e2e::freshFolder();
    // A small picture of an odd width with every pixel different, so that a row or channel out of
    // place shows.
    constexpr int kW = 3, kH = 5;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kW * kH; ++i) {
        const auto v = static_cast<uint8_t>(i * 16);
        rgba.insert(rgba.end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i),
                                 static_cast<uint8_t>(128 + i)});
    }
    ASSERT_TRUE(eng::savePng(dir + "odd.png", kW, kH, rgba.data(), false));

    struct Case {
        const char* what;
        std::string folder, file;
        int width, height;
    };
    const Case cases[] = {
        {"the generated icon, by its name in the assets folder", kAssets, kIcon, kIconSize, kIconSize},
        {"a 3 x 5 picture, by its full path", "/nonexistent", dir + "odd.png", kW, kH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchIn search(c.folder);
        eng::LogCapture log;
        const eng::SdlSurfacePtr surface = eng::loadIconSurface(c.file);
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_EQ(surface->w, c.width);
        EXPECT_EQ(surface->h, c.height);
        ASSERT_EQ(surface->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        const eng::Image img = decode(eng::FileUtils::fullPathForFilename(c.file));
        ASSERT_EQ(img.getWidth(), c.width);
        const size_t row = static_cast<size_t>(c.width) * 4;
        for (int y = 0; y < c.height; ++y) {
            const auto* got = static_cast<const uint8_t*>(surface->pixels) +
                              static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
            EXPECT_EQ(std::memcmp(got, img.getData().data() + static_cast<size_t>(y) * row, row), 0)
                << "row " << y;
        }
    }
}

TEST(WindowIcon, MissingOrBrokenFilesGiveNoSurfaceAndOneLineNamingThem) {
    const std::string dir = e2e::freshFolder();
    const std::string icon = e2e::readFile(kAssets + kIcon);
    ASSERT_GT(icon.size(), 200u);
    e2e::writeFile(dir + "empty.png", "");
    e2e::writeFile(dir + "text.png", "not a picture at all\n");
    e2e::writeFile(dir + "cut.png", icon.substr(0, 200));
    std::string badHeader = icon;
    badHeader[12] = 'X';  // the first chunk is no longer IHDR
    e2e::writeFile(dir + "header.png", badHeader);

    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.png", "not found"},     // no such file in the folder
        {"empty.png", "empty"},           // zero bytes
        {"text.png", "cannot decode"},    // not a picture at all
        {"cut.png", "cannot decode"},     // a PNG cut off after its first chunks
        {"header.png", "cannot decode"},  // a PNG whose header chunk is damaged
    };
    SearchIn search(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        eng::LogCapture log;
        EXPECT_EQ(eng::loadIconSurface(c.file), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.file), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("window icon"), std::string::npos) << log.lines()[0];
    }
}
