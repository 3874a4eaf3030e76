#pragma once
// The arena on the screen: one layer nine screens large (3W x 3H in its own coordinates, W x H the
// visible size at the start of the match) that holds the background, the food and the snakes, and
// moves itself so that the player's head stays in the middle of the screen.
//
// The rules run in an ArenaCore of plain data, stepped once per 1/60 s tick by the layer's timer.
// The layer is its view: after each step it copies the snakes' and the flying food's places into
// their nodes, and it turns what the core tells it (bites, deaths, kills, sounds, food made and gone)
// into nodes, sounds and calls on the match layer. The methods below are the arena's own operations;
// each runs in the core and brings the nodes up to date.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "arena/ArenaArt.h"
#include "arena/ArenaCore.h"
#include "engine/core/Layer.h"
#include "engine/core/Random.h"
#include "engine/core/Types.h"

namespace eng {
class Sprite;
}
class Food;
class Snake;
class SnakeNode;

class WorldLayer : public eng::Layer, private arena::ArenaListener, private arena::StepRunner {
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
    /// Rasterises, before a match, the glyphs its name labels draw (every rival name of the language
    /// and the player's) at the size a match started now would draw them.
    static void warm_up();
    /// Font of the names shown above the snakes, and its size for an arena of visible height H.
    static constexpr const char* kNameFont = "fzy4jw.ttf";
    [[nodiscard]] static float name_font_size(float visible_height) { return visible_height / 35.f; }
    /// Sizes the layer to 3W x 3H at the visible origin and adds the nine background tiles and the
    /// mask. A missing image is logged and left out; the arena still works without it. Seeds the
    /// match's own random stream from the run's seed and starts the core with the parameters as
    /// they are now (the first entry on the stage, when the match begins, reads them once more).
    bool init() override;

    /// On the first entry: hands the match's parameters to the core, makes the player's snake (and,
    /// with them, the first rivals and the food), marks the player alive, then starts the step timer
    /// (every 1/60 s: see ArenaCore for what a step holds). A later entry only resumes it.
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
    /// starts in the middle of the arena with the chosen skin, or a random owned one; a rival at
    /// least half a screen width from the player's head (or, while the player is dead, from where
    /// the player started), never in the outer tenth, with skin 1 to 10 six times in ten.
    void add_a_snake(bool is_player);
    /// The size step after a bite: when the snake's length calls for a larger size factor, every
    /// segment grows with it. A snake never shrinks. Returns whether it grew.
    bool size_step(Snake* snake);
    /// What one bite is worth: a big food 3 length points, a small one 1 (and one small food fewer in
    /// the arena). A bite of the player's snake in a match is shown on the score layer; then the size
    /// step.
    void on_bite(Snake* snake, bool big);
    /// A bite worth `points` length points (a fruit is worth 5): the points, the score layer for the
    /// player's snake in a match, then the size step.
    void on_points(Snake* snake, int points);

    /// Tops up the rivals (on entering the stage, then every 1 s): 13 rivals (8 in challenge mode)
    /// while at most 2 snakes are alive, else 2 while fewer than 15 (10) are alive.
    virtual void add_snakes();

    // ---- food ----
    /// Creates the food groups 1 to 70 in the food container, and the six fruit groups 71 to 76 in
    /// challenge mode (once, on entering the stage).
    virtual void getFoodReady();
    /// One scattering pass (on entering the stage, then every 3 s): 200 foods of random kinds, unless
    /// more than 349 small foods already lie in the arena.
    virtual void add_foods();
    /// Scatters one food of a random kind 1..70 anywhere but the outer 2% of the arena.
    void add_a_food();
    /// Makes one food of `kind` at p: a boosting snake's tail drop (small, big with chance 0.025) or a
    /// dead snake's segment (big). `tag` is the segment's tag, so the food shows its image. A kind
    /// without a group makes nothing and logs "no food type snake type is <kind>".
    virtual void add_a_food(eng::Vec2 p, int kind, int tag, bool big);
    /// Starts the eating flight: the food can no longer be eaten and moves onto p (the eater's head)
    /// in 0.3 s, then goes away. Nothing for a node that is not a Food.
    void remove_food(eng::Sprite* food, const eng::Vec2& p);
    /// The end of the eating flight: removes the node from its parent, with cleanup.
    void remove_call_back(eng::Node* node);

    // ---- contacts, deaths and revive ----
    /// The contact test (every 0.05 s): a head closer than w = (its scale + the other's) / 2 x h to a
    /// segment of another snake dies; a rival dying on the player's body is the player's kill
    /// ("notice.mp3"). A rival whose head comes within 2w of another body while heading toward it
    /// turns away (chance 0.77). Segments more than 2h to the left of or below a head are skipped.
    virtual void snake_contact();
    /// Kills the snake with this tag: for the player's snake in a match, the match layer's game_over
    /// comes first; then about 95% of the segments turn into big food, and the snake and its name
    /// label go. Nothing when no snake has the tag.
    virtual void s_dead(int tag);
    /// Puts a new player's snake of `nodes` segments with `length` and `kills` into the arena (after
    /// a revive), at a random place at least 6h from every segment, or, when 10,000 places in a row
    /// are all too crowded, the roomiest of them. Its name label is red. Refused, with a log line,
    /// while the player's snake is alive.
    void revive(int nodes, int length, int kills);
    /// Places tried by revive before it settles for the roomiest one.
    static constexpr int kReviveTries = arena::ArenaCore::kReviveTries;

    // ---- rival steering ----
    /// True when a head at p moving along vel is heading toward the arena edge that lies within R:
    /// the top edge near the top-right corner, else the right, top, bottom or left edge, in that
    /// order of priority.
    [[nodiscard]] bool snake_avoid(eng::Vec2 p, eng::Vec2 vel, float R) const;

    // ---- fields ----
    eng::Node* snake_layer = nullptr;  ///< container of every Snake (owned as a child, z 14)
    eng::Node* food_layer = nullptr;   ///< container of the food groups (owned as a child, z 13)
    int snakes_created = 0;            ///< snakes made so far (the player's and the rivals')
    int food_count = 0;                ///< small food pellets in the arena
    int snakes_alive = 0;              ///< snakes in the arena, the player's included
    std::vector<int> grow_queue;       ///< tags of snakes owed one more segment (newest last)
    eng::Node* mask = nullptr;         ///< vignette that follows the player's head (owned as a child)
    int speed_tick = 0;                ///< boost-cost ticks so far, shared by all snakes
    eng::Vec2 start_point;             ///< where the player's snake started (design units)
    int player_skin = 0;               ///< skin drawn at random for the player this match, 0 if none

    [[nodiscard]] const char* getDescription() const override { return "WorldLayer"; }

    /// The rules and state of the match.
    [[nodiscard]] arena::ArenaCore& core() { return core_; }
    [[nodiscard]] const arena::ArenaCore& core() const { return core_; }
    /// One tick of the match: a core step, then the nodes brought up to date.
    void step();
    /// Brings every node up to date with the core: the snakes and their segments, the flying food,
    /// the name labels, the view on the player's head and the counters above.
    void sync_view();
    /// The rivals' steering decisions (the last part of simulate_world_update).
    void steer_rivals();
    /// Hands what the controls and the match screens write into the snake nodes (steering, boost,
    /// length, kills) to the core. Every operation above does it first.
    void pull_input();
    /// The node of the core's food with this id, or null.
    [[nodiscard]] Food* food_view(uint32_t id) const;

    /// Takes the snake with this tag off the arena without a trace (the player's, when a level is done).
    void take_off(int tag);

  protected:
    /// Copies the counters of the core into the fields above.
    virtual void sync_counters();
    /// Copies the fields above into the core's counters (they are the arena's plain fields, which
    /// the match screens may write).
    virtual void push_counters();
    /// Makes the view of a snake of the core, with its name label (red for a revived snake).
    void add_view(const arena::SnakeState& snake);

  private:
    /// The name label of a new snake: its name in `color` above its head, tag snake tag + 2.
    void add_name_label(Snake* snake, const eng::Color4B& color);
    /// The core snake a view stands for, or null.
    arena::SnakeState* state_of(const Snake* snake);
    /// Copies a core snake into its view node.
    void sync_snake(const arena::SnakeState& state, Snake& view);

    /// A part of the core's step, through the arena's own operation of that name.
    void run(arena::Stage stage) override;

    // What the core tells the view.
    std::string snake_name(bool is_player) override;
    void bite(const arena::SnakeState& snake, int points) override;
    void dying(const arena::SnakeState& snake) override;
    void died(int tag) override;
    void sound(const char* file) override;
    void food_added(int kind, const arena::FoodItem& food) override;
    void food_gone(int kind, uint32_t id) override;

    /// Puts a snake node added from outside into the core, as it stands.
    void adopt(Snake& view);
    /// Snakes added to or taken from the container from outside join or leave the core.
    void sync_membership();

    StoreArt art_;  ///< what the core learns of the images
    eng::RandomStream match_random_;
    arena::ArenaCore core_;
    /// Inside a step: the operations leave the nodes to the step's end.
    bool in_step_ = false;
    /// Tags of the core's snakes that have a view.
    std::unordered_set<int> viewed_;
    /// The food nodes by the core's food id.
    std::unordered_map<uint32_t, Food*> food_views_;
    /// The match has started (the first entry on the stage made the player's snake and the timers).
    bool started_ = false;
};
