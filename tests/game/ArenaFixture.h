#pragma once
// An arena for the tests of food, the roster, contacts and rival steering: the store loaded, an
// arena that adds rivals and scatters food only when a test asks for it, and quick ways to put
// snakes and food where a test wants them.
#include <cmath>
#include <vector>

#include "GameFixture.h"
#include "arena/Food.h"
#include "arena/FoodType.h"
#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

/// An arena (a WorldLayer or one derived from it) without rivals or scattered food unless a test
/// switches them on.
template <class Arena>
class Quiet : public Arena {
  public:
    static eng::RefPtr<Quiet> create() { return eng::makeInit<Quiet>(); }
    void add_snakes() override {
        if (rivals) Arena::add_snakes();
    }
    void add_foods() override {
        if (scatter) Arena::add_foods();
    }
    using Arena::steer_rivals;
    bool rivals = false;   ///< add_snakes tops up the rivals
    bool scatter = false;  ///< add_foods scatters food
};
using QuietArena = Quiet<WorldLayer>;

/// The fixture over a quiet arena of class `Arena`; ArenaFixture is that of the plain arena.
template <class Arena>
class ArenaFixtureOf : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        data = GameDataManager::getInstance();
        data->LoadingData();
        vs = eng::Director::getInstance()->getVisibleSize();
        h = data->get_snake_node_height();
        arena = Arena::create();
        ASSERT_TRUE(arena);
    }
    void TearDown() override {
        arena = nullptr;
        scene = nullptr;
        GameFixture::TearDown();
    }

    /// Puts the arena on the stage in a bare scene (it makes the player's snake and the food groups).
    void stage() {
        scene = eng::Scene::create();
        scene->addChild(arena.get());
        harness->runScene(scene.get());
    }
    /// The food group of a kind, or null.
    [[nodiscard]] FoodType* group(int kind) const {
        return arena->food_layer->template getChildByTag<FoodType>(kind + FoodType::kTagOffset);
    }
    /// Every food of the arena, in group order then child order.
    [[nodiscard]] std::vector<Food*> all_food() const {
        std::vector<Food*> out;
        for (const auto& g : arena->food_layer->getChildren()) {
            for (const auto& f : g->getChildren()) out.push_back(dynamic_cast<Food*>(f.get()));
        }
        return out;
    }
    /// A snake of exactly `nodes` segments with its head at p heading along `heading_degrees`, added
    /// to the snake container with `tag` (made as a player's snake so the count holds; `is_player`
    /// is then set as asked).
    Snake* add_snake(int tag, int skin, int nodes, eng::Vec2 p, int length = 200,
                     double heading_degrees = 0.0, bool is_player = false) {
        arena->pull_input();  // a view taken out since leaves the core first
        arena::SnakeState* state = arena->core().make_snake(p, skin, true, nodes, length, 0, tag);
        if (!state) return nullptr;
        state->is_player = is_player;
        state->vel = unit(heading_degrees);
        state->segments[0].rotation = -arena::signed_heading(state->vel);
        arena->core().snakes_alive += 1;
        arena->sync_view();
        return arena->snake_layer->template getChildByTag<Snake>(tag);
    }
    /// Puts the head of a snake at p (in the core; the nodes follow).
    void place_head(Snake* s, eng::Vec2 p) const { place(s, 0, p); }
    /// Puts segment i of a snake at p (in the core; the nodes follow).
    void place(Snake* s, int i, eng::Vec2 p) const {
        arena->core().snake(s->getTag())->segments[static_cast<size_t>(i)].p = p;
        arena->sync_view();
    }
    /// Lays a snake's segments on a straight line from its head backward (away from `heading`),
    /// `spacing_h` segment sizes apart.
    void lay_straight(Snake* s, eng::Vec2 head, double heading_degrees, float spacing_h) const {
        const eng::Vec2 back = unit(heading_degrees + 180.0) * (spacing_h * h);
        arena::SnakeState* state = arena->core().snake(s->getTag());
        for (size_t i = 0; i < state->segments.size(); ++i)
            state->segments[i].p = head + back * static_cast<float>(i);
        state->vel = unit(heading_degrees);
        state->segments[0].rotation = -arena::signed_heading(state->vel);
        arena->sync_view();
    }
    /// A unit vector at a heading in degrees (counter-clockwise from +x).
    static eng::Vec2 unit(double degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        return {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
    }
    /// The heading of a vector in degrees, -180..180.
    static double heading_of(eng::Vec2 v) { return std::atan2(v.y, v.x) * 180.0 / 3.14159265358979323846; }
    /// The difference of two headings folded into -180..180.
    static double turn_between(double from, double to) { return std::remainder(to - from, 360.0); }

    GameDataManager* data = nullptr;
    eng::RefPtr<Arena> arena;
    eng::RefPtr<eng::Scene> scene;
    eng::Size vs;
    float h = 0.f;
};

using ArenaFixture = ArenaFixtureOf<QuietArena>;
