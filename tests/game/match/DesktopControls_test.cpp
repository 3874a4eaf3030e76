// Keyboard, gamepad and mouse steering: every input ends as the joystick's steering (steer state 4
// and a unit target, the ball showing the direction) and the boost of the player's snake.
#include "match/DesktopControls.h"

#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/core/Input.h"

namespace {

using eng::GamepadAxis;
using eng::GamepadButton;
using eng::KeyCode;

// Each test feeds key, gamepad or pointer events to the director's input dispatcher, or touches to
// the harness, and checks what reaches the player's snake and the ball. SetUp starts a match
// without a countdown and looks up the dispatcher and the controls' desktop child. The mouse-steer
// flag is static and outlives a match, so it is switched off both before the match starts and in
// TearDown; otherwise one test's mode would leak into the next. Orders outlive the input that gave
// them, so tests call head_along before they expect a fresh one or none.
class DesktopTest : public MatchFixture {
  protected:
    void SetUp() override {
        MatchFixture::SetUp();
        DesktopControls::set_mouse_steer(false);
        start_match(INFINITE_MODE);
        // A failed ASSERT in start_match returns only from there, so SetUp has to leave by itself
        // before it uses harness and controls.
        if (HasFatalFailure()) return;
        input = harness->director()->getInputDispatcher();
        desktop = controls->getChildByTag<DesktopControls>(ControllerLayer::kDesktopTag);
        ASSERT_TRUE(input && desktop);
    }
    void TearDown() override {
        DesktopControls::set_mouse_steer(false);
        MatchFixture::TearDown();
    }

    /// Expects the player to be steered toward dir and the ball to show it on the rim.
    void expect_steered(eng::Vec2 dir) {
        // Lets the cases write diagonals as plain pairs: (-1, 1) becomes about (-0.707, 0.707),
        // the unit target the snake should get.
        const eng::Vec2 unitDir = dir.normalized();
        EXPECT_EQ(player()->steer_state, arena::Steer{4});
        EXPECT_NEAR(player()->steer_target.x, unitDir.x, 1e-5f);
        EXPECT_NEAR(player()->steer_target.y, unitDir.y, 1e-5f);
        EXPECT_NEAR(player()->steer_target.length(), 1.f, 1e-6f);
        const eng::Vec2 want = controls->pad_center + unitDir * (0.27f * controls->pad_size);
        EXPECT_NEAR(ball().x, want.x, 1e-3f);
        EXPECT_NEAR(ball().y, want.y, 1e-3f);
    }

    /// Screen centre in world coordinates: where the player's head is shown.
    [[nodiscard]] eng::Vec2 centre() const {
        const eng::Director* d = harness->director();
        // Pointer and touch positions are world coordinates, so the visible origin is added. An
        // area of 1136 x 640 at origin (0, 0) has its centre at (568, 320).
        return d->getVisibleOrigin() +
               eng::Vec2(d->getVisibleSize().width / 2.f, d->getVisibleSize().height / 2.f);
    }

    // Both belong to the match and harness that SetUp started. A test that starts another match
    // has to look them up again before it uses them.
    eng::InputDispatcher* input = nullptr;
    DesktopControls* desktop = nullptr;
};

// Arrows and letters are mixed within one case to show that they feed the same direction. Opposite
// letters and arrows are not paired here; that is the next test.
TEST_F(DesktopTest, ArrowKeysAndWasdSteerInEightDirections) {
    struct Case {
        std::vector<KeyCode> keys;
        eng::Vec2 dir;
    };
    const Case cases[] = {
        {{KeyCode::Right}, {1, 0}},
        {{KeyCode::D}, {1, 0}},
        {{KeyCode::Up}, {0, 1}},
        {{KeyCode::W}, {0, 1}},
        {{KeyCode::Left}, {-1, 0}},
        {{KeyCode::A}, {-1, 0}},
        {{KeyCode::Down}, {0, -1}},
        {{KeyCode::S}, {0, -1}},
        {{KeyCode::Up, KeyCode::Left}, {-1, 1}},
        {{KeyCode::S, KeyCode::D}, {1, -1}},
        {{KeyCode::Up, KeyCode::D}, {1, 1}},
        {{KeyCode::Left, KeyCode::Down}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir.x << "," << c.dir.y);
        // A heading well away from the direction asked for.
        head_along(SnakeNode::signed_heading(c.dir) + 100.0);
        // Keys go down one at a time, so a diagonal passes through a straight direction first: Up
        // then Left asks for (0, 1) and then for (-1, 1). The check comes after the last key.
        for (KeyCode k : c.keys) input->keyPressed(k);
        expect_steered(c.dir);
        // Releasing the first key of a pair leaves the other one steering, so the ball is back at
        // the centre only after the loop has released them all.
        for (KeyCode k : c.keys) input->keyReleased(k);
        EXPECT_EQ(ball(), controls->pad_center) << "letting go recentres the ball";
    }
}

// The direction is worked out from the keys still held, not from the last event: releasing Left
// makes the held Right count again without a new press.
TEST_F(DesktopTest, OpposingKeysCancelAndTheRemainingKeyWins) {
    head_along(90.0);
    input->keyPressed(KeyCode::Left);
    input->keyPressed(KeyCode::Right);
    // The ball is checked and not the steer state, since Left on its own had already asked for a
    // turn before Right went down.
    EXPECT_EQ(ball(), controls->pad_center) << "left and right together ask for nothing";
    input->keyReleased(KeyCode::Left);
    expect_steered({1, 0});
    input->keyReleased(KeyCode::Right);
}

TEST_F(DesktopTest, AHeldKeyTurnsTheSnakeAndKeepsItThere) {
    head_along(0.0);
    input->keyPressed(KeyCode::Up);
    harness->runTicks(12);
    EXPECT_NEAR(SnakeNode::signed_heading(player()->get_head()->get_vel()), 90.f, 2.f);
    // A new snake (a revive) heading elsewhere turns toward the held key without a new key event.
    head_along(-90.0);
    // No key event comes between head_along and this tick, so the order must come from the held
    // key being applied again during the update.
    harness->runTicks(1);
    EXPECT_EQ(player()->steer_state, arena::Steer{4});
    // This turn is 180 degrees, from -90 to 90, so it gets more ticks than the quarter turn above.
    harness->runTicks(20);
    EXPECT_NEAR(SnakeNode::signed_heading(player()->get_head()->get_vel()), 90.f, 2.f);
    input->keyReleased(KeyCode::Up);
}

TEST_F(DesktopTest, TheGamepadStickSteersOutsideItsDeadZoneAndTheDpadLikeKeys) {
    head_along(180.0);
    // The two axes arrive as separate events. At (0.1, -0.2) the stick is about 0.22 from its
    // rest, which must still count as centred.
    input->gamepadAxis(GamepadAxis::LeftX, 0.1f);
    input->gamepadAxis(GamepadAxis::LeftY, -0.2f);
    EXPECT_EQ(player()->steer_state, arena::Steer{0}) << "inside the dead zone";
    EXPECT_EQ(ball(), controls->pad_center);
    // After this event the stick is at (0.7, -0.2) and already steers; the expected diagonal holds
    // only once the second axis has followed.
    input->gamepadAxis(GamepadAxis::LeftX, 0.7f);
    input->gamepadAxis(GamepadAxis::LeftY, -0.7f);  // pad y points down: this is up and right
    expect_steered({1, 1});
    input->gamepadAxis(GamepadAxis::LeftX, 0.f);
    input->gamepadAxis(GamepadAxis::LeftY, 0.f);
    EXPECT_EQ(ball(), controls->pad_center);

    head_along(0.0);
    input->gamepadButton(GamepadButton::DpadDown, true);
    expect_steered({0, -1});
    input->gamepadButton(GamepadButton::DpadDown, false);
}

TEST_F(DesktopTest, SpaceAndGamepadButtonsBoostWhileHeld) {
    struct Source {
        const char* name;
        std::function<void(bool)> hold;
    };
    // The trigger is an axis and not a button, so its two values stand on either side of the press
    // threshold: 0.9 counts as held and 0.1 as let go.
    const Source sources[] = {
        {"Space",
         [&](bool on) { on ? input->keyPressed(KeyCode::Space) : input->keyReleased(KeyCode::Space); }},
        {"pad A", [&](bool on) { input->gamepadButton(GamepadButton::A, on); }},
        {"right shoulder", [&](bool on) { input->gamepadButton(GamepadButton::RightShoulder, on); }},
        {"right trigger", [&](bool on) { input->gamepadAxis(GamepadAxis::TriggerRight, on ? 0.9f : 0.1f); }},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        s.hold(true);
        EXPECT_TRUE(player()->speeding);
        // The boost has to survive the updates between press and release, not just the event
        // itself.
        harness->runTicks(5);
        EXPECT_TRUE(player()->speeding);
        s.hold(false);
        EXPECT_FALSE(player()->speeding);
    }
}

TEST_F(DesktopTest, LettingGoOfSpaceDoesNotEndABoostThatTheButtonStillHolds) {
    // A full press and release first, so the keyboard has already ended a boost of its own before
    // the button starts one.
    input->keyPressed(KeyCode::Space);
    input->keyReleased(KeyCode::Space);
    EXPECT_FALSE(player()->speeding);
    arena->speed_up(true);  // the on-screen button pressed
    harness->runTicks(3);
    EXPECT_TRUE(player()->speeding) << "idle keys leave the boost alone";
}

TEST_F(DesktopTest, MouseSteerModeSteersTowardTheCursorFromTheScreenCentreAndBoostsWhileHeld) {
    head_along(150.0);  // far from every direction below
    input->pointerMoved(centre() + eng::Vec2(0.f, 150.f));
    EXPECT_EQ(player()->steer_state, arena::Steer{0}) << "by default the pointer alone does nothing";

    // Pressed and released as a pair, so the mode must change once for the two events. Near the
    // end of the test the press alone switches it back.
    input->keyPressed(DesktopControls::kMouseSteerKey);
    input->keyReleased(DesktopControls::kMouseSteerKey);
    ASSERT_TRUE(DesktopControls::is_mouse_steer());
    // The pointer has not moved since the mode was off, so its position must have been remembered
    // to steer at once.
    expect_steered({0, 1});

    input->pointerMoved(centre() + eng::Vec2(-80.f, -80.f));
    expect_steered({-1, -1});

    // The left button (touch 0) steers too, and boosts while held; it does not act as a finger.
    harness->touchBegan(DesktopControls::kMouseTouchId, centre() + eng::Vec2(200.f, 0.f));
    expect_steered({1, 0});
    EXPECT_TRUE(player()->speeding);
    // A drag moves the cursor too, so it changes the direction while the boost stays on.
    harness->touchMoved(DesktopControls::kMouseTouchId, centre() + eng::Vec2(0.f, -40.f));
    expect_steered({0, -1});
    EXPECT_TRUE(player()->speeding);
    harness->touchEnded(DesktopControls::kMouseTouchId, centre() + eng::Vec2(0.f, -40.f));
    EXPECT_FALSE(player()->speeding);
    expect_steered({0, -1});  // the cursor still steers

    // A finger on a touchscreen is still a finger: its direction is taken from the joystick.
    head_along(0.0);
    // Only the touch id differs from the mouse button. This finger must not boost even though
    // mouse steering is still on.
    harness->touchBegan(1, world(controls->pad_center + eng::Vec2(0.f, 90.f)));
    harness->touchEnded(1, world(controls->pad_center + eng::Vec2(0.f, 90.f)));
    EXPECT_FALSE(player()->speeding);

    // M again: back to the default, the ball recentres and the cursor no longer steers.
    input->keyPressed(DesktopControls::kMouseSteerKey);
    EXPECT_FALSE(DesktopControls::is_mouse_steer());
    EXPECT_EQ(ball(), controls->pad_center);
    head_along(0.0);
    input->pointerMoved(centre() + eng::Vec2(0.f, -150.f));
    EXPECT_EQ(player()->steer_state, arena::Steer{0});
}

// The match from SetUp began with the flag off, so it is dropped and a new one started with the
// flag already set.
TEST_F(DesktopTest, TheFlagStartsAMatchInMouseSteerMode) {
    DesktopControls::set_mouse_steer(true);
    drop_match();
    start_match(TIME_MODE);
    head_along(0.0);
    input = harness->director()->getInputDispatcher();
    // Ten points from the centre are enough to steer.
    input->pointerMoved(centre() + eng::Vec2(0.f, 10.f));
    EXPECT_EQ(player()->steer_state, arena::Steer{4});
    harness->touchBegan(DesktopControls::kMouseTouchId, centre() + eng::Vec2(0.f, 10.f));
    EXPECT_TRUE(player()->speeding);
    harness->touchEnded(DesktopControls::kMouseTouchId, centre() + eng::Vec2(0.f, 10.f));
    EXPECT_FALSE(player()->speeding);
}

// Keys come before the stick and the stick before the mouse. A lower source keeps its last value
// while it is overruled, so when the higher one is released it steers again without a new event.
TEST_F(DesktopTest, KeysWinOverTheStickAndTheStickOverTheMouse) {
    DesktopControls::set_mouse_steer(true);
    // At least 20 degrees from the directions used below, the nearest being left at 180, so none
    // is dropped for being too close to the heading.
    head_along(200.0);
    input->pointerMoved(centre() + eng::Vec2(0.f, 50.f));
    expect_steered({0, 1});
    input->gamepadAxis(GamepadAxis::LeftX, -1.f);
    expect_steered({-1, 0});
    input->keyPressed(KeyCode::Right);
    expect_steered({1, 0});
    input->keyReleased(KeyCode::Right);
    expect_steered({-1, 0});
    input->gamepadAxis(GamepadAxis::LeftX, 0.f);
    expect_steered({0, 1});
}

TEST_F(DesktopTest, OffTheStageNothingIsHeardAndNothingStaysHeld) {
    input->keyPressed(KeyCode::Space);
    ASSERT_TRUE(player()->speeding);
    controls->removeChild(desktop, true);  // gone: no longer listening
    // Space is still down and its release will not be heard, so the boost is ended by hand. The
    // ticks that follow show that the held key does not start it again.
    arena->speed_up(false);
    input->keyPressed(KeyCode::Left);
    harness->runTicks(2);
    EXPECT_FALSE(player()->speeding);
    EXPECT_EQ(ball(), controls->pad_center);
}

}  // namespace
