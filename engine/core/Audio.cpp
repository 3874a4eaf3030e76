/*
 * Tracks music state and effect calls without producing sound, and holds the one process-wide
 * backend that callers reach through Audio.
 */
#include "engine/core/Audio.h"

#include <algorithm>

namespace eng {

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    note({"playMusic", file, loop});
    music_ = file;
    playing_ = true;
    paused_ = false;
}

void RecordingAudio::pauseMusic() {
    note({"pauseMusic", music_});
    // Only playing music becomes paused, so resuming after stopMusic() or before any music starts
    // nothing.
    if (playing_) paused_ = true;
    playing_ = false;
}

void RecordingAudio::resumeMusic() {
    note({"resumeMusic", music_});
    if (paused_) playing_ = true;
    paused_ = false;
}

void RecordingAudio::stopMusic() {
    note({"stopMusic", music_});
    playing_ = paused_ = false;
}

unsigned RecordingAudio::playEffect(const std::string& file) {
    note({"playEffect", file});
    // Ids start at 1, as 0 means nothing was played.
    return nextId_++;
}

// Counts since the last clear(); stays 0 when calls are not kept.
int RecordingAudio::effectCount(const std::string& file) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const Event& e) {
        return e.call == "playEffect" && e.file == file;
    }));
}

namespace {
std::unique_ptr<AudioBackend>& current() {
    static std::unique_ptr<AudioBackend> b = std::make_unique<RecordingAudio>();
    return b;
}
}  // namespace

AudioBackend& Audio::get() {
    return *current();
}

void Audio::install(std::unique_ptr<AudioBackend> backend) {
    // Destroys the previous backend, so references obtained earlier from get() become invalid.
    current() = backend ? std::move(backend) : std::make_unique<RecordingAudio>();
}

RecordingAudio* Audio::recording() {
    return dynamic_cast<RecordingAudio*>(current().get());
}

}  // namespace eng
