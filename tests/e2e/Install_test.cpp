// `cmake --install` lays out a prefix in which the binary finds its assets by itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "E2eSupport.h"
#include "engine/render/Image.h"
#include "shell/GameName.h"

namespace {

bool anySpriteWithTexture(const nlohmann::json& node) {
    if (node.value("class", "") == "Sprite" && !node.value("texture", "").empty()) return true;
    auto it = node.find("children");
    if (it == node.end()) return false;
    for (const auto& c : *it) {
        if (anySpriteWithTexture(c)) return true;
    }
    return false;
}

}  // namespace

TEST(Install, PrefixHoldsBinaryAssetsDesktopEntryAndIcon) {
    std::string prefix = e2e::freshFolder() + "prefix";
    e2e::Run install = e2e::runProgram(QUORLA_CMAKE, {"--install", QUORLA_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.output;
    EXPECT_TRUE(e2e::exists(prefix + "/bin/quorla"));
    EXPECT_TRUE(e2e::exists(prefix + "/share/quorla/assets/s1.plist"));
    EXPECT_TRUE(e2e::exists(prefix + "/share/icons/hicolor/scalable/apps/quorla.svg"));
    // The picture of the drawing, beside it in the icon theme: the very file the window shows.
    const std::string png = prefix + "/share/icons/hicolor/256x256/apps/quorla.png";
    eng::Image icon;
    ASSERT_TRUE(icon.initWithImageData(e2e::readFile(png), png));
    EXPECT_EQ(icon.getWidth(), 256);
    EXPECT_EQ(icon.getHeight(), 256);
    EXPECT_EQ(e2e::readFile(png), e2e::readFile(prefix + "/share/quorla/assets/app_icon.png"));
    std::string entry = e2e::readFile(prefix + "/share/applications/quorla.desktop");
    EXPECT_NE(entry.find("Categories=Game;"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec=quorla"), std::string::npos) << entry;
    EXPECT_NE(entry.find(std::string("\nName=") + kGameName + "\n"), std::string::npos)
        << "the menus show the game's name, the one its art and window show\n"
        << entry;

    // Run from somewhere else entirely: the assets are found next to the binary, not by the cwd.
    std::string dir = e2e::freshFolder();
    e2e::Run run = e2e::runProgram(prefix + "/bin/quorla", {"--headless", "--ticks", "3", "--data-dir", dir,
                                                            "--dump-tree", dir + "t.json"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("no assets"), std::string::npos) << run.output;
    nlohmann::json tree = nlohmann::json::parse(e2e::readFile(dir + "t.json"));
    EXPECT_TRUE(anySpriteWithTexture(tree["scene"]))
        << "the loading screen drew its images from the installed assets";
}
