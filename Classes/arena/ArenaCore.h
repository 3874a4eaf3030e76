#pragma once
// The arena's rules on plain data: snakes and their segments, food, the roster's counters and the
// match's random stream, advanced by one step() per 1/60 s tick. It knows no node, director or
// singleton: what a match needs (the arena's size, the size units, the mode, the player's skin
// choice) is handed to it once, in ArenaParams, and never read again, so resizing the window or
// changing a setting mid-match cannot move a wall.
//
// What happens comes out through ArenaListener as it happens (bites, growth, deaths, kills, sounds,
// evasions, food made and gone); the arena's view (WorldLayer and its nodes) copies positions out
// after each step and turns the events into sounds, labels and calls on the match layer.
//
// One step runs, in this order: the eating flights, growth and turning (update), movement, the edge,
// eating and the rivals' decisions (simulate_world_update), then on their ticks the contact test
// (every 3rd), food scattering (every 180th), the rival top-up (every 60th), the boost cost (every
// 24th), the challenge fruit (every 60th) and the rivals' boosts that run out.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "arena/PathTrack.h"
#include "engine/core/Random.h"
#include "engine/core/Types.h"

namespace arena {

/// Tag of a snake's head segment; segment i has kHeadTag + 4 i.
inline constexpr int kHeadTag = 120000;
/// Tag of the player's snake.
inline constexpr int kPlayerTag = 200;
/// Highest food kind that is a piece of a skin; 71 to 76 are the six fruits.
inline constexpr int kLastSkinKind = 70;
/// Highest food kind (the strawberry).
inline constexpr int kLastKind = 76;
/// Food kind of the first fruit (the apple).
inline constexpr int kFirstFruitKind = 71;
/// Fruit kinds.
inline constexpr int kFruitKinds = 6;
/// Skins.
inline constexpr int kSkins = 70;
/// Largest turn of one steering step, in degrees.
inline constexpr float kTurnStepDegrees = 13.f;
/// Game modes, as the store keeps them.
inline constexpr int kTimeMode = 0;
inline constexpr int kInfiniteMode = 1;
inline constexpr int kChallengeMode = 2;

/// What a snake's head is doing about its heading.
enum class Steer : int {
    straight = 0,    ///< going straight on
    small_food = 1,  ///< turning toward a small food
    big_food = 2,    ///< turning toward a big food
    evading = 3,     ///< turning away from a wall or a body
    player = 4,      ///< steered by the player
};

/// One segment of a snake.
struct Segment {
    eng::Vec2 p;           ///< position (design units, arena coordinates)
    float rotation = 0.f;  ///< drawn rotation, degrees clockwise
    float scale = 1.f;     ///< drawn scale (x and y)
    int image = 1;         ///< the digit of its image ("%02d%d.png" of skin and digit)
    eng::Vec2 anchor{.5f, .5f};
};

/// One snake.
struct SnakeState {
    int tag = 0;                      ///< 200 the player's; 4 (k + 50) for a rival, the k-th snake tried
    int skin = 1;                     ///< 1..70
    bool is_player = false;           ///< the player's snake
    std::string name;                 ///< shown above the head
    std::vector<Segment> segments;    ///< the head first
    eng::Vec2 vel;                    ///< the head's heading (any length)
    int length = 90;                  ///< length points, also the score
    int kills = 0;                    ///< snakes that died on this body (the player's only)
    float scale = 1.f;                ///< size factor of every segment
    PathTrack<eng::Vec2> track;       ///< recorded head positions, newest first
    PathTrack<float> rotation_track;  ///< recorded head rotations, newest first (skins above 35)
    bool speeding = false;            ///< boosting
    bool was_speeding = false;        ///< boosting at the previous body layout
    Steer steer_state = Steer::straight;
    eng::Vec2 steer_target;      ///< unit direction the head turns toward
    int64_t boost_ends_at = -1;  ///< step at whose end a rival's boost runs out; -1 none
    bool revived = false;        ///< made by a revive
    eng::Size head_size;         ///< the head image's size before scaling
    [[nodiscard]] int node_count() const { return static_cast<int>(segments.size()); }
};

/// One food.
struct FoodItem {
    eng::Vec2 p;          ///< position (design units, arena coordinates)
    int kind = 1;         ///< 1..70 a skin's pieces, 71..76 the fruits
    int tag = 0;          ///< 4 c + 201 (c: the small-food count when it was made), or -1
    int image = 2;        ///< digit of its image (skins), unused for fruit
    float scale = 1.f;    ///< drawn scale
    bool big = false;     ///< a big food (3 points)
    bool eatable = true;  ///< false once it flies into a head
    bool flying = false;  ///< in its eating flight
    uint32_t id = 0;      ///< unique in the match
    // The eating flight: 0.3 s toward where the head was.
    eng::Vec2 flight_start;
    eng::Vec2 flight_delta;
    eng::Vec2 flight_previous;
    double flight_elapsed = 0.0;
};

/// The food of one kind, in the order it was made.
struct FoodGroup {
    int kind = 0;
    std::vector<FoodItem> items;
};

/// Everything a match is started with. Read once, at the start.
struct ArenaParams {
    float width = 1136.f;          ///< W: the visible width at the start (the arena is 3W wide)
    float height = 640.f;          ///< H: the visible height at the start (the arena is 3H high)
    float h = 1.f;                 ///< the segment size
    float force = 1.f;             ///< the movement unit: a head moves force x 32 / 60 per step
    float node_scale = 1.f;        ///< drawn scale of a segment of size factor 1
    float food_scale = 1.f;        ///< drawn scale of a small food
    float food_height = 1.f;       ///< a small food's drawn size
    int mode = kTimeMode;          ///< the game mode
    int chosen_skin = 0;           ///< the skin the player chose for battle, 0 for a draw
    std::vector<int> owned_skins;  ///< what a draw picks from
};

/// The parts of a step, in the order they run.
enum class Stage {
    flights,     ///< eating flights advance; food that arrives goes
    update,      ///< growth, turning, body layout
    simulate,    ///< movement, the edge, eating, the rivals' decisions
    contact,     ///< the contact test (every 3rd step)
    scatter,     ///< food scattering (every 180th)
    roster,      ///< the rival top-up (every 60th)
    boost_cost,  ///< the boost cost (every 24th)
    fruit,       ///< the challenge fruit (every 60th, when it is on)
    boost_ends,  ///< rivals' boosts that run out
};

/// Who runs the parts of a step: the core itself, or a view that wraps each part.
class StepRunner {
  public:
    virtual ~StepRunner() = default;
    /// Runs one part of the step.
    virtual void run(Stage stage) = 0;
};

/// What the arena tells its view, as it happens.
class ArenaListener {
  public:
    virtual ~ArenaListener() = default;
    /// A name for a new snake (drawn by whoever keeps the names).
    virtual std::string snake_name(bool is_player) { return {}; }
    /// A snake was made and put at the end of the snake list.
    virtual void snake_added(const SnakeState& snake) {}
    /// A snake ate `points` length points (the snake already holds them).
    virtual void bite(const SnakeState& snake, int points) {}
    /// A snake was given one more segment.
    virtual void grew(const SnakeState& snake) {}
    /// The snake with this tag is about to die: still whole, about to turn into food.
    virtual void dying(const SnakeState& snake) {}
    /// The snake with this tag has gone.
    virtual void died(int tag) {}
    /// A rival died on the body of `killer` (the player's snake), which holds the kill already.
    virtual void kill(const SnakeState& killer) {}
    /// A sound to play.
    virtual void sound(const char* file) {}
    /// A rival turned away from another snake's body.
    virtual void evaded(const SnakeState& snake) {}
    /// A food was made at the end of its group.
    virtual void food_added(int kind, const FoodItem& food) {}
    /// A food finished its eating flight and went.
    virtual void food_gone(int kind, uint32_t id) {}
};

/// What the arena must know of the images: whether one exists, and its size.
class ArtFacts {
  public:
    virtual ~ArtFacts() = default;
    /// True when the image `name` exists; its size before scaling goes into `size`.
    virtual bool frame(const std::string& name, eng::Size& size) = 0;
    /// True when snakes of `skin` can be drawn at all (their atlas loads).
    virtual bool skin_atlas(int skin) = 0;
};

/// The arena's state and rules.
class ArenaCore {
  public:
    /// Places a revived snake looks at before it settles for the roomiest one.
    static constexpr int kReviveTries = 10000;

    /// A match begins: the parameters, the images' facts and the listener (both kept, not owned)
    /// and the stream the match draws from (kept, not owned).
    void start(const ArenaParams& params, ArtFacts* art, ArenaListener* listener, eng::RandomStream* random);
    /// The food groups that exist, in the order they are walked (kinds without images are left out).
    void set_food_groups(const std::vector<int>& kinds);

    /// One 1/60 s tick of the match: its parts, each on its own ticks, run by `runner` (or, with
    /// none, by the core itself).
    void step(StepRunner* runner = nullptr);
    /// Runs one part of a step.
    void run(Stage stage);
    /// Steps run so far.
    [[nodiscard]] int64_t steps() const { return steps_; }
    /// Whether the timed parts of step() top up the rivals and scatter food (tests turn them off).
    bool tops_up_rivals = true;
    bool scatters_food = true;
    /// Whether the timed parts of step() top up the challenge fruit (a challenge arena turns it on).
    bool tops_up_fruit = false;

    // ---- the parts of a step, also callable one by one ----
    /// Eating flights advance; the food that arrives goes.
    void advance_flights();
    /// Growth (queued segments), turning (at most 13 degrees toward the target), body layout.
    void update();
    /// Lays every body along its head's recorded path.
    void snake_move();
    /// Heads move, the edge kills, heads eat, the rivals decide.
    void simulate_world_update();
    /// Heads touching other snakes die; rivals near a body turn away.
    void snake_contact();
    /// The boost cost: boosting snakes drop food at the tail and, now and then, lose a segment.
    void check_speed();
    /// Tops up the rivals.
    void add_snakes();
    /// One scattering pass of food.
    void add_foods();
    /// Tops up the challenge fruit.
    void add_fruits();
    /// Rivals whose boosts ran out stop boosting.
    void end_boosts();
    /// The rivals' decisions: wall avoidance, then on about one step in ten the food search.
    void steer_rivals();
    /// Heads eat the food within reach.
    void eat_foods(SnakeState& snake);

    // ---- the rules ----
    /// Makes one snake (the player's or a rival) at the end of the snake list.
    void add_a_snake(bool is_player);
    /// A snake of `skin` at p; nodes/length/kills 0 for a fresh one (else a revive's values).
    /// Null when its images are missing.
    SnakeState* make_snake(eng::Vec2 p, int skin, bool is_player, int nodes, int length, int kills, int tag);
    /// Appends a segment at p; the first one is the head and gets a random heading.
    bool add_a_node(SnakeState& snake, eng::Vec2 p);
    /// `n` length points more; a segment is queued when a length boundary is crossed.
    void add_length(SnakeState& snake, int n);
    /// The size step after a bite. True when the snake grew.
    bool size_step(SnakeState& snake);
    /// One bite: a big food 3 points, a small one 1 (and one small food fewer).
    void on_bite(SnakeState& snake, bool big);
    /// A bite worth `points`.
    void on_points(SnakeState& snake, int points);
    /// Kills the snake with this tag: about 95% of its segments turn into big food.
    void s_dead(int tag);
    /// Takes the snake with this tag off the arena without a trace (a finished level's player).
    void remove_snake(int tag);
    /// A new player's snake (after a revive) at a free place. False while the player lives.
    bool revive(int nodes, int length, int kills);
    /// Starts or ends the player's boost.
    void speed_up(bool on);

    /// One scattered food of a random kind 1..70.
    void add_a_food();
    /// One food of `kind` at p (0, 0 for anywhere); from a segment with `tag` (0: scattered). The
    /// food made, or null (no such group, or its image is missing).
    FoodItem* add_a_food(eng::Vec2 p, int kind, int tag, bool big);
    /// One fruit of `kind` anywhere but the outer 2%. Null when none was made.
    FoodItem* add_a_fruit(int kind);
    /// Starts the eating flight of a food toward p.
    void remove_food(FoodItem& food, eng::Vec2 p);

    // Rival steering reactions on a snake.
    void turn_to_avoid(SnakeState& snake);
    void turn_to_take_food(SnakeState& snake, eng::Vec2 target, bool big);
    void turn_to_survive(SnakeState& snake, eng::Vec2 v);
    /// True when a head at p moving along vel heads toward an edge within R.
    [[nodiscard]] bool snake_avoid(eng::Vec2 p, eng::Vec2 vel, float R) const;

    // ---- lookups ----
    /// The snake with this tag, or null.
    [[nodiscard]] SnakeState* snake(int tag);
    [[nodiscard]] const SnakeState* snake(int tag) const;
    /// The group of a kind, or null.
    [[nodiscard]] FoodGroup* group(int kind);
    /// The head's displacement for one step along v.
    [[nodiscard]] eng::Vec2 move_of(eng::Vec2 v, bool speeding) const;

    // ---- state ----
    ArenaParams params;
    std::vector<SnakeState> snakes;                 ///< in the order they were made
    std::vector<FoodGroup> groups;                  ///< in kind order
    int snakes_created = 0;                         ///< snakes made so far
    int food_count = 0;                             ///< small food in the arena
    int snakes_alive = 0;                           ///< snakes in the arena, the player's included
    std::vector<int> grow_queue;                    ///< tags of snakes owed one more segment (newest last)
    int speed_tick = 0;                             ///< boost-cost passes so far
    eng::Vec2 start_point;                          ///< where the player's snake started
    int player_skin = 0;                            ///< the skin drawn for the player this match, 0 if none
    std::array<int, kFruitKinds> fruits_present{};  ///< fruit of each kind in the arena
    /// Fruit the player's snake ate, kind by kind (for a challenge level's progress).
    std::array<int, kFruitKinds> fruits_eaten{};

    [[nodiscard]] float right() const { return params.width * 3.f; }
    [[nodiscard]] float top() const { return params.height * 3.f; }
    [[nodiscard]] eng::RandomStream& random() { return *random_; }
    /// Values the match has drawn from its stream.
    [[nodiscard]] uint64_t draws() const { return random_ ? random_->drawCount() : 0; }

  private:
    int player_skin_of_match(bool keep_drawn);
    void eat_fruit(SnakeState& snake, int kind);
    /// Where the snake with this tag is in the snake list, or -1.
    [[nodiscard]] int index_of(int tag) const;
    eng::Vec2 random_place();
    /// Where a new rival starts: half a screen width from `from` and clear of every body (at most
    /// kSpawnDraws places drawn, then the roomiest of them).
    eng::Vec2 rival_place(eng::Vec2 from);
    /// How far a fresh head at p is from touching a body of the contact index, heads counting a
    /// lead of theirs (negative: too near).
    [[nodiscard]] float room_at(eng::Vec2 p) const;

    // The food index: every food's place, in group order then the order it was made, on a grid of
    // cells 2h wide. Taken again whenever food was added since.
    struct FoodSpot {
        eng::Vec2 p;
        int group;
        uint32_t id;
    };
    void index_foods();
    void refresh_food_index();
    void foods_near(eng::Vec2 p, float r, std::vector<size_t>& out) const;
    /// The indexed food, or null when it went since.
    FoodItem* still_here(const FoodSpot& spot);

    /// Where each kind's group is in `groups` (-1: none), as set_food_groups laid them out.
    std::array<int, kLastKind + 1> group_at_ = [] {
        std::array<int, kLastKind + 1> a{};
        a.fill(-1);
        return a;
    }();
    ArtFacts* art_ = nullptr;
    ArenaListener* listener_ = nullptr;
    eng::RandomStream* random_ = nullptr;
    ArenaListener quiet_;  ///< stands in until start()
    int tags_handed_ = 0;  ///< snakes tried so far, made or not: the next rival's tag is 4 (this + 50)
    int64_t steps_ = 0;
    uint32_t next_food_id_ = 1;
    uint64_t food_changes_ = 0;
    uint64_t indexed_changes_ = ~0ull;
    int index_age_ = 0;
    std::vector<FoodSpot> food_spots_;
    std::vector<size_t> cell_start_;
    std::vector<size_t> food_cells_;
    std::vector<size_t> cell_of_;
    int grid_cols_ = 0;
    int grid_rows_ = 0;
    float cell_size_ = 1.f;
    std::vector<size_t> near_;
    std::vector<int> dead_;
    std::vector<int> contact_dead_;
    std::vector<eng::Vec2> segment_spots_;
    std::vector<size_t> first_segment_;

    // The contact index: every body cut into runs of consecutive segments, each with its bounding
    // box, and every body's own box. Runs keep the list order the contact test walks, so the test can
    // step over a run far from a head in one go and still owe the stream the draws the run would
    // have taken. Taken again at every contact pass.
    struct SegmentBox {
        float min_x = 0.f;
        float min_y = 0.f;
        float max_x = 0.f;
        float max_y = 0.f;
        size_t first = 0;  ///< the run's first segment in segment_spots_
        size_t end = 0;    ///< one past its last
    };
    void index_segments();
    /// Segments of a box's run that pass the contact test's one-sided box around hp.
    [[nodiscard]] size_t boxed_segments(const SegmentBox& run, eng::Vec2 hp, float box) const;
    /// The contact test of one head against the other bodies. True when it died.
    bool contact_of(size_t a);
    std::vector<SegmentBox> runs_;
    std::vector<size_t> first_run_;       ///< per snake, and one past the last
    std::vector<SegmentBox> body_boxes_;  ///< per snake
};

/// A head's displacement for one step along v with movement unit `force`: force x 32 / 60, twice
/// that while boosting; (0, 0) for a zero v.
[[nodiscard]] eng::Vec2 head_move(eng::Vec2 v, bool speeding, float force);
/// Recorded head positions between neighbouring segments at a size factor.
[[nodiscard]] int get_step(float scale);
/// Length points per segment at a length.
[[nodiscard]] int get_node_length(int length);
/// Size factor of a snake of this many length points.
[[nodiscard]] float length_to_scale(int length);
/// Segment `index` of a snake of `skin` at size factor `size_factor` (image, anchor, drawn scale), at p.
[[nodiscard]] Segment segment_of(int skin, int index, float size_factor, float node_scale, eng::Vec2 p);
/// Image name of a skin's image `digit`, the skin in two digits at least: (7, 1) is "071.png". The
/// segments and the food made of a body draw these; made often, so without printf.
[[nodiscard]] std::string skin_image(int skin, int digit);
/// Image name of segment `index` of a snake of `skin`.
[[nodiscard]] std::string segment_frame(int skin, int index);
/// Image digit of segment `index` of a snake of `skin`.
[[nodiscard]] int segment_digit(int skin, int index);
/// Image digit of a food of `kind` made from segment number `segment`, or scattered (segment < 0),
/// which for skins of several body images draws one of them.
[[nodiscard]] int food_digit(int kind, int segment, eng::RandomStream& random);
/// Image name of a food of `kind` showing image `digit` (fruit: the fruit's image).
[[nodiscard]] std::string food_frame(int kind, int digit);
/// Heading of v in degrees, 0..180; 0 for (0, 0).
[[nodiscard]] float angle_of(eng::Vec2 v);
/// Unsigned angle between a and b in degrees; 0 when either is (0, 0) or they are within ~8.1 degrees.
[[nodiscard]] float angle_between(eng::Vec2 a, eng::Vec2 b);
/// Signed heading of v in degrees, -180..180.
[[nodiscard]] float signed_heading(eng::Vec2 v);
/// One steering step (13 degrees) from vel toward target.
[[nodiscard]] eng::Vec2 turn_step(eng::Vec2 vel, eng::Vec2 target);

}  // namespace arena
