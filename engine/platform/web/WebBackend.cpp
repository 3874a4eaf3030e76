/*
 * Runs the engine on a browser canvas through Emscripten, with a WebGL 1 context for drawing.
 * Browser callbacks arrive between frames, so they only translate mouse, touch, key and visibility
 * events into a queue; pollEvents later hands them to the sink in order, after the canvas size and
 * before the gamepads, which are sampled and not queued. Positions are converted from CSS pixels
 * to drawing buffer pixels as they are queued. open() creates the context, starts the renderer and
 * only then registers the callbacks, which hold a raw pointer to the backend until close() removes
 * them.
 */
#include "engine/platform/web/WebBackend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/web/WebAudio.h"
#include "engine/ui/TextInput.h"

// clang-format off
EM_JS(void, quorla_navigator_language, (char* out, int size), {
    var lang = (typeof navigator !== "undefined" && navigator.language) || "";
    stringToUTF8(lang, out, size);
});
// clang-format on

namespace eng {

namespace {

// Looks names up among the WebGL 1 functions, to match the context version that open() asks for.
void* loadProc(const char* name) {
    return emscripten_webgl1_get_proc_address(name);
}

// Keys by the physical key's code (KeyboardEvent.code), so that W A S D sit where they sit on every
// keyboard layout, as on the desktop.
struct CodeKey {
    const char* code;
    KeyCode key;
};
// Escape and F3 have no entry because onKey deals with them before it searches this table.
constexpr CodeKey kCodes[] = {
    {"ArrowLeft", KeyCode::Left},
    {"ArrowRight", KeyCode::Right},
    {"ArrowUp", KeyCode::Up},
    {"ArrowDown", KeyCode::Down},
    {"KeyW", KeyCode::W},
    {"KeyA", KeyCode::A},
    {"KeyS", KeyCode::S},
    {"KeyD", KeyCode::D},
    {"Space", KeyCode::Space},
    {"Enter", KeyCode::Enter},
    {"NumpadEnter", KeyCode::Enter},
    {"Tab", KeyCode::Tab},
    {"KeyM", KeyCode::M},
    {"KeyP", KeyCode::P},
    {"F11", KeyCode::F11},
    {"F12", KeyCode::F12},
    {"ShiftLeft", KeyCode::Shift},
    {"ShiftRight", KeyCode::Shift},
    {"ControlLeft", KeyCode::Ctrl},
    {"ControlRight", KeyCode::Ctrl},
    {"AltLeft", KeyCode::Alt},
    {"AltRight", KeyCode::Alt},
    {"Digit0", KeyCode::Num0},
    {"Digit1", KeyCode::Num1},
    {"Digit2", KeyCode::Num2},
    {"Digit3", KeyCode::Num3},
    {"Digit4", KeyCode::Num4},
    {"Digit5", KeyCode::Num5},
    {"Digit6", KeyCode::Num6},
    {"Digit7", KeyCode::Num7},
    {"Digit8", KeyCode::Num8},
    {"Digit9", KeyCode::Num9},
};

KeyCode keyOfCode(const char* code) {
    for (const CodeKey& c : kCodes) {
        if (std::strcmp(c.code, code) == 0) return c.key;
    }
    return KeyCode::Unknown;
}

// One character of typed text: KeyboardEvent.key holds the character itself for printable keys and a
// name ("Shift", "ArrowLeft") for the others.
bool isOneCharacter(const char* key) {
    const auto* p = reinterpret_cast<const unsigned char*>(key);
    if (*p == 0) return false;
    // The first byte of a UTF-8 character tells its length: 0xC3 >> 5 is 6, so a character
    // starting with it takes two bytes. "Shift" starts with a one-byte character but is five bytes
    // long, so it is refused; a stray continuation byte gives length 0 and is refused too.
    int length = *p < 0x80 ? 1 : (*p >> 5) == 0x6 ? 2 : (*p >> 4) == 0xE ? 3 : (*p >> 3) == 0x1E ? 4 : 0;
    return length > 0 && std::strlen(key) == static_cast<size_t>(length) && *p >= 0x20;
}

WebBackend& self(void* user) {
    return *static_cast<WebBackend*>(user);
}

// Presents the main mouse button as one touch: Began on press, Moved while held, Ended on release.
// Movement with the button up is sent as a plain pointer position instead.
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebBackend& b = self(user);
    const Vec2 at = b.cssToPixels(e->targetX, e->targetY);
    WebBackend::Queued q;
    q.pixel = at;
    q.id = kWebMouseTouchId;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0 || b.mouseDown) return EM_FALSE;
        b.mouseDown = true;
        q.phase = TouchPhase::Began;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        // Releases are heard on the whole window, so one may belong to a press that began outside
        // the canvas. Without this check the sink would get an Ended with no Began.
        if (e->button != 0 || !b.mouseDown) return EM_FALSE;
        b.mouseDown = false;
        q.phase = TouchPhase::Ended;
    } else if (b.mouseDown) {
        q.phase = TouchPhase::Moved;
    } else {
        q.kind = WebBackend::Queued::Kind::Pointer;
    }
    b.queue(q);
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebBackend& b = self(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that are down but did not change; queueing those would
        // repeat their last phase.
        if (!t.isChanged) continue;
        WebBackend::Queued q;
        q.pixel = b.cssToPixels(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            q.phase = TouchPhase::Began;
            q.id = b.touchIdFor(t.identifier, true);
        } else {
            q.id = b.touchIdFor(t.identifier, false);
            if (q.id < 0) continue;  // began before the page listened
            q.phase = type == EMSCRIPTEN_EVENT_TOUCHMOVE  ? TouchPhase::Moved
                      : type == EMSCRIPTEN_EVENT_TOUCHEND ? TouchPhase::Ended
                                                          : TouchPhase::Cancelled;
            // Done after the id was read, since the mapping is gone afterwards. The browser may
            // reuse an identifier, and a later finger must not inherit the old entry.
            if (type != EMSCRIPTEN_EVENT_TOUCHMOVE) b.forgetTouch(t.identifier);
        }
        b.queue(q);
    }
    return EM_TRUE;  // no mouse events made up from the touches, no scrolling or zooming the page
}

// Handles both key down and key up. The order of the tests matters: F3 and Escape work even during
// text entry, and text entry takes keys before the game does. Returning EM_TRUE suppresses the
// browser's default action for the key.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    WebBackend& b = self(user);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    using Kind = WebBackend::Queued::Kind;
    if (std::strcmp(e->code, "F3") == 0) {
        if (down && !e->repeat) b.statsKeyPressed();
        return EM_TRUE;
    }
    if (std::strcmp(e->code, "Escape") == 0) {
        if (down && !e->repeat) b.queue({.kind = Kind::Back});
        return EM_TRUE;
    }
    if (b.textInputActive()) {
        if (!down) return EM_TRUE;
        // Repeats are let through during text entry, unlike for game keys below, so holding
        // Backspace goes on deleting.
        if (std::strcmp(e->key, "Backspace") == 0) {
            b.queue({.kind = Kind::TextDelete});
        } else if (std::strcmp(e->key, "Enter") == 0) {
            b.queue({.kind = Kind::TextReturn});
        } else if (!e->ctrlKey && !e->metaKey && isOneCharacter(e->key)) {
            b.queue({.kind = Kind::Text, .text = e->key});
        } else {
            return EM_FALSE;  // the browser's own shortcuts (copy, reload...) stay theirs
        }
        return EM_TRUE;
    }
    const KeyCode key = keyOfCode(e->code);
    if (key == KeyCode::Unknown) return EM_FALSE;
    if (down && e->repeat) return EM_TRUE;  // a held key is one press, as on the desktop
    b.queue({.kind = Kind::Key, .key = key, .pressed = down});
    // The page must not scroll on arrows or Space, nor move the focus on Tab; F11 and F12 stay the
    // browser's (fullscreen, developer tools).
    return key == KeyCode::F11 || key == KeyCode::F12 ? EM_FALSE : EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    // A hidden page counts as lost focus; `pressed` carries the new state, true when the page is
    // visible.
    self(user).queue({.kind = WebBackend::Queued::Kind::Focus, .pressed = !e->hidden});
    return EM_FALSE;
}

// Registers all callbacks, or removes them by passing null for the same targets. Removal has to
// cover each one registered here, because a callback left behind would be called with a pointer to
// a closed backend.
void listen(WebBackend* b, bool on) {
    const char* canvas = WebBackend::kCanvas;
    void* user = on ? b : nullptr;
    auto mouse = on ? &onMouse : nullptr;
    auto touch = on ? &onTouch : nullptr;
    auto key = on ? &onKey : nullptr;
    emscripten_set_mousedown_callback(canvas, user, EM_TRUE, mouse);
    // Up and move on the window: a drag that leaves the canvas still ends.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, mouse);
    emscripten_set_touchstart_callback(canvas, user, EM_TRUE, touch);
    emscripten_set_touchmove_callback(canvas, user, EM_TRUE, touch);
    emscripten_set_touchend_callback(canvas, user, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(canvas, user, EM_TRUE, touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, key);
    emscripten_set_visibilitychange_callback(user, EM_TRUE, on ? &onVisibility : nullptr);
}

// The standard mapping of the Gamepad API: buttons 0-3 A B X Y, 4-5 the shoulders, 6-7 the triggers
// (analog), 8 back, 9 start, 12-15 the d-pad; axes 0-1 the left stick, 2-3 the right one.
constexpr int kPadButtons[] = {0, 1, 2, 3, 8, 9, 4, 5, 12, 13, 14, 15};  // in GamepadButton order
// pollGamepads uses a GamepadButton value as the index here: value 4 is Back and reads browser
// button 8. The assertion checks only the number of entries, so a reordered enum needs this table
// reordered by hand.
static_assert(std::size(kPadButtons) == static_cast<size_t>(GamepadButton::DpadRight) + 1);

}  // namespace

WebBackend::WebBackend() = default;

// The browser callbacks and the keyboard hook hold this object's address, so they must be gone
// before it is.
WebBackend::~WebBackend() {
    close();
}

bool WebBackend::open(const BackendConfig& config) {
    // Opening again first releases the earlier context and callbacks; on a backend that is not
    // open this does nothing.
    close();
    audioWanted_ = config.audio;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    // Without an alpha channel the canvas is opaque to the page, so alpha values left by blending
    // cannot let the page's background show through.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
    // Emscripten returns a positive handle on success and zero or a negative error code on
    // failure.
    if (ctx <= 0) {
        log("web: no WebGL context on %s (error %d)", kCanvas, static_cast<int>(ctx));
        return false;
    }
    emscripten_webgl_make_context_current(ctx);
    // Stored before the renderer starts, because close() returns at once when context_ is 0 and
    // would then leak the context if init fails.
    context_ = static_cast<int>(ctx);
    if (!renderer_.init(&loadProc, gl::ContextKind::ES2)) {
        log("web: the renderer could not start on WebGL");
        close();
        return false;
    }
    log("web: %s", renderer_.describe().c_str());
    listen(this, true);
    // Makes the next poll report the size even if it equals the one from an earlier open().
    announced_ = false;
    // A request means that text entry is wanted and null that it is over; onKey chooses between
    // text and game keys by this. The lambda captures `this`, so close() has to take the hook
    // away.
    TextInput::setKeyboardHook([this](const KeyboardRequest* request) { textInput_ = request != nullptr; });
    return true;
}

// The input sources are cut off first, then the renderer shuts down while its context still
// exists, and the context goes last. Clearing context_ makes a second call do nothing.
void WebBackend::close() {
    if (!context_) return;
    listen(this, false);
    TextInput::setKeyboardHook(nullptr);
    renderer_.shutdown();
    emscripten_webgl_destroy_context(context_);
    context_ = 0;
    // Input left over from this session must not reach the sink after a later open().
    queued_.clear();
    fingers_.clear();
    mouseDown = false;
}

Size WebBackend::getDrawableSizePx() const {
    return Size(static_cast<float>(widthPx_), static_cast<float>(heightPx_));
}

// Scales by the real ratio of buffer to CSS size: with a buffer 1600 wide on a canvas 800 CSS
// pixels wide, x = 100 becomes 200. A canvas with no CSS size uses a scale of 1, which avoids a
// division by zero.
Vec2 WebBackend::cssToPixels(double x, double y) const {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double sx = cssW > 0 ? widthPx_ / cssW : 1.0;
    const double sy = cssH > 0 ? heightPx_ / cssH : 1.0;
    return Vec2(static_cast<float>(x * sx), static_cast<float>(y * sy));
}

// Gives each browser identifier a small id of our own that stays the same until forgetTouch. With
// `create` false an unknown finger gives -1, which callers must not queue.
int WebBackend::touchIdFor(long identifier, bool create) {
    auto it = fingers_.find(identifier);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    const int id = nextTouchId_++;
    fingers_[identifier] = id;
    return id;
}

void WebBackend::forgetTouch(long identifier) {
    fingers_.erase(identifier);
    // Numbering restarts only when no finger is left. If it restarted while finger 2 was still
    // down, the next two fingers would get 1 and 2, and two fingers would share an id.
    if (fingers_.empty()) nextTouchId_ = 1;
}

// The canvas fills the page through CSS; its drawing buffer is made that size in device pixels.
// Read every frame: a resize, a zoom or a move to a screen of another pixel ratio all show here.
void WebBackend::followCanvasSize(BackendEvents& sink) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    // CSS sizes and ratios can be fractions: 411.4 at a ratio of 2.625 is 1079.925 and rounds to
    // 1080. The minimum of 1 keeps a collapsed canvas from getting an empty buffer.
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w == widthPx_ && h == heightPx_ && announced_) return;
    widthPx_ = w;
    heightPx_ = h;
    // Setting a canvas's size clears its drawing buffer even when the numbers are unchanged, which
    // is one reason for the early return above.
    emscripten_set_canvas_element_size(kCanvas, w, h);
    announced_ = true;
    sink.frameResized(w, h);
}

// Takes a snapshot of each pad and compares it with the one kept from the last poll, so the sink
// hears about changes only. The calls carry no pad number: input from several pads arrives as one
// stream.
void WebBackend::pollGamepads(BackendEvents& sink) {
    // The sample must come first, as the count and status calls below read from the data it
    // stores.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;  // no Gamepad API
    const int count = std::min(emscripten_get_num_gamepads(), kMaxPads);
    // Goes over all slots and not just `count`, so a pad whose slot has vanished is still compared
    // and released.
    for (int i = 0; i < kMaxPads; ++i) {
        EmscriptenGamepadEvent state{};
        const bool connected = i < count &&
                               emscripten_get_gamepad_status(i, &state) == EMSCRIPTEN_RESULT_SUCCESS &&
                               state.connected;
        Pad& pad = pads_[static_cast<size_t>(i)];
        Pad now;
        now.connected = connected;
        if (connected) {
            for (int a = 0; a < 4 && a < state.numAxes; ++a) {
                now.axes[static_cast<size_t>(a)] = static_cast<float>(state.axis[a]);
            }
            // The triggers are buttons 6 and 7 in the browser, so both exist only from 8 buttons
            // on. They go to places 4 and 5, which are cast to GamepadAxis below, so the enum's
            // order must match.
            if (state.numButtons > 7) {
                now.axes[4] = static_cast<float>(state.analogButton[6]);
                now.axes[5] = static_cast<float>(state.analogButton[7]);
            }
            for (size_t k = 0; k < std::size(kPadButtons); ++k) {
                // A pad with fewer buttons than the standard mapping leaves the rest released.
                if (kPadButtons[k] < state.numButtons) now.buttons[k] = state.digitalButton[kPadButtons[k]];
            }
        }
        // A pad that goes away lets go of everything it held.
        for (size_t a = 0; a < now.axes.size(); ++a) {
            if (now.axes[a] != pad.axes[a]) sink.gamepadAxis(static_cast<GamepadAxis>(a), now.axes[a]);
        }
        for (size_t k = 0; k < now.buttons.size(); ++k) {
            if (now.buttons[k] != pad.buttons[k]) {
                sink.gamepadButton(static_cast<GamepadButton>(k), now.buttons[k]);
            }
        }
        pad = now;
    }
}

void WebBackend::pollEvents(BackendEvents& sink) {
    if (!context_) return;
    // Goes first, so that a new size is known to the sink before it gets this poll's input.
    followCanvasSize(sink);
    std::vector<Queued> events;
    // The sink runs game code, which may close this backend or cause new events. Walking a
    // separate vector keeps the loop valid, and anything queued meanwhile waits for the next poll.
    events.swap(queued_);
    for (const Queued& q : events) {
        switch (q.kind) {
            case Queued::Kind::Touch:
                sink.touch(q.phase, q.id, q.pixel);
                break;
            case Queued::Kind::Pointer:
                sink.pointerMoved(q.pixel);
                break;
            case Queued::Kind::Key:
                sink.key(q.key, q.pressed);
                break;
            case Queued::Kind::Back:
                sink.backKey();
                break;
            case Queued::Kind::Text:
                sink.textTyped(q.text);
                break;
            case Queued::Kind::TextDelete:
                sink.textDeleteBackward();
                break;
            case Queued::Kind::TextReturn:
                sink.textReturn();
                break;
            case Queued::Kind::Focus:
                sink.focusChanged(q.pressed);
                break;
        }
    }
    pollGamepads(sink);
}

double WebBackend::nowSeconds() const {
    // The browser clock counts milliseconds: 1500 becomes 1.5.
    return emscripten_get_now() / 1000.0;
}

void WebBackend::drawFrame(const DrawList& list, Vec2 viewOrigin, Size viewSize, FramePixels* capture) {
    if (!context_) {
        // Hands back an empty picture, so the caller does not take an older capture for this
        // frame.
        if (capture) *capture = FramePixels{};
        return;
    }
    renderer_.setViewport(widthPx_, heightPx_);
    renderer_.draw(list, viewOrigin, viewSize);
    // Has to be read right after drawing: WebGL does not keep the drawing buffer once the browser
    // has shown it.
    if (capture) *capture = renderer_.readPixels();
    // The browser shows the frame when the animation frame callback returns.
}

std::unique_ptr<AudioBackend> WebBackend::createAudio() {
    // A backend is returned even when audio is not wanted; it is then a silent one that still
    // tracks the music state.
    return std::make_unique<WebAudio>(audioWanted_);
}

std::string WebBackend::locale() const {
    char buffer[64] = {};
    quorla_navigator_language(buffer, sizeof buffer);
    std::string l = buffer;
    for (char& c : l) {
        // Browsers write a language tag as "en-US"; this turns it into "en_US". If the browser
        // names no language, the result is empty.
        if (c == '-') c = '_';
    }
    return l;
}

}  // namespace eng
