#include "arena/Food.h"

#include <cstdio>

#include "arena/ArenaArt.h"
#include "arena/FoodType.h"
#include "arena/Snake.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"

std::string Food::get_random_food_frame(int kind, int tag) {
    if (kind > kLastSkinKind) return arena::food_frame(kind, 0);
    // Tag 0 (or anything that is not a segment's tag) means scattered at random.
    const int segment = tag >= Snake::kHeadTag ? (tag - Snake::kHeadTag) / 4 : -1;
    return arena::food_frame(kind, arena::food_digit(kind, segment, eng::Random::shared()));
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

eng::RefPtr<Food> Food::create_view(const arena::FoodItem& item) {
    eng::SpriteFrame* frame = food_image_frame(item.kind, item.image);
    if (!frame) return nullptr;  // the store has logged the missing image
    eng::RefPtr<Food> food(new Food());
    if (!food->initWithSpriteFrame(frame)) return nullptr;
    food->setScale(item.scale);
    food->from_body = item.big;
    food->eatable = item.eatable;
    food->flying = item.flying;
    food->id = item.id;
    food->setPosition(item.p);
    return food;
}

int Food::kind_of() const {
    auto* group = dynamic_cast<const FoodType*>(getParent());
    return group ? group->kind : 0;
}
