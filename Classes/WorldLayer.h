#pragma once
// The arena: one layer nine screens large (3W x 3H in its own coordinates, W x H the visible size)
// that holds the background, the food and the snakes, runs the simulation on fixed 1/60 s timers,
// and moves itself so that the player's head stays in the middle of the screen.
//
// Every frame `update` runs first (growth, turning, body layout and view), then
// `simulate_world_update` (heads move, the edge kills, heads eat, snakes grow in size). All movement
// is per call, never per elapsed time: a slow frame makes the game slower, not jumpier.
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Types.h"

namespace eng {
class Sprite;
}
class Snake;
class SnakeNode;

class WorldLayer : public eng::Layer {
  public:
    /// Tag and z-order of the vignette that follows the player's head.
    static constexpr int kMaskTag = 3;
    static constexpr int kMaskZ = 3;
    static constexpr int kBackgroundZ = 2;
    static constexpr int kFoodLayerZ = 13;
    static constexpr int kSnakeLayerZ = 14;
    static constexpr int kSnakeZ = 40;
    static constexpr int kNameLabelZ = 56;

    WorldLayer();
    ~WorldLayer() override;
    /// A new arena, or null when the layer cannot be made.
    static eng::RefPtr<WorldLayer> create();
    /// Sizes the layer to 3W x 3H at the visible origin and adds the nine background tiles and the
    /// mask. A missing image is logged and left out; the arena still works without it.
    bool init() override;

    /// On the first entry: makes the player's snake (and, with them, the first rivals and the food),
    /// marks the player alive, then starts the arena's timers: update and simulate_world_update every 1/60 s
    /// in that order, the contact test every 0.05 s, the boost cost every 0.4 s, the rival top-up every 1 s
    /// and food scattering every 3 s. A later entry only resumes them.
    void onEnter() override;

    /// One frame's growth (queued segments), turning (at most 13 degrees toward steer_target) and
    /// body layout (snake_move).
    void update(float dtSeconds) override;
    /// Lays every body along its head's recorded path, keeps the player's head in the middle of the
    /// screen and the mask on it, and keeps name labels above their heads.
    void snake_move();
    /// Moves every head, collects the heads that touch the arena's edge and hands them to s_dead,
    /// lets heads eat, then makes the rivals' steering decisions.
    virtual void simulate_world_update();
    /// Boost cost, every 0.4 s: a boosting snake of more than 6 segments drops a food at its tail and,
    /// whenever the shared tick count is a multiple of get_node_length, loses its tail and that many
    /// length points (never going below 0).
    void check_speed();
    /// Starts (true) or ends (false) the player's boost; nothing while the player has no snake.
    void speed_up(bool on);

    /// The head's displacement for one frame along v: force x 32 / 60 design units, twice that when
    /// boosting; (0, 0) for a zero v.
    [[nodiscard]] static eng::Vec2 simulate_move_head(eng::Vec2 v, bool speeding);
    /// Recorded head positions between neighbouring segments at a size factor: 1 up to 1.8, 2 from
    /// 1.9 to 2.6, 3 at 2.7.
    [[nodiscard]] static int get_step(float scale);
    /// True for a snake's tag in the snake container: a multiple of 4, at least 200.
    [[nodiscard]] static bool is_a_snake(int tag);

    /// Makes one snake with its name label and adds it to the snake container. The player's snake
    /// starts in the middle of the arena with the chosen skin, or a random owned one.
    void add_a_snake(bool is_player);
    /// The size step after a bite: when the snake's length calls for a larger size factor, every
    /// segment grows with it. A snake never shrinks. Returns whether it grew.
    bool size_step(Snake* snake);
    /// What one bite is worth: a big food 3 length points, a small one 1 (and one small food fewer in
    /// the arena). A bite of the player's snake in a match is shown on the score layer; then the size
    /// step.
    void on_bite(Snake* snake, bool big);

    // Steps that the food, the contacts, the deaths and the rival roster fill in. Until they arrive
    // the arena holds only the player's snake and these do nothing.
    /// Tops up the rivals (on entering the stage, then every 1 s).
    virtual void add_snakes() {}
    /// Creates the food groups (once, on entering the stage).
    virtual void getFoodReady() {}
    /// One scattering pass of food (on entering the stage, then every 3 s).
    virtual void add_foods() {}
    /// Makes one food of `kind` at p (a boosting snake's tail, a dead snake's segments).
    virtual void add_a_food(eng::Vec2 p, int kind, int tag, bool big) {}
    /// Heads touching other snakes (every 0.05 s).
    virtual void snake_contact() {}
    /// Kills the snake with this tag; called for the heads that crossed the edge, the last first.
    virtual void s_dead(int tag) {}

    // ---- fields ----
    eng::Node* snake_layer = nullptr;  ///< container of every Snake (owned as a child, z 14)
    eng::Node* food_layer = nullptr;   ///< container of the food groups (owned as a child, z 13)
    int snakes_created = 0;            ///< snakes made so far; the next one's tag is 4 (snakes_created + 50)
    int food_count = 0;                ///< small food pellets in the arena
    int snakes_alive = 0;              ///< snakes in the arena, the player's included
    std::vector<int> grow_queue;       ///< tags of snakes owed one more segment (newest last)
    eng::Sprite* mask = nullptr;       ///< vignette that follows the player's head (owned as a child)
    int speed_tick = 0;                ///< boost-cost ticks so far, shared by all snakes
    eng::Vec2 start_point;             ///< where the player's snake started (design units)
    int player_skin = 0;               ///< skin drawn at random for the player this match, 0 if none

    [[nodiscard]] const char* getDescription() const override { return "WorldLayer"; }

  protected:
    /// Heads eat the food within reach (called for each moved head, after the edge test).
    virtual void eat_foods(Snake* snake, SnakeNode* head) {}
    /// The rivals' per-frame steering decisions (the last step of simulate_world_update).
    virtual void steer_rivals() {}

  private:
    /// Snakes whose heads crossed the edge this frame (kept to avoid allocating every frame).
    std::vector<int> dead_;
    /// The match has started (the first entry on the stage made the player's snake and the timers).
    bool started_ = false;
};
