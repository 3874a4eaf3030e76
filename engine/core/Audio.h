#pragma once
// The audio interface: looping background music and one-shot effects, by asset file name.
// The desktop backend plays through SDL2_mixer; headless runs use the recording null backend.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void preloadMusic(const std::string& file) = 0;
    /// Starts the music (looping when asked); replaces what was playing.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    [[nodiscard]] virtual bool isMusicPlaying() const = 0;
    virtual void preloadEffect(const std::string& file) = 0;
    /// Plays an effect once; returns an id (0 when nothing was played).
    virtual unsigned playEffect(const std::string& file) = 0;
    virtual void stopAllEffects() = 0;
};

/// Plays nothing and records every call (tests), or with keepCalls false only what the music is doing
/// (headless runs, where nobody reads the calls and a long run would pile them up).
class RecordingAudio : public AudioBackend {
  public:
    explicit RecordingAudio(bool keepCalls = true) : keepCalls_(keepCalls) {}
    struct Event {
        std::string call;  ///< "preloadMusic", "playMusic", "pauseMusic", ...
        std::string file;
        bool loop = false;
    };
    void preloadMusic(const std::string& file) override { note({"preloadMusic", file}); }
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    [[nodiscard]] bool isMusicPlaying() const override { return playing_; }
    void preloadEffect(const std::string& file) override { note({"preloadEffect", file}); }
    unsigned playEffect(const std::string& file) override;
    void stopAllEffects() override { note({"stopAllEffects", {}}); }

    [[nodiscard]] const std::vector<Event>& events() const { return events_; }
    /// How many times an effect file was played.
    [[nodiscard]] int effectCount(const std::string& file) const;
    void clear() { events_.clear(); }

  private:
    void note(Event e) {
        if (keepCalls_) events_.push_back(std::move(e));
    }
    bool keepCalls_ = true;
    std::vector<Event> events_;
    std::string music_;
    bool playing_ = false;
    bool paused_ = false;
    unsigned nextId_ = 1;
};

class Audio {
  public:
    /// The current backend (a RecordingAudio until one is installed).
    static AudioBackend& get();
    /// Installs a backend; null restores a fresh RecordingAudio.
    static void install(std::unique_ptr<AudioBackend> backend);
    /// The current backend as a RecordingAudio, or null when it is another kind.
    static RecordingAudio* recording();
};

}  // namespace eng
