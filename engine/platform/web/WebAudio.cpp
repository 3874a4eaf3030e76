/*
 * Forwards the engine's music and effect calls to a JavaScript player on the page, and keeps its
 * own record of whether music is playing or paused. Asset names are first resolved to paths, and a
 * name that does not resolve never reaches the player. The music calls update the record even when
 * sound is disabled, so the game sees the same state in a muted run.
 */
#include "engine/platform/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <set>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

// The work is done by Module.quorlaAudio (engine/platform/web/WebPre.js): these are its entries.
// clang-format off
EM_JS(void, quorla_audio_enable, (int on), { Module.quorlaAudio.enable(!!on); });
// UTF8ToString makes a JavaScript string during the call, so the page may keep the path after the
// C++ string behind the pointer is gone.
EM_JS(void, quorla_audio_preload, (const char* path), { Module.quorlaAudio.preload(UTF8ToString(path)); });
EM_JS(void, quorla_audio_play_music, (const char* path, int loop), {
    Module.quorlaAudio.playMusic(UTF8ToString(path), !!loop);
});
EM_JS(void, quorla_audio_pause_music, (), { Module.quorlaAudio.pauseMusic(); });
EM_JS(void, quorla_audio_resume_music, (), { Module.quorlaAudio.resumeMusic(); });
EM_JS(void, quorla_audio_stop_music, (), { Module.quorlaAudio.stopMusic(); });
EM_JS(void, quorla_audio_play_effect, (const char* path), { Module.quorlaAudio.playEffect(UTF8ToString(path)); });
EM_JS(void, quorla_audio_stop_effects, (), { Module.quorlaAudio.stopEffects(); });
// clang-format on

namespace eng {

WebAudio::WebAudio(bool enabled) : enabled_(enabled) {
    quorla_audio_enable(enabled ? 1 : 0);
}

// The player belongs to the page and outlives this object, so sound still running must be stopped
// here.
WebAudio::~WebAudio() {
    quorla_audio_stop_music();
    quorla_audio_stop_effects();
}

std::string WebAudio::pathOf(const std::string& file) const {
    std::string path = FileUtils::fullPathForFilename(file);
    if (path.empty()) {
        static std::set<std::string> logged;
        // The set is static, so it is shared by all instances and a missing name is logged once
        // per program run, however often it is asked for.
        if (logged.insert(file).second) log("audio: no sound file %s", file.c_str());
    }
    return path;
}

void WebAudio::preloadMusic(const std::string& file) {
    if (!enabled_) return;
    const std::string path = pathOf(file);
    if (!path.empty()) quorla_audio_preload(path.c_str());
}

void WebAudio::playMusic(const std::string& file, bool loop) {
    // Set before the checks below, so music counts as playing even when sound is disabled or the
    // file is missing.
    playing_ = true;
    paused_ = false;
    if (!enabled_) return;
    const std::string path = pathOf(file);
    if (path.empty()) {
        // A request for a missing track still ends the previous one; otherwise the old music would
        // go on under the new request.
        quorla_audio_stop_music();
        return;
    }
    quorla_audio_play_music(path.c_str(), loop ? 1 : 0);
}

void WebAudio::pauseMusic() {
    if (!playing_) return;
    paused_ = true;
    if (enabled_) quorla_audio_pause_music();
}

void WebAudio::resumeMusic() {
    // Resuming has an effect only after a pause; without one the player is not called.
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (enabled_) quorla_audio_resume_music();
}

void WebAudio::stopMusic() {
    playing_ = false;
    paused_ = false;
    if (enabled_) quorla_audio_stop_music();
}

void WebAudio::preloadEffect(const std::string& file) {
    if (!enabled_) return;
    const std::string path = pathOf(file);
    if (!path.empty()) quorla_audio_preload(path.c_str());
}

unsigned WebAudio::playEffect(const std::string& file) {
    if (!enabled_) return 0;
    const std::string path = pathOf(file);
    if (path.empty()) return 0;
    quorla_audio_play_effect(path.c_str());
    // Ids count up from 1, which leaves 0 to mean that nothing was started.
    return nextEffectId_++;
}

void WebAudio::stopAllEffects() {
    if (enabled_) quorla_audio_stop_effects();
}

}  // namespace eng
