#pragma once
// A food group: a sprite batch over one atlas holding every food of one kind. Groups are children of
// the arena's food container with tag kind + 50; kinds 1 to 70 draw from the skin atlas "s%d.png",
// the fruits 71 to 76 from "f1.png" ... "f6.png".
#include <string>

#include "arena/ArenaCore.h"
#include "engine/core/Types.h"
#include "engine/render/SpriteBatchNode.h"

class Food;

class FoodType : public eng::SpriteBatchNode {
  public:
    /// Sprites the batch has room for before it grows.
    static constexpr int kBatchCapacity = 175;
    /// Tag of the group of a kind in the food container is kind + kTagOffset.
    static constexpr int kTagOffset = 50;
    /// Z-order of a group in the food container.
    static constexpr int kGroupZ = 30;
    /// Highest kind (the strawberry).
    static constexpr int kLastKind = 76;

    FoodType() = default;
    /// The group of `kind` (1..76), or null when the kind is out of range or its atlas is missing.
    static eng::RefPtr<FoodType> create(int kind);
    /// The atlas image of a food kind: a skin's (s<kind>.png) or a fruit's (f<n>.png).
    [[nodiscard]] static std::string atlas_file(int kind);
    using eng::SpriteBatchNode::init;
    /// See create(); logs one line naming the atlas when it is missing.
    virtual bool init(int kind);

    /// Makes one food of this group's kind and adds it with tag 4 c + 201 (c: the arena's small-food
    /// count at the time). At p, or anywhere but the outer 2% of the arena when p is (0, 0). A small
    /// food turns big with chance 0.025; one that stays small counts in the arena's `food_count` (the
    /// arena is the parent of the food container). Returns the food, or null when it could not be
    /// made (nothing counted).
    Food* create_a_food(int c, int tag, eng::Vec2 p, bool big);
    /// Makes one fruit of this group's kind anywhere but the outer 2% of the arena, added with no tag;
    /// fruit is not counted in `food_count`. Returns it, or null.
    Food* create_a_fruit();

    /// Adds the view of a food of the arena's core, tagged as the core says. Null when its image
    /// is missing.
    Food* add_view(const arena::FoodItem& item);

    using eng::SpriteBatchNode::addChild;
    /// Adds a food. A group holds nothing but food: anything else is refused with a log line, which
    /// lets the arena's food walks skip a type check.
    void addChild(eng::Node* child, int zOrder, int tag) override;
    /// Food i of the group, in child order (i below getChildrenCount()).
    [[nodiscard]] Food* food_at(size_t i) const;

    [[nodiscard]] const char* getDescription() const override { return "FoodType"; }

    int kind = 0;  ///< 1..70 a skin's pieces, 71..76 the fruits
};
