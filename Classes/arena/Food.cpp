#include "arena/Food.h"

#include <cstdio>

#include "arena/Snake.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"

namespace {

constexpr const char* kFruitImages[] = {"apple.png",  "banana.png", "grape.png",
                                        "orange.png", "pear.png",   "strawberry.png"};

/// 2 + floor(n u): one of n body images, drawn at random.
int random_digit(int n) {
    return 2 + static_cast<int>(eng::Random::uniform() * static_cast<float>(n));
}

/// Image digit of a food of a skin's kind, scattered (segment < 0) or made from segment number i.
int food_digit(int kind, int segment) {
    const bool scattered = segment < 0;
    const int i = segment;
    switch (kind) {
        case 36:
            return scattered ? 2 : 4;
        case 37:
        case 40:
            return scattered ? 2 : 3;
        case 38:
        case 54:
        case 44:
        case 47:
            return scattered ? random_digit(2) : (i % 2 == 1 ? 2 : 3);
        case 41:
            // Body segment i shows image ((i - 1) mod 7) + 2; its food shows the same one.
            return scattered ? random_digit(7) : (i >= 1 ? (i - 1) % 7 + 2 : 2);
        case 42:
        case 52:
            return scattered ? random_digit(2) : (i % 3 == 1 ? 2 : 3);
        case 45:
        case 51:
            return scattered ? random_digit(2) : (i % 3 == 0 ? 3 : 2);
        default:
            return 2;
    }
}

}  // namespace

std::string Food::get_random_food_frame(int kind, int tag) {
    if (kind > kLastSkinKind) {
        const int f = kind - kLastSkinKind - 1;
        return f < 6 ? kFruitImages[f] : "";
    }
    // Tag 0 (or anything that is not a segment's tag) means scattered at random.
    const int segment = tag >= Snake::kHeadTag ? (tag - Snake::kHeadTag) / 4 : -1;
    char name[32];
    std::snprintf(name, sizeof name, "%02d%d.png", kind, food_digit(kind, segment));
    return name;
}

eng::RefPtr<Food> Food::create(int kind, int tag, eng::Vec2 p, bool big) {
    GameDataManager* data = GameDataManager::getInstance();
    eng::SpriteFrame* frame = data->get_frame(get_random_food_frame(kind, tag));
    if (!frame) return nullptr;  // the store has logged the missing image
    eng::RefPtr<Food> food(new Food());
    if (!food->initWithSpriteFrame(frame)) return nullptr;

    const float food_scale = data->get_food_scale();
    if (big) {
        food->setScale(2.f * food_scale);
        // Jittered by up to half a food size either way, and kept inside the arena: never nearer
        // than h to the left or bottom edge, nor than a food size to the right or top edge.
        const float size = data->get_food_height();
        const float h = data->get_snake_node_height();
        const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
        float x = p.x + (2.f * eng::Random::uniform() - 1.f) * size * 0.5f;
        float y = p.y + (2.f * eng::Random::uniform() - 1.f) * size * 0.5f;
        if (x > vs.width * 3.f - size) x = vs.width * 3.f - size;
        if (y > vs.height * 3.f - size) y = vs.height * 3.f - size;
        if (x < h) x = h;
        if (y < h) y = h;
        p = {x, y};
    } else {
        food->setScale(food_scale);
    }
    if (kind > kLastSkinKind) food->setScale(3.f * food_scale);

    food->from_body = big;
    food->eatable = true;
    food->setPosition(p);
    return food;
}

void Food::setPosition(eng::Vec2 p) {
    eng::Sprite::setPosition(p);
    if (!flying) ++changes_;
}
