// The match controls: the joystick's layout by the hand setting, how a touch becomes the ball's place
// and the player's steering target, and the boost button held and let go.
#include "match/ControllerLayer.h"

#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/SpeedButton.h"

namespace {

// Touches go in through the harness and the results are read from the ball and from the player's
// steer state and target. Positions are built in the controls' own coordinates from pad_center and
// pad_size (D below), then turned by world() into what the harness takes. A steering order
// outlives the touch that gave it, so the tests call head_along to set a known heading with no
// order pending before they look for a new one. The last two tests take away the match or the
// snake and check that the ball still follows the finger.
class ControllerTest : public MatchFixture {};

// Compares per axis, so tol bounds x and y separately and not the distance. A failure is reported
// at these lines and does not stop the caller, which is why the looping tests add a SCOPED_TRACE
// to tell the cases apart.
void expect_near(eng::Vec2 got, eng::Vec2 want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

// Rebuilds the whole harness for each screen and hand, then works out D from the visible size and
// compares every placement with it. D grows with the width and with the aspect ratio: a visible
// size of 1136 x 640 gives 0.075464774 * 1136 * 1.775, about 152.2.
TEST_F(ControllerTest, LayoutFollowsTheHandSettingOnEveryScreenShape) {
    struct Case {
        float frameW, frameH;
        bool leftHand;
    };
    const Case cases[] = {{1136, 640, true},   {1136, 640, false}, {2436, 1125, true},
                          {2436, 1125, false}, {1024, 768, true},  {1024, 768, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH << (c.leftHand ? " left" : " right"));
        drop_match();
        restartHarness(c.frameW, c.frameH);
        GameDataManager::getInstance()->LoadingData();
        // The hand setting has to be in place before start_match, because the positions are
        // checked straight after it with no further layout step.
        GameDataManager::getInstance()->set_use_left_hand(c.leftHand);
        start_match(TIME_MODE);
        // A failed ASSERT inside start_match leaves only that function, so the test has to stop
        // here before it uses controls.
        if (HasFatalFailure()) return;

        const eng::Director* director = harness->director();
        const eng::Size vs = director->getVisibleSize();
        const float d =
            static_cast<float>(0.075464774 * vs.width * (static_cast<double>(vs.width) / vs.height));
        EXPECT_EQ(controls->getPosition(), director->getVisibleOrigin());
        EXPECT_FLOAT_EQ(controls->pad_size, d);
        // The two hands mirror each other. With D at 152.2 on a width of 1136, the left-hand
        // joystick is centred at (152.2, 152.2) and the boost button at (983.8, 152.2); the
        // right-hand layout swaps them.
        const eng::Vec2 joystick = c.leftHand ? eng::Vec2(d, d) : eng::Vec2(vs.width - d, d);
        const eng::Vec2 boost = c.leftHand ? eng::Vec2(vs.width - d, d) : eng::Vec2(d, d);
        EXPECT_EQ(controls->pad_center, joystick);
        EXPECT_EQ(controls->touch_point, joystick);

        auto* base = controls->getChildByTag<eng::Sprite>(ControllerLayer::kBaseTag);
        auto* ballSprite = controls->getChildByTag<eng::Sprite>(ControllerLayer::kBallTag);
        auto* menu = controls->getChildByTag<eng::Menu>(ControllerLayer::kMenuTag);
        ASSERT_TRUE(base && ballSprite && menu);
        auto* button = menu->getChildByTag<SpeedButton>(ControllerLayer::kButtonTag);
        ASSERT_TRUE(button);
        EXPECT_EQ(base->getLocalZOrder(), 5);
        EXPECT_EQ(ballSprite->getLocalZOrder(), 8);
        EXPECT_EQ(menu->getLocalZOrder(), 10);
        // Measures the base as scaled, so base->getScale() must be the factor that brings its
        // picture to D. The ball and the button are then held to that same factor.
        EXPECT_NEAR(base->getBoundingBox().size.width, d, 1e-3f) << "the base is drawn D wide";
        EXPECT_EQ(base->getPosition(), joystick);
        EXPECT_EQ(ballSprite->getPosition(), joystick);
        EXPECT_FLOAT_EQ(ballSprite->getScale(), base->getScale());
        // With the menu at the origin, the button's position is in the same coordinates as the
        // pad. The boost test relies on this when it passes button->getPosition() to world().
        EXPECT_EQ(menu->getPosition(), eng::Vec2());
        EXPECT_EQ(button->getPosition(), boost);
        EXPECT_FLOAT_EQ(button->getBaseScaleX(), base->getScale());
        EXPECT_FLOAT_EQ(button->getScale(), base->getScale());
    }
}

// Pins D to a plain number on the harness's default screen. The layout test repeats the formula,
// so it would not notice a wrong constant copied into both places.
TEST_F(ControllerTest, OnTheDesignScreenTheJoystickIsAbout152Wide) {
    start_match();
    EXPECT_NEAR(controls->pad_size, 152.f, 1.f);
}

TEST_F(ControllerTest, AFarTouchClampsTheBallToTheRimAndSteersThatWay) {
    start_match();
    head_along(0.0);
    const float d = controls->pad_size;
    const eng::Vec2 c = controls->pad_center;
    for (double degrees : {60.0, 135.0, -90.0, 180.0}) {
        SCOPED_TRACE(degrees);
        // Clears the order left by the previous direction. Lifting the finger does not withdraw
        // it, so without this the state check could pass on the old order.
        head_along(0.0);
        const eng::Vec2 dir = unit(degrees);
        harness->touchBegan(0, world(c + dir * (10.f * d)));
        // The rim lies 0.27 D from the centre, about 41 points for a D of 152. The touch ten D
        // away must put the ball on that circle, in the finger's direction.
        expect_near(ball(), c + dir * (0.27f * d), 1e-3f);
        EXPECT_EQ(player()->steer_state, arena::Steer{4});
        expect_near(player()->steer_target, dir, 1e-5f);
        EXPECT_NEAR(player()->steer_target.length(), 1.f, 1e-6f);
        harness->touchEnded(0, world(c + dir * (10.f * d)));
    }
    // Within the rim the ball sits under the finger.
    head_along(0.0);
    // 0.1 D is inside the rim of 0.27 D, so the ball is not clamped. The steering target is still
    // a full unit vector: the distance from the centre does not weaken the order.
    harness->touchBegan(0, world(c + eng::Vec2(0.f, 0.1f * d)));
    expect_near(ball(), c + eng::Vec2(0.f, 0.1f * d), 1e-4f);
    expect_near(player()->steer_target, {0.f, 1.f}, 1e-6f);
    harness->touchEnded(0, world(c));
}

// The two touches tell the two readings apart. From the centre they give (0.6, 0.8) and about
// (0.87, 0.50), while the step from the first touch to the second is (400, 0) and would give (1,
// 0).
TEST_F(ControllerTest, TheDirectionIsTakenFromTheJoystickNotFromTheLastTouch) {
    start_match();
    head_along(0.0);
    const eng::Vec2 c = controls->pad_center;
    // A finger far above and to the right of the base, then moved further right.
    const eng::Vec2 a = c + eng::Vec2(300.f, 400.f);
    const eng::Vec2 b = c + eng::Vec2(700.f, 400.f);
    harness->touchBegan(0, world(a));
    expect_near(player()->steer_target, eng::Vec2(300.f, 400.f).normalized(), 1e-5f);
    harness->touchMoved(0, world(b));
    expect_near(player()->steer_target, eng::Vec2(700.f, 400.f).normalized(), 1e-5f);
    // touch_point keeps the finger's raw place in the controls' coordinates, far outside the rim,
    // while the ball is clamped.
    EXPECT_EQ(controls->touch_point, b);
    harness->touchEnded(0, world(b));
}

// The limit lies between 8.0 and 8.3 degrees and applies to both sides of the heading. The second
// heading, 200, shows that it is measured from the snake's own direction and not from the x axis.
TEST_F(ControllerTest, DirectionsWithinAboutEightDegreesOfTheHeadingAreNotHandedOver) {
    start_match();
    const eng::Vec2 c = controls->pad_center;
    const float d = controls->pad_size;
    struct Case {
        double offsetDegrees;
        bool steers;
    };
    const Case cases[] = {{0.0, false}, {5.0, false},  {-7.5, false}, {8.0, false},
                          {8.3, true},  {-12.0, true}, {90.0, true},  {180.0, true}};
    for (double heading : {0.0, 200.0}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "heading " << heading << " offset " << k.offsetDegrees);
            // Must leave state 0 and a zero target behind. The last case at heading 0 steers and
            // the first at heading 200 expects no order, so a leftover would fail it.
            head_along(heading);
            const eng::Vec2 dir = unit(heading + k.offsetDegrees);
            harness->touchBegan(0, world(c + dir * d));
            EXPECT_EQ(player()->steer_state, arena::Steer(k.steers ? 4 : 0));
            if (k.steers)
                expect_near(player()->steer_target, dir, 1e-5f);
            else
                EXPECT_EQ(player()->steer_target, eng::Vec2());
            expect_near(ball(), c + dir * (0.27f * d), 1e-3f);  // the ball shows it either way
            harness->touchEnded(0, world(c + dir * d));
        }
    }
}

// A touch exactly on the centre has no direction to normalize, so it must leave both the state and
// the target untouched.
TEST_F(ControllerTest, ATouchAtTheCentreIssuesNothingAndLiftingRecentresTheBall) {
    start_match();
    head_along(0.0);
    const eng::Vec2 c = controls->pad_center;
    harness->touchBegan(0, world(c));
    EXPECT_EQ(ball(), c);
    EXPECT_EQ(player()->steer_state, arena::Steer{0});
    EXPECT_EQ(player()->steer_target, eng::Vec2());
    harness->touchEnded(0, world(c));

    harness->touchBegan(0, world(c + eng::Vec2(0.f, 200.f)));
    ASSERT_EQ(player()->steer_state, arena::Steer::player);
    harness->touchEnded(0, world(c + eng::Vec2(0.f, 300.f)));
    EXPECT_EQ(ball(), c);
    EXPECT_EQ(player()->steer_state, arena::Steer{4}) << "lifting issues no turn of its own";
    expect_near(player()->steer_target, {0.f, 1.f}, 1e-6f);

    // The arena then turns the head up and the snake keeps that heading.
    harness->runTicks(10);
    EXPECT_EQ(player()->steer_state, arena::Steer{0});
    EXPECT_NEAR(SnakeNode::signed_heading(player()->get_head()->get_vel()), 90.f, 2.f);

    // A cancelled touch recentres as well.
    harness->touchBegan(0, world(c + eng::Vec2(-200.f, 0.f)));
    harness->touchCancelled(0, world(c + eng::Vec2(-200.f, 0.f)));
    EXPECT_EQ(ball(), c);
}

// No finger owns the joystick. Finger 2 takes the steering from finger 1 by touching later, its
// lift recentres the ball, and the next move of finger 1 takes over again.
TEST_F(ControllerTest, WithTwoFingersTheLatestEventWins) {
    start_match();
    head_along(0.0);
    const eng::Vec2 c = controls->pad_center;
    harness->touchBegan(1, world(c + eng::Vec2(0.f, 100.f)));
    harness->touchBegan(2, world(c + eng::Vec2(-100.f, 0.f)));
    expect_near(player()->steer_target, {-1.f, 0.f}, 1e-6f);
    harness->touchEnded(2, world(c + eng::Vec2(-100.f, 0.f)));
    EXPECT_EQ(ball(), c) << "one finger lifting recentres the ball while the other is down";
    harness->touchMoved(1, world(c + eng::Vec2(0.f, 120.f)));
    expect_near(player()->steer_target, {0.f, 1.f}, 1e-6f);
    harness->touchEnded(1, world(c + eng::Vec2(0.f, 120.f)));
}

TEST_F(ControllerTest, TheBoostButtonBoostsExactlyWhileHeldAndItsTouchNeverSteers) {
    start_match();
    head_along(0.0);
    auto* button = controls->getChildByTag<eng::Menu>(ControllerLayer::kMenuTag)
                       ->getChildByTag<SpeedButton>(ControllerLayer::kButtonTag);
    ASSERT_TRUE(button);
    const eng::Vec2 on = world(button->getPosition());
    // A point above the joystick's centre. If the slide reached the joystick, the ball would jump
    // to the top of the rim.
    const eng::Vec2 off = world(controls->pad_center + eng::Vec2(0.f, 300.f));
    const float restScale = button->getScale();
    audio().clear();

    harness->touchBegan(0, on);
    EXPECT_TRUE(player()->speeding);
    // The ball is the surer sign here. In the left-hand layout the button lies straight to the
    // right of the pad, along heading 0, where the joystick would issue no order anyway.
    EXPECT_EQ(ball(), controls->pad_center) << "the menu is asked before the joystick";
    EXPECT_EQ(player()->steer_state, arena::Steer{0});
    EXPECT_FLOAT_EQ(button->getScale(), restScale) << "no press effect";
    EXPECT_EQ(audio().effectCount("button.mp3"), 0) << "no click";

    harness->runTicks(3);
    EXPECT_TRUE(player()->speeding) << "held across frames";
    harness->touchMoved(0, off);  // slide off
    EXPECT_FALSE(player()->speeding);
    EXPECT_EQ(ball(), controls->pad_center) << "the slide belongs to the button, not the joystick";
    harness->touchMoved(0, on);  // and back on
    EXPECT_TRUE(player()->speeding);
    harness->touchEnded(0, on);
    EXPECT_FALSE(player()->speeding);

    harness->touchBegan(0, on);
    EXPECT_TRUE(player()->speeding);
    // A cancelled touch must release the boost just as a lifted one does, or the snake would stay
    // fast with no finger down.
    harness->touchCancelled(0, on);
    EXPECT_FALSE(player()->speeding);

    // Steering with one finger while boosting with another.
    harness->touchBegan(1, on);
    harness->touchBegan(2, world(controls->pad_center + eng::Vec2(0.f, -200.f)));
    EXPECT_TRUE(player()->speeding);
    EXPECT_EQ(player()->steer_state, arena::Steer{4});
    expect_near(player()->steer_target, {0.f, -1.f}, 1e-6f);
    harness->touchEnded(2, world(controls->pad_center));
    harness->touchEnded(1, on);
    EXPECT_FALSE(player()->speeding);
}

TEST_F(ControllerTest, OutsideAMatchTouchesOnlyMoveTheBall) {
    eng::RefPtr<eng::Scene> bare = eng::Scene::create();
    eng::RefPtr<ControllerLayer> layer = ControllerLayer::create();
    ASSERT_TRUE(layer);
    bare->addChild(layer.get());
    harness->runScene(bare.get());
    // ball() and world() work through the fixture's controls, so it has to point at this layer,
    // which start_match did not make.
    controls = layer.get();
    const eng::Vec2 c = layer->pad_center;
    harness->touchBegan(0, world(c + eng::Vec2(500.f, 0.f)));
    expect_near(ball(), c + eng::Vec2(0.27f * layer->pad_size, 0.f), 1e-3f);
    EXPECT_EQ(layer->player_snake(), nullptr);
    harness->touchEnded(0, world(c));
    EXPECT_EQ(ball(), c);

    auto* button = layer->getChildByTag<eng::Menu>(ControllerLayer::kMenuTag)
                       ->getChildByTag<SpeedButton>(ControllerLayer::kButtonTag);
    ASSERT_TRUE(button);
    harness->touchBegan(0, world(button->getPosition()));  // no arena to boost: nothing happens
    harness->touchEnded(0, world(button->getPosition()));
}

TEST_F(ControllerTest, AfterThePlayersSnakeIsGoneTouchesAreHarmless) {
    start_match();
    Snake* snake = player();
    ASSERT_TRUE(snake);
    snake->removeFromParent();
    const eng::Vec2 c = controls->pad_center;
    harness->touchBegan(0, world(c + eng::Vec2(100.f, 100.f)));
    // The finger is about 141 points from the centre, beyond the rim, so the ball sits on it at 45
    // degrees, near (29, 29) from the centre for a D of 152.
    expect_near(ball(), c + eng::Vec2(100.f, 100.f).normalized() * (0.27f * controls->pad_size), 1e-3f);
    harness->touchEnded(0, world(c));
    arena->speed_up(true);  // nothing to boost
}

}  // namespace
