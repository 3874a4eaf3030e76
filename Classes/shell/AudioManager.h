#pragma once
// The game's audio: background music in matches and one-shot effects, through the engine's audio
// backend, obeying the music and sound switches of the game state store. Holds no state.
#include <string>

class AudioManager {
  public:
    /// The instance, created on first use.
    static AudioManager* getInstance();
    /// Destroys the instance (on quit); a later getInstance() makes a new one.
    static void deleteSelf();

    /// Preloads the music "bg_music.mp3" and the effects "shake.mp3", "end.wav", "notice.mp3", "button.mp3".
    void loadingAudios();
    /// Plays an effect once when the sound switch is on.
    void play_effect(const std::string& file);
    /// Plays "bg_music.mp3" looping when the music switch is on.
    void playGameBgMusic();
    [[nodiscard]] bool isPlayingBgMusic() const;
    void pauseBgMusic();
    /// Resumes the music only while the player is alive in a match and the music switch is on.
    void resumeBgMusic();
    /// Stops the music (it stays loaded).
    void stopBgMusic();
    /// The music switch was just flipped: off pauses the music that plays, on resumes it where
    /// resumeBgMusic would (a match with the player alive). Elsewhere the switch waits for the next
    /// match to start the music.
    void apply_music_switch();
    /// The sound switch was just flipped: off silences the effects still sounding.
    void apply_sound_switch();

  private:
    AudioManager() = default;
};
