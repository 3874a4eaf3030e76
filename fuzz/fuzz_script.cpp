// Fuzzes the input-script reader and writer with the text of a script. It must never crash, and:
//  - a script it refuses is refused at a line of the text, in a message with nothing a terminal
//    would obey (no raw control characters);
//  - a script it takes, written back and read again, gives the same settings and the same events,
//    bit for bit, and writing that gives the very same text again;
//  - the text fed in pieces (as a file is read in blocks) gives what the whole text gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/InputScript.h"

namespace {

using app::ScriptEvent;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fputs(what, stderr);
        std::fputs("\n", stderr);
        __builtin_trap();
    }
}

bool sameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameEvent(const ScriptEvent& a, const ScriptEvent& b) {
    return a.tick == b.tick && a.kind == b.kind && a.phase == b.phase && a.touchId == b.touchId &&
           sameFloat(a.at.x, b.at.x) && sameFloat(a.at.y, b.at.y) && a.key == b.key && a.axis == b.axis &&
           sameFloat(a.value, b.value) && a.button == b.button && a.pressed == b.pressed &&
           a.text == b.text && a.widthPx == b.widthPx && a.heightPx == b.heightPx;
}

bool sameSettings(const app::ScriptSettings& a, const app::ScriptSettings& b) {
    if (a.lineOf.size() != b.lineOf.size()) return false;
    for (const auto& entry : a.lineOf) {
        if (!b.lineOf.count(entry.first)) return false;
    }
    return a.seed == b.seed && a.start == b.start && a.level == b.level && a.frameWidthPx == b.frameWidthPx &&
           a.frameHeightPx == b.frameHeightPx && a.lang == b.lang && a.mouseSteer == b.mouseSteer &&
           a.ticks == b.ticks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const app::ParsedScript first = app::parseScript(text);

    // In pieces: the size follows from the text, so that every input is read the same way each run.
    const size_t piece = 1 + (size * 7 + (size ? data[0] : 0)) % 13;
    app::ScriptReader reader;
    for (size_t at = 0; at < text.size(); at += piece) {
        if (!reader.feed(std::string_view(text).substr(at, piece))) break;
    }
    const bool readerOk = reader.finish();
    check(readerOk == first.error.empty(), "pieces and the whole disagree on whether the script is good");

    if (!first.error.empty()) {
        size_t lines = 1;
        for (const char c : text) lines += c == '\n';
        check(first.errorLine >= 1 && static_cast<size_t>(first.errorLine) <= lines,
              "the error's line is not in the text");
        check(first.events.empty() && first.settings.empty(), "a refused script left events or settings");
        check(app::printable(first.error) == first.error, "the message holds raw control characters");
        check(reader.error() == first.error && reader.errorLine() == first.errorLine,
              "pieces and the whole refuse differently");
        return 0;
    }
    check(sameSettings(reader.settings(), first.settings), "pieces and the whole read other settings");
    check(reader.events().size() == first.events.size(), "pieces and the whole read other events");
    for (size_t i = 0; i < first.events.size(); ++i)
        check(sameEvent(reader.events()[i], first.events[i]), "pieces and the whole read another event");

    const std::string written = app::formatScript("fuzzed", first.settings, first.events);
    const app::ParsedScript again = app::parseScript(written);
    check(again.error.empty(), "a script as written cannot be read back");
    check(sameSettings(again.settings, first.settings), "settings changed on the way through text");
    check(again.events.size() == first.events.size(), "events were lost or made on the way through text");
    for (size_t i = 0; i < first.events.size(); ++i)
        check(sameEvent(again.events[i], first.events[i]), "an event changed on the way through text");
    check(app::formatScript("fuzzed", again.settings, again.events) == written,
          "writing again gives other text");
    check(app::formatScript("fuzzed", again.settings, app::EventList(again.events)) == written,
          "the packed list writes other text");
    return 0;
}
