#include "engine/ui/EditBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/TextInput.h"

using namespace eng;

namespace {

using Lines = std::vector<std::string>;

/// Records the delegate calls as "begin", "changed:<text>", "end", "return".
struct Recorder : EditBoxDelegate {
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { log.push_back("changed:" + text); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
    void editBoxReturn(EditBox*) override { log.push_back("return"); }
    Lines log;
};

class EditBoxTest : public ui_test::UiTest {
  protected:
    void TearDown() override {
        TextInput::setKeyboardHook(nullptr);
        UiTest::TearDown();
    }
    /// A 200 x 40 box whose lower-left corner is at (100, 100), on the stage.
    RefPtr<EditBox> addBox(Recorder* delegate = nullptr) {
        RefPtr<EditBox> box = EditBox::create(Size(200, 40));
        box->setAnchorPoint({0, 0});
        box->setPosition(100, 100);
        box->setDelegate(delegate);
        scene_->addChild(box);
        return box;
    }
    void tap(Vec2 p) {
        touch_->touchBegan(1, p);
        touch_->touchEnded(1, p);
    }
    // Members, so that they outlive the boxes the scene still holds when the test body ends.
    Recorder r, ra, rb;
};

TEST_F(EditBoxTest, TheDelegateHearsBeginChangesEndAndReturnInOrder) {
    RefPtr<EditBox> box = addBox(&r);
    std::vector<bool> keyboard;  // what the backend was told: open (true) or closed (false)
    TextInput::setKeyboardHook([&](const KeyboardRequest* req) { keyboard.push_back(req != nullptr); });

    tap({150, 120});
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(TextInput::current(), box.get());
    TextInput::insertText("ab");
    TextInput::insertText("中");
    TextInput::deleteBackward();
    TextInput::deleteBackward();
    TextInput::returnKey();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(TextInput::current(), nullptr);
    EXPECT_EQ(box->getText(), "a");
    EXPECT_EQ(r.log,
              (Lines{"begin", "changed:ab", "changed:ab中", "changed:ab", "changed:a", "end", "return"}));
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));

    // Ending any other way tells the delegate it ended, without a return.
    struct Case {
        const char* how;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"touch elsewhere",
         [&] {
             tap({50, 50});
         }},
        {"keyboard closed", [] { TextInput::keyboardClosed(); }},
        {"disabled", [&] { box->setEnabled(false); }},
        {"left the stage", [&] { box->removeFromParent(false); }},
    };
    for (const Case& c : cases) {
        r.log.clear();
        box->setEnabled(true);
        if (!box->getParent()) scene_->addChild(box);
        ASSERT_TRUE(box->attachWithIME()) << c.how;
        c.end();
        EXPECT_EQ(r.log, (Lines{"begin", "end"})) << c.how;
        EXPECT_EQ(TextInput::current(), nullptr) << c.how;
    }
}

TEST_F(EditBoxTest, TheMaximumLengthCountsCharactersAndNeverCutsOne) {
    RefPtr<EditBox> box = addBox(&r);
    box->setMaxLength(17);
    ASSERT_TRUE(box->attachWithIME());
    struct Step {
        std::string typed;
        std::string text;  // after the step
    };
    const Step steps[] = {
        {"玩家", "玩家"},
        {"abc", "玩家abc"},
        {"😀", "玩家abc😀"},                                         // four bytes, one character
        {"一二三四五六七八九十", "玩家abc😀一二三四五六七八九十"},  // 16 characters
        {"好的", "玩家abc😀一二三四五六七八九十好"},                // room for one more
        {"x", "玩家abc😀一二三四五六七八九十好"},
    };
    for (const Step& s : steps) {
        TextInput::insertText(s.typed);
        EXPECT_EQ(box->getText(), s.text) << s.typed;
    }
    EXPECT_EQ(box->getTextLength(), 17u);
    // Full: typing more changes nothing and tells nobody.
    EXPECT_EQ(r.log.back(), "changed:玩家abc😀一二三四五六七八九十好");
    EXPECT_EQ(r.log.size(), 6u);  // begin and five changes

    // Deleting takes whole characters off the end.
    TextInput::deleteBackward();
    EXPECT_EQ(box->getText(), "玩家abc😀一二三四五六七八九十");
    for (int i = 0; i < 10; ++i) TextInput::deleteBackward();
    EXPECT_EQ(box->getText(), "玩家abc😀");
    TextInput::deleteBackward();
    EXPECT_EQ(box->getText(), "玩家abc");

    // A shorter limit cuts the text at a character.
    box->setMaxLength(2);
    EXPECT_EQ(box->getText(), "玩家");
    box->setText("名字很长的玩家");
    EXPECT_EQ(box->getText(), "名字");
    box->setMaxLength(0);
    box->setText("名字很长的玩家");
    EXPECT_EQ(box->getText(), "名字很长的玩家");
}

TEST_F(EditBoxTest, InvalidUtf8IsRefusedWithOneLineAndControlCharactersAreDropped) {
    RefPtr<EditBox> box = addBox(&r);
    ASSERT_TRUE(box->attachWithIME());
    TextInput::insertText("ok");
    r.log.clear();
    LogCapture logs;
    const std::string bad[] = {"\xE4\xB8",
                               "a\xFF"
                               "b",
                               "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
    for (const std::string& b : bad) TextInput::insertText(b);
    EXPECT_EQ(box->getText(), "ok");
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(logs.count("not valid UTF-8"), 5);

    TextInput::insertText(
        "\tA\nB\x7F\r\xC2\x85"
        "C\x01");
    EXPECT_EQ(box->getText(), "okABC");
    TextInput::insertText("\n\t");  // nothing left: no change, no callback
    EXPECT_EQ(r.log, (Lines{"changed:okABC"}));

    logs.clear();
    box->setText("bad\xFF");
    EXPECT_EQ(box->getText(), "okABC");
    EXPECT_EQ(logs.count("not valid UTF-8"), 1);
}

// The cut falls between clusters: a letter keeps its combining marks (and characters joined by a
// zero-width joiner stay together), and a mark never stands without its letter. Typed marks continue
// the letter the text ends with, when they fit; at the start of a text they have no letter.
TEST_F(EditBoxTest, TheCutNeverPartsALetterFromItsMarks) {
    const std::string acute = "\xCC\x81";        // U+0301, combining acute accent
    const std::string ring = "\xCC\x8A";         // U+030A, combining ring above
    const std::string joiner = "\xE2\x80\x8D";   // U+200D
    const std::string dakuten = "\xE3\x82\x99";  // U+3099, combining kana voiced mark
    struct Case {
        const char* what;
        int maxLength;
        std::vector<std::string> typed;  // in pieces, as a keyboard sends them
        std::string text;
    };
    const Case cases[] = {
        {"a letter whose mark does not fit goes with it", 4, {"abce" + acute}, "abc"},
        {"a letter with two marks is one cluster of three",
         5,
         {"abe" + acute + ring + "x"},
         "abe" + acute + ring},
        {"the same cut, one short", 4, {"abe" + acute + ring}, "ab"},
        {"marks at the start have no letter", 5, {acute + ring + "ab" + acute}, "ab" + acute},
        {"a mark typed after a letter goes on it", 4, {"abe", acute}, "abe" + acute},
        {"a mark typed into a full box is not added", 3, {"abe", acute}, "abe"},
        {"a mark that does not fit is not split off its typed letter", 4, {"ab", "e" + acute + ring}, "ab"},
        {"a first piece of only marks is left out", 4, {acute, "a"}, "a"},
        {"joined characters stay together", 4, {"ab", "x" + joiner + "y"}, "ab"},
        {"joined characters that fit", 5, {"ab", "x" + joiner + "y"}, "abx" + joiner + "y"},
        {"kana with its voiced mark",
         2,
         {"\xE3\x81\x8B" + dakuten + "\xE3\x81\x8B" + dakuten},
         "\xE3\x81\x8B" + dakuten},
        {"a control character between a letter and its mark drops alone",
         3,
         {"ae\x01" + acute},
         "ae" + acute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<EditBox> box = addBox(&r);
        box->setMaxLength(c.maxLength);
        ASSERT_TRUE(box->attachWithIME());
        for (const std::string& piece : c.typed) TextInput::insertText(piece);
        EXPECT_EQ(box->getText(), c.text);
        box->detachWithIME();
        std::string again;
        ASSERT_TRUE(EditBox::cleanText(box->getText(), static_cast<size_t>(c.maxLength), again));
        EXPECT_EQ(again, box->getText()) << "what the box keeps, it keeps as it is";
        box->removeFromParent();
    }
}

// Backspace takes off what the cut would keep or leave whole: a letter with all its marks, characters
// joined by U+200D, in one press; a plain character, however many bytes it has, alone. Each press is
// a change the delegate hears; a press on an empty box is none.
TEST_F(EditBoxTest, BackspaceRemovesTheWholeLastCluster) {
    const std::string acute = "\xCC\x81";        // U+0301, combining acute accent
    const std::string ring = "\xCC\x8A";         // U+030A, combining ring above
    const std::string joiner = "\xE2\x80\x8D";   // U+200D
    const std::string ka = "\xE3\x81\x8B";       // U+304B
    const std::string dakuten = "\xE3\x82\x99";  // U+3099, combining kana voiced mark
    const std::string man = "\xF0\x9F\x91\xA8", woman = "\xF0\x9F\x91\xA9", girl = "\xF0\x9F\x91\xA7";
    const std::string family = man + joiner + woman + joiner + girl;
    const std::string mediumSkin = "\xF0\x9F\x8F\xBD";                           // U+1F3FD
    const std::string coder = woman + mediumSkin + joiner + "\xF0\x9F\x92\xBB";  // + U+1F4BB
    const std::string heart = "\xE2\x9D\xA4\xEF\xB8\x8F";                        // U+2764 U+FE0F
    // U+1F3F4 and the tag characters g b e n g, then the cancel tag.
    const std::string flag =
        "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5"
        "\xF3\xA0\x81\xAE\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> after;  // the text after each press, down to empty
    };
    const Case cases[] = {
        {"a letter and its mark go in one press", "cafe" + acute, {"caf", "ca", "c", ""}},
        {"a letter with two marks", "xe" + acute + ring, {"x", ""}},
        {"kana with its voiced mark", ka + dakuten + ka + dakuten, {ka + dakuten, ""}},
        {"an emoji family joined by U+200D", "a" + family, {"a", ""}},
        {"a skin tone and a joiner inside one emoji", coder + "b", {coder, ""}},
        {"a variation selector stays with its character", heart + heart, {heart, ""}},
        {"a flag of tag characters", "z" + flag, {"z", ""}},
        {"plain characters one at a time, whatever their bytes",
         "\xE7\x8E\xA9\xF0\x9F\x98\x80"
         "ab",
         {"\xE7\x8E\xA9\xF0\x9F\x98\x80"
          "a",
          "\xE7\x8E\xA9\xF0\x9F\x98\x80", "\xE7\x8E\xA9", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.log.clear();
        RefPtr<EditBox> box = addBox(&r);
        box->setText(c.text);
        ASSERT_EQ(box->getText(), c.text) << "the fixture is kept as it is";
        ASSERT_TRUE(box->attachWithIME());
        Lines heard{"begin"};
        for (const std::string& text : c.after) {
            TextInput::deleteBackward();
            EXPECT_EQ(box->getText(), text);
            heard.push_back("changed:" + text);
        }
        TextInput::deleteBackward();  // empty: nothing to take, nobody told
        EXPECT_EQ(box->getText(), "");
        EXPECT_EQ(r.log, heard);
        box->detachWithIME();
        box->removeFromParent();
    }
}

// The bidirectional marks, embeddings, overrides and isolates turn the text around them: they are
// dropped like the other control characters, typed or set.
TEST_F(EditBoxTest, BidirectionalFormattingCharactersAreDropped) {
    const char32_t dropped[] = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C,
                                0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069};
    RefPtr<EditBox> box = addBox(&r);
    ASSERT_TRUE(box->attachWithIME());
    for (char32_t cp : dropped) {
        SCOPED_TRACE(static_cast<unsigned>(cp));
        box->setText("");
        TextInput::insertText("a" + text::encodeUtf8(cp) + "b");
        EXPECT_EQ(box->getText(), "ab");
        box->setText(text::encodeUtf8(cp) + "cd" + text::encodeUtf8(cp));
        EXPECT_EQ(box->getText(), "cd");
    }
    // Their neighbours stay: the joiners, and the letters of right-to-left scripts.
    box->setText("x\xE2\x80\x8Cy\xD7\x90");
    EXPECT_EQ(box->getText(), "x\xE2\x80\x8Cy\xD7\x90");
}

TEST_F(EditBoxTest, OnlyATapOnTheBoxStartsEditingAndInputWaitsForIt) {
    RefPtr<EditBox> box = addBox(&r);
    box->insertText("early");  // not editing: ignored
    EXPECT_EQ(box->getText(), "");

    struct Case {
        Vec2 down, up;
        bool editing;
    };
    const Case cases[] = {
        {{99, 120}, {150, 120}, false},   // began outside
        {{150, 120}, {350, 120}, false},  // slid off before lifting
        {{300, 140}, {300, 140}, true},   // the top-right corner counts
    };
    for (const Case& c : cases) {
        touch_->touchBegan(1, c.down);
        touch_->touchEnded(1, c.up);
        EXPECT_EQ(box->isEditing(), c.editing) << c.down.x << "," << c.down.y;
    }

    // A hidden or disabled box takes no touch; a box off the stage cannot take the keyboard.
    box->detachWithIME();
    box->setVisible(false);
    tap({150, 120});
    box->setVisible(true);
    box->setEnabled(false);
    tap({150, 120});
    EXPECT_FALSE(box->isEditing());
    box->setEnabled(true);
    RefPtr<EditBox> loose = EditBox::create(Size(10, 10));
    EXPECT_FALSE(loose->attachWithIME());
}

TEST_F(EditBoxTest, AnotherBoxTakingTheKeyboardEndsTheFirst) {
    RefPtr<EditBox> a = addBox(&ra);
    RefPtr<EditBox> b = EditBox::create(Size(200, 40));
    b->setAnchorPoint({0, 0});
    b->setPosition(100, 300);
    b->setDelegate(&rb);
    scene_->addChild(b);
    tap({150, 120});
    tap({150, 320});
    EXPECT_FALSE(a->isEditing());
    EXPECT_TRUE(b->isEditing());
    TextInput::insertText("x");
    EXPECT_EQ(a->getText(), "");
    EXPECT_EQ(b->getText(), "x");
    EXPECT_EQ(ra.log, (Lines{"begin", "end"}));
    EXPECT_EQ(rb.log, (Lines{"begin", "changed:x"}));
}

TEST_F(EditBoxTest, TheDelegateMayRemoveTheBoxWhileItIsTold) {
    struct Remover : EditBoxDelegate {
        void editBoxTextChanged(EditBox* box, const std::string&) override { box->removeFromParent(); }
        void editBoxEditingDidEnd(EditBox*) override { ++ended; }
        int ended = 0;
    } remover;
    RefPtr<EditBox> box = addBox();
    box->setDelegate(&remover);
    EditBox* raw = box.get();
    box = nullptr;
    ASSERT_TRUE(raw->attachWithIME());
    TextInput::insertText("bye");  // removes the box; leaving the stage ends the editing
    EXPECT_EQ(remover.ended, 1);
    EXPECT_EQ(TextInput::current(), nullptr);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    TextInput::insertText("nobody hears this");
}

TEST_F(EditBoxTest, TheBackgroundAndTheKeyboardRequestFollowTheSettings) {
    RefPtr<Scale9Sprite> bg = Scale9Sprite::create(writeImage("field.png", 12, 12), Rect(4, 4, 4, 4));
    RefPtr<EditBox> box = EditBox::create(Size(220, 44), bg);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getBackground(), bg.get());
    EXPECT_EQ(bg->getContentSize(), Size(220, 44));
    box->setContentSize(Size(100, 30));
    EXPECT_EQ(bg->getContentSize(), Size(100, 30));
    EXPECT_EQ(bg->getBoundingBox(), Rect(0, 0, 100, 30));

    // Created without one, the box has an empty nine-patch background.
    RefPtr<EditBox> plain = EditBox::create(Size(50, 20));
    ASSERT_NE(plain->getBackground(), nullptr);
    EXPECT_TRUE(plain->getBackground()->isEmpty());
    EXPECT_FALSE(EditBox::create(Size(-1, 20)));

    KeyboardRequest seen;
    TextInput::setKeyboardHook([&](const KeyboardRequest* req) {
        if (req) seen = *req;
    });
    box->setInputMode(EditBox::InputMode::NUMERIC);
    box->setReturnType(EditBox::KeyboardReturnType::DONE);
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    scene_->addChild(box);
    ASSERT_TRUE(box->attachWithIME());
    EXPECT_EQ(seen.mode, KeyboardRequest::Mode::NUMERIC);
    EXPECT_EQ(seen.returnKey, KeyboardRequest::ReturnKey::DONE);
    EXPECT_TRUE(seen.password);
}

/// Labels need a real font: the CJK font the build found.
TEST_F(EditBoxTest, TheLabelsShowThePlaceholderUntilThereIsTextAndHidePasswords) {
    std::filesystem::path font(QUORLA_TEST_FONT);
    if (font.empty() || !std::filesystem::exists(font)) GTEST_SKIP() << "no CJK test font";
    FileUtils::setSearchPaths({scratchPath(""), font.parent_path().string()});
    RefPtr<EditBox> box = addBox();
    box->setPlaceHolder("玩家1234");
    box->setFont(font.filename().string(), 24.f);
    box->setFontColor(Color3B::WHITE);
    box->setPlaceholderFontColor(Color3B{200, 200, 200});
    Label* text = box->getTextLabel();
    Label* hint = box->getPlaceholderLabel();
    ASSERT_TRUE(text && hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(hint->getString(), "玩家1234");
    EXPECT_EQ(hint->getTextColor(), (Color4B{200, 200, 200, 255}));
    EXPECT_EQ(hint->getPosition(), Vec2(EditBox::kTextPadding, 20));

    ASSERT_TRUE(box->attachWithIME());
    TextInput::insertText("名字");
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(text->getString(), "名字");
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    EXPECT_EQ(text->getString(), "**");
    EXPECT_EQ(box->getText(), "名字");

    // A font that cannot load is logged once; the text is still kept.
    LogCapture logs;
    box->setFontName("no_such_font.ttf");
    box->setFontSize(30.f);
    EXPECT_EQ(box->getTextLabel(), nullptr);
    EXPECT_EQ(logs.count("no_such_font.ttf"), 1);
    TextInput::insertText("!");
    EXPECT_EQ(box->getText(), "名字!");
}

}  // namespace
