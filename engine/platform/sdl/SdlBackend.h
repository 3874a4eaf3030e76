#pragma once
// The desktop backend: an SDL2 window with a GL context (ES 2.0, else GL 2.1, else GL 3.3 core),
// high-DPI aware, fullscreen on request or with F11 / Alt+Enter; mouse and touchscreen as touches,
// Escape as the back key, keys and game controllers as their own events; SDL2_mixer audio; F12 saves
// a screenshot to the pictures folder, F3 is kept for the program (takeStatsKey). With SDL's "offscreen"
// video driver the same code renders with no display at all (EGL on Mesa), which is how headless screenshots
// and benchmarks are drawn.
#include <map>
#include <memory>
#include <string>

#include "engine/platform/Backend.h"
#include "engine/platform/gl/GlRenderer.h"

struct SDL_Window;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace eng {

class SdlBackend : public Backend {
  public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    /// Makes the next open() use SDL's offscreen driver (no display needed). Call before open().
    static void useOffscreenDriver();
    /// True when no display server is reachable: no DISPLAY / WAYLAND_DISPLAY and no driver forced.
    [[nodiscard]] static bool displayMissing();

    [[nodiscard]] const char* name() const override { return "sdl"; }
    [[nodiscard]] bool open(const BackendConfig& config) override;
    void close() override;
    [[nodiscard]] bool hasSurface() const override { return window_ != nullptr; }
    [[nodiscard]] Size getDrawableSizePx() const override;
    void pollEvents(BackendEvents& sink) override;
    [[nodiscard]] double nowSeconds() const override;
    void drawFrame(const DrawList& list, Vec2 viewOrigin, Size viewSize,
                   FramePixels* capture = nullptr) override;
    [[nodiscard]] std::unique_ptr<AudioBackend> createAudio() override;
    [[nodiscard]] std::string locale() const override;

    /// The SDL video driver in use ("x11", "wayland", "offscreen"...), empty before open().
    [[nodiscard]] std::string videoDriver() const;
    /// False when the swap interval could not be set: the caller paces frames itself.
    [[nodiscard]] bool hasVsync() const { return vsync_; }
    [[nodiscard]] bool isFullscreen() const;
    void setFullscreen(bool on);
    /// Where F12 pictures go (default: FileUtils::picturesFolder()).
    void setScreenshotFolder(const std::string& folder) { screenshotFolder_ = folder; }
    /// Path of the last F12 picture written (empty when none).
    [[nodiscard]] const std::string& lastScreenshotPath() const { return lastScreenshot_; }
    /// True once after F3 went down (the program's statistics overlay key; never a game key).
    [[nodiscard]] bool takeStatsKey() {
        const bool pressed = statsKeyPressed_;
        statsKeyPressed_ = false;
        return pressed;
    }
    /// The renderer (for statistics and benchmarks).
    [[nodiscard]] gl::Renderer& renderer() { return renderer_; }

  private:
    bool createWindowAndContext(const BackendConfig& config, gl::ContextKind kind);
    void destroyWindow();
    void toggleFullscreen() { setFullscreen(!isFullscreen()); }
    Vec2 mouseToPixels(int x, int y) const;
    int touchIdFor(long long fingerId, bool create);
    void cancelTouches(BackendEvents& sink);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoInit_ = false;
    bool vsync_ = false;
    bool mouseDown_ = false;
    bool focused_ = true;
    bool screenshotPending_ = false;
    bool statsKeyPressed_ = false;
    bool announceSize_ = false;
    std::string screenshotFolder_;
    std::string lastScreenshot_;
    gl::Renderer renderer_;
    std::map<long long, int> fingers_;  ///< SDL finger id -> our touch id
    std::map<int, Vec2> fingerAt_;      ///< last position of each finger (pixels), for cancels
    int nextTouchId_ = 1;
    std::map<int, SDL_GameController*> controllers_;
    const AudioBackend* audio_ = nullptr;
    bool audioWanted_ = true;
};

/// Touch id of the mouse (a held button is one touch); fingers count from 1.
inline constexpr int kMouseTouchId = 0;

}  // namespace eng
