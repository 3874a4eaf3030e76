#include "RendererGlue.h"

#include <memory>
#include <utility>

#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Touch.h"
#include "engine/platform/RunSetup.h"
#include "shell/AppShell.h"
#include "shell/NativeBridge.h"

namespace {

// The step from one frame time to the next, in [0, kMaxFrameStepNanos]. The difference is taken
// modulo 2^64, as Java's `now - previous` is, so a clock that wraps past Long.MAX_VALUE steps forward
// by what it moved; a difference that comes out negative is a step back and owes nothing.
int64_t frameStepNanos(int64_t previous, int64_t now) {
    const uint64_t difference = static_cast<uint64_t>(now) - static_cast<uint64_t>(previous);
    constexpr uint64_t kLongMax = static_cast<uint64_t>(INT64_MAX);
    if (difference == 0 || difference > kLongMax) return 0;
    return difference > static_cast<uint64_t>(RendererGlue::kMaxFrameStepNanos)
               ? RendererGlue::kMaxFrameStepNanos
               : static_cast<int64_t>(difference);
}

}  // namespace

RendererGlue::RendererGlue(AppFactory makeApp)
    : makeApp_(std::move(makeApp)),
      loop_([this] { return static_cast<double>(clockNanos_) * 1e-9; }, [] { AppShell::tick(); }) {
    loop_.setPauseHooks(
        [this] {
            if (app_) app_->background();
        },
        [this] {
            if (app_) app_->foreground();
        });
}

RendererGlue::~RendererGlue() = default;

bool RendererGlue::onLoopThread() const {
    return loopThread_.load() == std::this_thread::get_id();
}

size_t RendererGlue::queuedCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void RendererGlue::post(const char* what, const Entry& entry) {
    if (onLoopThread()) {
        std::lock_guard<std::recursive_mutex> loop(loopMutex_);
        // Another thread may have created the surface while this one waited: then it is the loop's.
        if (onLoopThread()) {
            runQueued();
            run(entry);
            return;
        }
    }
    enqueue(what, entry);
}

void RendererGlue::enqueue(const char* what, const Entry& entry) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!warnedOffThread_) {
        warnedOffThread_ = true;
        eng::log(
            "jni: %s called off the renderer thread: queued for the next frame (post it with queueEvent)",
            what);
    }
    Overflow& over = overflow_;
    const bool overflowing = over.dropped > 0 || over.size || over.firstLifecycle;
    if (!overflowing) {
        if (coalesce(entry)) return;
        if (queue_.size() < kMaxQueuedEntries) {
            queue_.push_back(entry);
            return;
        }
    }
    // Full: from here until the queue is drained, nothing more joins it.
    switch (entry.kind) {
        case Entry::Kind::SurfaceChanged:
            over.size = entry;
            return;
        case Entry::Kind::Pause:
        case Entry::Kind::Resume:
            if (!over.firstLifecycle) over.firstLifecycle = entry.kind;
            over.lastLifecycle = entry.kind;
            return;
        case Entry::Kind::Touch:
        case Entry::Kind::BackKey:
            if (over.dropped++ == 0) {
                eng::logWarning(
                    "jni: the entry queue is full (%zu entries wait for the renderer thread): touches and "
                    "back keys from other threads are dropped until the next frame, which cancels the "
                    "touches in progress",
                    queue_.size());
            }
            return;
    }
}

bool RendererGlue::coalesce(const Entry& entry) {
    if (queue_.empty()) return false;
    switch (entry.kind) {
        case Entry::Kind::SurfaceChanged:
            // Only the latest size matters, as long as nothing in between was sized by the one before.
            if (queue_.back().kind != Entry::Kind::SurfaceChanged) return false;
            queue_.back() = entry;
            return true;
        case Entry::Kind::Pause:
        case Entry::Kind::Resume:
            // A second pause in a row does nothing, nor a second resume.
            return queue_.back().kind == entry.kind;
        case Entry::Kind::BackKey:
            return false;  // each press counts
        case Entry::Kind::Touch:
            break;
    }
    if (entry.phase != eng::TouchPhase::Moved) return false;
    // The pointer's latest entry, passing other pointers' touches (each pointer is a stream of its
    // own) but nothing else: a move does not cross a back key, a pause or a new size.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
        if (it->kind != Entry::Kind::Touch) return false;
        if (it->id != entry.id) continue;
        if (it->phase != eng::TouchPhase::Moved) return false;
        it->xPx = entry.xPx;
        it->yPx = entry.yPx;
        return true;
    }
    return false;
}

void RendererGlue::run(const Entry& entry) {
    switch (entry.kind) {
        case Entry::Kind::SurfaceChanged:
            events_.frameResized(entry.widthPx, entry.heightPx);
            break;
        case Entry::Kind::Touch:
            if (app_) events_.touch(entry.phase, entry.id, eng::Vec2{entry.xPx, entry.yPx});
            break;
        case Entry::Kind::BackKey:
            if (app_) events_.backKey();
            break;
        case Entry::Kind::Pause:
            if (!app_ || loop_.isPaused()) break;
            eng::Director::getInstance()->getTouchDispatcher()->cancelAll();
            loop_.pause();
            break;
        case Entry::Kind::Resume:
            if (!app_ || !loop_.isPaused()) break;
            resyncClock_ = true;
            loop_.resume();
            break;
    }
}

void RendererGlue::runQueued() {
    std::vector<Entry> batch;
    Overflow over;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(queue_);
        over = std::exchange(overflow_, Overflow{});
    }
    // An entry may come back in here (a host call of the game posting another): each takes its own.
    for (const Entry& entry : batch) run(entry);
    if (over.dropped > 0) {
        eng::logInfo("jni: %llu touches and back keys were dropped: the touches in progress are cancelled",
                     static_cast<unsigned long long>(over.dropped));
        if (app_) eng::Director::getInstance()->getTouchDispatcher()->cancelAll();
    }
    if (over.size) run(*over.size);
    if (over.firstLifecycle) {
        Entry lifecycle;
        lifecycle.kind = *over.firstLifecycle;
        run(lifecycle);
        if (over.lastLifecycle != over.firstLifecycle) {
            lifecycle.kind = *over.lastLifecycle;
            run(lifecycle);
        }
    }
}

void RendererGlue::configure(const std::string& assetsDir, const std::string& dataDir,
                             const std::string& locale) {
    // Never waits for a frame: a loop that is busy has started the game already (or is starting it).
    std::unique_lock<std::recursive_mutex> loop(loopMutex_, std::try_to_lock);
    if (!loop.owns_lock() || app_) {
        eng::log("jni: configure after the game started is ignored (assets %s, data %s)", assetsDir.c_str(),
                 dataDir.c_str());
        return;
    }
    eng::RunFiles files;
    if (!assetsDir.empty()) files.assetFolders = {assetsDir};
    files.dataFolder = dataDir;
    files.locale = locale;
    if (!eng::setRunFiles(files)) {
        eng::log("jni: the data folder %s cannot be made: saved data will not last", dataDir.c_str());
    }
}

void RendererGlue::launch(int widthPx, int heightPx) {
    // No sound device of ours on the phone yet, and nobody reads the calls: the null backend keeps
    // only the music's state, as headless runs do, so a long session holds no list of every sound.
    eng::Audio::install(std::make_unique<eng::RecordingAudio>(false));
    eng::beginRun(static_cast<float>(widthPx), static_cast<float>(heightPx), std::nullopt);
    app_ = makeApp_ ? makeApp_() : nullptr;
    if (!app_) {
        eng::log("jni: no application object to start");
        return;
    }
    app_->launch();
}

void RendererGlue::surfaceCreated(int widthPx, int heightPx) {
    // One creation at a time, and never during another thread's frame: a second thread creating the
    // surface meanwhile finds the game started and takes the loop over, as after a lost context.
    std::lock_guard<std::recursive_mutex> loop(loopMutex_);
    loopThread_.store(std::this_thread::get_id());
    warnedDrawOffThread_.store(false);
    resyncClock_ = true;
    if (app_ && eng::Director::getInstance()->isEnded()) {
        eng::log("jni: the game had ended: starting it again");
        app_.reset();
        eng::Director::destroyInstance();
        NativeBridge::reset();
    }
    if (!app_) {
        launch(widthPx, heightPx);
    } else {
        // The GL state is gone with the old context; the game's own state is not. (The GL backend,
        // when it exists, reloads its textures and shaders here.)
        eng::log("jni: GL context recreated (%d x %d): the game goes on, drawn by this thread", widthPx,
                 heightPx);
        eng::Director::getInstance()->setFrameSize(static_cast<float>(widthPx), static_cast<float>(heightPx));
    }
    runQueued();
}

void RendererGlue::surfaceChanged(int widthPx, int heightPx) {
    Entry entry;
    entry.kind = Entry::Kind::SurfaceChanged;
    entry.widthPx = widthPx;
    entry.heightPx = heightPx;
    post("surfaceChanged", entry);
}

void RendererGlue::warnDrawOffThread() {
    if (!warnedDrawOffThread_.exchange(true)) {
        eng::log(
            "jni: drawFrame off the renderer thread (create the surface on the thread that draws): "
            "skipped");
    }
}

int RendererGlue::drawFrame(int64_t frameTimeNanos) {
    if (!onLoopThread()) {
        warnDrawOffThread();
        return 0;
    }
    std::lock_guard<std::recursive_mutex> loop(loopMutex_);
    if (!onLoopThread()) {  // another thread created the surface while this one waited
        warnDrawOffThread();
        return 0;
    }
    runQueued();
    if (!app_) return 0;
    if (eng::Director::getInstance()->isEnded()) return -1;
    if (resyncClock_ || !haveFrame_) {
        // The first frame of a surface (or after a pause) starts the clock where it stood.
        haveFrame_ = true;
        resyncClock_ = false;
    } else {
        clockNanos_ += frameStepNanos(lastFrameNanos_, frameTimeNanos);
    }
    lastFrameNanos_ = frameTimeNanos;
    const int ran = loop_.advance();
    return eng::Director::getInstance()->isEnded() ? -1 : ran;
}

void RendererGlue::touch(eng::TouchPhase phase, int id, float xPx, float yPx) {
    Entry entry;
    entry.kind = Entry::Kind::Touch;
    entry.phase = phase;
    entry.id = id;
    entry.xPx = xPx;
    entry.yPx = yPx;
    post("touch", entry);
}

void RendererGlue::backKey() {
    Entry entry;
    entry.kind = Entry::Kind::BackKey;
    post("backKey", entry);
}

void RendererGlue::pause() {
    Entry entry;
    entry.kind = Entry::Kind::Pause;
    post("pause", entry);
}

void RendererGlue::resume() {
    Entry entry;
    entry.kind = Entry::Kind::Resume;
    post("resume", entry);
}
