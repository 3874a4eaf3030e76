/*
 * Checks the text scripts that hold timed input: parseScript and ScriptReader turn text into
 * settings and events, formatEvent and formatScript turn them back into text, and ScriptPlayer
 * hands events to a sink as their ticks come due. RecordingEvents goes the other way, catching
 * live input with its tick and writing a file that loadScriptFile can read. The rules tested
 * throughout are that settings come before events, ticks never decrease, a touch must be down
 * before it moves or ends, and a failed read yields an error with its line and no events. Tests
 * that use the Director singleton destroy it at their end, so that frame size and tick count do
 * not carry over.
 */
#include "app/InputScript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "E2eSupport.h"
#include "engine/core/Director.h"

using app::ParsedScript;
using app::parseScript;
using app::ScriptEvent;

// Covers the touch, key, back, axis, button, pointer and resize lines; quoted text, delete and
// return have their own test further down. The input also mixes in a comment, a blank line, a
// trailing comment and a CRLF ending, none of which may produce an event or an error.
TEST(InputScript, ParsesEveryEventKind) {
    ParsedScript s = parseScript(
        "# a comment line\n"
        "\n"
        "0 down 2 10.5 -3   # trailing comment\r\n"
        "0 move 2 11 -2\n"
        "4 up 2 11 -2\n"
        "5 tap 568 320\n"
        "6 key left down\n"
        "7 key Space up\n"
        "8 back\n"
        "9 axis LeftX -0.25\n"
        "9 button a down\n"
        "12 pointer 1 2\n"
        "12 down 7 0 0\n"
        "13 cancel 7 0 0\n"
        "14 resize 1024 768\n");
    // An empty error string means success. The checks are ASSERT rather than EXPECT because the
    // lines below index into events, which would be out of bounds after a failed parse.
    ASSERT_EQ(s.error, "");
    // Thirteen event lines give fourteen events because tap becomes two. Every index after the tap
    // is therefore one higher than its line's place: the back line is the seventh event line but
    // events[6] is still the Space key and events[7] the back.
    ASSERT_EQ(s.events.size(), 14u);
    const ScriptEvent& down = s.events[0];
    EXPECT_EQ(down.kind, ScriptEvent::Kind::Touch);
    EXPECT_EQ(down.phase, eng::TouchPhase::Began);
    EXPECT_EQ(down.touchId, 2);
    EXPECT_EQ(down.at, (eng::Vec2{10.5f, -3.f}));
    // tap = touch 0 down and up at the same tick
    EXPECT_EQ(s.events[3].tick, 5u);
    EXPECT_EQ(s.events[3].phase, eng::TouchPhase::Began);
    EXPECT_EQ(s.events[4].tick, 5u);
    EXPECT_EQ(s.events[4].phase, eng::TouchPhase::Ended);
    // The script says "left" and the button below is "a", so names are matched without regard to
    // case.
    EXPECT_EQ(s.events[5].key, eng::KeyCode::Left);
    EXPECT_TRUE(s.events[5].pressed);
    EXPECT_EQ(s.events[6].key, eng::KeyCode::Space);
    EXPECT_FALSE(s.events[6].pressed);
    EXPECT_EQ(s.events[7].kind, ScriptEvent::Kind::Back);
    EXPECT_EQ(s.events[8].axis, eng::GamepadAxis::LeftX);
    EXPECT_FLOAT_EQ(s.events[8].value, -0.25f);
    EXPECT_EQ(s.events[9].button, eng::GamepadButton::A);
    EXPECT_EQ(s.events[10].kind, ScriptEvent::Kind::Pointer);
    // Index 11 is the down of touch 7 and index 12 its cancel. The cancel needs that earlier down,
    // as an up would.
    EXPECT_EQ(s.events[12].phase, eng::TouchPhase::Cancelled);
    EXPECT_EQ(s.events[13].kind, ScriptEvent::Kind::Resize);
    EXPECT_EQ(s.events[13].widthPx, 1024);
    EXPECT_EQ(s.events[13].heightPx, 768);
}

TEST(InputScript, MalformedLinesNameTheirLine) {
    // The line is counted from 1 and says is only a part of the expected message, so wording
    // around it can change without breaking the case.
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"x down 0 1 2\n", 1, "tick number"},
        {"-1 back\n", 1, "tick number"},
        {"5\n", 1, "expected an event"},
        {"1 back\n2 jump\n", 2, "unknown event 'jump'"},
        {"1 back\n\n# c\n3 down 0 1\n", 4, "takes <id> <x> <y>"},
        {"1 down 0 1 2 3\n", 1, "takes <id> <x> <y>"},
        {"1 down a 1 2\n", 1, "touch id"},
        {"1 down 0 1 y\n", 1, "not two numbers"},
        {"1 down 0 nan 2\n", 1, "not two numbers"},
        {"1 down 0 1e999 2\n", 1, "not two numbers"},
        {"1 move 0 1 2\n", 1, "touch 0 is not down"},
        {"1 down 0 1 2\n2 down 0 1 2\n", 2, "already down"},
        {"1 down 0 1 2\n2 up 0 1 2\n3 up 0 1 2\n", 3, "not down"},
        {"1 down 0 1 2\n2 tap 1 2\n", 2, "already down"},
        {"5 back\n4 back\n", 2, "ticks never go back"},
        {"1 key Banana down\n", 1, "unknown key"},
        {"1 key Unknown down\n", 1, "unknown key"},
        {"1 key Left sideways\n", 1, "down or up"},
        {"1 axis LeftX 1.5\n", 1, "-1 to 1"},
        {"1 axis Wheel 0\n", 1, "unknown axis"},
        {"1 button Z down\n", 1, "unknown button"},
        {"1 back now\n", 1, "takes nothing"},
        {"1 pointer 3\n", 1, "takes <x> <y>"},
        {"99999999999999999999 back\n", 1, "tick number"},
        {"1 resize 1024\n", 1, "'resize' takes <width> <height>"},
        {"1 resize 1024 768 2\n", 1, "'resize' takes <width> <height>"},
        {"1 resize 1024.5 768\n", 1, "whole numbers of pixels from 64 to 16384"},
        {"1 resize -1024 768\n", 1, "whole numbers of pixels"},
        {"1 resize 1024 x\n", 1, "whole numbers of pixels"},
        {"1 resize 63 640\n", 1, "from 64 to 16384"},
        {"1 resize 1136 16385\n", 1, "from 64 to 16384"},
        {"1 resize 0 0\n", 1, "from 64 to 16384"},
        {"1 back\n2 resize 99999999999 640\n", 2, "from 64 to 16384"},
    };
    for (const Case& c : cases) {
        ParsedScript s = parseScript(c.text);
        EXPECT_EQ(s.errorLine, c.line) << c.text;
        EXPECT_NE(s.error.find(c.says), std::string::npos) << c.text << " -> " << s.error;
        // Events from the good lines before the fault are dropped as well: "1 back\n2 jump\n"
        // yields none, not one.
        EXPECT_TRUE(s.events.empty()) << "a bad script yields no events: " << c.text;
    }
}

TEST(InputScript, NulByteIsAnErrorNotATruncation) {
    std::string text = "1 back\n2 ba";
    text.push_back('\0');
    text += "ck\n";
    ParsedScript s = parseScript(text);
    EXPECT_EQ(s.errorLine, 2);
}

// A recording must replay bit for bit: every float survives the trip through text.
TEST(InputScript, FormattedEventsParseBackExactly) {
    // The list has to be a legal script, since it is parsed again below: touch 3 goes down, moves
    // and ends in that order, and the ticks 7, 7, 9, 9, 10, 11, 11 never fall. push_back copies,
    // so e is reused and the fields not set again, such as touchId, carry over to the next event.
    std::vector<ScriptEvent> events;
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Touch;
    e.phase = eng::TouchPhase::Began;
    e.touchId = 3;
    e.tick = 7;
    // One third has no exact decimal form, and 639.99994f is the float just below 640, so printing
    // too few digits would change either of them.
    e.at = {1.0f / 3.0f, 639.99994f};
    events.push_back(e);
    e.phase = eng::TouchPhase::Moved;
    e.at = {123.456789f, 1e-7f};
    events.push_back(e);
    e.phase = eng::TouchPhase::Ended;
    e.tick = 9;
    events.push_back(e);
    ScriptEvent k;
    k.tick = 9;
    k.kind = ScriptEvent::Kind::Key;
    k.key = eng::KeyCode::Num7;
    k.pressed = true;
    events.push_back(k);
    ScriptEvent a;
    a.tick = 10;
    a.kind = ScriptEvent::Kind::Axis;
    a.axis = eng::GamepadAxis::TriggerRight;
    a.value = 0.70001f;
    events.push_back(a);
    ScriptEvent b;
    b.tick = 11;
    b.kind = ScriptEvent::Kind::Back;
    events.push_back(b);
    ScriptEvent r;
    r.tick = 11;
    r.kind = ScriptEvent::Kind::Resize;
    r.widthPx = 2436;
    r.heightPx = 1125;
    events.push_back(r);

    std::string text;
    // formatEvent returns the line without its newline, so it is added here.
    for (const ScriptEvent& ev : events) text += app::formatEvent(ev) + "\n";
    ParsedScript s = parseScript(text);
    ASSERT_EQ(s.error, "") << text;
    ASSERT_EQ(s.events.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(s.events[i].tick, events[i].tick) << i;
        EXPECT_EQ(s.events[i].kind, events[i].kind) << i;
        // Compares the bits of both coordinates, which is stricter than ==: that would take 0 and
        // -0 as the same.
        EXPECT_EQ(std::memcmp(&s.events[i].at, &events[i].at, sizeof(eng::Vec2)), 0) << text;
        EXPECT_EQ(s.events[i].value, events[i].value) << i;
        EXPECT_EQ(s.events[i].key, events[i].key) << i;
        EXPECT_EQ(s.events[i].widthPx, events[i].widthPx) << i;
        EXPECT_EQ(s.events[i].heightPx, events[i].heightPx) << i;
    }
}

TEST(InputScript, PlayerDeliversEventsWhenTheirTickIsDue) {
    ParsedScript s = parseScript("0 back\n3 back\n3 key A down\n10 back\n");
    ASSERT_EQ(s.error, "");
    // deliverDue accepts any object with a deliverScripted method, so this one needs no base
    // class; it notes just the tick of each event it is given.
    struct Sink {
        std::vector<uint64_t> ticks;
        void deliverScripted(const ScriptEvent& e) { ticks.push_back(e.tick); }
    } sink;
    app::ScriptPlayer player(s.events);
    // deliverDue(t) hands over, in script order, the events with a tick up to t that were not
    // handed over before. With ticks 0, 3, 3, 10 the call for 0 gives one event, the call for 2
    // none, and the call for 3 both events of that tick.
    player.deliverDue(0, sink);
    EXPECT_EQ(sink.ticks, (std::vector<uint64_t>{0}));
    player.deliverDue(2, sink);
    EXPECT_EQ(sink.ticks.size(), 1u);
    player.deliverDue(3, sink);
    EXPECT_EQ(sink.ticks, (std::vector<uint64_t>{0, 3, 3}));
    EXPECT_FALSE(player.finished());
    // Jumping from 3 to 50 passes over tick 10, yet its event still arrives, late rather than
    // lost, and with it the player is finished.
    player.deliverDue(50, sink);
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(sink.ticks.size(), 4u);
}

// Live events arrive in frame pixels (y down); a recording holds them in design units (y up), at the
// tick they were delivered.
TEST(InputScript, RecordingConvertsLiveEventsToDesignSpace) {
    eng::Director* d = eng::Director::getInstance();
    d->setFrameSize(2272, 1280);  // twice the design size
    app::RecordingEvents events;
    // Recording starts before the ticks run; the two ticks below put the first two events at tick
    // 2, and the third tick puts the last two at tick 3.
    events.startRecording();
    d->tick();
    d->tick();
    // The frame is 2272x1280 and the design 1136x640, so pixels are halved and y is flipped: (200,
    // 100) becomes (100, 640 - 50) = (100, 590). The later touch at (400, 1280) is on the bottom
    // edge and becomes (200, 0).
    events.touch(eng::TouchPhase::Began, 0, eng::Vec2{200.f, 100.f});
    events.key(eng::KeyCode::Space, true);
    d->tick();
    events.touch(eng::TouchPhase::Ended, 0, eng::Vec2{400.f, 1280.f});
    events.backKey();
    ASSERT_EQ(events.recorded().size(), 4u);
    EXPECT_EQ(app::formatEvent(events.recorded()[0]), "2 down 0 100 590");
    EXPECT_EQ(app::formatEvent(events.recorded()[1]), "2 key Space down");
    EXPECT_EQ(app::formatEvent(events.recorded()[2]), "3 up 0 200 0");
    EXPECT_EQ(app::formatEvent(events.recorded()[3]), "3 back");
    // The director is shared by the whole process. The resize test below expects its first tick to
    // be numbered 1 and sets its own frame, so it has to start from a new instance.
    eng::Director::destroyInstance();
}

// A window's resize is recorded when it changes the frame, and a scripted one does to the director
// exactly what the window's does: the frame size, then the view it gives.
TEST(InputScript, ResizesAreRecordedAndReplayedAsTheWindowMakesThem) {
    eng::Director* d = eng::Director::getInstance();
    d->setFrameSize(1136, 640);
    app::RecordingEvents events;
    events.startRecording();
    d->tick();
    events.frameResized(1136, 640);  // what the window sends once it is open: nothing changes
    EXPECT_TRUE(events.recorded().empty());
    events.frameResized(1024, 768);
    ASSERT_EQ(events.recorded().size(), 1u);
    EXPECT_EQ(app::formatEvent(events.recorded()[0]), "1 resize 1024 768");
    // The view of the live resize is kept here as the reference that the replayed one must match.
    const eng::Size liveVisible = d->getVisibleSize();
    const eng::Vec2 liveOrigin = d->getVisibleOrigin();
    EXPECT_EQ(d->getFrameSize(), (eng::Size{1024, 768}));
    EXPECT_NE(liveVisible, (eng::Size{1136, 640})) << "a 4:3 frame shows less of the design width";

    // The frame goes back to its first size so that the replay has a change to make. Without this
    // the director would still hold 1024x768 and the checks below would pass even if
    // deliverScripted did nothing.
    d->setFrameSize(1136, 640);
    // startRecording is never called on this object: delivering a scripted event works without a
    // recording under way.
    app::RecordingEvents replay;
    ParsedScript s = parseScript(app::formatEvent(events.recorded()[0]) + "\n");
    ASSERT_EQ(s.error, "");
    replay.deliverScripted(s.events[0]);
    EXPECT_EQ(d->getFrameSize(), (eng::Size{1024, 768}));
    EXPECT_EQ(d->getVisibleSize(), liveVisible);
    EXPECT_EQ(d->getVisibleOrigin(), liveOrigin);
    eng::Director::destroyInstance();
}

TEST(InputScript, TextEventsKeepEveryByteThroughARecording) {
    // Each entry holds something the line format could trip over: bytes beyond ASCII, a quote, a #
    // inside the quotes, a backslash, a newline, a control byte, and no bytes at all.
    const std::string tricky[] = {"Ann",
                                  "小明",
                                  "a \"quoted\" #not a comment",
                                  "back\\slash",
                                  "line\nbreak",
                                  std::string("bell\x07", 5),
                                  ""};
    for (const std::string& t : tricky) {
        ScriptEvent e;
        e.tick = 4;
        e.kind = ScriptEvent::Kind::Text;
        e.text = t;
        // The comment added after the closing quote must be cut off, while a # inside the quotes
        // must stay part of the text.
        std::string line = app::formatEvent(e) + "   # typed\n";
        ParsedScript s = parseScript(line);
        ASSERT_EQ(s.error, "") << line;
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].text, t) << line;
        // The first newline found must be the last byte of the line, so a newline inside the text
        // has to be written as an escape. Left raw, "line\nbreak" would split one event over two
        // script lines.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one event, one line: " << line;
    }
    ParsedScript s = parseScript("1 delete\n2 return\n");
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].kind, ScriptEvent::Kind::TextDelete);
    EXPECT_EQ(s.events[1].kind, ScriptEvent::Kind::TextReturn);
}

TEST(InputScript, MalformedTextNamesItsLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    // These are C++ literals, so \\q is the two characters \q in the script and \\x4 is a hex
    // escape with one digit where two are needed. Quoted text is refused both after an event that
    // takes none and in the place of the tick.
    const Case cases[] = {
        {"1 text \"open\n", "no closing quote"},
        {"1 text \"a\\q\"\n", "unknown escape"},
        {"1 text \"\\x4\"\n", "two hex digits"},
        {"1 text Ann\n", "one quoted text"},
        {"1 text \"a\" b\n", "after the closing quote"},
        {"1 back \"now\"\n", "takes no quoted text"},
        {"\"Ann\"\n", "tick number"},
        {"1 delete 3\n", "takes nothing"},
    };
    for (const Case& c : cases) {
        ParsedScript s = parseScript(std::string("0 back\n") + c.text);
        EXPECT_EQ(s.errorLine, 2) << c.text;
        EXPECT_NE(s.error.find(c.says), std::string::npos) << c.text << " -> " << s.error;
    }
}

// The settings before the first event: everything a recording needs to start its run again.
TEST(InputScript, SettingsComeBackFromTheirTextAsTheyWent) {
    app::ScriptSettings settings;
    // This is 2^64 - 1, the largest 64-bit value; it must not pass through a signed or floating
    // type on the way.
    settings.seed = 18446744073709551615ull;  // any seed the command line takes
    settings.start = "challenge";
    settings.level = 200;
    settings.frameWidthPx = 2436;
    settings.frameHeightPx = 1125;
    settings.lang = "zh";
    settings.mouseSteer = true;
    settings.ticks = 3600;
    ScriptEvent e;
    e.tick = 3;
    e.kind = ScriptEvent::Kind::Back;
    // The note may span lines, and each of them gets its own "# ", or the second would be read as
    // an event or a setting. Settings follow in a fixed order, then the events.
    const std::string text = app::formatScript("made by hand\nsecond line", settings, {e});
    EXPECT_EQ(text,
              "# made by hand\n# second line\nseed 18446744073709551615\nstart challenge\nlevel 200\n"
              "frame 2436x1125\nlang zh\nmouse-steer on\nticks 3600\n3 back\n");
    ParsedScript s = parseScript(text);
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(s.settings.seed, settings.seed);
    EXPECT_EQ(s.settings.start, settings.start);
    EXPECT_EQ(s.settings.level, settings.level);
    EXPECT_EQ(s.settings.frameWidthPx, 2436);
    EXPECT_EQ(s.settings.frameHeightPx, 1125);
    EXPECT_EQ(s.settings.lang, settings.lang);
    EXPECT_EQ(s.settings.mouseSteer, settings.mouseSteer);
    EXPECT_EQ(s.settings.ticks, settings.ticks);
    // lineOf maps a setting's name to the line it stood on, counted from 1 with comments included:
    // two note lines, then seed on 3, start on 4, level on 5 and frame on 6.
    EXPECT_EQ(s.settings.lineOf.at("frame"), 6);
    ASSERT_EQ(s.events.size(), 1u);

    // A script without settings has none, and writes none.
    EXPECT_TRUE(parseScript("1 back\n").settings.empty());
    // Only settings that were set are written, so a default object gives no text at all.
    EXPECT_EQ(app::formatSettings(app::ScriptSettings{}), "");
}

TEST(InputScript, MalformedSettingsNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"seed\n", 1, "'seed' takes one value"},
        {"seed 1 2\n", 1, "'seed' takes one value"},
        {"seed -3\n", 1, "seed '-3' is not a whole number of 64 bits"},
        {"seed 18446744073709551616\n", 1, "not a whole number of 64 bits"},
        {"start race\n", 1, "start 'race' is not one of menu, demo, time, infinite, challenge"},
        {"start challenge\nlevel 0\n", 2, "level '0' is not a level from 1 to 200"},
        {"start challenge\nlevel 201\n", 2, "from 1 to 200"},
        {"level 3\nstart time\n", 1, "'level' needs 'start challenge'"},
        {"level 3\n", 1, "'level' needs 'start challenge'"},
        {"frame 1136\n", 1, "frame '1136' is not WxH in pixels, each from 64 to 16384"},
        {"frame 1136x640x2\n", 1, "is not WxH"},
        {"frame 10x10\n", 1, "is not WxH"},
        {"frame -1136x640\n", 1, "is not WxH"},
        {"lang fr\n", 1, "lang 'fr' is not zh or en"},
        {"mouse-steer yes\n", 1, "mouse-steer 'yes' is not on or off"},
        {"ticks 0\n", 1, "ticks '0' is not a whole number above 0"},
        {"seed 1\nseed 2\n", 2, "'seed' is set twice (first on line 1)"},
        {"1 back\nseed 2\n", 2, "comes after an event (settings come first)"},
        {"speed 3\n", 1, "expected a tick number or a setting (seed, start, level"},
        {"seed \"7\"\n", 1, "takes no quoted text"},
    };
    for (const Case& c : cases) {
        ParsedScript s = parseScript(c.text);
        EXPECT_EQ(s.errorLine, c.line) << c.text;
        EXPECT_NE(s.error.find(c.says), std::string::npos) << c.text << " -> " << s.error;
        // Settings accepted before the fault are dropped too: after "seed 1\nseed 2\n" the first
        // seed is not kept.
        EXPECT_TRUE(s.settings.empty()) << "a bad script yields no settings: " << c.text;
    }
}

namespace {

// Compares bits, since == would call 0 and -0 equal and the tests here need to tell them apart.
bool sameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field, floats bit for bit.
::testing::AssertionResult sameEvent(const ScriptEvent& a, const ScriptEvent& b) {
    // Fields that the event's kind does not use are compared too, so a stray value left in one of
    // them counts as a difference. A field added to ScriptEvent must be added here, or the round
    // trip tests will not notice its loss.
    if (a.tick == b.tick && a.kind == b.kind && a.phase == b.phase && a.touchId == b.touchId &&
        sameFloat(a.at.x, b.at.x) && sameFloat(a.at.y, b.at.y) && a.key == b.key && a.axis == b.axis &&
        sameFloat(a.value, b.value) && a.button == b.button && a.pressed == b.pressed && a.text == b.text &&
        a.widthPx == b.widthPx && a.heightPx == b.heightPx) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << app::formatEvent(a) << " against " << app::formatEvent(b);
}

// One event of every kind, with the values at the edges of what each may hold.
std::vector<ScriptEvent> everyKind() {
    // The list is parsed as a script by a test below, so its order matters: ticks never fall, and
    // the cancel of touch 2147483647 comes after its down. Tests also use fixed positions in it:
    // index 6 is the pointer and index 7 the first text.
    std::vector<ScriptEvent> v;
    // The returned reference points into the vector and holds only until the next add, which may
    // move the elements. Each event is therefore filled in completely before the next one is
    // added.
    auto add = [&v](ScriptEvent::Kind kind, uint64_t tick) -> ScriptEvent& {
        ScriptEvent e;
        e.kind = kind;
        e.tick = tick;
        v.push_back(e);
        return v.back();
    };
    // The phase is left at its default, which makes this event the down that the cancel after it
    // needs.
    ScriptEvent& down = add(ScriptEvent::Kind::Touch, 0);
    down.touchId = 2147483647;
    down.at = {-0.f, std::numeric_limits<float>::denorm_min()};
    ScriptEvent& up = add(ScriptEvent::Kind::Touch, 1);
    up.phase = eng::TouchPhase::Cancelled;
    up.touchId = 2147483647;
    up.at = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    ScriptEvent& key = add(ScriptEvent::Kind::Key, 1);
    key.key = eng::KeyCode::Num9;
    key.pressed = true;
    add(ScriptEvent::Kind::Back, 2);
    ScriptEvent& axis = add(ScriptEvent::Kind::Axis, 2);
    axis.axis = eng::GamepadAxis::TriggerRight;
    axis.value = -1.f;
    ScriptEvent& button = add(ScriptEvent::Kind::Button, 3);
    button.button = eng::GamepadButton::DpadRight;
    button.pressed = true;
    ScriptEvent& pointer = add(ScriptEvent::Kind::Pointer, 3);
    pointer.at = {1.f / 3.f, 1e-38f};
    // The length is given because the literal holds a NUL, at which it would otherwise end. The
    // ten bytes are a, NUL, b, a quote, a backslash, a newline, 0x7f and the three bytes of one
    // UTF-8 character.
    add(ScriptEvent::Kind::Text, 4).text = std::string("a\0b\"\\\n\x7f\xe5\xb0\x8f", 10);
    add(ScriptEvent::Kind::Text, 4).text = "";
    add(ScriptEvent::Kind::TextDelete, 5);
    add(ScriptEvent::Kind::TextReturn, 5);
    // The tick is the largest 64-bit value, so this event has to stay last: no later tick could
    // follow it.
    ScriptEvent& resize = add(ScriptEvent::Kind::Resize, 18446744073709551615ull);
    resize.widthPx = 16384;
    resize.heightPx = 64;
    return v;
}

}  // namespace

// Whatever a recording holds reads back to the same bits: subnormals, the largest floats, -0.
TEST(InputScript, ExtremeNumbersReadBackToTheirVeryBits) {
    // The values lie on both sides of the border between subnormal and normal floats and at the
    // far ends of the range, where reading or writing decimals most easily loses bits.
    const float values[] = {std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            1e-39f,
                            std::nextafter(std::numeric_limits<float>::min(), 0.f),  // the largest subnormal
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            -0.f,
                            0.1f,
                            1.f / 3.f,
                            639.99994f};
    for (const float v : values) {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::Pointer;
        e.tick = 1;
        // Using v and -v tries both signs of every value; for -0.f the second coordinate is plain
        // 0, and the two must not be mixed up.
        e.at = {v, -v};
        const std::string line = app::formatEvent(e);
        const ParsedScript s = parseScript(line + "\n");
        ASSERT_EQ(s.error, "") << line;
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_TRUE(sameFloat(s.events[0].at.x, v)) << line;
        EXPECT_TRUE(sameFloat(s.events[0].at.y, -v)) << line;
    }
    // Written in the fewest digits that read back, not always nine.
    ScriptEvent p;
    // 0.1f needs nine digits only if a fixed count is printed; "0.1" already reads back to the
    // same float. The smallest subnormal is about 1.4e-45, and "1e-45" is enough because that is
    // the nearest float to it.
    p.kind = ScriptEvent::Kind::Pointer;
    p.at = {0.1f, std::numeric_limits<float>::denorm_min()};
    EXPECT_EQ(app::formatEvent(p), "0 pointer 0.1 1e-45");

    // What a person may write: a number too small for a float reads as the nearest one.
    struct Read {
        const char* text;
        float value;
    };
    // Hexadecimal floats are accepted, and 0x1p-149 is exactly the smallest subnormal. 1e-50 is
    // less than half of that, so it becomes zero, but the sign stays: "-1e-50" must give -0.
    const Read reads[] = {{"1e-39", 1e-39f},
                          {"0x1p-149", std::numeric_limits<float>::denorm_min()},
                          {"1.40129846e-45", std::numeric_limits<float>::denorm_min()},
                          {"1e-50", 0.f},
                          {"-1e-50", -0.f},
                          {"3.4028235e38", std::numeric_limits<float>::max()}};
    for (const Read& r : reads) {
        const ParsedScript s = parseScript(std::string("1 pointer ") + r.text + " 0\n");
        ASSERT_EQ(s.error, "") << r.text;
        EXPECT_TRUE(sameFloat(s.events[0].at.x, r.value)) << r.text << " read as " << s.events[0].at.x;
    }
    // Numbers too large are refused, unlike numbers too small, which are rounded. "0x" and "1e"
    // are unfinished numbers, and the empty entry leaves pointer with one coordinate instead of
    // two.
    for (const char* refused : {"3.5e38", "1e39", "inf", "-inf", "nan", "-nan", "0x", "1e", ""}) {
        const ParsedScript s = parseScript(std::string("1 pointer 0 ") + refused + " \n");
        EXPECT_NE(s.error, "") << "'" << refused << "' was taken";
    }
}

TEST(InputScript, EventListGivesBackEveryEventAsItWent) {
    const std::vector<ScriptEvent> events = everyKind();
    app::EventList list(events);
    ASSERT_EQ(list.size(), events.size());
    size_t i = 0;
    for (const ScriptEvent& e : list) {
        EXPECT_TRUE(sameEvent(e, events[i])) << i;
        EXPECT_EQ(list.tickAt(i), events[i].tick);
        ++i;
    }
    EXPECT_EQ(i, events.size());
    // Taking back the last events takes back their text; what comes after is whole.
    while (list.size() > 8) list.pop_back();  // up to and including the first text
    // Twelve events were cut to eight, so the last is now index 7, the text with the NUL inside.
    EXPECT_TRUE(sameEvent(list.back(), events[7]));
    list.pop_back();
    ScriptEvent other;
    other.kind = ScriptEvent::Kind::Text;
    other.tick = 9;
    other.text = "xyz";
    // The new text is shorter than the ten bytes just removed, so leftovers of the old text would
    // show up in the comparison. The check of index 6 makes sure that the neighbour was not
    // touched.
    list.push_back(other);
    EXPECT_TRUE(sameEvent(list.back(), other));
    EXPECT_TRUE(sameEvent(list[6], events[6]));

    // And through a script's text and back.
    const std::string text = app::formatScript("", app::ScriptSettings{}, app::EventList(events));
    // formatScript takes either an EventList or a plain vector and must write the same text for
    // both.
    EXPECT_EQ(text, app::formatScript("", app::ScriptSettings{}, events));
    const ParsedScript s = parseScript(text);
    ASSERT_EQ(s.error, "") << text;
    ASSERT_EQ(s.events.size(), events.size());
    for (size_t k = 0; k < events.size(); ++k) {
        // The cancelled touch reads back with the id it was written with; the ids need no down here
        // because the first event is its down.
        EXPECT_TRUE(sameEvent(s.events[k], events[k])) << k;
    }
}

// A file is read in blocks; a line may end in any of them. The result is the whole text's.
TEST(InputScript, PiecesOfAnySizeReadAsTheWholeText) {
    // Besides every event kind, this holds forms a person may type: a seed with leading zeros
    // (00042 is 42), a capital X in the frame size, names in lower case and CRLF endings. The tap
    // again counts twice, which makes fourteen events.
    const std::string good =
        "# recorded\r\nseed 00042\nstart challenge\nlevel 7\nframe 2436X1125\nlang zh\nmouse-steer on\n"
        "ticks 600\n\n0 down 1 10.5 -3\r\n2 move 1 1e-39 0x1p-3  # a comment\n3 up 1 0 0\n4 tap 5 6\n"
        "5 key space down\n5 axis leftx -0.5\n6 button start up\n7 pointer 3 4\n8 text \"a # "
        "\\\"b\\\"\\x01\"\n"
        "9 delete\n9 return\n10 resize 64 16384\n11 back";  // the last line has no newline
    const std::string bad = "1 back\n2 back\n3 jump\n4 back\n";
    const ParsedScript whole = parseScript(good);
    ASSERT_EQ(whole.error, "");
    ASSERT_EQ(whole.events.size(), 14u);
    EXPECT_EQ(whole.settings.seed, 42u);
    EXPECT_EQ(whole.events.back().kind, ScriptEvent::Kind::Back);
    // With pieces of one byte, every line, CRLF pair, escape and number is split somewhere; with
    // 4096 the whole text arrives in one call. The results must not differ.
    for (const size_t size : std::initializer_list<size_t>{1, 2, 3, 7, 64, 4096}) {
        SCOPED_TRACE("pieces of " + std::to_string(size));
        app::ScriptReader reader;
        for (size_t at = 0; at < good.size(); at += size)
            ASSERT_TRUE(reader.feed(std::string_view(good).substr(at, size)));
        // The last line has no newline, so feed cannot know that it is complete; finish is what
        // turns it into the final event.
        ASSERT_TRUE(reader.finish()) << reader.error();
        EXPECT_EQ(reader.settings().seed, whole.settings.seed);
        EXPECT_EQ(reader.settings().lineOf, whole.settings.lineOf);
        EXPECT_EQ(reader.settings().frameWidthPx, 2436);
        ASSERT_EQ(reader.events().size(), whole.events.size());
        for (size_t i = 0; i < whole.events.size(); ++i)
            EXPECT_TRUE(sameEvent(reader.events()[i], whole.events[i]));

        app::ScriptReader broken;
        bool fed = true;
        for (size_t at = 0; at < bad.size(); at += size)
            fed = broken.feed(std::string_view(bad).substr(at, size)) && fed;
        EXPECT_FALSE(fed);
        EXPECT_FALSE(broken.finish());
        EXPECT_EQ(broken.errorLine(), 3);
        EXPECT_EQ(broken.error(), "unknown event 'jump'");
        EXPECT_TRUE(broken.events().empty());
    }
}

// What is not a regular file is refused before a byte is read: nothing blocks, nothing runs on.
TEST(InputScript, FilesThatAreNoScriptAreRefusedUnread) {
    const std::string dir = e2e::freshFolder();
    ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0755), 0);
    // Opening a pipe for reading normally waits until something opens it for writing, and nothing
    // here does, so a loader that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0644), 0);
    const std::string fifty(49, '#');  // a comment line of 50 bytes with its newline
    e2e::writeFile(dir + "fifty.txt", fifty + "\n");
    // One more newline makes 51 bytes, so this file and fifty.txt lie on either side of the limit
    // of 50 used below, which is itself still allowed.
    e2e::writeFile(dir + "fiftyone.txt", fifty + "\n\n");
    e2e::writeFile(dir + "bad.txt", "1 back\n2 hop\n");
    e2e::writeFile(dir + "good.txt", "seed 5\n1 tap 2 3\n");
    // A line of 0 means that the error concerns the file as a whole; only a fault in the script's
    // text, as in bad.txt, has a line number.
    struct Case {
        std::string path;
        const char* says;  ///< nullptr: read
        int line;
    };
    // /dev/zero never reaches an end, so it too has to be refused by its type and not by reading
    // until the limit.
    const Case cases[] = {
        {dir + "folder", "is a folder, not a script file", 0},
        {dir + "pipe", "is a pipe, not a script file", 0},
        {"/dev/zero", "is a device, not a script file", 0},
        {dir + "missing.txt", "cannot be read (No such file or directory)", 0},
        {dir + "fiftyone.txt", "is larger than a script may be (50 bytes at most)", 0},
        {dir + "bad.txt", "unknown event 'hop'", 2},
        {dir + "fifty.txt", nullptr, 0},
        {dir + "good.txt", nullptr, 0},
    };
    for (const Case& c : cases) {
        const app::LoadedScript s = app::loadScriptFile(c.path, 50);
        if (c.says) {
            EXPECT_EQ(s.error, c.says) << c.path;
            EXPECT_EQ(s.errorLine, c.line) << c.path;
            EXPECT_TRUE(s.events.empty()) << c.path;
        } else {
            EXPECT_EQ(s.error, "") << c.path;
        }
    }
    const app::LoadedScript good = app::loadScriptFile(dir + "good.txt");
    EXPECT_EQ(good.settings.seed, 5u);
    ASSERT_EQ(good.events.size(), 2u);
    EXPECT_EQ(good.events[1].phase, eng::TouchPhase::Ended);
}

// A recording never grows into a file the reader refuses: it ends before the tick that would take
// it past its room, with every earlier tick whole, and reads back.
TEST(InputScript, AFullRecordingEndsBeforeTheTickThatOverflows) {
    eng::Director* d = eng::Director::getInstance();
    d->setFrameSize(1136, 640);
    constexpr uint64_t kRoom = 100;
    // The room counts the bytes the events will take as text, newlines included.
    app::RecordingEvents events(kRoom);
    events.startRecording();
    // "N key Space down\n" and "N key Space up\n": 17 + 15 bytes a tick up to tick 9, so ticks 1 to 3
    // fit (96 bytes) and tick 4 does not.
    for (int tick = 1; tick <= 6; ++tick) {
        d->tick();
        // This is checked before the tick's own keys are sent. The keys of tick 4 are the ones
        // that do not fit, so the stop is first seen at tick 5.
        EXPECT_EQ(events.stoppedAtTick().has_value(), tick > 4) << tick;
        events.key(eng::KeyCode::Space, true);
        events.key(eng::KeyCode::Space, false);
    }
    // After tick 3 there are 96 bytes; the down of tick 4 would make 113. Its number is kept as
    // the point where the recording ended, and ticks 5 and 6 add nothing.
    EXPECT_EQ(events.stoppedAtTick(), 4u);
    ASSERT_EQ(events.recorded().size(), 6u);
    EXPECT_EQ(events.recorded().back().tick, 3u);

    const std::string path = e2e::freshFolder() + "rec.txt";
    app::ScriptSettings settings;
    settings.ticks = 4;
    ASSERT_TRUE(events.writeTo(path, "recorded", settings));
    // The note and the settings are not part of the room for events, so the limit for reading adds
    // kHeaderBytes to it. With kRoom alone, the 96 bytes of events plus the header would be too
    // large.
    const app::LoadedScript back = app::loadScriptFile(path, kRoom + app::RecordingEvents::kHeaderBytes);
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.events.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(sameEvent(back.events[i], events.recorded()[i]));
    eng::Director::destroyInstance();
}

TEST(InputScript, MessagesShowOddBytesEscaped) {
    struct Case {
        std::string text, shown;
    };
    // Valid UTF-8 stays as it is, while control characters and bytes that form no valid character
    // are written as \xNN, one escape per byte. The literal before "2J" is split because a hex
    // escape takes in every hex digit after it and would swallow the 2.
    const Case cases[] = {
        {"plain words", "plain words"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"tab\tand\x7f", "tab\\x09and\\x7f"},
        {"小明 café", "小明 café"},
        {"\xff\xfe", "\\xff\\xfe"},  // no UTF-8 at all
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},                          // a C1 control a terminal would obey
        {"\xc0\xaf", "\\xc0\\xaf"},                // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},       // a lone surrogate
        {"cut \xe5\xb0", "cut \\xe5\\xb0"},        // a character cut short
        {"\xf0\x9f\x90\x8d", "\xf0\x9f\x90\x8d"},  // a snake, four bytes
    };
    for (const Case& c : cases) EXPECT_EQ(app::printable(c.text), c.shown) << c.shown;
    // The parser quotes the script's own words in its messages, so they must go through the same
    // escaping: a raw ESC sequence would otherwise act on the terminal that shows the error.
    const ParsedScript s = parseScript("1 \x1b]0;owned\x07\n");
    EXPECT_EQ(s.error, "unknown event '\\x1b]0;owned\\x07'");
}
