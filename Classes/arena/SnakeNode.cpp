#include "arena/SnakeNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arena/Snake.h"
#include "data/GameDataManager.h"
#include "engine/core/Random.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// A rival going for big food boosts only once longer than this, and for this long.
constexpr double kBoostAboveLength = 162.0;
constexpr float kBoostSeconds = 0.5f;

// Skins above 38 are drawn larger; skins 53 and 55 are then brought back down a little.
constexpr float kLarge = 1.3125f;
constexpr float kSmaller = 0.77777778f;

/// Anchor and size corrections of a new segment's image.
struct ImageTuning {
    eng::Vec2 head_anchor{0.5f, 0.5f};
    float head_factor = 1.f;
    float body_factor = 1.f;
};

bool one_of(int skin, std::initializer_list<int> skins) {
    return std::find(skins.begin(), skins.end(), skin) != skins.end();
}

ImageTuning tuning_of(int skin) {
    if (one_of(skin, {11, 12, 13, 14, 17, 18})) return {{0.5f, 0.52f}, 1.f, 1.f};
    if (one_of(skin, {21, 22, 23, 24, 25, 28, 30, 32, 35})) return {{0.5f, 0.5f}, 0.85f, 1.f};
    if (skin == 26) return {{0.225f, 0.65873015f}, 1.f, 1.f};
    if (one_of(skin, {31, 33, 34})) return {{0.5f, 0.5f}, 0.75f, 1.f};
    if (skin == 36) return {{0.5f, 0.73417723f}, 1.f, 1.f};
    if (skin == 39) return {{0.5f, 0.5f}, 1.48318736f * kLarge, kLarge};
    if (skin == 40) return {{0.45f, 0.49f}, 1.48318736f * kLarge, kLarge};
    if (skin == 45) return {{0.5f, 0.52f}, kLarge, kLarge};
    if (skin == 46) return {{0.5f, 0.48f}, kLarge, kLarge};
    if (skin == 53) return {{0.5f, 0.5f}, 0.75f * kLarge * kSmaller, kLarge * kSmaller};
    if (skin == 54) return {{0.5f, 0.5f}, 1.13513514f * kLarge, kLarge};
    if (skin == 55) return {{0.5f, 0.52f}, 0.75f * kLarge * kSmaller, kLarge * kSmaller};
    if ((skin >= 41 && skin <= 44) || (skin >= 47 && skin <= 52) || (skin >= 56 && skin <= 70)) {
        return {{0.5f, 0.5f}, kLarge, kLarge};
    }
    return {};
}

/// Image digit of segment `index` (0 is the head) of a snake of `skin`.
int frame_digit(int skin, int index) {
    if (index <= 0) return 1;
    switch (skin) {
        case 36:
        case 37:
            return index == 1 ? 2 : index == 2 ? 3 : 4;
        case 40:
            return index == 1 ? 2 : 3;
        case 38:
        case 44:
        case 47:
            return index % 2 == 1 ? 2 : 3;
        case 41:
            return (index - 1) % 7 + 2;
        case 42:
        case 52:
            return index % 3 == 1 ? 2 : 3;
        case 45:
        case 51:
            return index % 3 == 0 ? 3 : 2;
        case 48:
        case 54:
        case 56:
        case 57:
        case 61:
            return 3;  // the tail image; the snake hands the body image back as it grows
        default:
            return 2;
    }
}

/// acos clamped to its domain: rounding can push a cosine a hair past +-1.
float acos_degrees(float c) {
    return std::acos(std::clamp(c, -1.f, 1.f)) * kDegreesPerRadian;
}

eng::Vec2 unit_at(double heading_degrees) {
    double a = heading_degrees * kRadiansPerDegree;
    return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

}  // namespace

eng::RefPtr<SnakeNode> SnakeNode::create(const eng::Vec2& p, int skin, int index, float scale) {
    GameDataManager* data = GameDataManager::getInstance();
    eng::SpriteFrame* frame = data->get_frame(get_frame_file(skin, index));
    if (!frame) return nullptr;  // the store has logged the missing image
    eng::RefPtr<SnakeNode> node(new SnakeNode());
    if (!node->initWithSpriteFrame(frame)) return nullptr;

    const ImageTuning t = tuning_of(skin);
    float s = data->get_snake_node_scale() * scale;
    if (index == 0) {
        node->setAnchorPoint(t.head_anchor);
        s *= t.head_factor;
    } else {
        node->setAnchorPoint({0.5f, 0.5f});
        s *= t.body_factor;
    }
    node->setScale(s);
    node->setPosition(p);
    return node;
}

std::string SnakeNode::get_frame_file(int skin, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d%d.png", skin, frame_digit(skin, index));
    return name;
}

float SnakeNode::get_angle(eng::Vec2 v) {
    if (v.x == 0.f && v.y == 0.f) return 0.f;
    return acos_degrees(v.x / v.length());
}

float SnakeNode::get_angle(eng::Vec2 a, eng::Vec2 b) {
    if ((a.x == 0.f && a.y == 0.f) || (b.x == 0.f && b.y == 0.f)) return 0.f;
    float c = a.dot(b) / (a.length() * b.length());
    if (static_cast<double>(c) > 0.99) return 0.f;
    return acos_degrees(c);
}

float SnakeNode::signed_heading(eng::Vec2 v) {
    float a = get_angle(v);
    return v.y < 0.f ? -a : a;
}

void SnakeNode::turn(eng::Vec2 dir) {
    setRotation(-signed_heading(dir));
    set_vel(dir);
}

eng::Vec2 SnakeNode::shrink2(eng::Vec2 vel_now, eng::Vec2 target) const {
    if (!dynamic_cast<const Snake*>(getParent()) || get_angle(vel_now, target) < kTurnStepDegrees)
        return target;
    double s = signed_heading(vel_now);
    eng::Vec2 plus = unit_at(s + kTurnStepDegrees);
    eng::Vec2 minus = unit_at(s - kTurnStepDegrees);
    return get_angle(target, plus) > get_angle(target, minus) ? minus : plus;
}

void SnakeNode::turn_to_avoid() {
    auto* snake = dynamic_cast<Snake*>(getParent());
    if (!snake) return;
    const double a = signed_heading(get_vel());
    const double turn = a + 180.0 + (2.0 * eng::Random::uniform() - 1.0) * 20.0;
    snake->steer_target = unit_at(turn);
    snake->steer_state = 3;
}

void SnakeNode::turn_to_take_food(eng::Vec2& target, bool big) {
    auto* snake = dynamic_cast<Snake*>(getParent());
    if (!snake) return;
    const eng::Vec2 d = target - getPosition();
    if (d.x == 0.f && d.y == 0.f) return;
    const double a = signed_heading(d) + (2.0 * eng::Random::uniform() - 1.0) * 20.0;
    if (big) {
        if (static_cast<double>(snake->length) > kBoostAboveLength && eng::Random::uniform() > 0.2f) {
            snake->speeding = true;
            snake->unschedule(kStopSpeedingKey);
            snake->scheduleOnce([snake](float) { snake->stop_speeding(); }, kStopSpeedingKey, kBoostSeconds);
        }
        snake->steer_state = 2;
    } else {
        snake->steer_state = 1;
    }
    snake->steer_target = unit_at(a);
}

void SnakeNode::turn_to_survive(eng::Vec2& v) {
    auto* snake = dynamic_cast<Snake*>(getParent());
    if (!snake) return;
    const double a = signed_heading(get_vel());
    const double u1 = eng::Random::uniform();
    const double u2 = eng::Random::uniform();
    const eng::Vec2 left = unit_at(a + 90.0 + 90.0 * u1);
    const eng::Vec2 right = unit_at(a - (90.0 + 90.0 * u2));
    snake->steer_target = get_angle(right, v) > get_angle(left, v) ? right : left;
    snake->steer_state = 3;
}
