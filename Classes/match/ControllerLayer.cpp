/*
 * Turns touches into steering for the player's snake and passes boosts on to the arena. Finger
 * input and steer_toward() both end in move_ball(), the one place here that moves the joystick
 * ball and writes the snake's steering target. A mouse press goes to the DesktopControls child
 * instead when mouse steering is on. The arena and the snake are looked up through the parent at
 * each use and not stored, so input is harmless while either is absent. While the match is paused,
 * controls can be let go but not applied.
 */
#include "match/ControllerLayer.h"

#include <algorithm>
#include <cmath>

#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "match/DesktopControls.h"
#include "match/GameScene.h"
#include "match/SpeedButton.h"

namespace {
// The ball is drawn over its base, and the menu with the boost button over both.
constexpr int kBaseZ = 5;
constexpr int kBallZ = 8;
constexpr int kMenuZ = 10;
constexpr const char* kBaseImage = "yg2.png";
constexpr const char* kBallImage = "yg1.png";
constexpr const char* kBoostImage = "rush.png";
}  // namespace

// The flag is set only after init() has added the delegate, so a layer that failed earlier removes
// nothing. The director is asked for with a null check, because it may already be gone when this
// layer is destroyed.
ControllerLayer::~ControllerLayer() {
    if (registered_) {
        if (eng::Director* director = eng::Director::existing())
            director->getTouchDispatcher()->removeDelegate(this);
    }
}

eng::RefPtr<ControllerLayer> ControllerLayer::create() {
    return eng::makeInit<ControllerLayer>();
}

bool ControllerLayer::init() {
    if (!eng::Layer::init()) return false;
    eng::Director* director = eng::Director::getInstance();
    const eng::Size vs = director->getVisibleSize();
    const double w = vs.width;
    const double h = vs.height;

    // Layer coordinates are visible-area coordinates.
    setPosition(director->getVisibleOrigin());

    // The size grows with the square of the width: at 1136 x 640 it is kPadFactor times 1136 *
    // 1.775, about 2016.4.
    const float d = static_cast<float>(kPadFactor * w * (w / h));
    const bool left = GameDataManager::getInstance()->get_use_left_hand();
    pad_size = d;
    // The centre lies one pad size from the side and from the bottom. As the base is d wide, half
    // of d stays free beside it. The boost button takes the mirrored place on the other side.
    pad_center = left ? eng::Vec2(d, d) : eng::Vec2(vs.width - d, d);
    touch_point = pad_center;
    const eng::Vec2 button_at = left ? eng::Vec2(vs.width - d, d) : eng::Vec2(d, d);

    eng::RefPtr<eng::Sprite> base = eng::Sprite::create(kBaseImage);
    // The scale that makes the base d wide is also used for the ball and the button, so the three
    // images keep their relative sizes. A base 200 wide with d = 150 gives 0.75. Without a usable
    // base it stays 1.
    float s = 1.f;
    if (base && base->getContentSize().width > 0.f) s = d / base->getContentSize().width;
    if (base) {
        base->setScale(s);
        base->setAnchorPoint({0.5f, 0.5f});
        base->setPosition(pad_center);
        addChild(base.get(), kBaseZ, kBaseTag);
    } else {
        eng::log("controls: joystick base %s is missing", kBaseImage);
    }

    // A missing image is logged and left out; init() still succeeds, and steering works without a
    // visible ball.
    if (eng::RefPtr<eng::Sprite> ball = eng::Sprite::create(kBallImage)) {
        ball->setScale(s);
        ball->setAnchorPoint({0.5f, 0.5f});
        ball->setPosition(pad_center);
        addChild(ball.get(), kBallZ, kBallTag);
    } else {
        eng::log("controls: joystick ball %s is missing", kBallImage);
    }

    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    if (eng::RefPtr<SpeedButton> button =
            SpeedButton::create(kBoostImage, kBoostImage, kBoostImage, this, &ControllerLayer::call_back)) {
        button->setButtonScale(s);
        button->setAnchorPoint({0.5f, 0.5f});
        button->setPosition(button_at);
        menu->addChild(button.get(), 0, kButtonTag);
    } else {
        eng::log("controls: boost button %s is missing", kBoostImage);
    }
    // With the menu at the layer's origin, the button's position counts in layer coordinates like
    // the pad's.
    menu->setPosition(0.f, 0.f);
    addChild(menu.get(), kMenuZ, kMenuTag);

    addChild(DesktopControls::create().get(), 0, kDesktopTag);

    director->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    registered_ = true;
    return true;
}

// Null when the parent is not a GameScene or has no arena; callers must check.
WorldLayer* ControllerLayer::arena() const {
    auto* scene = dynamic_cast<GameScene*>(getParent());
    return scene ? scene->getChildByTag<WorldLayer>(GameScene::kArenaTag) : nullptr;
}

// Null as well while the player's snake is not in the snake layer, for example after its death.
Snake* ControllerLayer::player_snake() const {
    WorldLayer* world = arena();
    if (!world || !world->snake_layer) return nullptr;
    return world->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
}

// A layer without a GameScene as parent counts as not paused.
bool ControllerLayer::match_paused() const {
    auto* scene = dynamic_cast<GameScene*>(getParent());
    return scene && scene->is_paused();
}

// Takes a point in layer coordinates. The exact pad centre means "let go": the ball returns and
// the snake keeps its last steering target. Any other point gives a direction from the centre.
void ControllerLayer::move_ball(eng::Vec2 p) {
    const float dx = p.x - pad_center.x;
    const float dy = p.y - pad_center.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // A finger that was down before the pause may go on moving: while paused it steers nothing and
    // only its lifting recentres the ball.
    if (d != 0.f && match_paused()) return;
    // Limits the ball's distance, not the finger's. With the centre at (150, 150) and p at (190,
    // 180), d is 50; if the reach were 40, the ball would stop at (182, 174).
    const float r =
        static_cast<float>(std::min(static_cast<double>(d), kBallReach * static_cast<double>(pad_size)));

    auto* ball = getChildByTag<eng::Sprite>(kBallTag);
    // Has to come before the divisions by d below.
    if (d == 0.f) {
        if (ball) ball->setPosition(pad_center);
        return;
    }
    if (ball) ball->setPosition(pad_center + eng::Vec2(dx / d * r, dy / d * r));

    Snake* snake = player_snake();
    if (!snake) return;
    // A unit vector, (0.8, 0.6) in the example above, so how far out the finger is does not affect
    // the steering.
    const eng::Vec2 dir(dx / d, dy / d);
    // Turns smaller than the minimum are dropped to keep tiny finger movements from steering; the
    // ball has already moved by then. Without a head there is nothing to compare with, and the
    // direction is taken as it is.
    if (SnakeNode* head = snake->get_head()) {
        if (SnakeNode::get_angle(dir, head->get_vel()) < kMinTurnDegrees) return;
    }
    snake->steer_state = arena::Steer::player;
    snake->steer_target = dir;
}

// Accepts a direction of any length but zero; the negated test also turns away NaN. The point
// passed on lies one pad size from the centre: (3, 4) with a pad size of 150 becomes the offset
// (90, 120).
void ControllerLayer::steer_toward(eng::Vec2 dir) {
    const float len = dir.length();
    if (!(len > 0.f)) return;
    move_ball(pad_center + dir * (pad_size / len));
}

void ControllerLayer::boost(bool on) {
    // While paused a boost may end (its button let go) but not start.
    if (on && match_paused()) return;
    if (WorldLayer* world = arena()) world->speed_up(on);
}

bool ControllerLayer::onTouchBegan(eng::Touch* touch) {
    if (!isRunning()) return false;
    // The choice is made at the press and remembered in mouse_steering_, so the whole drag stays
    // with one handler even if the setting changes meanwhile. Without the desktop child the press
    // falls through to the joystick.
    if (touch->getId() == DesktopControls::kMouseTouchId && DesktopControls::is_mouse_steer()) {
        if (auto* desktop = getChildByTag<DesktopControls>(kDesktopTag)) {
            mouse_steering_ = true;
            desktop->mouse_pressed(touch->getLocation());
            return true;
        }
    }
    // There is no test for hitting the pad: a touch anywhere steers at once, by its direction from
    // the pad's centre.
    steer_to_touch(touch);
    return true;
}

void ControllerLayer::steer_to_touch(const eng::Touch* touch) {
    // The layer sits at the visible origin, so the location must be converted before it can be
    // compared with pad_center.
    touch_point = convertToNodeSpace(touch->getLocation());
    move_ball(touch_point);
}

void ControllerLayer::onTouchMoved(eng::Touch* touch) {
    if (touch->getId() == DesktopControls::kMouseTouchId && mouse_steering_) {
        if (auto* desktop = getChildByTag<DesktopControls>(kDesktopTag))
            desktop->mouse_moved(touch->getLocation());
        // Returns even without the desktop child, so a mouse drag begun as mouse steering never
        // moves the joystick.
        return;
    }
    steer_to_touch(touch);
}

void ControllerLayer::onTouchEnded(eng::Touch* touch) {
    if (touch->getId() == DesktopControls::kMouseTouchId && mouse_steering_) {
        mouse_steering_ = false;
        if (auto* desktop = getChildByTag<DesktopControls>(kDesktopTag)) desktop->mouse_released();
        return;
    }
    // The centre gives distance 0, which move_ball() lets through even while paused, so a lifted
    // finger never leaves the ball off centre.
    move_ball(pad_center);
}

void ControllerLayer::onTouchCancelled(eng::Touch* touch) {
    // A cancelled touch must clean up like a lifted one, or mouse_steering_ would stay set and the
    // ball off centre.
    onTouchEnded(touch);
}
