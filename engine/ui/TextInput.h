#pragma once
// The keyboard's way in: at most one text input target (an edit box that is being edited) holds the
// keyboard at a time. A backend feeds what the player types through the static functions here,
// which pass it to the current target, and opens or closes its on-screen keyboard or text-input
// mode when told through the keyboard hook. Everything runs on the frame-loop thread.
#include <functional>
#include <string>

namespace eng {

/// What kind of keyboard a target wants (hints for the backend's keyboard).
struct KeyboardRequest {
    enum class Mode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class ReturnKey { DEFAULT, DONE, SEND, SEARCH, GO };
    Mode mode = Mode::ANY;
    ReturnKey returnKey = ReturnKey::DEFAULT;
    bool password = false;
};

/// What receives typed text while it holds the keyboard.
class TextInputTarget {
  public:
    virtual ~TextInputTarget();
    /// Text typed or pasted, UTF-8 (may be invalid: targets check it).
    virtual void insertText(const std::string& utf8) = 0;
    /// The delete (backspace) key.
    virtual void deleteBackward() = 0;
    /// The return / done key.
    virtual void returnKey() = 0;
    /// The keyboard was taken away (another target took it, or the backend closed it).
    virtual void keyboardLost() = 0;
};

class TextInput {
  public:
    /// Gives the keyboard to a target; the previous holder (if another) is told it lost it first.
    static void attach(TextInputTarget* target, const KeyboardRequest& request);
    /// Takes the keyboard from a target (no-op when it does not hold it; it is not told).
    static void detach(TextInputTarget* target);
    /// The target holding the keyboard, or null.
    [[nodiscard]] static TextInputTarget* current();

    // ---- called by backends ----
    /// Passes typed text to the holder (dropped when nobody holds the keyboard).
    static void insertText(const std::string& utf8);
    static void deleteBackward();
    static void returnKey();
    /// The keyboard was closed by the system: the holder loses it.
    static void keyboardClosed();
    /// Called with the request when a target takes the keyboard and with null when nobody holds it.
    using KeyboardHook = std::function<void(const KeyboardRequest* request)>;
    static void setKeyboardHook(KeyboardHook hook);
};

}  // namespace eng
