/*
 * Holds the food sprites of one kind and turns requests for new food into calls on the arena's
 * core. A request hands the arena's input to the core, has the core make the item, syncs the view
 * and then looks the node up by id, so the core decides what exists and the group shows it.
 */
#include "arena/FoodType.h"

#include <cstdio>

#include "arena/ArenaArt.h"
#include "arena/Food.h"
#include "arena/WorldLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/TextureCache.h"

namespace {

/// The arena a group stands in (the parent of its container), or null.
WorldLayer* arena_of(const FoodType* group) {
    eng::Node* container = group->getParent();
    return dynamic_cast<WorldLayer*>(container ? container->getParent() : nullptr);
}

}  // namespace

eng::RefPtr<FoodType> FoodType::create(int kind) {
    return eng::makeInit<FoodType>(kind);
}

std::string FoodType::atlas_file(int kind) {
    // Room for any int: a letter, up to 11 characters of number, ".png" and the terminator make
    // 17.
    char atlas[32];
    if (kind > Food::kLastSkinKind) {
        std::snprintf(atlas, sizeof atlas, "f%d.png", kind - Food::kLastSkinKind);
    } else {
        std::snprintf(atlas, sizeof atlas, "s%d.png", kind);
    }
    return atlas;
}

bool FoodType::init(int food_kind) {
    if (food_kind < 1 || food_kind > kLastKind) {
        eng::log("food: there is no food kind %d (kinds are 1 to %d)", food_kind, kLastKind);
        return false;
    }
    const std::string atlas = atlas_file(food_kind);
    eng::Texture* texture = atlas_texture(atlas);
    if (!texture || !initWithTexture(texture, kBatchCapacity)) {
        eng::log("food: the atlas %s of food kind %d is missing", atlas.c_str(), food_kind);
        return false;
    }
    // Set last, so a group whose init failed keeps kind 0.
    kind = food_kind;
    return true;
}

Food* FoodType::create_a_food(int c, int tag, eng::Vec2 p, bool big) {
    WorldLayer* arena = arena_of(this);
    if (!arena) {
        eng::log("food group %d: food is made by the arena; this group stands in none", kind);
        return nullptr;
    }
    arena->pull_input();
    arena::FoodItem* item = arena->core().add_a_food(p, kind, tag, big);
    // The id is what outlives sync_view here: the item pointer is not used after it. 0 stands for
    // no food made.
    const uint32_t id = item ? item->id : 0;
    // Tagged with the count handed in, in the core and on the node alike.
    const int food_tag = 4 * c + 201;
    // For c = 3 the tag is 213, and 213 % 4 is 1, as is_food expects. It must be set before
    // sync_view, since add_view takes a new node's tag from the item.
    if (item) item->tag = food_tag;
    arena->sync_view();
    Food* food = id != 0 ? arena->food_view(id) : nullptr;
    if (food) food->setTag(food_tag);
    return food;
}

Food* FoodType::create_a_fruit() {
    WorldLayer* arena = arena_of(this);
    if (!arena) {
        eng::log("food group %d: fruit is made by the arena; this group stands in none", kind);
        return nullptr;
    }
    arena->pull_input();
    // Only the kind is passed, so the core picks the place; the item's tag stays as the core set
    // it.
    const arena::FoodItem* item = arena->core().add_a_fruit(kind);
    const uint32_t id = item ? item->id : 0;
    arena->sync_view();
    return id != 0 ? arena->food_view(id) : nullptr;
}

Food* FoodType::add_view(const arena::FoodItem& item) {
    eng::RefPtr<Food> food = Food::create_view(item);
    if (!food) return nullptr;
    addChild(food.get(), Food::kFoodZ, item.tag);
    return food.get();
}

void FoodType::addChild(eng::Node* child, int zOrder, int tag) {
    // food_at casts without a check and relies on this refusal. A null child is not stopped here
    // but goes on to the base class.
    if (child && !dynamic_cast<Food*>(child)) {
        eng::log("food group %d: only food can be added to a food group; a %s was refused", kind,
                 child->getDescription());
        return;
    }
    eng::SpriteBatchNode::addChild(child, zOrder, tag);
}

Food* FoodType::food_at(size_t i) const {
    // Every child is a Food (see addChild).
    return static_cast<Food*>(getChildren()[i].get());
}
