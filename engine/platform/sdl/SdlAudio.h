#pragma once
// Music and effects through SDL2_mixer, by asset name (resolved through eng::FileUtils). Without a
// device (none asked for, or opening it failed: the usual case on a machine without a sound card)
// every call still works and nothing is heard. A missing or undecodable file is logged once and then
// ignored.
//
// The mix: 44.1 kHz stereo in 32-bit float, so that the sum of the music and the effects never clips
// on its way; the music at kMusicGain and each effect at kEffectGain of its file's level; and a
// limiter on the sum that keeps every sample within -1 dBFS before the device gets it (SDL converts
// to the device's own format). With SDL's disk driver the file holds those float frames.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Audio.h"
#include "engine/core/AudioLimiter.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class SdlAudio : public AudioBackend {
  public:
    /// Level of the music in the mix, as a share of its file's level.
    static constexpr float kMusicGain = 0.6f;
    /// Level of each effect in the mix, as a share of its file's level.
    static constexpr float kEffectGain = 0.8f;
    /// Frames per second of the mix.
    static constexpr int kMixRateHz = 44100;
    /// Interleaved channels of the mix.
    static constexpr int kMixChannels = 2;

    /// Opens the default audio device when `openDevice`; stays silent when that fails.
    explicit SdlAudio(bool openDevice);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// True when a device is open and sounds are heard.
    [[nodiscard]] bool hasDevice() const { return device_; }

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    [[nodiscard]] bool isMusicPlaying() const override;
    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file) override;
    void stopAllEffects() override;

  private:
    Mix_Music* music(const std::string& file);
    Mix_Chunk* effect(const std::string& file);
    static void limitMix(void* self, unsigned char* stream, int bytes);

    bool device_ = false;
    std::unique_ptr<AudioLimiter> limiter_;  // runs on the audio thread once the device is open
    bool subsystem_ = false;
    // Silent mode still keeps the music state, so the game sees the same answers either way.
    bool playing_ = false;
    bool paused_ = false;
    std::map<std::string, Mix_Music*> musics_;
    std::map<std::string, Mix_Chunk*> effects_;
    unsigned nextEffectId_ = 1;
};

}  // namespace eng
