#pragma once
// Input scripts: what a player does, by tick, as text. The format (README.md has the full
// description):
//
//     # a comment; blank lines are fine
//     <tick> down <id> <x> <y>      a touch begins (id >= 0; x, y in design units, y up)
//     <tick> move <id> <x> <y>
//     <tick> up <id> <x> <y>
//     <tick> cancel <id> <x> <y>
//     <tick> tap <x> <y>            touch 0 down and up at the same tick
//     <tick> key <name> down|up     Left, Right, Up, Down, W, A, S, D, Space, Enter, ...
//     <tick> back                   the device back key
//     <tick> axis <name> <value>    LeftX, LeftY, RightX, RightY (-1..1), TriggerLeft/Right (0..1)
//     <tick> button <name> down|up  A, B, X, Y, Back, Start, ...
//     <tick> pointer <x> <y>        the pointer moved with no touch down
//     <tick> text "<utf-8>"         typed into the edit box that holds the keyboard (\" \\ \n \xNN)
//     <tick> delete                 backspace in that edit box
//     <tick> return                 return in that edit box
//     <tick> resize <w> <h>         the window's frame becomes w x h pixels (whole numbers, 64..16384)
//
// An event of tick T is delivered after T ticks have run, before tick T + 1. Ticks never go back.
//
// Before its first event a script may hold settings, one a line: `<name> <value>`:
//
//     seed <S>                      the run's seed (a whole number)
//     start menu|demo|time|infinite|challenge   what starts: the loading screen, the demo, a match
//     level <N>                     the challenge level, 1..200 (start challenge only)
//     frame <W>x<H>                 the frame size at the start, pixels (64..16384 each)
//     lang zh|en                    the language of the texts
//     mouse-steer on|off            mouse steering at the start
//     ticks <N>                     how many ticks the run lasts (N > 0)
//
// --record writes all of them, so that playing a recording with nothing else repeats the run.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Backend.h"

namespace app {

/// Smallest and largest side of a frame in pixels, for --window and for resizes.
inline constexpr int kMinFrameSidePx = 64;
inline constexpr int kMaxFrameSidePx = 16384;

struct ScriptEvent {
    enum class Kind { Touch, Key, Back, Axis, Button, Pointer, Text, TextDelete, TextReturn, Resize };
    uint64_t tick = 0;
    Kind kind = Kind::Touch;
    eng::TouchPhase phase = eng::TouchPhase::Began;     ///< Touch
    int touchId = 0;                                    ///< Touch
    eng::Vec2 at;                                       ///< Touch, Pointer: design units
    eng::KeyCode key = eng::KeyCode::Unknown;           ///< Key
    eng::GamepadAxis axis = eng::GamepadAxis::LeftX;    ///< Axis
    float value = 0.f;                                  ///< Axis
    eng::GamepadButton button = eng::GamepadButton::A;  ///< Button
    bool pressed = false;                               ///< Key, Button
    std::string text;                                   ///< Text: the bytes typed
    int widthPx = 0;                                    ///< Resize: the new frame size
    int heightPx = 0;                                   ///< Resize
};

/// The settings a script begins with; each is unset when the script does not give it.
struct ScriptSettings {
    std::optional<uint64_t> seed;       ///< seed S
    std::optional<std::string> start;   ///< start: "menu", "demo", "time", "infinite" or "challenge"
    std::optional<int> level;           ///< level N, 1..200, only with start challenge
    std::optional<int> frameWidthPx;    ///< frame WxH, both set or neither
    std::optional<int> frameHeightPx;   ///<
    std::optional<std::string> lang;    ///< lang: "zh" or "en"
    std::optional<bool> mouseSteer;     ///< mouse-steer on|off
    std::optional<uint64_t> ticks;      ///< ticks N, N > 0
    std::map<std::string, int> lineOf;  ///< 1-based line of each setting read, by name ("seed")

    /// True when the script gave no setting.
    [[nodiscard]] bool empty() const { return lineOf.empty(); }
};

/// A parsed script, or the first error: "line 3: unknown event 'jump'".
struct ParsedScript {
    ScriptSettings settings;
    std::vector<ScriptEvent> events;
    std::string error;  ///< empty when the script is good
    int errorLine = 0;  ///< 1-based line of the error
};

/// Parses script text; stops at the first malformed line.
[[nodiscard]] ParsedScript parseScript(const std::string& text);
/// One event as a script line (no newline). Coordinates keep every bit of their float value.
[[nodiscard]] std::string formatEvent(const ScriptEvent& e);
/// The settings that are set, one line each ("seed 77\n"), in the order of the list above.
[[nodiscard]] std::string formatSettings(const ScriptSettings& settings);
/// A whole script: `comment` as '#' lines, then the settings, then one line per event. parseScript
/// reads it back to the same settings and events.
[[nodiscard]] std::string formatScript(const std::string& comment, const ScriptSettings& settings,
                                       const std::vector<ScriptEvent>& events);
/// "1136x640" -> 1136, 640. False for anything else (sides kMinFrameSidePx..kMaxFrameSidePx).
[[nodiscard]] bool parseFrameSize(const std::string& text, int& widthPx, int& heightPx);

/// Plays a script: before each tick, the events due by then.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
    /// Delivers every event with a tick <= ticksRun not delivered yet, through sink.deliverScripted().
    template <class Sink>
    void deliverDue(uint64_t ticksRun, Sink& sink) {
        while (next_ < events_.size() && events_[next_].tick <= ticksRun)
            sink.deliverScripted(events_[next_++]);
    }
    [[nodiscard]] bool finished() const { return next_ >= events_.size(); }
    [[nodiscard]] uint64_t lastTick() const { return events_.empty() ? 0 : events_.back().tick; }

  private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

/// The backend sink of the program: forwards to the director like DirectorEvents and, when asked,
/// records every event it delivers (from the backend or from a script) in script form.
class RecordingEvents : public eng::DirectorEvents {
  public:
    /// Starts recording (events are kept in memory; writeTo() saves them).
    void startRecording() { recording_ = true; }
    [[nodiscard]] bool isRecording() const { return recording_; }
    [[nodiscard]] const std::vector<ScriptEvent>& recorded() const { return recorded_; }
    /// Writes the recording (formatScript: the comment, the settings, the events); false (logged) on
    /// failure.
    [[nodiscard]] bool writeTo(const std::string& path, const std::string& headerComment,
                               const ScriptSettings& settings) const;

    void touch(eng::TouchPhase phase, int id, eng::Vec2 pixel) override;
    void pointerMoved(eng::Vec2 pixel) override;
    void key(eng::KeyCode key, bool pressed) override;
    void backKey() override;
    void gamepadAxis(eng::GamepadAxis axis, float value) override;
    void gamepadButton(eng::GamepadButton button, bool pressed) override;
    void textTyped(const std::string& utf8) override;
    void textDeleteBackward() override;
    void textReturn() override;
    /// A resize of the window's frame: recorded and passed on when it changes the director's frame
    /// size (the one that follows the window's opening changes nothing and is not recorded).
    void frameResized(int widthPx, int heightPx) override;

    /// Delivers a script event (design space) and records it like a live one.
    void deliverScripted(const ScriptEvent& e);

    /// Filters between the events and the game, asked at each event (either may be empty):
    /// `takesBackKey` true means the back key was used up before the game; `blocksPresses` true
    /// means key and button presses and typing do not reach the game (releases still do, so nothing
    /// stays held); `takesPress`, asked first with a key or button press, true means it was used up
    /// before the game (the host's overlays take Enter, A and B). Blocked events are recorded all the
    /// same: a replay meets the same filters.
    void setFilters(std::function<bool()> takesBackKey, std::function<bool()> blocksPresses,
                    std::function<bool(const ScriptEvent&)> takesPress = {}) {
        takesBackKey_ = std::move(takesBackKey);
        blocksPresses_ = std::move(blocksPresses);
        takesPress_ = std::move(takesPress);
    }

  private:
    void record(ScriptEvent e);
    [[nodiscard]] bool blocked() const { return blocksPresses_ && blocksPresses_(); }
    bool recording_ = false;
    std::vector<ScriptEvent> recorded_;
    std::function<bool()> takesBackKey_;
    std::function<bool()> blocksPresses_;
    std::function<bool(const ScriptEvent&)> takesPress_;
};

}  // namespace app
