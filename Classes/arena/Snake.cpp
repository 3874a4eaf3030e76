#include "arena/Snake.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "arena/ArenaArt.h"
#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrame.h"

Snake::Snake() = default;

namespace {

/// The arena the snake stands in (the parent of its container), or null.
WorldLayer* arena_of(const Snake* snake) {
    eng::Node* container = snake->getParent();
    return dynamic_cast<WorldLayer*>(container ? container->getParent() : nullptr);
}

}  // namespace

eng::RefPtr<Snake> Snake::create(eng::Vec2 p, int skin, bool is_player, int nodes, int length, int kills) {
    eng::RefPtr<Snake> snake(new Snake());
    if (!snake->init(p, skin, is_player, nodes, length, kills)) return nullptr;
    return snake;
}

bool Snake::init(eng::Vec2 p, int skin_id, bool player, int nodes, int start_length, int start_kills) {
    // Laid out by the arena's rules, in a core of its own.
    arena::ArenaCore rules;
    StoreArt art;
    StoreNames names;
    rules.start(store_params(), &art, &names, &eng::Random::shared());
    const arena::SnakeState* state =
        rules.make_snake(p, skin_id, player, nodes, start_length, start_kills, 0);
    if (!state) return false;
    char atlas[32];
    std::snprintf(atlas, sizeof atlas, "s%d.png", skin_id);
    eng::Texture* texture = atlas_texture(atlas);
    if (!texture || !initWithTexture(texture, kBatchCapacity)) return false;
    sync_from(*state);
    return true;
}

eng::RefPtr<Snake> Snake::create_view(const arena::SnakeState& state) {
    char atlas[32];
    std::snprintf(atlas, sizeof atlas, "s%d.png", state.skin);
    eng::Texture* texture = atlas_texture(atlas);
    eng::RefPtr<Snake> snake(new Snake());
    if (!texture || !snake->initWithTexture(texture, kBatchCapacity)) return nullptr;
    snake->sync_from(state);
    return snake;
}

namespace {

/// The plain fields a snake node shares with its state in the core, the same names on both sides.
template <class From, class To>
void copy_fields(const From& from, To& to) {
    to.skin = from.skin;
    to.is_player = from.is_player;
    if (to.name != from.name) to.name = from.name;
    to.length = from.length;
    to.kills = from.kills;
    to.scale = from.scale;
    to.speeding = from.speeding;
    to.steer_state = from.steer_state;
    to.steer_target = from.steer_target;
}

}  // namespace

void Snake::sync_fields(const arena::SnakeState& state) {
    copy_fields(state, *this);
    was_speeding = state.was_speeding;
}

void Snake::fields_into(arena::SnakeState& state) const {
    copy_fields(*this, state);
}

void Snake::sync_from(const arena::SnakeState& state) {
    sync_fields(state);

    // Segments: the tail comes and goes; the rest move.
    const int n = state.node_count();
    while (node_count > n) {
        if (SnakeNode* tail = get_node(node_count - 1)) removeChild(tail, true);
        node_count -= 1;
    }
    for (int i = 0; i < n; ++i) {
        const arena::Segment& seg = state.segments[static_cast<size_t>(i)];
        SnakeNode* node = i < node_count ? get_node(i) : nullptr;
        if (!node) {
            eng::RefPtr<SnakeNode> made = SnakeNode::create_view(skin, i, seg);
            if (!made) break;
            addChild(made.get(), kHeadTag - i, node_tag(i));
            node = made.get();
            node_count = i + 1;
        } else if (node->image != seg.image) {
            if (eng::SpriteFrame* frame = skin_frame(skin, seg.image)) node->setSpriteFrame(frame);
            node->image = seg.image;
        }
        node->setPosition(seg.p);
        node->setRotation(seg.rotation);
        node->setScale(seg.scale);
        if (i == 0) node->set_vel(state.vel);
    }
}

bool Snake::add_a_node(eng::Vec2 p, int) {
    WorldLayer* arena = arena_of(this);
    // Handing the input over first also puts a snake just added to the container into the core.
    if (arena) arena->pull_input();
    arena::SnakeState* state = arena ? arena->core().snake(getTag()) : nullptr;
    if (!state) {
        eng::log("snake %d: segments are made by the arena; this snake stands in none", getTag());
        return false;
    }
    const bool made = arena->core().add_a_node(*state, p);
    arena->sync_view();
    return made;
}

void Snake::add_length(int n) {
    WorldLayer* arena = arena_of(this);
    // Handing the input over first also puts a snake just added to the container into the core.
    if (arena) arena->pull_input();
    arena::SnakeState* state = arena ? arena->core().snake(getTag()) : nullptr;
    if (!state) {
        // Outside an arena only the points count.
        const int64_t after = static_cast<int64_t>(length) + n;
        length = static_cast<int>(after > INT_MAX ? INT_MAX : after < INT_MIN ? INT_MIN : after);
        return;
    }
    arena->core().add_length(*state, n);
    arena->sync_view();
}

int Snake::get_node_length(int len) {
    return arena::get_node_length(len);
}

bool Snake::need_to_be_rotated(const Snake* snake) {
    return snake && snake->skin > 35;
}

void Snake::addChild(eng::Node* child, int zOrder, int tag) {
    if (child && !dynamic_cast<SnakeNode*>(child)) {
        eng::log("snake %d: only segments can be added to a snake; a %s was refused", getTag(),
                 child->getDescription());
        return;
    }
    eng::SpriteBatchNode::addChild(child, zOrder, tag);
}

SnakeNode* Snake::get_node(int i) const {
    if (i < 0) return nullptr;
    const int tag = node_tag(i);
    // Every child is a SnakeNode (see addChild). Segments are appended in order and leave from the
    // tail, so segment i is normally child i.
    const auto& children = getChildren();
    const auto at = static_cast<size_t>(i);
    if (at < children.size() && children[at]->getTag() == tag)
        return static_cast<SnakeNode*>(children[at].get());
    return static_cast<SnakeNode*>(getChildByTag(tag));
}
