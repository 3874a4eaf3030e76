#pragma once
// The one interface every platform backend implements, and the router that turns its events into
// engine calls. The engine core never includes a backend; the program that starts the game picks one
// (desktop: SdlBackend; tests and automation: the headless harness; Android: the JNI glue).
//
// What a backend must provide
// ---------------------------
// 1. A surface, or none. open() makes the window and a GL context that speaks the OpenGL ES 2.0
//    subset (ES 2, GL 2.1 or GL 3.3 core are all fine: the renderer in platform/gl adapts), or nothing
//    at all for a headless run. getDrawableSizePx() is the size of what is drawn, in real pixels
//    (larger than the window on high-DPI screens); the director's frame size follows it.
// 2. An event pump. pollEvents() drains the system's queue into a BackendEvents (below), nothing
//    else: no engine object is called from inside a backend. Pointer positions are frame pixels with
//    the origin at the top-left; the router converts them to design space. Mouse and touchscreen both
//    become touches with ids (a held mouse button is one touch), the system's back action (Escape on
//    a keyboard) is backKey(), keys and gamepads come as their own events. While an edit box holds
//    the keyboard (eng::TextInput's keyboard hook says when), typed text, backspace and return come
//    as text events instead of keys.
// 3. A clock. nowSeconds() is monotonic wall time in seconds; the frame loop turns it into whole
//    ticks of 1/60 s. Nothing in the simulation reads it.
// 4. Drawing. drawFrame() renders one DrawList (see engine/render/DrawList.h) and shows it; asked
//    for a capture it reads the frame back before showing it (screenshots). Without a surface it does
//    nothing and the capture stays empty.
// 5. An audio device. createAudio() returns the AudioBackend to hand to eng::Audio::install; a
//    backend that has no device (or fails to open one) returns a silent one, never null, never a
//    crash.
// 6. The locale. locale() names the user's language the way POSIX does ("zh_CN", "en_US"); the
//    program feeds it to eng::Services unless the command line forces a language.
// Files are not a backend matter: eng::FileUtils gets its search paths from the program.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Types.h"

namespace eng {

class AudioBackend;
class DrawList;

/// Phases of a touch as backends report them.
enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// What a backend is asked to open.
struct BackendConfig {
    std::string title;       ///< window title; empty: the program's name (Services::programName())
    std::string iconFile;    ///< PNG of the window icon, found through FileUtils; empty: no icon
    int windowWidth = 1136;  ///< window size in screen units (points), before high-DPI scaling
    int windowHeight = 640;
    bool fullscreen = false;  ///< desktop-sized fullscreen from the start
    bool resizable = true;
    int minWindowWidth = 64;  ///< the smallest the user can make the window (screen units)
    int minWindowHeight = 64;
    bool hidden = false;  ///< no visible window (offscreen rendering)
    bool vsync = true;    ///< asks for a swap interval of 1 (failure is not fatal)
    bool audio = true;    ///< false: createAudio() returns a silent backend
};

/// RGBA8 pixels, row 0 at the top (as PNG files store them).
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
};

/// Where a backend's events go. Every method defaults to ignoring the event.
class BackendEvents {
  public:
    virtual ~BackendEvents() = default;
    /// The user closed the window or asked the system to quit.
    virtual void quitRequested() {}
    /// The drawable changed size (pixels); also sent once right after open().
    virtual void frameResized(int widthPx, int heightPx) {}
    /// false: the window lost focus or was minimised; true: it is back.
    virtual void focusChanged(bool focused) {}
    /// One touch event; `pixel` is in frame pixels, origin top-left, y down.
    virtual void touch(TouchPhase phase, int id, Vec2 pixel) {}
    /// The pointer moved with no touch down (frame pixels).
    virtual void pointerMoved(Vec2 pixel) {}
    virtual void key(KeyCode key, bool pressed) {}
    /// The device back key (Escape on the desktop).
    virtual void backKey() {}
    /// Stick or trigger position, -1..1 (triggers 0..1).
    virtual void gamepadAxis(GamepadAxis axis, float value) {}
    virtual void gamepadButton(GamepadButton button, bool pressed) {}
    /// Text typed while an edit box holds the keyboard (UTF-8, as the system gave it).
    virtual void textTyped(const std::string& utf8) {}
    /// Backspace while an edit box holds the keyboard.
    virtual void textDeleteBackward() {}
    /// Return while an edit box holds the keyboard.
    virtual void textReturn() {}
};

class Backend {
  public:
    virtual ~Backend() = default;
    /// Short name for logs: "sdl", "headless", "android".
    [[nodiscard]] virtual const char* name() const = 0;

    /// Opens the surface (or none). False, with one log line saying why, when it cannot.
    [[nodiscard]] virtual bool open(const BackendConfig& config) = 0;
    /// Closes everything open() made. Safe to call twice.
    virtual void close() = 0;
    /// True between a successful open() and close(), when the backend draws.
    [[nodiscard]] virtual bool hasSurface() const = 0;
    /// Size of the drawn frame in pixels (0 x 0 without a surface).
    [[nodiscard]] virtual Size getDrawableSizePx() const = 0;

    /// Delivers every pending system event to `sink`.
    virtual void pollEvents(BackendEvents& sink) = 0;

    /// Monotonic seconds since some fixed moment.
    [[nodiscard]] virtual double nowSeconds() const = 0;

    /// Draws the list and shows it. The view is the design rectangle the frame shows (lower-left
    /// corner, size: the director's visible origin and size). With `capture`, the drawn frame is
    /// also read back into it (left empty when there is no surface).
    virtual void drawFrame(const DrawList& list, Vec2 viewOrigin, Size viewSize,
                           FramePixels* capture = nullptr) = 0;

    /// The audio device to install; silent when there is none (never null).
    [[nodiscard]] virtual std::unique_ptr<AudioBackend> createAudio() = 0;
    /// The user's locale, e.g. "zh_CN" or "en_US" (empty when unknown).
    [[nodiscard]] virtual std::string locale() const = 0;
};

/// Sends backend events to the running director: touches (converted from frame pixels to design
/// space) to its TouchDispatcher, keys, pointer and gamepad to its InputDispatcher, the back key to
/// Director::backKey, resizes to Director::setFrameSize. Quit and focus changes are only remembered:
/// the program decides what they mean.
class DirectorEvents : public BackendEvents {
  public:
    void quitRequested() override { quit_ = true; }
    void frameResized(int widthPx, int heightPx) override;
    void focusChanged(bool focused) override { focused_ = focused; }
    void touch(TouchPhase phase, int id, Vec2 pixel) override;
    void pointerMoved(Vec2 pixel) override;
    void key(KeyCode key, bool pressed) override;
    void backKey() override;
    void gamepadAxis(GamepadAxis axis, float value) override;
    void gamepadButton(GamepadButton button, bool pressed) override;
    /// Text events go to eng::TextInput (the edit box holding the keyboard).
    void textTyped(const std::string& utf8) override;
    void textDeleteBackward() override;
    void textReturn() override;

    /// Touch in design space, as scripts and recordings hold it.
    static void touchInDesign(TouchPhase phase, int id, Vec2 design);
    /// Pointer position in design space.
    static void pointerInDesign(Vec2 design);
    /// Frame pixel (origin top-left) to design space, with the running director's policy.
    [[nodiscard]] static Vec2 pixelToDesign(Vec2 pixel);

    [[nodiscard]] bool quitWasRequested() const { return quit_; }
    [[nodiscard]] bool isFocused() const { return focused_; }

  private:
    bool quit_ = false;
    bool focused_ = true;
};

/// Names used by scripts and logs: "Left", "Space", "F12"...; "Unknown" for codes without a name.
[[nodiscard]] const char* keyCodeName(KeyCode key);
/// The key with that name (case-insensitive); false when there is none.
[[nodiscard]] bool keyCodeFromName(const std::string& name, KeyCode& out);
[[nodiscard]] const char* gamepadAxisName(GamepadAxis axis);
[[nodiscard]] bool gamepadAxisFromName(const std::string& name, GamepadAxis& out);
[[nodiscard]] const char* gamepadButtonName(GamepadButton button);
[[nodiscard]] bool gamepadButtonFromName(const std::string& name, GamepadButton& out);

}  // namespace eng
