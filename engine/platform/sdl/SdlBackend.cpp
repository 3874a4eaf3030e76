/*
 * Runs the game in an SDL window: it makes a GL context, turns SDL events into calls on a
 * BackendEvents sink, and draws, captures and shows frames. open() tries one context kind after
 * another until window, context and renderer all come up, and pollEvents and drawFrame then work
 * on that window. Touch state lives in mouseDown_, fingers_ and fingerAt_, which have to change
 * together so that a touch that began is later ended or cancelled. close() undoes open() from
 * whatever stage it reached, which is why open(), its failure path and the destructor all call it.
 */
#include "engine/platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

#include "engine/core/Audio.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/sdl/SdlAudio.h"
#include "engine/platform/sdl/SdlIcon.h"
#include "engine/platform/sdl/SdlInput.h"
#include "engine/ui/TextInput.h"

namespace eng {

namespace {

// The function loader handed to the renderer. It needs SDL's GL library loaded, which creating a
// window with the OpenGL flag sees to.
void* loadProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// GL drivers keep process-wide state that they never free (Mesa's once-only tables, for one), and
// SDL unloads them when the last window goes. Unloading and loading them again is slow and strands
// that state, which leak checkers then report. Once a context exists, every library then loaded
// stays loaded until the process ends.
int pinModule(dl_phdr_info* info, size_t, void*) {
    // The main program is listed with an empty name and is skipped. RTLD_NOLOAD gives a handle
    // only for a library already in memory, and RTLD_NODELETE sticks to it, so dlclose drops just
    // the extra reference taken here.
    if (info->dlpi_name && info->dlpi_name[0]) {
        if (void* h = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
    }
    // Zero lets the walk go on to the next library; any other value would end it.
    return 0;
}

// Only the first context of the process starts the walk; libraries loaded after that are not
// pinned.
void keepDriversLoaded() {
    static bool done = false;
    if (done) return;
    done = true;
    dl_iterate_phdr(&pinModule, nullptr);
}

const char* kindName(gl::ContextKind k) {
    switch (k) {
        case gl::ContextKind::ES2:
            return "OpenGL ES 2.0";
        case gl::ContextKind::Desktop21:
            return "OpenGL 2.1";
        case gl::ContextKind::Core33:
            return "OpenGL 3.3 core";
    }
    return "?";
}

}  // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() {
    close();
}

// SDL reads this hint when video starts, so the call must come before open(). An SDL_VIDEODRIVER
// set in the environment wins over it.
void SdlBackend::useOffscreenDriver() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

// True only when no video driver was chosen, by environment or hint, and neither display variable
// is set. A variable that is set but empty counts as unset. After useOffscreenDriver the hint
// alone makes this false.
bool SdlBackend::displayMissing() {
    auto set = [](const char* v) {
        const char* s = std::getenv(v);
        return s && *s;
    };
    if (set("SDL_VIDEODRIVER")) return false;  // the user chose a driver: trust it
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (hint && *hint) return false;
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

bool SdlBackend::open(const BackendConfig& config) {
    close();
    audioWanted_ = config.audio;
    // A mouse held down is our touch 0; SDL's own touch<->mouse mirroring would double every event.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("sdl: no video (%s)", SDL_GetError());
        return false;
    }
    videoInit_ = true;
    // Controllers are optional: a failure here costs a log line and the window still opens.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log("sdl: no game controller support (%s)", SDL_GetError());
    }
    bool ok = false;
    // Each kind gets a window of its own, because SDL applies the GL attributes when the window is
    // created. A failed try has already taken its window down before the next one starts.
    for (gl::ContextKind kind : {gl::ContextKind::ES2, gl::ContextKind::Desktop21, gl::ContextKind::Core33}) {
        if (createWindowAndContext(config, kind)) {
            ok = true;
            break;
        }
    }
    if (!ok) {
        log("sdl: no GL context could be made on the %s video driver", videoDriver().c_str());
        close();
        return false;
    }
    // A window without its icon is still a window: a missing or broken file costs one log line.
    if (!config.iconFile.empty()) {
        if (SdlSurfacePtr icon = loadIconSurface(config.iconFile)) SDL_SetWindowIcon(window_, icon.get());
    }
    // The swap interval belongs to the current context, so this has to follow the loop above.
    // vsync_ records what the driver granted, not what was asked for.
    vsync_ = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (config.vsync && !vsync_) logInfo("sdl: no vsync (%s); frames are paced by the clock", SDL_GetError());
    if (screenshotFolder_.empty()) screenshotFolder_ = FileUtils::picturesFolder();
    focused_ = true;
    // The first pollEvents reports the starting size, so the sink learns it without waiting for a
    // resize event.
    announceSize_ = true;
    // Text input runs only while an edit box holds the keyboard; otherwise letters are plain keys.
    SDL_StopTextInput();
    // The hook captures nothing and speaks to SDL alone, so it holds no pointer to this backend. A
    // null request means that no edit box wants the keyboard any more.
    TextInput::setKeyboardHook([](const KeyboardRequest* request) {
        if (request) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    });
    return true;
}

// One attempt at a window, context and renderer of the given kind. On failure window_ and context_
// are both null again, which the next attempt relies on, since it overwrites them without looking.
bool SdlBackend::createWindowAndContext(const BackendConfig& config, gl::ContextKind kind) {
    // SDL keeps these attributes between windows, so a profile set for a failed attempt would
    // otherwise leak into this one.
    SDL_GL_ResetAttributes();
    switch (kind) {
        case gl::ContextKind::ES2:
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            break;
        case gl::ContextKind::Desktop21:
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
            break;
        case gl::ContextKind::Core33:
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            break;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // SDL asks for a 16-bit depth buffer unless told otherwise; zero drops that demand.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    // With high DPI allowed, the drawable can have more pixels than the window has units, so frame
    // sizes come from getDrawableSizePx and not from the config.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    const std::string title = config.title.empty() ? Services::programName() : config.title;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.windowWidth, config.windowHeight, flags);
    if (!window_) {
        log("sdl: no window for %s (%s)", kindName(kind), SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, config.minWindowWidth, config.minWindowHeight);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        log("sdl: no %s context (%s)", kindName(kind), SDL_GetError());
        destroyWindow();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Done before the renderer starts, so the drivers are already pinned if its init fails and the
    // window is destroyed again.
    keepDriversLoaded();
    // destroyWindow calls renderer_.shutdown() after a failed init too, so shutdown has to cope
    // with a renderer that is only partly set up.
    if (!renderer_.init(&loadProc, kind)) {
        destroyWindow();
        return false;
    }
    Size px = getDrawableSizePx();
    renderer_.setViewport(static_cast<int>(px.width), static_cast<int>(px.height));
    logInfo("sdl: %s on %s, %s, frame %.0fx%.0f", kindName(kind), videoDriver().c_str(),
            renderer_.describe().c_str(), px.width, px.height);
    return true;
}

// Order matters: the renderer lets go of its GL objects while their context still exists, then the
// context goes, then its window. Nulling both pointers makes a second call do nothing.
void SdlBackend::destroyWindow() {
    if (context_) {
        renderer_.shutdown();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

void SdlBackend::close() {
    // Only a backend that started video may have set the hook, so closing one that never opened
    // leaves the hook alone.
    if (videoInit_) TextInput::setKeyboardHook(nullptr);
    // The audio device goes first: SDL2_mixer must not outlive the SDL it runs on.
    if (audio_ && &Audio::get() == audio_) Audio::install(nullptr);
    // This pointer is borrowed: the object belongs to whoever took it from createAudio. It is
    // uninstalled above only if it is still the installed one, so another backend's audio stays in
    // place.
    audio_ = nullptr;
    // Controllers are closed while their subsystem is still running.
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    controllers_.clear();
    destroyWindow();
    fingers_.clear();
    fingerAt_.clear();
    mouseDown_ = false;
    if (videoInit_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        videoInit_ = false;
    }
}

Size SdlBackend::getDrawableSizePx() const {
    if (!window_) return {};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

std::string SdlBackend::videoDriver() const {
    const char* d = videoInit_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return d ? d : "";
}

bool SdlBackend::isFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the plain fullscreen bit, so testing for any common
    // bit counts both kinds of fullscreen.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlBackend::setFullscreen(bool on) {
    // The new size is not handled here: it arrives as a size-changed event, and pollEvents then
    // updates the viewport and tells the sink.
    if (!window_ || on == isFullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("sdl: cannot %s fullscreen (%s)", on ? "enter" : "leave", SDL_GetError());
    }
}

Vec2 SdlBackend::mouseToPixels(int x, int y) const {
    // Mouse events are in window units; the frame is in drawable pixels (different on high DPI).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    Size px = getDrawableSizePx();
    // A window 800 units wide with a drawable of 1600 pixels gives sx = 2, so x = 100 becomes
    // pixel 200. A window size of zero falls back to a scale of 1 instead of dividing by zero.
    float sx = ww > 0 ? px.width / static_cast<float>(ww) : 1.f;
    float sy = wh > 0 ? px.height / static_cast<float>(wh) : 1.f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

// Maps SDL's finger id to a small touch id that stays the same while the finger is down. Only a
// finger going down may create one; an unknown finger otherwise gives -1, and the caller drops the
// event.
int SdlBackend::touchIdFor(long long fingerId, bool create) {
    auto it = fingers_.find(fingerId);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    int id = nextTouchId_++;
    // Wraps to 1 and not to 0, because 0 is the mouse's touch.
    if (nextTouchId_ > 1000000) nextTouchId_ = 1;
    fingers_[fingerId] = id;
    return id;
}

// Ends every touch in progress when the window loses focus, as the matching release may never
// reach it. With the state cleared, a late button release is ignored, and a late finger event
// finds no id and is dropped.
void SdlBackend::cancelTouches(BackendEvents& sink) {
    if (mouseDown_) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        sink.touch(TouchPhase::Cancelled, kMouseTouchId, mouseToPixels(x, y));
        mouseDown_ = false;
    }
    // A cancel has no event to take a position from, so each finger is reported where it was last
    // seen.
    for (auto& [finger, id] : fingers_) sink.touch(TouchPhase::Cancelled, id, fingerAt_[id]);
    fingers_.clear();
    fingerAt_.clear();
}

void SdlBackend::pollEvents(BackendEvents& sink) {
    if (!videoInit_) return;
    if (announceSize_ && window_) {
        announceSize_ = false;
        Size px = getDrawableSizePx();
        sink.frameResized(static_cast<int>(px.width), static_cast<int>(px.height));
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                sink.quitRequested();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        Size px = getDrawableSizePx();
                        // The viewport changes before the sink hears of the new size, so anything
                        // it draws in answer already fits.
                        renderer_.setViewport(static_cast<int>(px.width), static_cast<int>(px.height));
                        sink.frameResized(static_cast<int>(px.width), static_cast<int>(px.height));
                        break;
                    }
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // Minimising can send both events; focused_ turns them into one report.
                        // Touches are cancelled first, so the sink gets them before it learns that
                        // focus is gone.
                        if (focused_) {
                            focused_ = false;
                            cancelTouches(sink);
                            sink.focusChanged(false);
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        // A focus event for a window that is still minimised does not count; the
                        // report waits until the window is really back.
                        if (!focused_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) {
                            focused_ = true;
                            sink.focusChanged(true);
                        }
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        sink.quitRequested();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes out of touches are skipped, since the same finger
                // arrives as a finger event. A second press while the button is held is ignored,
                // so Began and Ended stay paired.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_)
                    break;
                mouseDown_ = true;
                sink.touch(TouchPhase::Began, kMouseTouchId, mouseToPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                    break;
                mouseDown_ = false;
                sink.touch(TouchPhase::Ended, kMouseTouchId, mouseToPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // With the button held, motion is a drag of the mouse's touch; without it, it is
                // only a hover.
                if (mouseDown_) {
                    sink.touch(TouchPhase::Moved, kMouseTouchId, mouseToPixels(e.motion.x, e.motion.y));
                } else {
                    sink.pointerMoved(mouseToPixels(e.motion.x, e.motion.y));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Size px = getDrawableSizePx();
                // SDL gives finger positions as 0..1 of the window: x = 0.5 on a frame 1600 pixels
                // wide is pixel 800.
                Vec2 at{e.tfinger.x * px.width, e.tfinger.y * px.height};
                int id = touchIdFor(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
                if (id < 0) break;  // a finger that went down before we looked
                if (e.type == SDL_FINGERDOWN) {
                    fingerAt_[id] = at;
                    sink.touch(TouchPhase::Began, id, at);
                } else if (e.type == SDL_FINGERMOTION) {
                    fingerAt_[id] = at;
                    sink.touch(TouchPhase::Moved, id, at);
                } else {
                    // Both entries are gone before the sink is called, and the same SDL finger
                    // going down again gets a new touch id.
                    fingers_.erase(static_cast<long long>(e.tfinger.fingerId));
                    fingerAt_.erase(id);
                    sink.touch(TouchPhase::Ended, id, at);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                const SDL_Keycode sym = e.key.keysym.sym;
                // Repeats are dropped ahead of all the cases below, so holding F11 toggles
                // fullscreen once instead of flickering.
                if (down && e.key.repeat) break;
                // Window controls and the back key are the backend's own; they never reach the game as keys.
                if (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                    if (down) toggleFullscreen();
                    break;
                }
                if (sym == SDLK_F12) {
                    // Only noted here, because the picture has to come from a finished frame:
                    // drawFrame takes it after its next draw.
                    if (down) screenshotPending_ = true;
                    break;
                }
                if (sym == SDLK_F3) {
                    if (down) statsKeyPressed_ = true;
                    break;
                }
                if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
                    if (down) sink.backKey();
                    break;
                }
                // While an edit box holds the keyboard, backspace and return edit the text.
                if (SDL_IsTextInputActive() &&
                    (sym == SDLK_BACKSPACE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
                    // The release is swallowed along with the press, so the game does not see a
                    // key come up that it never saw go down.
                    if (down && sym == SDLK_BACKSPACE) sink.textDeleteBackward();
                    if (down && sym != SDLK_BACKSPACE) sink.textReturn();
                    break;
                }
                KeyCode k = keyFromSdl(sym);
                if (k != KeyCode::Unknown) sink.key(k, down);
                break;
            }
            case SDL_TEXTINPUT:
                if (SDL_IsTextInputActive()) sink.textTyped(e.text.text);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // Here the event's number is a device index, while in the removed event it is an
                // instance id. The map is keyed by instance id, so that removal can find the
                // entry.
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    SDL_JoystickID jid = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                    if (controllers_.count(jid)) {
                        // Opening a controller that is already open only raises SDL's reference
                        // count, and this close takes the extra one back.
                        SDL_GameControllerClose(c);
                    } else {
                        controllers_[jid] = c;
                        log("sdl: game controller \"%s\" connected", SDL_GameControllerName(c));
                    }
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = controllers_.find(e.cdevice.which);
                if (it != controllers_.end()) {
                    SDL_GameControllerClose(it->second);
                    controllers_.erase(it);
                }
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                GamepadAxis axis{};
                // Axes and buttons with no counterpart in the engine's own enums are dropped
                // without a word.
                if (axisFromSdl(e.caxis.axis, axis))
                    sink.gamepadAxis(axis, axisValue(e.caxis.axis, e.caxis.value));
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                GamepadButton button{};
                if (buttonFromSdl(e.cbutton.button, button)) {
                    sink.gamepadButton(button, e.type == SDL_CONTROLLERBUTTONDOWN);
                }
                break;
            }
            default:
                break;
        }
    }
}

double SdlBackend::nowSeconds() const {
    // The frequency is fixed while the system runs, so it is read once. The counter starts at an
    // arbitrary point, so only differences between two results mean anything.
    static const double perSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / perSecond;
}

void SdlBackend::drawFrame(const DrawList& list, Vec2 viewOrigin, Size viewSize, FramePixels* capture) {
    if (!window_) return;
    renderer_.draw(list, viewOrigin, viewSize);
    // Pixels are read before the swap, because the back buffer's contents are undefined after it.
    if (capture) *capture = renderer_.readPixels();
    if (screenshotPending_) {
        // Cleared before saving, so a failed save is not tried again on every later frame.
        screenshotPending_ = false;
        // A capture already read for the caller is reused, which spares a second slow read from
        // the GL.
        FramePixels shot = capture ? *capture : renderer_.readPixels();
        std::string path = saveNewScreenshot(shot, screenshotFolder_, Services::nowSeconds());
        // An empty path means nothing was saved; lastScreenshot_ then keeps the previous picture.
        if (!path.empty()) {
            lastScreenshot_ = path;
            log("screenshot: %s", path.c_str());
        }
    }
    SDL_GL_SwapWindow(window_);
}

// The caller owns the result; audio_ only lets close() recognise it. Call open() first, as that is
// where audioWanted_ takes its value from the config.
std::unique_ptr<AudioBackend> SdlBackend::createAudio() {
    auto a = std::make_unique<SdlAudio>(audioWanted_);
    audio_ = a.get();
    return a;
}

// Takes the first of the user's preferred languages: "en" with country "US" gives "en_US", and
// "en" alone stays "en". The result is empty when SDL knows none.
std::string SdlBackend::locale() const {
    std::string out;
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        if (list[0].language) {
            out = list[0].language;
            if (list[0].country) out += std::string("_") + list[0].country;
        }
        SDL_free(list);
    }
    return out;
}

}  // namespace eng
