#pragma once
// The browser backend: the page's canvas with a WebGL 1 context for the same GL renderer (its ES 2
// path), sized to the canvas's CSS size times the device pixel ratio and following resizes and zoom;
// mouse and touch (several fingers) as touches, Escape as the back key, keys and the Gamepad API's
// pads as their own events, typing as text while an edit box holds the keyboard; the page's
// visibility as focus (a hidden tab pauses the game); the locale from navigator.language; Web Audio
// (WebAudio.h). F3 is kept for the program (takeStatsKey), as on the desktop.
//
// The browser calls the backend's input handlers between frames; they only queue what happened, and
// pollEvents() hands the queue to the sink at the start of the next frame, as the desktop's pump does.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Backend.h"
#include "engine/platform/gl/GlRenderer.h"

namespace eng {

class WebBackend : public Backend {
  public:
    /// CSS selector of the canvas the page draws into.
    static constexpr const char* kCanvas = "#canvas";
    /// Gamepads followed at most (the Gamepad API's own limit is 4 in every browser).
    static constexpr int kMaxPads = 4;

    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    [[nodiscard]] const char* name() const override { return "web"; }
    /// Makes the WebGL 1 context on the canvas; false (logged) when the browser has no WebGL.
    [[nodiscard]] bool open(const BackendConfig& config) override;
    void close() override;
    [[nodiscard]] bool hasSurface() const override { return context_ != 0; }
    [[nodiscard]] Size getDrawableSizePx() const override;
    void pollEvents(BackendEvents& sink) override;
    [[nodiscard]] double nowSeconds() const override;
    void drawFrame(const DrawList& list, Vec2 viewOrigin, Size viewSize,
                   FramePixels* capture = nullptr) override;
    [[nodiscard]] std::unique_ptr<AudioBackend> createAudio() override;
    /// navigator.language as POSIX names it: "en-US" becomes "en_US".
    [[nodiscard]] std::string locale() const override;

    /// True once after F3 went down (the program's statistics overlay key; never a game key).
    [[nodiscard]] bool takeStatsKey() {
        const bool pressed = statsKeyPressed_;
        statsKeyPressed_ = false;
        return pressed;
    }
    /// The renderer (for the frame statistics).
    [[nodiscard]] gl::Renderer& renderer() { return renderer_; }

    // What the browser's handlers queue; public for the handlers in WebBackend.cpp only.
    struct Queued {
        enum class Kind { Touch, Pointer, Key, Back, Text, TextDelete, TextReturn, Focus };
        Kind kind = Kind::Touch;
        TouchPhase phase = TouchPhase::Began;
        int id = 0;
        Vec2 pixel;
        KeyCode key = KeyCode::Unknown;
        bool pressed = false;
        std::string text;
    };
    void queue(Queued q) { queued_.push_back(std::move(q)); }
    /// CSS pixels of the canvas to drawable pixels, origin top-left.
    [[nodiscard]] Vec2 cssToPixels(double x, double y) const;
    /// Our touch id for a browser touch identifier (fingers count from 1; the mouse is 0).
    int touchIdFor(long identifier, bool create);
    void forgetTouch(long identifier);
    [[nodiscard]] bool textInputActive() const { return textInput_; }
    void setTextInputActive(bool on) { textInput_ = on; }
    void statsKeyPressed() { statsKeyPressed_ = true; }
    bool mouseDown = false;  ///< the left button is held: touch 0 is down

  private:
    void followCanvasSize(BackendEvents& sink);
    void pollGamepads(BackendEvents& sink);

    // One pad's last reported state, so that only changes become events.
    struct Pad {
        bool connected = false;
        std::array<float, 6> axes{};
        std::array<bool, 12> buttons{};
    };

    int context_ = 0;  ///< EMSCRIPTEN_WEBGL_CONTEXT_HANDLE; 0: none
    gl::Renderer renderer_;
    std::vector<Queued> queued_;
    std::map<long, int> fingers_;  ///< browser touch identifier -> our touch id
    int nextTouchId_ = 1;
    int widthPx_ = 0;
    int heightPx_ = 0;
    bool announced_ = false;
    bool textInput_ = false;
    bool statsKeyPressed_ = false;
    bool audioWanted_ = true;
    std::array<Pad, kMaxPads> pads_{};
};

/// Touch id of the mouse (a held button is one touch); fingers count from 1.
inline constexpr int kWebMouseTouchId = 0;

}  // namespace eng
