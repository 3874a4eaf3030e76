#pragma once
// Music and effects through Web Audio, by asset name (resolved through eng::FileUtils): the browser
// decodes the files (MP3 and the rest) with decodeAudioData. Browsers start an audio context only
// from a user's gesture, so the context is made on the page's first press, tap or key; until then
// every call works and nothing is heard (music asked for meanwhile starts then). A file that is
// missing or does not decode is logged once and then ignored.
//
// The game's answers (isMusicPlaying) are kept here, not asked of the browser, so they are the same
// with and without sound, and at once.
#include <string>

#include "engine/core/Audio.h"

namespace eng {

class WebAudio : public AudioBackend {
  public:
    /// With `enabled` false nothing is ever played (a muted run).
    explicit WebAudio(bool enabled);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    [[nodiscard]] bool isMusicPlaying() const override { return playing_ && !paused_; }
    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file) override;
    void stopAllEffects() override;

  private:
    /// The file's path in the page's file system, empty (logged once) when there is none.
    std::string pathOf(const std::string& file) const;

    bool enabled_ = true;
    bool playing_ = false;
    bool paused_ = false;
    unsigned nextEffectId_ = 1;
};

}  // namespace eng
