/*
 * Checks where a direction leads between controls and how the focus behaves under keys, gamepad
 * and touch. The first part calls FocusManager::navigate on plain rectangles from a table, with no
 * scene. The second part feeds input to the director's dispatcher over a running scene, where
 * Probe items append what happens to them to the fixture's log and focused() tells which control
 * shows the focus. A direction key first only shows the focus, so tests spend one input on that
 * before they measure a move. Changes made without input, such as a dialog coming up, are followed
 * by a tick before the focus is looked at.
 */
#include "engine/ui/Focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/TextInput.h"

using namespace eng;

namespace {

// ---- where a direction leads, over rectangles alone ----

Rect box(float cx, float cy, float w = 40.f, float h = 40.f) {
    // Takes the centre, while Rect wants the corner with the smallest x and y: box(100, 0) gives
    // {80, -20, 40, 40}.
    return {cx - 0.5f * w, cy - 0.5f * h, w, h};
}

// One call of navigate and its answer. The starting rectangle is left out of the candidates, so
// expected counts within the shortened list, not within the full row or grid.
struct NavCase {
    const char* layout;
    Rect from;
    std::vector<Rect> candidates;
    FocusDirection direction;
    // Whether a control outside the cone is refused outright. The box at (60, 130) is no answer to
    // Right from (0, 0) when this is true, but is taken when it is false.
    bool coneOnly;
    int expected;  // index into candidates, -1 for none
};

using D = FocusDirection;

// A row (0..2 at x 0, 100, 200), a 3 x 3 grid around (0, 0) at steps of 100, and odd cases.
const std::vector<Rect> kRow = {box(0, 0), box(100, 0), box(200, 0)};
// Listed row by row from the top, with y growing upward and the centre left out. Seen from (0, 0)
// the straight neighbours are therefore index 1 above, 3 to the left, 4 to the right and 6 below.
const std::vector<Rect> kGrid = {box(-100, 100), box(0, 100),     box(100, 100), box(-100, 0),
                                 box(100, 0),    box(-100, -100), box(0, -100),  box(100, -100)};

// Being in line is a matter of overlapping edges, not of centres. The wide row spans x from -50 to
// 850 and so covers the start's -20 to 20, although its centre is 400 away. In the main menu the
// mode button spans y from 111 to 221 and the small ones 24 to 114: they share only 3 units, and
// the one at 460 is the nearest of the four.
const NavCase kNavCases[] = {
    {"row: right from the first is the next, not the last", box(0, 0), {kRow[1], kRow[2]}, D::Right, true, 0},
    {"row: left from the last is the middle", box(200, 0), {kRow[0], kRow[1]}, D::Left, true, 1},
    {"row: nothing above", box(100, 0), {kRow[0], kRow[2]}, D::Up, false, -1},
    {"row: nothing behind the first", box(0, 0), {kRow[1], kRow[2]}, D::Left, false, -1},
    {"grid: up from the middle is straight up", box(0, 0), kGrid, D::Up, true, 1},
    {"grid: down from the middle is straight down", box(0, 0), kGrid, D::Down, true, 6},
    {"grid: right from the middle is straight right", box(0, 0), kGrid, D::Right, true, 4},
    {"grid: left from the middle is straight left", box(0, 0), kGrid, D::Left, true, 3},
    {"in line beats a nearer one off to the side", box(0, 0), {box(300, 0), box(60, 130)}, D::Right, true, 0},
    {"the cone leaves out what lies steeply to the side", box(0, 0), {box(60, 130)}, D::Right, true, -1},
    {"past the cone the nearest on that side is taken",
     box(0, 0),
     {box(60, 130), box(90, -300)},
     D::Right,
     false,
     0},
    {"a wide row below counts as in line while its centre lies far aside",
     box(0, 0),
     {box(400, -100, 900, 40), box(-80, -150)},
     D::Down,
     true,
     0},
    {"main menu: from the bottom mode button left to the nearest small button",
     box(835, 166, 330, 110),
     {box(84, 69, 90, 90), box(209, 69, 90, 90), box(334, 69, 90, 90), box(460, 69, 90, 90),
      box(835, 338, 330, 110)},
     D::Left,
     true,
     3},
    {"main menu: from the bottom mode button up to the middle one",
     box(835, 166, 330, 110),
     {box(460, 69, 90, 90), box(835, 338, 330, 110), box(835, 509, 330, 110)},
     D::Up,
     true,
     1},
};

TEST(FocusNavigation, TheNearestControlInThePressedDirection) {
    for (const NavCase& c : kNavCases) {
        // Adds the layout's description to a failure, which would otherwise show the two indexes
        // without telling which table row they belong to.
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(FocusManager::navigate(c.from, c.candidates, c.direction, c.coneOnly), c.expected);
    }
}

// ---- the focus on a running scene ----

using Lines = std::vector<std::string>;

/// A 60 x 40 item that records its notifications and its callback as "<name>.<call>".
class Probe : public MenuItem {
  public:
    // Items have to be made here: log_ is null until it is set below, and selected() and
    // unselected() use it without a check. The log is only pointed to, so it must outlive the
    // calls that write to it.
    static RefPtr<Probe> create(const std::string& name, Lines* log, Vec2 at) {
        RefPtr<Probe> item(new Probe());
        // The callback captures the log pointer and its own copy of the name, not the item, so it
        // holds no reference back to the item that stores it.
        item->initWithCallback([log, name](Ref*) { log->push_back(name + ".callback"); });
        item->name_ = name;
        item->log_ = log;
        item->setContentSize(Size(60, 40));
        item->setPosition(at);
        // This is the name that getChildByName() and focused() go by; name_ only serves the log
        // lines.
        item->setName(name);
        return item;
    }
    void selected() override {
        MenuItem::selected();
        log_->push_back(name_ + ".selected");
    }
    void unselected() override {
        MenuItem::unselected();
        log_->push_back(name_ + ".unselected");
    }

  private:
    std::string name_;
    Lines* log_ = nullptr;
};

/// A layer that takes every touch, as a modal dialog does.
class Dialog : public Layer {
  public:
    // Registers at the same priority that menus use by default, so the number alone does not put
    // the dialog ahead of them.
    void onEnter() override {
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, Menu::kDefaultTouchPriority,
                                                                           true);
        Layer::onEnter();
    }
    // Takes back the registration made in onEnter, so that a dialog off the scene no longer claims
    // touches.
    void onExit() override {
        Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
        Layer::onExit();
    }
    // Claims the touch without looking at its position, which makes the dialog cover the whole
    // screen whatever its own items occupy.
    bool onTouchBegan(Touch*) override { return true; }
};

/// Counts the back key.
class BackCounter : public Layer {
  public:
    void keyBackClicked() override { ++backs; }
    int backs = 0;
};

class FocusTest : public ui_test::UiTest {
  protected:
    /// A menu on the scene with items at the given places, named a, b, c...
    Menu* addMenu(Node* parent, const std::vector<Vec2>& places, char first = 'a') {
        // A second menu needs its own first letter, since focused() gives only a name: the dialogs
        // start at 'x' so their items cannot be mistaken for those of the screen below.
        RefPtr<Menu> menu = Menu::create();
        for (size_t i = 0; i < places.size(); ++i)
            menu->addChild(Probe::create(std::string(1, static_cast<char>(first + static_cast<int>(i))), &log,
                                         places[i]));
        parent->addChild(menu);
        // The pointer is borrowed. The parent holds the menu once the local RefPtr is gone, so it
        // is good only while the menu stays in the tree.
        return menu.get();
    }
    // Press and release come with no tick between them, so a held-key repeat, which is counted in
    // ticks, cannot creep in. Tests of holding call keyPressed and keyReleased themselves.
    void key(KeyCode k) {
        input()->keyPressed(k);
        input()->keyReleased(k);
    }
    void button(GamepadButton b) {
        input()->gamepadButton(b, true);
        input()->gamepadButton(b, false);
    }
    // Delays are given to this as numbers of ticks, so the tests can check the exact tick on which
    // something happens.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) director_->tick();
    }
    InputDispatcher* input() { return director_->getInputDispatcher(); }
    /// The name of the focused control while the focus shows, "" otherwise.
    std::string focused() {
        // There may be no manager at all, which counts as no focus. isFocused() is asked as well,
        // so that a control kept in mind while the focus is hidden also gives "".
        FocusManager* m = FocusManager::existing();
        Focusable* f = m ? m->getFocused() : nullptr;
        if (!f || !f->isFocused()) return "";
        return f->focusNode()->getName();
    }
    // Shared by all probes of a test, so it also shows the order of calls across items. Tests
    // clear it between phases and compare it whole, which catches calls too many as well as
    // missing ones.
    Lines log;
};

TEST_F(FocusTest, TheFirstKeyPressOnlyShowsTheFocusAndAPointerOrATouchHidesIt) {
    addMenu(scene_.get(), {{200, 300}, {400, 300}, {600, 300}});
    ASSERT_NE(FocusManager::existing(), nullptr);
    EXPECT_EQ(focused(), "");
    key(KeyCode::Right);
    EXPECT_EQ(focused(), "a") << "shown on the first control in reading order, not moved";
    EXPECT_TRUE(log.empty());
    key(KeyCode::Right);
    EXPECT_EQ(focused(), "b");

    struct Hider {
        const char* what;
        std::function<void()> use;
    };
    const Hider hiders[] = {
        {"the pointer moves",
         [&] {
             input()->pointerMoved({10, 10});
         }},
        {"a finger goes down",
         [&] {
             // The point (10, 10) lies clear of the three items, so this touch hides the focus
             // without pressing anything and the log stays empty.
             touch_->touchBegan(3, {10, 10});
             touch_->touchEnded(3, {10, 10});
         }},
    };
    // Each round starts with the focus shown on b and ends by showing it there again, which sets
    // up the next round.
    for (const Hider& h : hiders) {
        SCOPED_TRACE(h.what);
        h.use();
        EXPECT_EQ(focused(), "");
        // The item b hangs in the menu; the scene does not find it because the lookup stops at its
        // own children. That is why the search for the glow below has to walk the tree itself.
        EXPECT_EQ(scene_->getChildByName("b"), nullptr);
        bool glowShown = false;
        // A std::function rather than auto, because the lambda calls itself and needs a name with
        // a known type to capture.
        std::function<void(Node*)> findGlow = [&](Node* n) {
            if (dynamic_cast<FocusGlow*>(n)) glowShown = true;
            for (const auto& c : n->getChildren()) findGlow(c.get());
        };
        findGlow(scene_.get());
        EXPECT_FALSE(glowShown) << "a hidden focus draws nothing";
        key(KeyCode::Right);
        EXPECT_EQ(focused(), "b") << "shown again where it was, not moved";
    }
    EXPECT_TRUE(log.empty()) << "neither showing nor moving presses anything";
}

TEST_F(FocusTest, TheGlowHangsOnTheFocusedControl) {
    Menu* menu = addMenu(scene_.get(), {{200, 300}, {400, 300}});
    key(KeyCode::Down);
    // A glow node counts only if it has quads to draw, so one left behind empty on the old control
    // would not pass for a visible focus.
    auto glowOn = [&](const char* name) {
        Node* item = menu->getChildByName(name);
        for (const auto& c : item->getChildren())
            if (dynamic_cast<FocusGlow*>(c.get()))
                return !static_cast<FocusGlow*>(c.get())->getQuads().empty();
        return false;
    };
    EXPECT_TRUE(glowOn("a"));
    key(KeyCode::Right);
    EXPECT_FALSE(glowOn("a"));
    EXPECT_TRUE(glowOn("b"));
}

TEST_F(FocusTest, APressDoesWhatATapDoes) {
    Menu* menu = addMenu(scene_.get(), {{200, 300}});
    // A finger's tap on the item, for comparison.
    touch_->touchBegan(0, {200, 300});
    touch_->touchEnded(0, {200, 300});
    // A copy, as the log is cleared for each presser and then compared with this tap.
    const Lines tap = log;
    // Stops the test if the tap itself went wrong, since the comparisons below would then prove
    // nothing.
    ASSERT_EQ(tap, (Lines{"a.selected", "a.unselected", "a.callback"}));

    struct Presser {
        const char* what;
        std::function<void(bool down)> press;
    };
    // Press and release are separate calls so that the state in between can be checked: selected
    // on the way down, unselected and the callback only on the way up.
    const Presser pressers[] = {
        {"Enter",
         [&](bool down) {
             down ? input()->keyPressed(KeyCode::Enter) : input()->keyReleased(KeyCode::Enter);
         }},
        {"Space",
         [&](bool down) {
             down ? input()->keyPressed(KeyCode::Space) : input()->keyReleased(KeyCode::Space);
         }},
        {"pad A", [&](bool down) { input()->gamepadButton(GamepadButton::A, down); }},
    };
    key(KeyCode::Up);  // shows the focus
    for (const Presser& p : pressers) {
        SCOPED_TRACE(p.what);
        log.clear();
        p.press(true);
        EXPECT_EQ(log, (Lines{"a.selected"})) << "held down: pressed, not yet activated";
        EXPECT_TRUE(static_cast<MenuItem*>(menu->getChildByName("a"))->isSelected());
        p.press(false);
        EXPECT_EQ(log, tap);
    }
}

TEST_F(FocusTest, APressIsDroppedWhenTheFocusMovesOrHidesMeanwhile) {
    addMenu(scene_.get(), {{200, 300}, {400, 300}});
    key(KeyCode::Right);
    input()->keyPressed(KeyCode::Enter);
    // Moving to b while Enter is down unselects a without its callback. The release that follows
    // finds nothing pressed, so b gets no lines either.
    key(KeyCode::Right);
    input()->keyReleased(KeyCode::Enter);
    EXPECT_EQ(log, (Lines{"a.selected", "a.unselected"}));
    log.clear();
    input()->keyPressed(KeyCode::Space);
    // Hiding the focus drops the press in the same way as moving it.
    input()->pointerMoved({0, 0});
    input()->keyReleased(KeyCode::Space);
    EXPECT_EQ(log, (Lines{"b.selected", "b.unselected"}));
    // A release whose press only showed the focus presses nothing either.
    log.clear();
    input()->keyPressed(KeyCode::Enter);
    input()->keyReleased(KeyCode::Enter);
    EXPECT_TRUE(log.empty());
}

TEST_F(FocusTest, OnlyControlsThatWouldTakeATapAreFocused) {
    Menu* menu = addMenu(scene_.get(), {{200, 300}, {400, 300}, {600, 300}, {800, 300}, {1500, 300}});
    static_cast<MenuItem*>(menu->getChildByName("a"))->setEnabled(false);
    static_cast<MenuItem*>(menu->getChildByName("b"))->setVisible(false);
    static_cast<MenuItem*>(menu->getChildByName("c"))->setFocusable(false);
    // d is the one left; e lies off the screen.
    key(KeyCode::Right);
    EXPECT_EQ(focused(), "d");
    key(KeyCode::Right);
    EXPECT_EQ(focused(), "d");
    key(KeyCode::Left);
    EXPECT_EQ(focused(), "d");
    menu->setEnabled(false);
    // The menu was disabled without any input, so a tick is needed for the focus to follow.
    ticks(1);
    EXPECT_EQ(focused(), "") << "a disabled menu's items rest";
}

TEST_F(FocusTest, WithNothingToFocusTheKeysDoNothingHere) {
    // A match's controls: its one button is held, not pressed, and left out of the focus.
    Menu* menu = addMenu(scene_.get(), {{200, 300}});
    // With its only item left out there is no candidate, so even the first key, which elsewhere
    // shows the focus, leaves focused() empty.
    static_cast<MenuItem*>(menu->getChildByName("a"))->setFocusable(false);
    for (KeyCode k :
         {KeyCode::Up, KeyCode::Down, KeyCode::Left, KeyCode::Right, KeyCode::Space, KeyCode::Enter}) {
        key(k);
        ticks(1);
    }
    EXPECT_EQ(focused(), "");
    EXPECT_TRUE(log.empty());
}

TEST_F(FocusTest, ALayerThatTakesTouchesOwnsTheFocusAndGivesItBackWhenItGoes) {
    addMenu(scene_.get(), {{200, 300}, {400, 300}, {600, 300}});
    key(KeyCode::Right);
    // Moves off the first item, so that coming back to b later can be told from starting afresh at
    // a.
    key(KeyCode::Right);
    ASSERT_EQ(focused(), "b");

    RefPtr<Dialog> dialog(new Dialog());
    ASSERT_TRUE(dialog->init());
    scene_->addChild(dialog);
    addMenu(dialog.get(), {{500, 100}, {700, 100}}, 'x');
    ticks(1);
    EXPECT_EQ(focused(), "x");
    // Up and Left find nothing in the dialog and stay on x, the first Right goes to y, and the
    // last two stay there. Items of the screen lie above the dialog's, so an Up that reached them
    // would show.
    for (KeyCode k : {KeyCode::Up, KeyCode::Left, KeyCode::Right, KeyCode::Right, KeyCode::Up}) key(k);
    EXPECT_EQ(focused(), "y") << "the screen below rests";
    // Just after the dialog came up a press does nothing: a key held over from a match.
    input()->keyPressed(KeyCode::Enter);
    input()->keyReleased(KeyCode::Enter);
    EXPECT_TRUE(log.empty());
    // Lets the settling time pass; the same Enter that was ignored above now goes through in full.
    ticks(FocusManager::kSettleTicks);
    key(KeyCode::Enter);
    EXPECT_EQ(log, (Lines{"y.selected", "y.unselected", "y.callback"}));

    dialog->removeFromParent();
    ticks(1);
    EXPECT_EQ(focused(), "b") << "back where it was before the dialog";
}

TEST_F(FocusTest, DuringAFadeBetweenScreensNothingIsPressedOrMoved) {
    addMenu(scene_.get(), {{200, 300}, {400, 300}});
    key(KeyCode::Right);
    ASSERT_EQ(focused(), "a");
    RefPtr<Scene> next = Scene::create();
    addMenu(next.get(), {{600, 300}}, 'n');
    director_->replaceScene(TransitionFade::create(0.5f, next.get()).get());
    ticks(1);
    // Makes sure the fade is still running, as the keys below would otherwise test an ordinary
    // screen.
    ASSERT_TRUE(director_->isTransitioning());
    key(KeyCode::Enter);
    key(KeyCode::Right);
    EXPECT_TRUE(log.empty()) << "the screen going is not pressed again";
    // Enough ticks to outlast the half-second fade, which the next check confirms.
    ticks(40);
    ASSERT_FALSE(director_->isTransitioning());
    EXPECT_EQ(focused(), "n") << "the new screen takes the focus once it is in";
}

TEST_F(FocusTest, AHeldDirectionRepeatsAfterADelay) {
    // Five items, though the focus gets no further than d: with e still free to the right,
    // stopping there is due to the release and not to the end of the row.
    addMenu(scene_.get(), {{100, 300}, {250, 300}, {400, 300}, {550, 300}, {700, 300}});
    key(KeyCode::Right);
    input()->keyPressed(KeyCode::Right);
    EXPECT_EQ(focused(), "b");
    // One tick short of the delay, so this and the next tick pin the first repeat to exactly
    // kRepeatDelayTicks after the press.
    ticks(FocusManager::kRepeatDelayTicks - 1);
    EXPECT_EQ(focused(), "b");
    ticks(1);
    EXPECT_EQ(focused(), "c");
    ticks(FocusManager::kRepeatTicks);
    EXPECT_EQ(focused(), "d");
    input()->keyReleased(KeyCode::Right);
    ticks(3 * FocusManager::kRepeatTicks);
    EXPECT_EQ(focused(), "d");
}

TEST_F(FocusTest, ADirectionHeldWhenADialogComesUpDoesNotRepeatInIt) {
    // The match's steering: Down held with nothing to focus (its one button is left out), then the
    // pause panel's column of two.
    Menu* controls = addMenu(scene_.get(), {{200, 300}});
    static_cast<MenuItem*>(controls->getChildByName("a"))->setFocusable(false);
    key(KeyCode::Down);  // shows
    input()->keyPressed(KeyCode::Down);
    // Holds the key for the full delay before the dialog comes up, so a repeat carried over into
    // it would be due already.
    ticks(FocusManager::kRepeatDelayTicks);
    RefPtr<Dialog> dialog(new Dialog());
    ASSERT_TRUE(dialog->init());
    scene_->addChild(dialog);
    // The second item lies straight below the first, so a Down that leaked in from the held key
    // would visibly move to y.
    addMenu(dialog.get(), {{500, 300}, {500, 150}}, 'x');
    ticks(1);
    ASSERT_EQ(focused(), "x");
    ticks(3 * FocusManager::kRepeatTicks);
    EXPECT_EQ(focused(), "x") << "the held key stays the match's";
    input()->keyReleased(KeyCode::Down);
    key(KeyCode::Down);
    EXPECT_EQ(focused(), "y") << "pressed again, it moves";
}

TEST_F(FocusTest, TheStickMovesOncePerPushAndRepeatsLikeAHeldKey) {
    addMenu(scene_.get(), {{100, 300}, {250, 300}, {400, 300}, {550, 300}, {700, 300}});
    button(GamepadButton::DpadRight);  // shows
    input()->gamepadAxis(GamepadAxis::LeftX, 0.9f);
    EXPECT_EQ(focused(), "b");
    input()->gamepadAxis(GamepadAxis::LeftX, 0.4f);  // between let-go and push: still held
    // Rising again to 0.8 is not a new push, because 0.4 did not count as letting go. Only the
    // drop to 0.1 below arms the stick for another move.
    input()->gamepadAxis(GamepadAxis::LeftX, 0.8f);
    EXPECT_EQ(focused(), "b");
    input()->gamepadAxis(GamepadAxis::LeftX, 0.1f);  // let go
    input()->gamepadAxis(GamepadAxis::LeftX, 0.7f);
    EXPECT_EQ(focused(), "c");
    ticks(FocusManager::kRepeatDelayTicks);
    EXPECT_EQ(focused(), "d");
    // Centres the sideways axis first, so that the vertical push is the only direction held.
    input()->gamepadAxis(GamepadAxis::LeftX, 0.f);
    input()->gamepadAxis(GamepadAxis::LeftY, 0.9f);  // down: nothing there
    EXPECT_EQ(focused(), "d");
}

TEST_F(FocusTest, PadBIsTheBackKey) {
    RefPtr<BackCounter> screen(new BackCounter());
    ASSERT_TRUE(screen->init());
    // The layer asks for the keypad so that it hears the back key.
    screen->setKeypadEnabled(true);
    scene_->addChild(screen);
    addMenu(screen.get(), {{200, 300}});
    button(GamepadButton::B);
    // Exactly one: the press and the release of B together make a single back.
    EXPECT_EQ(screen->backs, 1);
}

TEST_F(FocusTest, TheNameFieldTakesTheTypingWhenTheKeyboardFocusesIt) {
    RefPtr<EditBox> field = EditBox::create(Size(200, 40));
    field->setName("field");
    field->setPosition(400, 400);
    scene_->addChild(field);
    addMenu(scene_.get(), {{400, 200}});
    key(KeyCode::Down);  // shows: the field is first in reading order, shown but not editing
    ASSERT_EQ(focused(), "field");
    EXPECT_FALSE(field->isEditing());
    // Down goes to the item and Up returns to the field, so this time the focus arrives by a
    // keyboard move rather than by being shown.
    key(KeyCode::Down);
    key(KeyCode::Up);
    EXPECT_TRUE(field->isEditing()) << "the keyboard brought the focus: typing goes in";
    // The letters that also steer and the Space are typing, not moves or presses.
    for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::Space, KeyCode::Left}) key(k);
    // Text comes in by its own route, apart from key events. The field ends up with "wasd " just
    // once, so the key presses above added no characters themselves.
    TextInput::insertText("wasd ");
    EXPECT_EQ(focused(), "field");
    EXPECT_EQ(field->getText(), "wasd ");
    // Unlike Left, which stays with the field during editing, Down still leaves it.
    key(KeyCode::Down);
    EXPECT_EQ(focused(), "a");
    EXPECT_FALSE(field->isEditing()) << "moving off ends the editing";

    // The pad only focuses; A starts the editing, as a tap does.
    button(GamepadButton::DpadUp);
    EXPECT_EQ(focused(), "field");
    EXPECT_FALSE(field->isEditing());
    button(GamepadButton::A);
    EXPECT_TRUE(field->isEditing());
    // The item was focused on the way but not pressed, not even by the Space typed into the field.
    EXPECT_TRUE(log.empty());
}

}  // namespace
