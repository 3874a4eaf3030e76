#include "app/InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "data/LevelDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace app {

using eng::TouchPhase;

namespace {

bool parseTick(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return true;
}

bool parseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::atoi(s.c_str());
    return true;
}

// A whole number that fits 64 bits (a seed may be any of them).
bool parseUint64(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    out = v;
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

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

std::string num(float v) {
    // %.9g gives back the very same float when read with strtof: recordings replay bit for bit.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the quoted text that starts at line[open]; `end` is just past the closing quote.
bool unquote(const std::string& line, size_t open, std::string& out, size_t& end, std::string& err) {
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
                int hi = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
                int lo = i + 2 < line.size() ? hexDigit(line[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    err = "\\x needs two hex digits";
                    return false;
                }
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                break;
            }
            default:
                err = std::string("unknown escape \\") + line[i];
                return false;
        }
    }
    err = "the quoted text has no closing quote";
    return false;
}

std::string quote(const std::string& bytes) {
    std::string q = "\"";
    for (const char byte : bytes) {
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

constexpr const char* kStarts[] = {"menu", "demo", "time", "infinite", "challenge"};
constexpr const char* kSettingNames = "seed, start, level, frame, lang, mouse-steer, ticks";

bool isSettingName(const std::string& w) {
    return w == "seed" || w == "start" || w == "level" || w == "frame" || w == "lang" || w == "mouse-steer" ||
           w == "ticks";
}

// Reads one setting line into `s`; the error, or empty.
std::string readSetting(const std::vector<std::string>& w, ScriptSettings& s) {
    const std::string& name = w[0];
    if (w.size() != 2) return "'" + name + "' takes one value";
    const std::string& v = w[1];
    if (name == "seed") {
        uint64_t seed = 0;
        if (!parseUint64(v, seed)) return "seed '" + v + "' is not a whole number of 64 bits";
        s.seed = seed;
    } else if (name == "start") {
        bool known = false;
        for (const char* k : kStarts) known = known || v == k;
        if (!known) return "start '" + v + "' is not one of menu, demo, time, infinite, challenge";
        s.start = v;
    } else if (name == "level") {
        int level = 0;
        if (!parseInt(v, level) || level < 1 || level > LevelDataManager::kLastLevel)
            return "level '" + v + "' is not a level from 1 to " +
                   std::to_string(LevelDataManager::kLastLevel);
        s.level = level;
    } else if (name == "frame") {
        int fw = 0, fh = 0;
        if (!parseFrameSize(v, fw, fh)) {
            return "frame '" + v + "' is not WxH in pixels, each from " + std::to_string(kMinFrameSidePx) +
                   " to " + std::to_string(kMaxFrameSidePx);
        }
        s.frameWidthPx = fw;
        s.frameHeightPx = fh;
    } else if (name == "lang") {
        if (v != "zh" && v != "en") return "lang '" + v + "' is not zh or en";
        s.lang = v;
    } else if (name == "mouse-steer") {
        if (v != "on" && v != "off") return "mouse-steer '" + v + "' is not on or off";
        s.mouseSteer = v == "on";
    } else if (name == "ticks") {
        uint64_t ticks = 0;
        if (!parseTick(v, ticks) || ticks == 0) return "ticks '" + v + "' is not a whole number above 0";
        s.ticks = ticks;
    }
    return {};
}

}  // namespace

bool parseFrameSize(const std::string& text, int& widthPx, int& heightPx) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
    if (w < kMinFrameSidePx || h < kMinFrameSidePx || w > kMaxFrameSidePx || h > kMaxFrameSidePx)
        return false;
    widthPx = w;
    heightPx = h;
    return true;
}

ParsedScript parseScript(const std::string& text) {
    ParsedScript out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    uint64_t lastTick = 0;
    std::set<int> down;  // touches in progress, so that a move or an up without a down is caught
    bool anyEvent = false;
    auto fail = [&](const std::string& msg) {
        out.events.clear();
        out.settings = ScriptSettings{};
        out.error = msg;
        out.errorLine = lineNo;
        return out;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) return fail("a NUL byte in the line");
        // A quoted text may hold '#': the comment starts at the first '#' outside quotes.
        std::string quoted;
        bool hasQuoted = false;
        {
            size_t q = line.find('"');
            size_t hash = line.find('#');
            if (q != std::string::npos && (hash == std::string::npos || q < hash)) {
                std::string err;
                size_t end = 0;
                if (!unquote(line, q, quoted, end, err)) return fail(err);
                hasQuoted = true;
                std::string rest = line.substr(end);
                size_t h = rest.find('#');
                if (h != std::string::npos) rest.erase(h);
                if (rest.find_first_not_of(" \t") != std::string::npos)
                    return fail("unexpected text after the closing quote");
                line.erase(q);
            } else if (hash != std::string::npos) {
                line.erase(hash);
            }
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) {
            if (hasQuoted) return fail("expected a tick number first");
            continue;
        }

        if (isSettingName(w[0])) {
            if (anyEvent)
                return fail("the setting '" + w[0] + "' comes after an event (settings come first)");
            if (hasQuoted) return fail("'" + w[0] + "' takes no quoted text");
            if (auto first = out.settings.lineOf.find(w[0]); first != out.settings.lineOf.end())
                return fail("'" + w[0] + "' is set twice (first on line " + std::to_string(first->second) +
                            ")");
            if (std::string err = readSetting(w, out.settings); !err.empty()) return fail(err);
            out.settings.lineOf[w[0]] = lineNo;
            continue;
        }
        ScriptEvent e;
        if (!parseTick(w[0], e.tick)) {
            if (!anyEvent) {
                return fail("expected a tick number or a setting (" + std::string(kSettingNames) +
                            ") first, got '" + w[0] + "'");
            }
            return fail("expected a tick number first, got '" + w[0] + "'");
        }
        anyEvent = true;
        if (e.tick < lastTick) {
            return fail("tick " + w[0] + " comes after tick " + std::to_string(lastTick) +
                        " (ticks never go back)");
        }
        if (w.size() < 2) return fail("expected an event after the tick");
        const std::string& what = w[1];
        if (hasQuoted && what != "text") return fail("'" + what + "' takes no quoted text");
        auto args = [&](size_t n, const char* usage) -> bool {
            if (w.size() == n + 2) return true;
            out.error = std::string("'") + what + "' takes " + usage;
            return false;
        };
        auto coords = [&](size_t i, eng::Vec2& at) {
            float x = 0.f, y = 0.f;
            if (!parseFloat(w[i], x) || !parseFloat(w[i + 1], y)) return false;
            at = {x, y};
            return true;
        };
        if (what == "down" || what == "move" || what == "up" || what == "cancel") {
            if (!args(3, "<id> <x> <y>")) return fail(out.error);
            e.kind = ScriptEvent::Kind::Touch;
            e.phase = what == "down"   ? TouchPhase::Began
                      : what == "move" ? TouchPhase::Moved
                      : what == "up"   ? TouchPhase::Ended
                                       : TouchPhase::Cancelled;
            if (!parseInt(w[2], e.touchId)) return fail("touch id '" + w[2] + "' is not a whole number >= 0");
            if (!coords(3, e.at))
                return fail("touch position '" + w[3] + " " + w[4] + "' is not two numbers");
            if (e.phase == TouchPhase::Began) {
                if (!down.insert(e.touchId).second) return fail("touch " + w[2] + " is already down");
            } else if (!down.count(e.touchId)) {
                return fail("touch " + w[2] + " is not down");
            } else if (e.phase != TouchPhase::Moved) {
                down.erase(e.touchId);
            }
            out.events.push_back(e);
        } else if (what == "tap") {
            if (!args(2, "<x> <y>")) return fail(out.error);
            if (down.count(0)) return fail("tap uses touch 0, which is already down");
            e.kind = ScriptEvent::Kind::Touch;
            if (!coords(2, e.at)) return fail("tap position '" + w[2] + " " + w[3] + "' is not two numbers");
            e.phase = TouchPhase::Began;
            out.events.push_back(e);
            e.phase = TouchPhase::Ended;
            out.events.push_back(e);
        } else if (what == "key") {
            if (!args(2, "<name> down|up")) return fail(out.error);
            e.kind = ScriptEvent::Kind::Key;
            if (!eng::keyCodeFromName(w[2], e.key)) return fail("unknown key '" + w[2] + "'");
            if (!parseUpDown(w[3], e.pressed)) return fail("expected down or up, got '" + w[3] + "'");
            out.events.push_back(e);
        } else if (what == "back") {
            if (!args(0, "nothing")) return fail(out.error);
            e.kind = ScriptEvent::Kind::Back;
            out.events.push_back(e);
        } else if (what == "axis") {
            if (!args(2, "<name> <value>")) return fail(out.error);
            e.kind = ScriptEvent::Kind::Axis;
            if (!eng::gamepadAxisFromName(w[2], e.axis)) return fail("unknown axis '" + w[2] + "'");
            if (!parseFloat(w[3], e.value) || e.value < -1.f || e.value > 1.f) {
                return fail("axis value '" + w[3] + "' is not a number from -1 to 1");
            }
            out.events.push_back(e);
        } else if (what == "button") {
            if (!args(2, "<name> down|up")) return fail(out.error);
            e.kind = ScriptEvent::Kind::Button;
            if (!eng::gamepadButtonFromName(w[2], e.button)) return fail("unknown button '" + w[2] + "'");
            if (!parseUpDown(w[3], e.pressed)) return fail("expected down or up, got '" + w[3] + "'");
            out.events.push_back(e);
        } else if (what == "pointer") {
            if (!args(2, "<x> <y>")) return fail(out.error);
            e.kind = ScriptEvent::Kind::Pointer;
            if (!coords(2, e.at))
                return fail("pointer position '" + w[2] + " " + w[3] + "' is not two numbers");
            out.events.push_back(e);
        } else if (what == "text") {
            if (!hasQuoted || w.size() != 2) return fail("'text' takes one quoted text, e.g. 3 text \"Ann\"");
            e.kind = ScriptEvent::Kind::Text;
            e.text = quoted;
            out.events.push_back(e);
        } else if (what == "resize") {
            if (!args(2, "<width> <height>")) return fail(out.error);
            e.kind = ScriptEvent::Kind::Resize;
            if (!parseInt(w[2], e.widthPx) || !parseInt(w[3], e.heightPx) || e.widthPx < kMinFrameSidePx ||
                e.heightPx < kMinFrameSidePx || e.widthPx > kMaxFrameSidePx || e.heightPx > kMaxFrameSidePx) {
                return fail("resize '" + w[2] + " " + w[3] + "' is not two whole numbers of pixels from " +
                            std::to_string(kMinFrameSidePx) + " to " + std::to_string(kMaxFrameSidePx));
            }
            out.events.push_back(e);
        } else if (what == "delete" || what == "return") {
            if (!args(0, "nothing")) return fail(out.error);
            e.kind = what == "delete" ? ScriptEvent::Kind::TextDelete : ScriptEvent::Kind::TextReturn;
            out.events.push_back(e);
        } else {
            return fail("unknown event '" + what + "'");
        }
        lastTick = e.tick;
    }
    if (out.settings.level && out.settings.start != "challenge") {
        lineNo = out.settings.lineOf["level"];
        return fail("'level' needs 'start challenge'");
    }
    return out;
}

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

std::string formatScript(const std::string& comment, const ScriptSettings& settings,
                         const std::vector<ScriptEvent>& events) {
    std::string out;
    std::istringstream header(comment);
    for (std::string line; std::getline(header, line);) out += "# " + line + "\n";
    out += formatSettings(settings);
    for (const ScriptEvent& e : events) out += formatEvent(e) + "\n";
    return out;
}

bool RecordingEvents::writeTo(const std::string& path, const std::string& headerComment,
                              const ScriptSettings& settings) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        eng::log("record: cannot write %s", path.c_str());
        return false;
    }
    f << formatScript(headerComment, settings, recorded_);
    f.flush();
    if (!f) {
        eng::log("record: writing %s failed", path.c_str());
        return false;
    }
    return true;
}

void RecordingEvents::record(ScriptEvent e) {
    if (!recording_) return;
    e.tick = eng::Director::getInstance()->getTickCount();
    recorded_.push_back(e);
}

void RecordingEvents::deliverScripted(const ScriptEvent& e) {
    record(e);
    switch (e.kind) {
        case ScriptEvent::Kind::Touch:
            touchInDesign(e.phase, e.touchId, e.at);
            break;
        case ScriptEvent::Kind::Key:
            if (e.pressed && takesPress_ && takesPress_(e)) break;
            if (!(e.pressed && blocked())) DirectorEvents::key(e.key, e.pressed);
            break;
        case ScriptEvent::Kind::Back:
            if (!(takesBackKey_ && takesBackKey_())) DirectorEvents::backKey();
            break;
        case ScriptEvent::Kind::Axis:
            DirectorEvents::gamepadAxis(e.axis, e.value);
            break;
        case ScriptEvent::Kind::Button:
            if (e.pressed && takesPress_ && takesPress_(e)) break;
            if (!(e.pressed && blocked())) DirectorEvents::gamepadButton(e.button, e.pressed);
            break;
        case ScriptEvent::Kind::Pointer:
            pointerInDesign(e.at);
            break;
        case ScriptEvent::Kind::Text:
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
    const eng::Size now = eng::Director::getInstance()->getFrameSize();
    if (static_cast<float>(widthPx) == now.width && static_cast<float>(heightPx) == now.height) return;
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Resize;
    e.widthPx = widthPx;
    e.heightPx = heightPx;
    deliverScripted(e);
}

}  // namespace app
