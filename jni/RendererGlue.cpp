#include "RendererGlue.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Touch.h"
#include "engine/platform/RunSetup.h"
#include "shell/AppShell.h"
#include "shell/NativeBridge.h"

RendererGlue::RendererGlue(AppFactory makeApp)
    : makeApp_(std::move(makeApp)),
      loop_([this] { return static_cast<double>(lastFrameNanos_ - offsetNanos_) * 1e-9; },
            [] { AppShell::tick(); }) {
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

void RendererGlue::post(const char* what, std::function<void()> event) {
    if (onLoopThread()) {
        runQueued();
        event();
        return;
    }
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!warnedOffThread_) {
        warnedOffThread_ = true;
        eng::log(
            "jni: %s called off the renderer thread: queued for the next frame (post it with queueEvent)",
            what);
    }
    queue_.push_back(std::move(event));
}

void RendererGlue::runQueued() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(queue_);
    }
    for (auto& event : batch) event();
}

void RendererGlue::configure(const std::string& assetsDir, const std::string& dataDir,
                             const std::string& locale) {
    if (app_) {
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
    eng::beginRun(static_cast<float>(widthPx), static_cast<float>(heightPx), std::nullopt);
    app_ = makeApp_ ? makeApp_() : nullptr;
    if (!app_) {
        eng::log("jni: no application object to start");
        return;
    }
    app_->launch();
}

void RendererGlue::surfaceCreated(int widthPx, int heightPx) {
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
        eng::log("jni: GL context recreated (%d x %d): the game goes on", widthPx, heightPx);
        eng::Director::getInstance()->setFrameSize(static_cast<float>(widthPx), static_cast<float>(heightPx));
    }
    runQueued();
}

void RendererGlue::surfaceChanged(int widthPx, int heightPx) {
    post("surfaceChanged", [this, widthPx, heightPx] { events_.frameResized(widthPx, heightPx); });
}

int RendererGlue::drawFrame(int64_t frameTimeNanos) {
    if (!onLoopThread()) {
        if (!warnedDrawOffThread_.exchange(true)) {
            eng::log(
                "jni: drawFrame off the renderer thread (create the surface on the thread that draws): "
                "skipped");
        }
        return 0;
    }
    runQueued();
    if (!app_) return 0;
    if (eng::Director::getInstance()->isEnded()) return -1;
    if (resyncClock_ || !haveFrame_) {
        // The first frame of a surface (or after a pause) starts the clock where it stood.
        if (haveFrame_) offsetNanos_ += frameTimeNanos - lastFrameNanos_;
        haveFrame_ = true;
        resyncClock_ = false;
    }
    lastFrameNanos_ = frameTimeNanos;
    const int ran = loop_.advance();
    return eng::Director::getInstance()->isEnded() ? -1 : ran;
}

void RendererGlue::touch(eng::TouchPhase phase, int id, float xPx, float yPx) {
    post("touch", [this, phase, id, xPx, yPx] {
        if (app_) events_.touch(phase, id, eng::Vec2{xPx, yPx});
    });
}

void RendererGlue::backKey() {
    post("backKey", [this] {
        if (app_) events_.backKey();
    });
}

void RendererGlue::pause() {
    post("pause", [this] {
        if (!app_ || loop_.isPaused()) return;
        eng::Director::getInstance()->getTouchDispatcher()->cancelAll();
        loop_.pause();
    });
}

void RendererGlue::resume() {
    post("resume", [this] {
        if (!app_ || !loop_.isPaused()) return;
        resyncClock_ = true;
        loop_.resume();
    });
}
