#pragma once
// One piece of food: a sprite of its group's atlas. Small food (1 length point) is scattered over the
// arena and dropped by boosting snakes; big food (twice as large, 3 points) is what a dead snake
// leaves, and now and then a scattered or dropped piece turns out big; fruit (kinds 71 to 76, three
// times as large, 5 points) belongs to the challenge levels. Kinds 1 to 70 look like the body of the
// skin of the same number.
#include <cstdint>
#include <string>

#include "arena/ArenaCore.h"
#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

class Food : public eng::Sprite {
  public:
    /// Z-order of a food in its group.
    static constexpr int kFoodZ = 30;
    /// Highest kind that is a piece of a skin; above it come the six fruits.
    static constexpr int kLastSkinKind = 70;

    Food() = default;
    /// A food of `kind` (1..76) at p (design units, arena coordinates). `tag` is the tag of the snake
    /// segment it is made from, so that it shows that segment's image, or 0 for food scattered at
    /// random. A big food is jittered by up to half a food size and kept inside the arena. Null, with
    /// the store's "can't find frame" line, when the image is missing.
    static eng::RefPtr<Food> create(int kind, int tag, eng::Vec2 p, bool big);
    /// The view of a food of the arena's core, or null (with the store's line) when its image is missing.
    static eng::RefPtr<Food> create_view(const arena::FoodItem& item);
    /// Image name of a food of `kind` made from the segment with `tag` (0: scattered at random, which
    /// may draw from the random source for skins of several body images).
    [[nodiscard]] static std::string get_random_food_frame(int kind, int tag);

    /// True for a big food (worth 3 length points).
    [[nodiscard]] virtual bool get_is_body() const { return from_body; }
    virtual void set_is_body(bool big) { from_body = big; }

    [[nodiscard]] const char* getDescription() const override { return "Food"; }

    // Plain fields: the arena reads them.
    bool from_body = false;  ///< a big food
    bool eatable = true;     ///< false once the food flies into a head
    bool flying = false;     ///< in its eating flight (set by the arena with the flight)
    uint32_t id = 0;         ///< the food's id in the arena's core
    /// The kind of the group it lies in, or 0.
    [[nodiscard]] int kind_of() const;
};
