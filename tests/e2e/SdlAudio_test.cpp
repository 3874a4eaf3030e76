// The SDL2_mixer audio backend: silent and working without a device, and really playing through
// SDL's disk driver, which writes what the device would have played into a file.
#include "engine/platform/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "E2eSupport.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace {

// A 16-bit mono WAV of a square wave.
std::string squareWav(uint32_t samples) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v));
        s.push_back(static_cast<char>(v >> 8));
    };
    std::string w = "RIFF";
    u32(w, 36 + samples * 2);
    w += "WAVEfmt ";
    u32(w, 16);
    u16(w, 1);
    u16(w, 1);
    u32(w, 22050);
    u32(w, 22050 * 2);
    u16(w, 2);
    u16(w, 16);
    w += "data";
    u32(w, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) u16(w, static_cast<uint16_t>((i / 25) % 2 ? 12000 : -12000));
    return w;
}

class AudioEnv : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = e2e::freshFolder();
        e2e::writeFile(dir + "beep.wav", squareWav(11025));
        eng::FileUtils::setSearchPaths({dir});
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        eng::FileUtils::setSearchPaths({});
    }
    std::string dir;
};

}  // namespace

TEST_F(AudioEnv, WithoutADeviceEverythingWorksSilently) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::LogCapture logs;
    eng::SdlAudio audio(true);
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(logs.count("silent"), 1);
    EXPECT_EQ(audio.playEffect("beep.wav"), 0u);
    audio.playMusic("beep.wav", true);
    EXPECT_TRUE(audio.isMusicPlaying()) << "the game sees the same music state with or without sound";
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());

    eng::SdlAudio muted(false);  // --mute: no device asked for, no complaint
    EXPECT_FALSE(muted.hasDevice());
    EXPECT_EQ(logs.count("silent"), 1);
}

TEST_F(AudioEnv, DiskDriverRecordsTheSoundThatWasPlayed) {
    std::string out = dir + "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        eng::SdlAudio audio(true);
        ASSERT_TRUE(audio.hasDevice());
        EXPECT_NE(audio.playEffect("beep.wav"), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    std::string raw = e2e::readFile(out);
    ASSERT_GT(raw.size(), 1000u);
    size_t loud = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        int16_t s =
            static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
        if (std::abs(s) > 4000) ++loud;
    }
    EXPECT_GT(loud, 1000u) << "the square wave reached the device";
}

TEST_F(AudioEnv, SilenceWhenNothingIsPlayed) {
    // The same check as above on a run that plays nothing: it must find no sound, or it proves nothing.
    std::string out = dir + "quiet.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        eng::SdlAudio audio(true);
        ASSERT_TRUE(audio.hasDevice());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::string raw = e2e::readFile(out);
    size_t loud = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        int16_t s =
            static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
        if (std::abs(s) > 4000) ++loud;
    }
    EXPECT_EQ(loud, 0u);
}

TEST_F(AudioEnv, MissingOrBrokenFilesAreLoggedOnceAndSkipped) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir + "x.raw").c_str(), 1);
    e2e::writeFile(dir + "broken.wav", "RIFF but not really a wave file");
    eng::LogCapture logs;
    eng::SdlAudio audio(true);
    ASSERT_TRUE(audio.hasDevice());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio.playEffect("nowhere.wav"), 0u);
        EXPECT_EQ(audio.playEffect("broken.wav"), 0u);
    }
    audio.playMusic("nowhere.mp3", true);
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(logs.count("nowhere.wav"), 1);
    EXPECT_EQ(logs.count("broken.wav"), 1);
    EXPECT_EQ(logs.count("nowhere.mp3"), 1);
}
