#include "engine/platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace eng {

SdlAudio::SdlAudio(bool openDevice) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio system (%s); the game stays silent", SDL_GetError());
        return;
    }
    subsystem_ = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open an audio device (%s); the game stays silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return;
    }
    Mix_AllocateChannels(16);
    device_ = true;
}

SdlAudio::~SdlAudio() {
    if (device_) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (auto& [name, m] : musics_) {
            if (m) Mix_FreeMusic(m);
        }
        for (auto& [name, c] : effects_) {
            if (c) Mix_FreeChunk(c);
        }
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Music* SdlAudio::music(const std::string& file) {
    auto it = musics_.find(file);
    if (it != musics_.end()) return it->second;
    Mix_Music* m = nullptr;
    std::string path = FileUtils::fullPathForFilename(file);
    if (path.empty()) {
        log("audio: no music file %s", file.c_str());
    } else if (!(m = Mix_LoadMUS(path.c_str()))) {
        log("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
    }
    musics_[file] = m;  // a failure is remembered too, so it is logged once
    return m;
}

Mix_Chunk* SdlAudio::effect(const std::string& file) {
    auto it = effects_.find(file);
    if (it != effects_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string path = FileUtils::fullPathForFilename(file);
    if (path.empty()) {
        log("audio: no effect file %s", file.c_str());
    } else if (!(c = Mix_LoadWAV(path.c_str()))) {
        log("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
    }
    effects_[file] = c;
    return c;
}

void SdlAudio::preloadMusic(const std::string& file) {
    if (device_) music(file);
}

void SdlAudio::playMusic(const std::string& file, bool loop) {
    playing_ = true;
    paused_ = false;
    if (!device_) return;
    Mix_Music* m = music(file);
    if (!m) {
        playing_ = false;
        return;
    }
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        log("audio: cannot play %s: %s", file.c_str(), Mix_GetError());
        playing_ = false;
    }
}

void SdlAudio::pauseMusic() {
    if (!playing_) return;
    paused_ = true;
    if (device_) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (device_) Mix_ResumeMusic();
}

void SdlAudio::stopMusic() {
    playing_ = false;
    paused_ = false;
    if (device_) Mix_HaltMusic();
}

bool SdlAudio::isMusicPlaying() const {
    if (!playing_ || paused_) return false;
    // A piece played once ends by itself.
    return device_ ? Mix_PlayingMusic() != 0 : true;
}

void SdlAudio::preloadEffect(const std::string& file) {
    if (device_) effect(file);
}

unsigned SdlAudio::playEffect(const std::string& file) {
    if (!device_) return 0;
    Mix_Chunk* c = effect(file);
    if (!c) return 0;
    if (Mix_PlayChannel(-1, c, 0) < 0) return 0;  // every channel busy: skipped, as on a phone
    return nextEffectId_++;
}

void SdlAudio::stopAllEffects() {
    if (device_) Mix_HaltChannel(-1);
}

}  // namespace eng
