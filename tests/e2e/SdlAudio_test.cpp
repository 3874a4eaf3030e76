// The SDL2_mixer audio backend: silent and working without a device, quiet about a missing sound
// card, and really playing through SDL's disk driver, which writes what the device would have played
// into a file (the backend's mix: 44.1 kHz stereo float frames).
#include "engine/platform/sdl/SdlAudio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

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

// The float samples of a disk-driver capture.
std::vector<float> capturedSamples(const std::string& path) {
    const std::string raw = e2e::readFile(path);
    std::vector<float> s(raw.size() / sizeof(float));
    std::memcpy(s.data(), raw.data(), s.size() * sizeof(float));
    return s;
}

size_t countLouderThan(const std::vector<float>& s, float level) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [&](float v) { return std::fabs(v) > level; }));
}

// Samples that a 16-bit device would play at full scale (or that are past it).
size_t countFullScale(const std::vector<float>& s) {
    return countLouderThan(s, 32766.5f / 32768.f);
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
    const std::vector<float> played = capturedSamples(out);
    ASSERT_GT(played.size(), 1000u);
    EXPECT_GT(countLouderThan(played, 0.1f), 1000u) << "the square wave reached the device";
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
    const std::vector<float> played = capturedSamples(out);
    ASSERT_GT(played.size(), 1000u);
    EXPECT_EQ(countLouderThan(played, 0.1f), 0u);
}

TEST_F(AudioEnv, EffectsPiledOnTheMusicNeverReachFullScale) {
    // The shipped music, and every shipped effect started at once over it, twice: far louder together
    // than a device can play. The limiter turns the sum down instead of letting it clip.
    eng::FileUtils::setSearchPaths({std::string(QUORLA_BUILD_DIR) + "/assets/"});
    std::string out = dir + "piled.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    const char* effects[] = {"shake.mp3", "end.wav", "notice.mp3", "win.mp3", "button.mp3"};
    {
        eng::SdlAudio audio(true);
        ASSERT_TRUE(audio.hasDevice());
        audio.playMusic("bg_music.mp3", true);
        for (int round = 0; round < 2; ++round) {
            for (const char* e : effects) EXPECT_NE(audio.playEffect(e), 0u) << e;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    const std::vector<float> played = capturedSamples(out);
    ASSERT_GT(played.size(), 44100u);
    EXPECT_EQ(countFullScale(played), 0u);
    float peak = 0;
    for (float v : played) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.8913f) << "held at -1 dBFS";
    EXPECT_GT(peak, 0.85f) << "loud: the pile reached the limiter";
}

TEST_F(AudioEnv, NoSoundCardMeansOneLineOfOursAndNoLibraryChatter) {
    // SDL's ALSA driver asked for a device that exists nowhere: alsa-lib would print its own
    // "ALSA lib ..." complaints on stderr. Only our log line may speak.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "no-such-pcm-device", 1);
    const std::string errPath = dir + "stderr.txt";
    eng::LogCapture logs;
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    bool device = true;
    {
        eng::SdlAudio audio(true);
        device = audio.hasDevice();
    }
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    unsetenv("AUDIODEV");
    EXPECT_FALSE(device);
    EXPECT_EQ(logs.count("no sound device"), 1);
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(e2e::readFile(errPath), "");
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
