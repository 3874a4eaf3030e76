#include "arena/FoodType.h"

#include <cstdio>

#include "arena/Food.h"
#include "arena/WorldLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/TextureCache.h"

namespace {

/// Anywhere but the outer 2% of the arena on each side (x drawn first).
eng::Vec2 random_place() {
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    const float x = (0.02f + 0.96f * eng::Random::uniform()) * vs.width * 3.f;
    const float y = (0.02f + 0.96f * eng::Random::uniform()) * vs.height * 3.f;
    return {x, y};
}

}  // namespace

eng::RefPtr<FoodType> FoodType::create(int kind) {
    return eng::makeInit<FoodType>(kind);
}

bool FoodType::init(int food_kind) {
    if (food_kind < 1 || food_kind > kLastKind) {
        eng::log("food: there is no food kind %d (kinds are 1 to %d)", food_kind, kLastKind);
        return false;
    }
    char atlas[32];
    if (food_kind > Food::kLastSkinKind) {
        std::snprintf(atlas, sizeof atlas, "f%d.png", food_kind - Food::kLastSkinKind);
    } else {
        std::snprintf(atlas, sizeof atlas, "s%d.png", food_kind);
    }
    eng::Texture* texture = eng::TextureCache::getInstance()->addImage(atlas);
    if (!texture || !initWithTexture(texture, kBatchCapacity)) {
        eng::log("food: the atlas %s of food kind %d is missing", atlas, food_kind);
        return false;
    }
    kind = food_kind;
    return true;
}

Food* FoodType::create_a_food(int c, int tag, eng::Vec2 p, bool big) {
    if (p.x == 0.f && p.y == 0.f) p = random_place();
    bool counted = false;
    if (!big) {
        if (eng::Random::uniform() > 0.975f) {
            big = true;
        } else {
            counted = true;
        }
    }
    eng::RefPtr<Food> food = Food::create(kind, tag, p, big);
    if (!food) return nullptr;
    addChild(food.get(), Food::kFoodZ, 4 * c + 201);
    if (counted) {
        eng::Node* container = getParent();
        if (auto* arena = dynamic_cast<WorldLayer*>(container ? container->getParent() : nullptr)) {
            arena->food_count += 1;
        }
    }
    return food.get();
}

Food* FoodType::create_a_fruit() {
    const eng::Vec2 p = random_place();
    eng::RefPtr<Food> fruit = Food::create(kind, 0, {0.f, 0.f}, false);
    if (!fruit) return nullptr;
    fruit->setPosition(p);
    addChild(fruit.get(), Food::kFoodZ, eng::Node::INVALID_TAG);
    return fruit.get();
}

void FoodType::addChild(eng::Node* child, int zOrder, int tag) {
    if (child && !dynamic_cast<Food*>(child)) {
        eng::log("food group %d: only food can be added to a food group; a %s was refused", kind,
                 child->getDescription());
        return;
    }
    eng::SpriteBatchNode::addChild(child, zOrder, tag);
    if (child && child->getParent() == this) Food::count_change();
}

Food* FoodType::food_at(size_t i) const {
    // Every child is a Food (see addChild).
    return static_cast<Food*>(getChildren()[i].get());
}
