// A match as the player hears it: the program plays a scripted time-mode match in a window (SDL's
// offscreen driver) with SDL's disk audio driver, which writes every frame the device would have
// played into a file. The start sound and two kill sounds land on the music; not one sample may
// reach full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "TreeJson.h"

namespace {

// The kills of the player's snake (tag 200) in a tree dump; -1 when it is not in the arena.
int playerKills(const nlohmann::json& node) {
    if (node.value("class", "") == "Snake" && node.value("tag", -1) == 200) return node.value("kills", -1);
    for (const nlohmann::json& c : e2e::childrenOf(node)) {
        const int k = playerKills(c);
        if (k >= 0) return k;
    }
    return -1;
}

}  // namespace

TEST(MatchAudio, EffectsOverTheMusicNeverClip) {
    const std::string dir = e2e::freshFolder();
    const std::string capture = dir + "match.raw";
    const std::string tree = dir + "tree.json";
    e2e::Env env;
    env.set = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture}};
    // Under the sanitizer build: SDL brings libdbus, which leaks at exit (not ours).
    const char* lsan = std::getenv("LSAN_OPTIONS");
    env.set.push_back({"LSAN_OPTIONS", std::string(lsan ? std::string(lsan) + ":" : "") +
                                           "suppressions=" QUORLA_E2E_DIR "/lsan.supp"});
    // The program wants a display named before it opens a window; the offscreen driver uses none.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) env.set.push_back({"DISPLAY", ":none"});
    const e2e::Run r = e2e::quorla({"--verbose", "--window", "568x320", "--input",
                                    std::string(QUORLA_E2E_DIR) + "/match_audio.txt", "--dump-tree", tree},
                                   env);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_NE(r.output.find("on offscreen"), std::string::npos) << r.output;
    // Without kills the run would prove little: the start sound alone does not clip. A change to the
    // arena's rules can take them away; then find another seed or script that makes some.
    EXPECT_GE(playerKills(e2e::loadJson(tree)["scene"]), 1) << "no kill sound played over the music";

    const std::string raw = e2e::readFile(capture);
    std::vector<float> s(raw.size() / sizeof(float));
    std::memcpy(s.data(), raw.data(), s.size() * sizeof(float));
    ASSERT_GT(s.size(), 2u * 44100u * 8u) << "at least the 10 s of the match";
    const auto fullScale =
        std::count_if(s.begin(), s.end(), [](float v) { return std::fabs(v) >= 32766.5f / 32768.f; });
    EXPECT_EQ(fullScale, 0);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f) << "the music and the effects were heard";
}
