/*
 * Puts the store's music and sound switches in front of the engine's audio backend. Starting or
 * resuming sound reads the matching switch at the moment of the call, while pausing and stopping
 * go through regardless. Flipping a switch makes no sound change by itself, so the apply methods
 * must be called afterwards to bring what is playing into line.
 */
#include "shell/AudioManager.h"

#include <memory>

#include "data/GameDataManager.h"
#include "engine/core/Audio.h"

namespace {
std::unique_ptr<AudioManager> g_audio;
constexpr const char* kBgMusic = "bg_music.mp3";
}  // namespace

AudioManager* AudioManager::getInstance() {
    // The constructor is private, so std::make_unique could not call it.
    if (!g_audio) g_audio.reset(new AudioManager());
    return g_audio.get();
}

void AudioManager::deleteSelf() {
    g_audio.reset();
}

void AudioManager::loadingAudios() {
    eng::AudioBackend& audio = eng::Audio::get();
    audio.preloadMusic(kBgMusic);
    for (const char* effect : {"shake.mp3", "end.wav", "notice.mp3", "button.mp3"})
        audio.preloadEffect(effect);
}

void AudioManager::play_effect(const std::string& file) {
    if (GameDataManager::getInstance()->get_isSoundOn()) (void)eng::Audio::get().playEffect(file);
}

void AudioManager::playGameBgMusic() {
    if (GameDataManager::getInstance()->get_isMusicOn()) eng::Audio::get().playMusic(kBgMusic, true);
}

bool AudioManager::isPlayingBgMusic() const {
    return eng::Audio::get().isMusicPlaying();
}

void AudioManager::pauseBgMusic() {
    eng::Audio::get().pauseMusic();
}

void AudioManager::resumeBgMusic() {
    GameDataManager* data = GameDataManager::getInstance();
    if (data->get_is_living() && data->get_isMusicOn()) eng::Audio::get().resumeMusic();
}

void AudioManager::stopBgMusic() {
    eng::Audio::get().stopMusic();
}

void AudioManager::apply_music_switch() {
    if (!GameDataManager::getInstance()->get_isMusicOn()) {
        if (isPlayingBgMusic()) pauseBgMusic();
        return;
    }
    if (!isPlayingBgMusic()) resumeBgMusic();
}

void AudioManager::apply_sound_switch() {
    // Switching on needs no step here, because play_effect reads the switch again for each effect.
    if (!GameDataManager::getInstance()->get_isSoundOn()) eng::Audio::get().stopAllEffects();
}
