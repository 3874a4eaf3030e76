/*
 * Reads, stores, writes and records scripts of timed input, one setting or event per line.
 * ScriptReader takes text in pieces, checks it line by line and fills a ScriptSettings and an
 * EventList; parseScript and loadScriptFile drive it from a string and from a file. formatSettings
 * and formatEvent write the same grammar back, so a word changed on one side must change on the
 * other. RecordingEvents sends live and scripted input through deliverScripted, which first
 * records the event under the current tick and then passes it on to DirectorEvents.
 */
#include "app/InputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <type_traits>

#include "data/LevelDataManager.h"
#include "engine/core/Assert.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace app {

using eng::TouchPhase;

namespace {

// Whitespace between the words of a line, as the C locale's isspace has it.
constexpr std::string_view kSpaces = " \t\n\v\f\r";

// `low` must not be negative: the cast to uint64_t would turn -1 into a huge lower bound and every
// number would be refused. `out` is written only on success.
bool parseInt(std::string_view s, int& out, int low = 0) {
    const std::optional<uint64_t> n = parseWholeNumber(
        s, static_cast<uint64_t>(low), static_cast<uint64_t>(std::numeric_limits<int>::max()));
    if (!n) return false;
    out = static_cast<int>(*n);
    return true;
}

// Any decimal (or hexadecimal) number that is finite as a float. One too small for a float's
// smallest step reads as the float nearest to it, a subnormal or zero, as the writer wrote it.
bool parseFloat(const std::string& s, float& out) {
    // An empty string needs its own test: strtof would read nothing and leave `end` at the start,
    // which is also the end of the text, so the check below would accept it as 0.
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // ERANGE also marks an underflow, whose result is still the nearest float: only infinities
    // (an overflow, or "inf" itself) and NaN are refused.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// `pressed` is left alone when the word is neither of the two, and the match is case-sensitive.
bool parseUpDown(const std::string& s, bool& pressed) {
    if (s == "down") {
        pressed = true;
        return true;
    }
    if (s == "up") {
        pressed = false;
        return true;
    }
    return false;
}

// The words must stay the ones ScriptReader::line() turns back into phases, or a recording could
// not be read again.
const char* phaseWord(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "down";
        case TouchPhase::Moved:
            return "move";
        case TouchPhase::Ended:
            return "up";
        case TouchPhase::Cancelled:
            return "cancel";
    }
    return "?";
}

// The fewest digits that strtof reads back to the very same float (subnormals and -0 included), so
// that a recording replays bit for bit.
std::string num(float v) {
    char buf[48];
#if defined(__cpp_lib_to_chars)
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the string is built from the range up to r.ptr.
    return std::string(buf, r.ptr);
#else
    // No shortest float formatting in this standard library: the shortest %g that reads back.
    for (int digits = 1; digits < 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        const float back = std::strtof(buf, nullptr);
        // The bytes are compared, not the values, because 0 == -0 would hold and lose the sign.
        // For 0.1f the first round already prints "0.1", which reads back to the same bits.
        if (std::memcmp(&back, &v, sizeof v) == 0) return buf;
    }
    // Nine significant digits are enough to tell any two floats apart, so this last form needs no
    // check.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
#endif
}

// memcpy is the defined way to see a float's bits as an integer. EventList keeps floats in this
// form so that one 32-bit field can hold a coordinate, a text offset or a size, and bitsFloat()
// gets the exact value back.
uint32_t floatBits(float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

float bitsFloat(uint32_t u) {
    float v = 0.f;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

template <class Enum>
uint8_t small(Enum e) {
    const auto v = static_cast<std::underlying_type_t<Enum>>(e);
    // The packed form gives kinds, phases, keys, axes and buttons one byte each. An enum that
    // grows past 255 has to stop here, since the cast would wrap it to another value.
    ENG_ASSERT(v >= 0 && v <= 255, "an input enum value does not fit a byte");
    return static_cast<uint8_t>(v);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the quoted text that starts at line[open]; `end` is just past the closing quote.
bool unquote(std::string_view line, size_t open, std::string& out, size_t& end, std::string& err) {
    out.clear();
    for (size_t i = open + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            end = i + 1;
            return true;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character of the line leaves the loop and is reported as a
        // missing closing quote.
        if (++i >= line.size()) break;
        switch (line[i]) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'x': {
                // Both digits are looked up only if they lie inside the line; -1 stands for
                // missing as well as for not hexadecimal. For \x41 hi is 4 and lo is 1, which
                // gives 4 * 16 + 1 = 65, the letter A.
                int hi = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
                int lo = i + 2 < line.size() ? hexDigit(line[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    err = "\\x needs two hex digits";
                    return false;
                }
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Moves to the second hex digit; the loop's own ++i then steps past it.
                i += 2;
                break;
            }
            default:
                err = "unknown escape \\" + printable(line.substr(i, 1));
                return false;
        }
    }
    err = "the quoted text has no closing quote";
    return false;
}

// The counterpart of unquote(): what it writes, unquote() reads back to the same bytes. A newline
// must not go out raw, because the reader splits its input at newlines before it looks at quotes.
// A tab is written as \x09, which reads back just as \t does.
std::string quote(const std::string& bytes) {
    std::string q = "\"";
    for (const char byte : bytes) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not become negative where char is signed;
        // they would then pass the c < 0x20 test and be escaped.
        const auto c = static_cast<unsigned char>(byte);
        if (c == '"' || c == '\\') {
            q.push_back('\\');
            q.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            q += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            q += buf;
        } else {
            q.push_back(static_cast<char>(c));  // UTF-8 stays readable
        }
    }
    return q + "\"";
}

// readSetting() spells out these words again in its error message, so the two change together.
constexpr const char* kStarts[] = {"menu", "demo", "time", "infinite", "challenge"};
constexpr const char* kSettingNames = "seed, start, level, frame, lang, mouse-steer, ticks";

// Decides whether a line is a setting at all. A name added here also needs a branch in
// readSetting(), whose chain has no final else and would accept the line without storing anything,
// and a place in kSettingNames for the error message.
bool isSettingName(const std::string& w) {
    return w == "seed" || w == "start" || w == "level" || w == "frame" || w == "lang" || w == "mouse-steer" ||
           w == "ticks";
}

// A word of a line as a message quotes it.
std::string shown(const std::string& word) {
    return "'" + printable(word) + "'";
}

// Reads one setting line into `s`; the error, or empty.
std::string readSetting(const std::vector<std::string>& w, ScriptSettings& s) {
    const std::string& name = w[0];
    // The name counts as a word, so two words mean one value. Each branch below stores into `s`
    // only after its value has passed the check.
    if (w.size() != 2) return "'" + name + "' takes one value";
    const std::string& v = w[1];
    if (name == "seed") {
        const std::optional<uint64_t> seed = parseWholeNumber(v, 0, std::numeric_limits<uint64_t>::max());
        if (!seed) return "seed " + shown(v) + " is not a whole number of 64 bits";
        s.seed = *seed;
    } else if (name == "start") {
        bool known = false;
        for (const char* k : kStarts) known = known || v == k;
        if (!known) return "start " + shown(v) + " is not one of menu, demo, time, infinite, challenge";
        s.start = v;
    } else if (name == "level") {
        int level = 0;
        // parseInt() enforces the lower bound of 1 and the range of int; the last level is checked
        // here.
        if (!parseInt(v, level, 1) || level > LevelDataManager::kLastLevel)
            return "level " + shown(v) + " is not a level from 1 to " +
                   std::to_string(LevelDataManager::kLastLevel);
        s.level = level;
    } else if (name == "frame") {
        int fw = 0, fh = 0;
        if (!parseFrameSize(v, fw, fh)) {
            return "frame " + shown(v) + " is not WxH in pixels, each from " +
                   std::to_string(kMinFrameSidePx) + " to " + std::to_string(kMaxFrameSidePx);
        }
        s.frameWidthPx = fw;
        s.frameHeightPx = fh;
    } else if (name == "lang") {
        if (v != "zh" && v != "en") return "lang " + shown(v) + " is not zh or en";
        s.lang = v;
    } else if (name == "mouse-steer") {
        if (v != "on" && v != "off") return "mouse-steer " + shown(v) + " is not on or off";
        s.mouseSteer = v == "on";
    } else if (name == "ticks") {
        const std::optional<uint64_t> ticks = parseWholeNumber(v, 1, std::numeric_limits<uint64_t>::max());
        if (!ticks) return "ticks " + shown(v) + " is not a whole number above 0";
        s.ticks = *ticks;
    }
    return {};
}

}  // namespace

// Accepts decimal digits only: no sign, no spaces, no empty text. Leading zeros are fine, so "007"
// is 7. Both bounds are inclusive, and they are applied at the end because the first digits of a
// valid number may still lie below `low`.
std::optional<uint64_t> parseWholeNumber(std::string_view text, uint64_t low, uint64_t high) {
    if (text.empty()) return std::nullopt;
    uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Asks whether n * 10 + digit would pass the 64-bit maximum, without computing it. With n
        // = 1844674407370955161 a digit 5 gives exactly the maximum and passes; for a digit 6 the
        // quotient is one lower, so the number is refused.
        if (n > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    if (n < low || n > high) return std::nullopt;
    return n;
}

// Makes text fit for a message or a log line: control characters and bytes that are not valid
// UTF-8 come out as \xNN, the rest unchanged. A backslash in the input is not escaped, so the
// result cannot be turned back into the original bytes; quote() is the one to use for that.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) {
                escape(c);
            } else {
                out.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        // A whole UTF-8 character passes as it is, unless it is a C1 control (U+0080..U+009F).
        const size_t len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c <= 0xdf ? 2 : 0;
        bool whole = len > 0 && i + len <= text.size() && c < 0xf5;
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. For the
        // bytes c3 a9, cp starts as 3 and becomes 3 * 64 + 0x29 = 0xe9, which is é.
        uint32_t cp = len == 2 ? c & 0x1fu : len == 3 ? c & 0x0fu : c & 0x07u;
        for (size_t k = 1; whole && k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            whole = (b & 0xc0) == 0x80;
            cp = (cp << 6) | (b & 0x3fu);
        }
        // The smallest code point that needs this length. A lower one is an overlong form: e0 80
        // af decodes to 0x2f, below 0x800, and is refused. The next line also refuses surrogates,
        // values above U+10FFFF and the C1 controls.
        const uint32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        whole = whole && cp >= least && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff) && cp > 0x9f;
        if (!whole) {
            // Only the first byte is escaped and passed over. The following ones are looked at
            // afresh, so a valid character right after a broken one is kept.
            escape(c);
            ++i;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

bool parseFrameSize(const std::string& text, int& widthPx, int& heightPx) {
    // Splits at the first x of either case: "800x600" gives "800" and "600". A second x ends up in
    // the height part, where parseWholeNumber() refuses it. The outputs are written only when both
    // sides are good.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const std::string_view all(text);
    const std::optional<uint64_t> w = parseWholeNumber(all.substr(0, x), kMinFrameSidePx, kMaxFrameSidePx);
    const std::optional<uint64_t> h = parseWholeNumber(all.substr(x + 1), kMinFrameSidePx, kMaxFrameSidePx);
    if (!w || !h) return false;
    widthPx = static_cast<int>(*w);
    heightPx = static_cast<int>(*h);
    return true;
}

// ---- EventList ----

EventList::EventList(const std::vector<ScriptEvent>& events) {
    for (const ScriptEvent& e : events) push_back(e);
}

// Stores just the fields that the event's kind uses; others are dropped and do not come back from
// operator[]. A new kind needs a case here, in operator[], in formatEvent() and in
// deliverScripted().
void EventList::push_back(const ScriptEvent& e) {
    Packed p;
    p.tick = e.tick;
    p.kind = small(e.kind);
    switch (e.kind) {
        case ScriptEvent::Kind::Touch:
            p.code = small(e.phase);
            p.touchId = e.touchId;
            p.a = floatBits(e.at.x);
            p.b = floatBits(e.at.y);
            break;
        case ScriptEvent::Kind::Pointer:
            p.a = floatBits(e.at.x);
            p.b = floatBits(e.at.y);
            break;
        case ScriptEvent::Kind::Key:
            p.code = small(e.key);
            p.pressed = e.pressed ? 1 : 0;
            break;
        case ScriptEvent::Kind::Axis:
            p.code = small(e.axis);
            p.a = floatBits(e.value);
            break;
        case ScriptEvent::Kind::Button:
            p.code = small(e.button);
            p.pressed = e.pressed ? 1 : 0;
            break;
        case ScriptEvent::Kind::Text:
            ENG_ASSERT(texts_.size() + e.text.size() <= std::numeric_limits<uint32_t>::max(),
                       "the texts of an event list outgrow 4 GiB");
            // All texts lie end to end in texts_, and the event keeps its offset in a and its
            // length in b. "Ann" followed by "Bo" gives 0 and 3, then 3 and 2. The assertion above
            // keeps both within 32 bits.
            p.a = static_cast<uint32_t>(texts_.size());
            p.b = static_cast<uint32_t>(e.text.size());
            texts_ += e.text;
            break;
        case ScriptEvent::Kind::Resize:
            p.a = static_cast<uint32_t>(e.widthPx);
            p.b = static_cast<uint32_t>(e.heightPx);
            break;
        case ScriptEvent::Kind::Back:
        case ScriptEvent::Kind::TextDelete:
        case ScriptEvent::Kind::TextReturn:
            break;
    }
    packed_.push_back(p);
}

void EventList::pop_back() {
    ENG_ASSERT(!packed_.empty(), "pop_back of an empty event list");
    const Packed& p = packed_.back();
    // The last text event owns the tail of texts_, since texts are only ever appended, so cutting
    // at its offset removes exactly its bytes. This has to come before packed_.pop_back(), which
    // ends the life of what p refers to.
    if (static_cast<ScriptEvent::Kind>(p.kind) == ScriptEvent::Kind::Text) texts_.resize(p.a);
    packed_.pop_back();
}

void EventList::clear() {
    packed_.clear();
    texts_.clear();
}

// Unpacks the event into a new value, so changing the result does not change the list. The index
// is not checked; it must be below size().
ScriptEvent EventList::operator[](size_t i) const {
    const Packed& p = packed_[i];
    ScriptEvent e;
    e.tick = p.tick;
    e.kind = static_cast<ScriptEvent::Kind>(p.kind);
    switch (e.kind) {
        case ScriptEvent::Kind::Touch:
            e.phase = static_cast<TouchPhase>(p.code);
            e.touchId = p.touchId;
            e.at = {bitsFloat(p.a), bitsFloat(p.b)};
            break;
        case ScriptEvent::Kind::Pointer:
            e.at = {bitsFloat(p.a), bitsFloat(p.b)};
            break;
        case ScriptEvent::Kind::Key:
            e.key = static_cast<eng::KeyCode>(p.code);
            e.pressed = p.pressed != 0;
            break;
        case ScriptEvent::Kind::Axis:
            e.axis = static_cast<eng::GamepadAxis>(p.code);
            e.value = bitsFloat(p.a);
            break;
        case ScriptEvent::Kind::Button:
            e.button = static_cast<eng::GamepadButton>(p.code);
            e.pressed = p.pressed != 0;
            break;
        case ScriptEvent::Kind::Text:
            // a is the offset into texts_ and b the length, as push_back() stored them.
            e.text.assign(texts_, p.a, p.b);
            break;
        case ScriptEvent::Kind::Resize:
            e.widthPx = static_cast<int>(p.a);
            e.heightPx = static_cast<int>(p.b);
            break;
        case ScriptEvent::Kind::Back:
        case ScriptEvent::Kind::TextDelete:
        case ScriptEvent::Kind::TextReturn:
            break;
    }
    return e;
}

// Unpacks the whole list, so each event takes the full size of a ScriptEvent again. The loops in
// this code that only walk a long list index it instead.
std::vector<ScriptEvent> EventList::toVector() const {
    std::vector<ScriptEvent> out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
    return out;
}

// ---- ScriptReader ----

struct ScriptReader::State {
    // Counts each line as it is taken up, blank and comment lines too, so it is 1 while the first
    // line is read.
    int lineNo = 0;
    // The tick of the last accepted event line; a later line may repeat it but not go below it.
    uint64_t lastTick = 0;
    std::set<int> down;  // touches in progress, so that a move or an up without a down is caught
    // Set by the first line that starts with a tick number. From then on settings are refused.
    bool anyEvent = false;
};

ScriptReader::ScriptReader() : state_(std::make_unique<State>()) {}
// Defined here, where State is complete, because the owning pointer needs the full type to delete
// it.
ScriptReader::~ScriptReader() = default;

// Drops what was read so far, so that a caller never sees half a script, and returns false so that
// callers can write `return fail(...)`. A non-empty error_ is what marks the reader as failed, so
// the message must not be empty.
bool ScriptReader::fail(std::string message) {
    events_.clear();
    settings_ = ScriptSettings{};
    partial_.clear();
    partial_.shrink_to_fit();
    error_ = std::move(message);
    errorLine_ = state_->lineNo;
    return false;
}

// A piece may end anywhere, even inside a word: "5 ta" waits in partial_ until "p 1 2" and a
// newline arrive, and the line is then read as "5 tap 1 2". Returns false from the first error on.
// After finish() further pieces are ignored.
bool ScriptReader::feed(std::string_view piece) {
    if (!error_.empty() || finished_) return error_.empty();
    while (!piece.empty()) {
        const size_t nl = piece.find('\n');
        if (nl == std::string_view::npos) {
            partial_.append(piece);
            break;
        }
        bool ok = false;
        // A line that lies wholly inside the piece is read in place; only one that began in an
        // earlier piece has to be joined up.
        if (partial_.empty()) {
            ok = line(piece.substr(0, nl));
        } else {
            partial_.append(piece.substr(0, nl));
            const std::string whole = std::move(partial_);
            // A moved-from string has no promised content, so it is emptied explicitly before the
            // next line collects in it.
            partial_.clear();
            ok = line(whole);
        }
        if (!ok) return false;
        piece.remove_prefix(nl + 1);
    }
    return true;
}

// Reads a last line that has no newline, then makes the checks that need the whole script. Calling
// it again gives the same answer without reading anything twice.
bool ScriptReader::finish() {
    if (!error_.empty()) return false;
    if (finished_) return true;
    finished_ = true;
    if (!partial_.empty()) {
        const std::string last = std::move(partial_);
        partial_.clear();
        if (!line(last)) return false;
    }
    // Checked only at the end because settings may come in either order: "level 3" may stand above
    // "start challenge".
    if (settings_.level && settings_.start != "challenge") {
        // Points the error at the line that set the level. It must be looked up before fail(),
        // which resets settings_ and the line numbers in it.
        state_->lineNo = settings_.lineOf["level"];
        return fail("'level' needs 'start challenge'");
    }
    return true;
}

bool ScriptReader::line(std::string_view text) {
    State& st = *state_;
    ++st.lineNo;
    // Lets files with CRLF line ends through; only one carriage return is taken off.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.find('\0') != std::string_view::npos) return fail("a NUL byte in the line");
    // A quoted text may hold '#': the comment starts at the first '#' outside quotes.
    std::string quoted;
    bool hasQuoted = false;
    {
        const size_t q = text.find('"');
        const size_t hash = text.find('#');
        // Quotes count only if they open before the first '#', so a quote inside a comment is
        // ignored. In 3 text "a#b" # note, the text is a#b, the rest after it is cut to a single
        // space, and the words are then split from what stands before the quote.
        if (q != std::string_view::npos && (hash == std::string_view::npos || q < hash)) {
            std::string err;
            size_t end = 0;
            if (!unquote(text, q, quoted, end, err)) return fail(err);
            hasQuoted = true;
            std::string_view rest = text.substr(end);
            const size_t h = rest.find('#');
            if (h != std::string_view::npos) rest = rest.substr(0, h);
            if (rest.find_first_not_of(" \t") != std::string_view::npos)
                return fail("unexpected text after the closing quote");
            text = text.substr(0, q);
        } else if (hash != std::string_view::npos) {
            text = text.substr(0, hash);
        }
    }
    std::vector<std::string> w;
    for (size_t at = text.find_first_not_of(kSpaces); at != std::string_view::npos;
         at = text.find_first_not_of(kSpaces, at)) {
        // find_first_of() gives npos for the last word, and min() turns that into the end of the
        // line. The next search then starts at the end, finds nothing and ends the loop.
        const size_t stop = std::min(text.find_first_of(kSpaces, at), text.size());
        w.emplace_back(text.substr(at, stop - at));
        at = stop;
    }
    // Blank and comment-only lines are fine, but a quoted text alone has no tick to belong to.
    if (w.empty()) {
        if (hasQuoted) return fail("expected a tick number first");
        return true;
    }

    if (isSettingName(w[0])) {
        if (st.anyEvent) return fail("the setting '" + w[0] + "' comes after an event (settings come first)");
        if (hasQuoted) return fail("'" + w[0] + "' takes no quoted text");
        // lineOf gets an entry only once a value has been accepted. It serves this check for
        // duplicates as well as the error in finish().
        if (auto first = settings_.lineOf.find(w[0]); first != settings_.lineOf.end())
            return fail("'" + w[0] + "' is set twice (first on line " + std::to_string(first->second) + ")");
        if (std::string err = readSetting(w, settings_); !err.empty()) return fail(err);
        settings_.lineOf[w[0]] = st.lineNo;
        return true;
    }
    ScriptEvent e;
    if (const std::optional<uint64_t> tick =
            parseWholeNumber(w[0], 0, std::numeric_limits<uint64_t>::max())) {
        e.tick = *tick;
    } else {
        // Before the first event the line could also have been meant as a setting, so the message
        // lists those too.
        if (!st.anyEvent) {
            return fail("expected a tick number or a setting (" + std::string(kSettingNames) +
                        ") first, got " + shown(w[0]));
        }
        return fail("expected a tick number first, got " + shown(w[0]));
    }
    st.anyEvent = true;
    // Equal ticks are allowed: several events may share a tick, and they keep the order of their
    // lines.
    if (e.tick < st.lastTick) {
        return fail("tick " + w[0] + " comes after tick " + std::to_string(st.lastTick) +
                    " (ticks never go back)");
    }
    if (w.size() < 2) return fail("expected an event after the tick");
    const std::string& what = w[1];
    if (hasQuoted && what != "text") return fail(shown(what) + " takes no quoted text");
    // n leaves out the tick and the event's name: "5 down 0 10 20" has five words, so args(3)
    // holds. coords and pair read w[i] and w[i + 1] unchecked, so args() must come first.
    auto args = [&](size_t n) { return w.size() == n + 2; };
    auto takes = [&](const char* usage) { return fail("'" + what + "' takes " + usage); };
    auto coords = [&](size_t i, eng::Vec2& at) {
        float x = 0.f, y = 0.f;
        if (!parseFloat(w[i], x) || !parseFloat(w[i + 1], y)) return false;
        at = {x, y};
        return true;
    };
    auto pair = [&](size_t i) { return shown(w[i] + " " + w[i + 1]); };
    if (what == "down" || what == "move" || what == "up" || what == "cancel") {
        if (!args(3)) return takes("<id> <x> <y>");
        e.kind = ScriptEvent::Kind::Touch;
        e.phase = what == "down"   ? TouchPhase::Began
                  : what == "move" ? TouchPhase::Moved
                  : what == "up"   ? TouchPhase::Ended
                                   : TouchPhase::Cancelled;
        if (!parseInt(w[2], e.touchId))
            return fail("touch id " + shown(w[2]) + " is not a whole number >= 0");
        if (!coords(3, e.at)) return fail("touch position " + pair(3) + " is not two numbers");
        if (e.phase == TouchPhase::Began) {
            // insert() reports false when the id is already there, which catches a second down. A
            // move leaves the id in the set, while up and cancel take it out, after which the same
            // id may go down again.
            if (!st.down.insert(e.touchId).second) return fail("touch " + w[2] + " is already down");
        } else if (!st.down.count(e.touchId)) {
            return fail("touch " + w[2] + " is not down");
        } else if (e.phase != TouchPhase::Moved) {
            st.down.erase(e.touchId);
        }
        events_.push_back(e);
    } else if (what == "tap") {
        // Shorthand for a down and an up of touch 0 in the same tick at the same place. It is
        // stored as those two events, so a script written back shows down and up lines instead of
        // a tap. Nothing enters st.down, because the touch is over when the line ends.
        if (!args(2)) return takes("<x> <y>");
        if (st.down.count(0)) return fail("tap uses touch 0, which is already down");
        e.kind = ScriptEvent::Kind::Touch;
        if (!coords(2, e.at)) return fail("tap position " + pair(2) + " is not two numbers");
        e.phase = TouchPhase::Began;
        events_.push_back(e);
        e.phase = TouchPhase::Ended;
        events_.push_back(e);
    } else if (what == "key") {
        if (!args(2)) return takes("<name> down|up");
        e.kind = ScriptEvent::Kind::Key;
        if (!eng::keyCodeFromName(w[2], e.key)) return fail("unknown key " + shown(w[2]));
        if (!parseUpDown(w[3], e.pressed)) return fail("expected down or up, got " + shown(w[3]));
        events_.push_back(e);
    } else if (what == "back") {
        if (!args(0)) return takes("nothing");
        e.kind = ScriptEvent::Kind::Back;
        events_.push_back(e);
    } else if (what == "axis") {
        if (!args(2)) return takes("<name> <value>");
        e.kind = ScriptEvent::Kind::Axis;
        if (!eng::gamepadAxisFromName(w[2], e.axis)) return fail("unknown axis " + shown(w[2]));
        // The parse must come first: it sets the value and refuses NaN, which would pass both
        // range comparisons.
        if (!parseFloat(w[3], e.value) || e.value < -1.f || e.value > 1.f) {
            return fail("axis value " + shown(w[3]) + " is not a number from -1 to 1");
        }
        events_.push_back(e);
    } else if (what == "button") {
        if (!args(2)) return takes("<name> down|up");
        e.kind = ScriptEvent::Kind::Button;
        if (!eng::gamepadButtonFromName(w[2], e.button)) return fail("unknown button " + shown(w[2]));
        if (!parseUpDown(w[3], e.pressed)) return fail("expected down or up, got " + shown(w[3]));
        events_.push_back(e);
    } else if (what == "pointer") {
        if (!args(2)) return takes("<x> <y>");
        e.kind = ScriptEvent::Kind::Pointer;
        if (!coords(2, e.at)) return fail("pointer position " + pair(2) + " is not two numbers");
        events_.push_back(e);
    } else if (what == "text") {
        // The quoted part was cut off before the words were split, so only the tick and "text" may
        // be left. An empty pair of quotes is accepted and gives an empty text.
        if (!hasQuoted || w.size() != 2) return fail("'text' takes one quoted text, e.g. 3 text \"Ann\"");
        e.kind = ScriptEvent::Kind::Text;
        e.text = std::move(quoted);
        events_.push_back(e);
    } else if (what == "resize") {
        if (!args(2)) return takes("<width> <height>");
        e.kind = ScriptEvent::Kind::Resize;
        // The same limits as the 'frame' setting, so a script cannot resize to a size it could not
        // start with.
        const std::optional<uint64_t> width = parseWholeNumber(w[2], kMinFrameSidePx, kMaxFrameSidePx);
        const std::optional<uint64_t> height = parseWholeNumber(w[3], kMinFrameSidePx, kMaxFrameSidePx);
        if (!width || !height) {
            return fail("resize " + pair(2) + " is not two whole numbers of pixels from " +
                        std::to_string(kMinFrameSidePx) + " to " + std::to_string(kMaxFrameSidePx));
        }
        e.widthPx = static_cast<int>(*width);
        e.heightPx = static_cast<int>(*height);
        events_.push_back(e);
    } else if (what == "delete" || what == "return") {
        if (!args(0)) return takes("nothing");
        e.kind = what == "delete" ? ScriptEvent::Kind::TextDelete : ScriptEvent::Kind::TextReturn;
        events_.push_back(e);
    } else {
        return fail("unknown event " + shown(what));
    }
    st.lastTick = e.tick;
    return true;
}

ParsedScript parseScript(const std::string& text) {
    ScriptReader reader;
    ParsedScript out;
    // The && keeps finish() from running after a failed feed(). On failure only the error and its
    // line are filled in; settings and events stay as ParsedScript starts them.
    if (reader.feed(text) && reader.finish()) {
        out.settings = reader.settings();
        out.events = reader.events().toVector();
    } else {
        out.error = reader.error();
        out.errorLine = reader.errorLine();
    }
    return out;
}

LoadedScript loadScriptFile(const std::string& path, uint64_t maxBytes) {
    LoadedScript out;
    // Opened without waiting (a pipe with no writer would block the open itself), then looked at
    // through the descriptor, so that what is checked is what is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return out;
    }
    // Closes the descriptor on each way out below. The error texts are built from errno before
    // that, so close() cannot change what they say.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.error = S_ISDIR(st.st_mode)    ? "is a folder, not a script file"
                    : S_ISFIFO(st.st_mode) ? "is a pipe, not a script file"
                    : S_ISSOCK(st.st_mode) ? "is a socket, not a script file"
                                           : "is a device, not a script file";
        return out;
    }
    const auto tooLarge = [&] {
        out.error = "is larger than a script may be (" + std::to_string(maxBytes) + " bytes at most)";
        return out;
    };
    // Turns an oversized file away before reading it. The count in the loop below is still needed,
    // because the size is only what it was at this moment.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge();
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was wanted for the open alone, so it is taken off again before the reads.
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    ScriptReader reader;
    std::vector<char> block(64 * 1024);
    uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0) {
            // A signal interrupted the read before it got any data, which is no error; the read is
            // simply repeated.
            if (errno == EINTR) continue;
            out.error = std::string("cannot be read (") + std::strerror(errno) + ")";
            return out;
        }
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
        if (total > maxBytes) return tooLarge();  // it grew while being read
        // Stops reading at the first bad line. finish() then returns false at once, and the error
        // is reported in the one place below.
        if (!reader.feed(std::string_view(block.data(), static_cast<size_t>(got)))) break;
    }
    if (!reader.finish()) {
        out.error = reader.error();
        // Only errors in the script's text carry a line; failures to open or read leave errorLine
        // as it was.
        out.errorLine = reader.errorLine();
        return out;
    }
    out.settings = reader.settings();
    out.events = reader.takeEvents();
    return out;
}

// Writes one event in the form ScriptReader::line() reads, without a newline.
// RecordingEvents::record() also uses the length of this text to count bytes, so what is counted
// and what writeTo() writes stay equal.
std::string formatEvent(const ScriptEvent& e) {
    std::string s = std::to_string(e.tick) + " ";
    switch (e.kind) {
        case ScriptEvent::Kind::Touch:
            return s + phaseWord(e.phase) + " " + std::to_string(e.touchId) + " " + num(e.at.x) + " " +
                   num(e.at.y);
        case ScriptEvent::Kind::Key:
            return s + "key " + eng::keyCodeName(e.key) + (e.pressed ? " down" : " up");
        case ScriptEvent::Kind::Back:
            return s + "back";
        case ScriptEvent::Kind::Axis:
            return s + "axis " + eng::gamepadAxisName(e.axis) + " " + num(e.value);
        case ScriptEvent::Kind::Button:
            return s + "button " + eng::gamepadButtonName(e.button) + (e.pressed ? " down" : " up");
        case ScriptEvent::Kind::Pointer:
            return s + "pointer " + num(e.at.x) + " " + num(e.at.y);
        case ScriptEvent::Kind::Text:
            return s + "text " + quote(e.text);
        case ScriptEvent::Kind::TextDelete:
            return s + "delete";
        case ScriptEvent::Kind::TextReturn:
            return s + "return";
        case ScriptEvent::Kind::Resize:
            return s + "resize " + std::to_string(e.widthPx) + " " + std::to_string(e.heightPx);
    }
    return s;
}

// Writes only the settings that are present, each on its own line and ready to stand above the
// events, where the reader wants them. The frame needs both sides, as it is one value such as
// 800x600.
std::string formatSettings(const ScriptSettings& s) {
    std::string out;
    if (s.seed) out += "seed " + std::to_string(*s.seed) + "\n";
    if (s.start) out += "start " + *s.start + "\n";
    if (s.level) out += "level " + std::to_string(*s.level) + "\n";
    if (s.frameWidthPx && s.frameHeightPx)
        out += "frame " + std::to_string(*s.frameWidthPx) + "x" + std::to_string(*s.frameHeightPx) + "\n";
    if (s.lang) out += "lang " + *s.lang + "\n";
    if (s.mouseSteer) out += std::string("mouse-steer ") + (*s.mouseSteer ? "on" : "off") + "\n";
    if (s.ticks) out += "ticks " + std::to_string(*s.ticks) + "\n";
    return out;
}

namespace {

std::string commentLines(const std::string& comment) {
    std::string out;
    std::istringstream header(comment);
    // Each line gets its own '#', or the second line of a longer comment would be read as a
    // setting or an event. An empty comment gives no line at all.
    for (std::string line; std::getline(header, line);) out += "# " + line + "\n";
    return out;
}

}  // namespace

std::string formatScript(const std::string& comment, const ScriptSettings& settings,
                         const std::vector<ScriptEvent>& events) {
    std::string out = commentLines(comment) + formatSettings(settings);
    for (const ScriptEvent& e : events) out += formatEvent(e) + "\n";
    return out;
}

// Same output as the overload above, but it unpacks one event at a time instead of needing a
// vector of them all.
std::string formatScript(const std::string& comment, const ScriptSettings& settings,
                         const EventList& events) {
    std::string out = commentLines(comment) + formatSettings(settings);
    for (size_t i = 0; i < events.size(); ++i) out += formatEvent(events[i]) + "\n";
    return out;
}

bool RecordingEvents::writeTo(const std::string& path, const std::string& headerComment,
                              const ScriptSettings& settings) const {
    const std::string header = commentLines(headerComment) + formatSettings(settings);
    // The header is not part of the bytes that record() counts, so its room is checked separately
    // here. This comes before the file is opened, because opening with trunc empties a file that
    // is already there.
    ENG_ASSERT(header.size() <= kHeaderBytes, "a recording's comment and settings outgrow their room");
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        eng::logError("record: cannot write %s", printable(path).c_str());
        return false;
    }
    // Line by line: a long recording is never a second time in memory as one text.
    f << header;
    // The stream is tested on each round, so a failed write, such as on a full disk, ends the loop
    // early.
    for (size_t i = 0; i < recorded_.size() && f; ++i) f << formatEvent(recorded_[i]) << '\n';
    // Output may still sit in the stream's buffer. Flushing brings a late failure out before the
    // test below; the destructor would hide it.
    f.flush();
    if (!f) {
        eng::logError("record: writing %s failed", printable(path).c_str());
        return false;
    }
    return true;
}

// Stamps the event with the director's current tick, replacing the one it came with, so a scripted
// event is recorded at the tick it was really delivered. Once stoppedAt_ is set nothing more is
// taken, even a short event that would still fit, so that the recording has no gap.
void RecordingEvents::record(ScriptEvent e) {
    if (!recording_ || stoppedAt_) return;
    e.tick = eng::Director::getInstance()->getTickCount();
    // The extra byte is the newline writeTo() adds: "12 back" is 7 characters and counts as 8.
    const uint64_t bytes = formatEvent(e).size() + 1;
    if (bytes_ + bytes <= eventBytes_) {
        bytes_ += bytes;
        recorded_.push_back(e);
        return;
    }
    // Full: the recording ends before this tick, so that a replay ends where the recording does
    // with every tick before it whole.
    stoppedAt_ = e.tick;
    // Takes back the events of the tick that did not fit. With a limit of 20 bytes and two "12
    // back" lines stored, a third makes 24, so both go, bytes_ returns to 0 and the recording ends
    // before tick 12. The stored floats are exact, so the text formatted here is as long as the
    // one counted before.
    while (!recorded_.empty() && recorded_.tickAt(recorded_.size() - 1) == e.tick) {
        bytes_ -= formatEvent(recorded_.back()).size() + 1;
        recorded_.pop_back();
    }
    eng::logWarning(
        "record: the recording is full (its events may take %llu bytes, so that the file stays "
        "one a script can be); it ends before tick %llu",
        static_cast<unsigned long long>(eventBytes_), static_cast<unsigned long long>(e.tick));
}

// The single path for live and scripted input. The event is recorded before a hook or blocked()
// can stop it, since a replay comes through here again and meets the same checks. The calls name
// DirectorEvents explicitly: going through the overrides of this class would lead back here
// without end.
void RecordingEvents::deliverScripted(const ScriptEvent& e) {
    record(e);
    switch (e.kind) {
        case ScriptEvent::Kind::Touch:
            touchInDesign(e.phase, e.touchId, e.at);
            break;
        case ScriptEvent::Kind::Key:
            // The hook is asked first and only about presses. If it takes one, the press goes no
            // further; the release still goes on to DirectorEvents.
            if (e.pressed && takesPress_ && takesPress_(e)) break;
            // While input is blocked presses are dropped but releases pass, so a key held down
            // when the block began does not stay pressed for the game.
            if (!(e.pressed && blocked())) DirectorEvents::key(e.key, e.pressed);
            break;
        case ScriptEvent::Kind::Back:
            // The back key has its own hook and is not held back by blocked() here.
            if (!(takesBackKey_ && takesBackKey_())) DirectorEvents::backKey();
            break;
        case ScriptEvent::Kind::Axis:
            DirectorEvents::gamepadAxis(e.axis, e.value);
            break;
        case ScriptEvent::Kind::Button:
            // Same rules as for keys: the hook first, then blocked(), and releases always pass.
            if (e.pressed && takesPress_ && takesPress_(e)) break;
            if (!(e.pressed && blocked())) DirectorEvents::gamepadButton(e.button, e.pressed);
            break;
        case ScriptEvent::Kind::Pointer:
            pointerInDesign(e.at);
            break;
        case ScriptEvent::Kind::Text:
            // Typed text has no release to let through, so it is dropped whole while input is
            // blocked, as are delete and return.
            if (!blocked()) DirectorEvents::textTyped(e.text);
            break;
        case ScriptEvent::Kind::TextDelete:
            if (!blocked()) DirectorEvents::textDeleteBackward();
            break;
        case ScriptEvent::Kind::TextReturn:
            if (!blocked()) DirectorEvents::textReturn();
            break;
        case ScriptEvent::Kind::Resize:
            // Exactly what a window's resize does.
            DirectorEvents::frameResized(e.widthPx, e.heightPx);
            break;
    }
}

// Turns live input into a ScriptEvent and hands it to deliverScripted(), as the overrides below do
// too. The position is converted to design coordinates first, because scripts hold those and not
// pixels. The tick is left unset; record() fills it in.
void RecordingEvents::touch(TouchPhase phase, int id, eng::Vec2 pixel) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Touch;
    e.phase = phase;
    e.touchId = id;
    e.at = pixelToDesign(pixel);
    deliverScripted(e);
}

void RecordingEvents::pointerMoved(eng::Vec2 pixel) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Pointer;
    e.at = pixelToDesign(pixel);
    deliverScripted(e);
}

void RecordingEvents::key(eng::KeyCode key, bool pressed) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Key;
    e.key = key;
    e.pressed = pressed;
    deliverScripted(e);
}

void RecordingEvents::backKey() {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Back;
    deliverScripted(e);
}

// The value is recorded as it comes, in the shortest form that reads back to the same float.
void RecordingEvents::gamepadAxis(eng::GamepadAxis axis, float value) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Axis;
    e.axis = axis;
    e.value = value;
    deliverScripted(e);
}

void RecordingEvents::gamepadButton(eng::GamepadButton button, bool pressed) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Button;
    e.button = button;
    e.pressed = pressed;
    deliverScripted(e);
}

}  // namespace app

namespace app {

// The bytes are kept as they are; quote() escapes what a script line cannot hold when the
// recording is written.
void RecordingEvents::textTyped(const std::string& utf8) {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Text;
    e.text = utf8;
    deliverScripted(e);
}

void RecordingEvents::textDeleteBackward() {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::TextDelete;
    deliverScripted(e);
}

void RecordingEvents::textReturn() {
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::TextReturn;
    deliverScripted(e);
}

void RecordingEvents::frameResized(int widthPx, int heightPx) {
    // A report of the size the frame already has is neither recorded nor passed on. A Resize from
    // a script skips this test, because deliverScripted() calls the DirectorEvents version
    // directly.
    const eng::Size now = eng::Director::getInstance()->getFrameSize();
    if (static_cast<float>(widthPx) == now.width && static_cast<float>(heightPx) == now.height) return;
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Resize;
    e.widthPx = widthPx;
    e.heightPx = heightPx;
    deliverScripted(e);
}

}  // namespace app
