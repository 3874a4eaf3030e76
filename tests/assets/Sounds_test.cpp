// Every sound decodes through SDL2_mixer (as the game plays them), the music is a loop of 30 s or
// more, and no effect is silent.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "AssetTestSupport.h"

using namespace assettest;

namespace {

class Sounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

}  // namespace

TEST_F(Sounds, EffectsDecodeAndAreAudible) {
    const Entries e = readManifest();
    int effects = 0;
    for (const auto& name : e.byKind.at("sound")) {
        if (name == "bg_music.mp3") continue;
        SCOPED_TRACE(name);
        Mix_Chunk* chunk = Mix_LoadWAV((kAssets / name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // Decoded to 16-bit stereo at 44.1 kHz: 4 bytes per frame.
        const double seconds = chunk->alen / 4.0 / 44100.0;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 3.0) << "an effect should be short";
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        int peak = 0;
        for (Uint32 i = 0; i < chunk->alen / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        EXPECT_GT(peak, 3000) << "silent";
        Mix_FreeChunk(chunk);
        ++effects;
    }
    EXPECT_EQ(effects, 5);
}

TEST_F(Sounds, MusicDecodesAsALoopOfThirtySecondsOrMore) {
    Mix_Music* music = Mix_LoadMUS((kAssets / "bg_music.mp3").c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
    EXPECT_GE(Mix_MusicDuration(music), 30.0);
    Mix_FreeMusic(music);
}
