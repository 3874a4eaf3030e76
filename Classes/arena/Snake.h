#pragma once
// A snake of the arena on the screen: a sprite batch over its skin's atlas whose children are its
// segments. Segment i (the head is 0) has tag 120000 + 4 i and z-order 120000 - i, so the head is
// drawn on top. The snake itself lives in the arena's core (arena::SnakeState); this node is its
// view, brought up to date after every step, and its fields are the core's as of then.
#include <cstddef>
#include <string>
#include <vector>

#include "arena/ArenaCore.h"
#include "engine/core/Types.h"
#include "engine/render/SpriteBatchNode.h"

class SnakeNode;

class Snake : public eng::SpriteBatchNode {
  public:
    /// Tag of the head segment; segment i has kHeadTag + 4 i.
    static constexpr int kHeadTag = 120000;
    /// Tag of the player's snake in the arena's snake container.
    static constexpr int kPlayerTag = 200;
    /// Sprites the batch has room for before it grows.
    static constexpr int kBatchCapacity = 500;

    Snake();
    /// A snake of `skin` (1..70) with its head at p and all its segments on top of it. `nodes`,
    /// `length` and `kills` are 0 for a fresh snake; a revive passes the values of the snake it
    /// restores. Null when the skin's atlas or one of its images is missing.
    static eng::RefPtr<Snake> create(eng::Vec2 p, int skin, bool is_player, int nodes, int length, int kills);
    using eng::SpriteBatchNode::init;
    /// See create(). The segments are laid out by the arena's rules, drawing from the shared stream.
    virtual bool init(eng::Vec2 p, int skin, bool is_player, int nodes, int length, int kills);
    /// The view of a snake of the core, or null when its skin's atlas is missing.
    static eng::RefPtr<Snake> create_view(const arena::SnakeState& state);
    /// Brings the fields and the segments up to date with the core's snake.
    void sync_from(const arena::SnakeState& state);
    /// Brings the plain fields (length, kills, steering, ...) up to date, leaving the segments.
    void sync_fields(const arena::SnakeState& state);
    /// Writes the plain fields into a state of the core (a snake put into an arena from outside).
    void fields_into(arena::SnakeState& state) const;

    /// Appends segment node_count at p with the image its place calls for; the first one is the head
    /// and gets a random heading. Some skins then give the previous tail its body image back. False
    /// (and nothing added) when the segment's image is missing. In an arena, the arena's core makes it.
    bool add_a_node(eng::Vec2 p, int skin);
    /// Adds n length points; when a multiple of get_node_length() is crossed, the arena (the parent
    /// of the snake container) queues one more segment. At most one segment per call.
    void add_length(int n);
    /// Length points one segment is worth at this length (5 up to 2000, then rising).
    [[nodiscard]] static int get_node_length(int length);
    /// True for skins above 35, whose body segments turn with the path (the others turn the head only).
    [[nodiscard]] static bool need_to_be_rotated(const Snake* snake);

    /// Tag of segment i.
    [[nodiscard]] static constexpr int node_tag(int i) { return kHeadTag + 4 * i; }
    /// Segment i, or null when it does not exist.
    [[nodiscard]] SnakeNode* get_node(int i) const;
    /// The head, or null.
    [[nodiscard]] SnakeNode* get_head() const { return get_node(0); }
    /// The last segment (number node_count - 1), or null.
    [[nodiscard]] SnakeNode* get_tail() const { return get_node(node_count - 1); }

    using eng::SpriteBatchNode::addChild;
    /// Adds a segment. A snake holds nothing but its segments: anything else is refused with a log
    /// line, which lets segment lookups skip a type check.
    void addChild(eng::Node* child, int zOrder, int tag) override;

    [[nodiscard]] const char* getDescription() const override { return "Snake"; }

    // Plain fields: the arena, the steering and the match screens read and write them.
    int node_count = 0;         ///< segments, the head included
    int length = 90;            ///< length points, which are also the score
    int kills = 0;              ///< snakes that died on this body (counted for the player only)
    float scale = 1.0f;         ///< size factor of every segment, a value of length_to_scale
    bool speeding = false;      ///< boosting: the head moves twice as far per frame
    bool was_speeding = false;  ///< speeding at the previous body layout
    bool is_player = false;     ///< the player's snake
    std::string name;           ///< display name shown above the head
    int skin = 0;               ///< snake type, 1..70
    /// What the head is doing about its heading; the player's controls set arena::Steer::player.
    arena::Steer steer_state = arena::Steer::straight;
    eng::Vec2 steer_target;  ///< unit direction the head turns toward while steer_state is not 0
};
