#include "engine/platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// alsa-lib reports every failure through one handler, which by default prints "ALSA lib ..." lines
// to stderr: eight or nine of them when SDL tries ALSA on a machine without a sound card. Ours says
// nothing; the failure still reaches SDL's error text, which our one line quotes.
void quietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

// Installs the quiet handler in the process's alsa-lib (the copy SDL uses), once. Nothing happens
// where there is no alsa-lib.
void quietAlsa() {
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept open for the handler's sake
        if (!lib) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        void* symbol = dlsym(lib, "snd_lib_error_set_handler");
        if (!symbol) return false;
        SetHandler set = nullptr;
        std::memcpy(&set, &symbol, sizeof set);
        return set(quietAlsaHandler) == 0;
    }();
    (void)done;
}

int mixerVolume(float gain) {
    return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudio::SdlAudio(bool openDevice) {
    if (!openDevice) return;
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s); the game runs silent", SDL_GetError());
        return;
    }
    subsystem_ = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Asked with no changes allowed: SDL converts for the device, and the mix is what we set here.
    if (Mix_OpenAudioDevice(kMixRateHz, AUDIO_F32SYS, kMixChannels, 1024, nullptr, 0) != 0) {
        log("audio: no sound device (%s); the game runs silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return;
    }
    Mix_AllocateChannels(16);
    Mix_Volume(-1, mixerVolume(kEffectGain));
    Mix_VolumeMusic(mixerVolume(kMusicGain));
    AudioLimiter::Settings limit;
    limit.channels = kMixChannels;
    limit.sampleRateHz = kMixRateHz;
    limiter_ = std::make_unique<AudioLimiter>(limit);
    Mix_SetPostMix(&SdlAudio::limitMix, this);
    device_ = true;
}

void SdlAudio::limitMix(void* self, unsigned char* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const auto frames = static_cast<size_t>(bytes) / (sizeof(float) * kMixChannels);
    audio->limiter_->process(reinterpret_cast<float*>(stream), frames);
}

SdlAudio::~SdlAudio() {
    if (device_) {
        Mix_SetPostMix(nullptr, nullptr);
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
