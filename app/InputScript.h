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
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

/// Most bytes a script file may hold (64 MiB, some eight hours of steering with the mouse): --input
/// refuses a larger file, and a recording stops before its file would grow past it.
inline constexpr uint64_t kMaxScriptBytes = uint64_t{64} << 20;

/// Script events kept compactly, 24 bytes each with typed text in one shared buffer, so that a long
/// script or recording takes memory in proportion to its file. Reads give whole ScriptEvents.
class EventList {
  public:
    EventList() = default;
    /// The events of `events`, in their order.
    explicit EventList(const std::vector<ScriptEvent>& events);

    void push_back(const ScriptEvent& e);
    /// Removes the last event (the list must not be empty).
    void pop_back();
    void clear();
    [[nodiscard]] size_t size() const { return packed_.size(); }
    [[nodiscard]] bool empty() const { return packed_.empty(); }
    /// Event i (i < size()), unpacked.
    [[nodiscard]] ScriptEvent operator[](size_t i) const;
    [[nodiscard]] ScriptEvent back() const { return (*this)[size() - 1]; }
    /// The tick of event i, without unpacking it.
    [[nodiscard]] uint64_t tickAt(size_t i) const { return packed_[i].tick; }
    /// The events as ScriptEvents (for small lists: each one is full size again).
    [[nodiscard]] std::vector<ScriptEvent> toVector() const;

    /// Walks the events in order, each one unpacked.
    class const_iterator {
      public:
        using value_type = ScriptEvent;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const EventList* list, size_t i) : list_(list), i_(i) {}
        ScriptEvent operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

      private:
        const EventList* list_ = nullptr;
        size_t i_ = 0;
    };
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }

  private:
    struct Packed {
        uint64_t tick = 0;
        uint8_t kind = 0;
        uint8_t code = 0;  ///< the touch phase, key, axis or button
        uint8_t pressed = 0;
        int32_t touchId = 0;
        uint32_t a = 0;  ///< x, the axis value or the width; where the text starts in texts_
        uint32_t b = 0;  ///< y or the height; the text's length
    };
    std::deque<Packed> packed_;  ///< a deque: growing never holds the old and the new copy at once
    std::string texts_;          ///< the bytes of every text event, one after the other
};

/// A parsed script, or the first error: "line 3: unknown event 'jump'".
struct ParsedScript {
    ScriptSettings settings;
    std::vector<ScriptEvent> events;
    std::string error;  ///< empty when the script is good
    int errorLine = 0;  ///< 1-based line of the error
};

/// Reads script text as it comes, in pieces of any size (a file read in blocks, one line at a time,
/// the whole text at once): each line is parsed as soon as it is whole, so memory follows the events
/// kept, not the text. The first malformed line stops it; the events and settings are then cleared.
class ScriptReader {
  public:
    ScriptReader();
    ~ScriptReader();
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    /// Takes the next piece of the text. False once a line was malformed (later pieces are ignored).
    bool feed(std::string_view piece);
    /// The text is over: parses a last line without its newline and checks the settings as a whole.
    /// False when the script is malformed.
    bool finish();

    [[nodiscard]] const ScriptSettings& settings() const { return settings_; }
    [[nodiscard]] const EventList& events() const { return events_; }
    /// Moves the events out (the reader is done with them).
    [[nodiscard]] EventList takeEvents() { return std::move(events_); }
    [[nodiscard]] const std::string& error() const { return error_; }
    /// 1-based line of the error, 0 when there is none.
    [[nodiscard]] int errorLine() const { return errorLine_; }

  private:
    struct State;
    bool line(std::string_view text);
    bool fail(std::string message);
    std::unique_ptr<State> state_;
    ScriptSettings settings_;
    EventList events_;
    std::string partial_;  ///< the start of a line whose newline has not come yet
    std::string error_;
    int errorLine_ = 0;
    bool finished_ = false;
};

/// Parses script text; stops at the first malformed line.
[[nodiscard]] ParsedScript parseScript(const std::string& text);

/// A script file read and parsed, or why not.
struct LoadedScript {
    ScriptSettings settings;
    EventList events;
    std::string error;  ///< empty when the file was read and holds a good script
    int errorLine = 0;  ///< 1-based line of a malformed line; 0 when the file itself was refused
};

/// Reads the script file at `path`: a regular file (not a folder, a device or a pipe, which are
/// refused before a byte is read, so none of them can block or run on) of at most `maxBytes`,
/// parsed line by line. The error, when the file is refused, says why in words
/// ("is a folder, not a script file").
[[nodiscard]] LoadedScript loadScriptFile(const std::string& path, uint64_t maxBytes = kMaxScriptBytes);

/// One event as a script line (no newline). Numbers are written in the fewest digits that read back
/// to the very same float, so a recording replays bit for bit.
[[nodiscard]] std::string formatEvent(const ScriptEvent& e);
/// The settings that are set, one line each ("seed 77\n"), in the order of the list above.
[[nodiscard]] std::string formatSettings(const ScriptSettings& settings);
/// A whole script: `comment` as '#' lines, then the settings, then one line per event. parseScript
/// reads it back to the same settings and events.
[[nodiscard]] std::string formatScript(const std::string& comment, const ScriptSettings& settings,
                                       const std::vector<ScriptEvent>& events);
[[nodiscard]] std::string formatScript(const std::string& comment, const ScriptSettings& settings,
                                       const EventList& events);
/// "1136x640" -> 1136, 640. False for anything else (sides kMinFrameSidePx..kMaxFrameSidePx).
[[nodiscard]] bool parseFrameSize(const std::string& text, int& widthPx, int& heightPx);
/// The text of a whole number from `low` to `high` in decimal digits (leading zeros read as
/// decimal; no sign, point or space), or nothing.
[[nodiscard]] std::optional<uint64_t> parseWholeNumber(std::string_view text, uint64_t low, uint64_t high);
/// `text` safe to show on a terminal: control characters and bytes that are not UTF-8 become \xNN.
[[nodiscard]] std::string printable(std::string_view text);

/// Plays a script: before each tick, the events due by then.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(EventList events) : events_(std::move(events)) {}
    explicit ScriptPlayer(const std::vector<ScriptEvent>& events) : events_(events) {}
    /// Delivers every event with a tick <= ticksRun not delivered yet, through sink.deliverScripted().
    template <class Sink>
    void deliverDue(uint64_t ticksRun, Sink& sink) {
        while (next_ < events_.size() && events_.tickAt(next_) <= ticksRun)
            sink.deliverScripted(events_[next_++]);
    }
    [[nodiscard]] bool finished() const { return next_ >= events_.size(); }
    [[nodiscard]] uint64_t lastTick() const {
        return events_.empty() ? 0 : events_.tickAt(events_.size() - 1);
    }

  private:
    EventList events_;
    size_t next_ = 0;
};

/// The backend sink of the program: forwards to the director like DirectorEvents and, when asked,
/// records every event it delivers (from the backend or from a script) in script form.
class RecordingEvents : public eng::DirectorEvents {
  public:
    /// Bytes of a recording's file kept for its comment and settings; the events get the rest.
    static constexpr uint64_t kHeaderBytes = 4096;

    /// `eventBytes`: how many bytes the recorded events' lines may take in the file. Past it the
    /// recording stops at the start of the tick that would overflow it (a replay then ends there).
    explicit RecordingEvents(uint64_t eventBytes = kMaxScriptBytes - kHeaderBytes)
        : eventBytes_(eventBytes) {}

    /// Starts recording (events are kept in memory; writeTo() saves them).
    void startRecording() { recording_ = true; }
    [[nodiscard]] bool isRecording() const { return recording_; }
    [[nodiscard]] const EventList& recorded() const { return recorded_; }
    /// The tick at which the recording stopped because it was full: it holds the events before that
    /// tick, none of that tick or later. Nothing while it is not full.
    [[nodiscard]] std::optional<uint64_t> stoppedAtTick() const { return stoppedAt_; }
    /// Writes the recording (formatScript: the comment, the settings, the events), line by line;
    /// false (logged) on failure. The comment and settings must fit kHeaderBytes.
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
    EventList recorded_;
    uint64_t eventBytes_;                ///< the most bytes the events' lines may take
    uint64_t bytes_ = 0;                 ///< the bytes they take so far
    std::optional<uint64_t> stoppedAt_;  ///< set once the recording is full
    std::function<bool()> takesBackKey_;
    std::function<bool()> blocksPresses_;
    std::function<bool(const ScriptEvent&)> takesPress_;
};

}  // namespace app
