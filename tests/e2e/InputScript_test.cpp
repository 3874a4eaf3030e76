#include "app/InputScript.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Director.h"

using app::ParsedScript;
using app::parseScript;
using app::ScriptEvent;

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
    ASSERT_EQ(s.error, "");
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
    EXPECT_EQ(s.events[5].key, eng::KeyCode::Left);
    EXPECT_TRUE(s.events[5].pressed);
    EXPECT_EQ(s.events[6].key, eng::KeyCode::Space);
    EXPECT_FALSE(s.events[6].pressed);
    EXPECT_EQ(s.events[7].kind, ScriptEvent::Kind::Back);
    EXPECT_EQ(s.events[8].axis, eng::GamepadAxis::LeftX);
    EXPECT_FLOAT_EQ(s.events[8].value, -0.25f);
    EXPECT_EQ(s.events[9].button, eng::GamepadButton::A);
    EXPECT_EQ(s.events[10].kind, ScriptEvent::Kind::Pointer);
    EXPECT_EQ(s.events[12].phase, eng::TouchPhase::Cancelled);
    EXPECT_EQ(s.events[13].kind, ScriptEvent::Kind::Resize);
    EXPECT_EQ(s.events[13].widthPx, 1024);
    EXPECT_EQ(s.events[13].heightPx, 768);
}

TEST(InputScript, MalformedLinesNameTheirLine) {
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
    std::vector<ScriptEvent> events;
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::Touch;
    e.phase = eng::TouchPhase::Began;
    e.touchId = 3;
    e.tick = 7;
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
    for (const ScriptEvent& ev : events) text += app::formatEvent(ev) + "\n";
    ParsedScript s = parseScript(text);
    ASSERT_EQ(s.error, "") << text;
    ASSERT_EQ(s.events.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(s.events[i].tick, events[i].tick) << i;
        EXPECT_EQ(s.events[i].kind, events[i].kind) << i;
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
    struct Sink {
        std::vector<uint64_t> ticks;
        void deliverScripted(const ScriptEvent& e) { ticks.push_back(e.tick); }
    } sink;
    app::ScriptPlayer player(s.events);
    player.deliverDue(0, sink);
    EXPECT_EQ(sink.ticks, (std::vector<uint64_t>{0}));
    player.deliverDue(2, sink);
    EXPECT_EQ(sink.ticks.size(), 1u);
    player.deliverDue(3, sink);
    EXPECT_EQ(sink.ticks, (std::vector<uint64_t>{0, 3, 3}));
    EXPECT_FALSE(player.finished());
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
    events.startRecording();
    d->tick();
    d->tick();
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
    const eng::Size liveVisible = d->getVisibleSize();
    const eng::Vec2 liveOrigin = d->getVisibleOrigin();
    EXPECT_EQ(d->getFrameSize(), (eng::Size{1024, 768}));
    EXPECT_NE(liveVisible, (eng::Size{1136, 640})) << "a 4:3 frame shows less of the design width";

    d->setFrameSize(1136, 640);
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
        std::string line = app::formatEvent(e) + "   # typed\n";
        ParsedScript s = parseScript(line);
        ASSERT_EQ(s.error, "") << line;
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].text, t) << line;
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
    EXPECT_EQ(s.settings.lineOf.at("frame"), 6);
    ASSERT_EQ(s.events.size(), 1u);

    // A script without settings has none, and writes none.
    EXPECT_TRUE(parseScript("1 back\n").settings.empty());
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
        EXPECT_TRUE(s.settings.empty()) << "a bad script yields no settings: " << c.text;
    }
}
