/*
 * Builds segment sprites from the core's segment data and passes steering calls on to the arena's
 * core. Direction helpers forward to the arena's own functions, so nodes and core share one set of
 * rules. Steering reactions find the snake's state through the node's parents, let the core change
 * it, then sync the view.
 */
#include "arena/SnakeNode.h"

#include <algorithm>
#include <cmath>

#include "arena/ArenaArt.h"
#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Random.h"

namespace {

/// The arena a segment's snake stands in, and that snake's state there; null when there is none.
arena::SnakeState* state_of(const SnakeNode* node, WorldLayer*& arena) {
    // Climbs from segment to snake to container to arena. The arena can be set while the returned
    // state is null, so callers test the state.
    auto* snake = dynamic_cast<Snake*>(node->getParent());
    eng::Node* container = snake ? snake->getParent() : nullptr;
    arena = dynamic_cast<WorldLayer*>(container ? container->getParent() : nullptr);
    if (!arena) return nullptr;
    arena->pull_input();
    return arena->core().snake(snake->getTag());
}

}  // namespace

eng::RefPtr<SnakeNode> SnakeNode::create(const eng::Vec2& p, int skin, int index, float scale) {
    const float node_scale = GameDataManager::getInstance()->get_snake_node_scale();
    return create_view(skin, index, arena::segment_of(skin, index, scale, node_scale, p));
}

eng::RefPtr<SnakeNode> SnakeNode::create_view(int skin, int index, const arena::Segment& segment) {
    eng::SpriteFrame* frame = skin_frame(skin, segment.image);
    if (!frame) return nullptr;  // the store has logged the missing image
    eng::RefPtr<SnakeNode> node(new SnakeNode());
    if (!node->initWithSpriteFrame(frame)) return nullptr;
    node->image = segment.image;
    // Only the head takes its anchor from the core's segment; the others turn about their centre.
    node->setAnchorPoint(index == 0 ? segment.anchor : eng::Vec2{0.5f, 0.5f});
    node->setScale(segment.scale);
    node->setPosition(segment.p);
    node->setRotation(segment.rotation);
    return node;
}

std::string SnakeNode::get_frame_file(int skin, int index) {
    return arena::segment_frame(skin, index);
}

float SnakeNode::get_angle(eng::Vec2 v) {
    return arena::angle_of(v);
}

float SnakeNode::get_angle(eng::Vec2 a, eng::Vec2 b) {
    return arena::angle_between(a, b);
}

float SnakeNode::signed_heading(eng::Vec2 v) {
    return arena::signed_heading(v);
}

void SnakeNode::turn(eng::Vec2 dir) {
    // Headings run counter-clockwise and rotations clockwise, hence the sign: dir (0, 1) has
    // heading 90 and gives rotation -90.
    setRotation(-signed_heading(dir));
    set_vel(dir);
    WorldLayer* arena = nullptr;
    // The head's turn is written to the core too; otherwise the next Snake::sync_from would put
    // the old rotation and heading back. The empty check guards segments[0].
    if (arena::SnakeState* s = state_of(this, arena);
        s && getTag() == Snake::kHeadTag && !s->segments.empty()) {
        s->segments[0].rotation = getRotation();
        s->vel = dir;
    }
}

eng::Vec2 SnakeNode::shrink2(eng::Vec2 vel_now, eng::Vec2 target) const {
    // Outside a snake there is no step limit, so the target comes back whole.
    if (!dynamic_cast<const Snake*>(getParent())) return target;
    return arena::turn_step(vel_now, target);
}

void SnakeNode::turn_to_avoid() {
    WorldLayer* arena = nullptr;
    arena::SnakeState* s = state_of(this, arena);
    // The state belongs to the parent snake, so the reaction steers the whole snake, not this
    // segment alone.
    if (!s) return;
    arena->core().turn_to_avoid(*s);
    arena->sync_view();
}

void SnakeNode::turn_to_take_food(eng::Vec2& target, bool big) {
    WorldLayer* arena = nullptr;
    arena::SnakeState* s = state_of(this, arena);
    if (!s) return;
    arena->core().turn_to_take_food(*s, target, big);
    arena->sync_view();
}

void SnakeNode::turn_to_survive(eng::Vec2& v) {
    WorldLayer* arena = nullptr;
    arena::SnakeState* s = state_of(this, arena);
    if (!s) return;
    arena->core().turn_to_survive(*s, v);
    arena->sync_view();
}
