#pragma once
// Music and effects through SDL2_mixer, by asset name (resolved through eng::FileUtils). Without a
// device (none asked for, or opening it failed: the usual case on a machine without a sound card)
// every call still works and nothing is heard. A missing or undecodable file is logged once and then
// ignored.
#include <map>
#include <string>

#include "engine/core/Audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class SdlAudio : public AudioBackend {
  public:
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

    bool device_ = false;
    bool subsystem_ = false;
    // Silent mode still keeps the music state, so the game sees the same answers either way.
    bool playing_ = false;
    bool paused_ = false;
    std::map<std::string, Mix_Music*> musics_;
    std::map<std::string, Mix_Chunk*> effects_;
    unsigned nextEffectId_ = 1;
};

}  // namespace eng
