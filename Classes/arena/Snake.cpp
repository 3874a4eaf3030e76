#include "arena/Snake.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/TextureCache.h"

namespace {

/// Floor division for possibly negative numerators (the divisor is positive).
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

Snake::Snake() = default;

eng::RefPtr<Snake> Snake::create(eng::Vec2 p, int skin, bool is_player, int nodes, int length, int kills) {
    eng::RefPtr<Snake> snake(new Snake());
    if (!snake->init(p, skin, is_player, nodes, length, kills)) return nullptr;
    return snake;
}

bool Snake::init(eng::Vec2 p, int skin_id, bool player, int nodes, int start_length, int start_kills) {
    char atlas[32];
    std::snprintf(atlas, sizeof atlas, "s%d.png", skin_id);
    eng::Texture* texture = eng::TextureCache::getInstance()->addImage(atlas);
    if (!texture || !initWithTexture(texture, kBatchCapacity)) return false;

    is_player = player;
    skin = skin_id;
    GameDataManager* data = GameDataManager::getInstance();
    name = is_player ? data->get_player_name() : data->get_a_name();

    if (!add_a_node(p, skin)) return false;
    int n = is_player ? (nodes != 0 ? nodes : 17) : static_cast<int>(eng::Random::uniform() * 51.f) + 17;
    for (int i = 1; i < n; ++i) {
        if (!add_a_node(p, skin)) return false;
    }

    length = 5 * (n + 1);
    if (is_player) length = 30;
    if (nodes != 0) {
        length = start_length;
        kills = start_kills;
    }
    return true;
}

bool Snake::add_a_node(eng::Vec2 p, int skin_id) {
    const int i = node_count;
    eng::RefPtr<SnakeNode> node = SnakeNode::create(p, skin_id, i, scale);
    if (!node) return false;
    addChild(node.get(), Snake::kHeadTag - i, node_tag(i));
    node_count = i + 1;

    if (node_count == 1) {
        float a = (2.f * eng::Random::uniform() - 1.f) * 180.f;
        double rad = static_cast<double>(a) * (3.14159265358979323846 / 180.0);
        node->turn({static_cast<float>(std::cos(rad)), static_cast<float>(std::sin(rad))});
    }

    // Skins with a tail image of their own: the previous tail takes a body image again, so only the
    // newest segment keeps the tail image.
    const int m = node_count;
    const char* previous_image = nullptr;
    char image[32];
    if (skin_id == 37 && m > 3) {
        std::snprintf(image, sizeof image, "%d3.png", skin_id);
        previous_image = image;
    } else if ((skin_id == 48 || skin_id == 54 || skin_id == 56 || skin_id == 57 || skin_id == 61) && m > 2) {
        std::snprintf(image, sizeof image, "%d2.png", skin_id);
        previous_image = image;
    }
    if (previous_image) {
        if (SnakeNode* previous = get_node(m - 2)) {
            if (eng::SpriteFrame* frame = GameDataManager::getInstance()->get_frame(previous_image)) {
                previous->setSpriteFrame(frame);
            }
        }
    }
    return true;
}

void Snake::add_length(int n) {
    const int64_t k = get_node_length(length);
    const int64_t before = length;
    const int64_t after = before + n;
    // Any whole number in length + 1 ... length + n that is a multiple of k.
    const bool grow = n > 0 && floor_div(after, k) > floor_div(before, k);
    length = static_cast<int>(after > INT_MAX ? INT_MAX : after < INT_MIN ? INT_MIN : after);
    if (!grow) return;
    eng::Node* container = getParent();
    if (auto* arena = dynamic_cast<WorldLayer*>(container ? container->getParent() : nullptr)) {
        arena->grow_queue.push_back(getTag());
    }
}

int Snake::get_node_length(int len) {
    if (len <= 2000) return 5;
    if (len < 4863) return (len - 2000) / 100 + 5;
    if (len < 11274) return (len - 4862) / 80 + 33;
    if (len < 39666) return (len - 11273) / 60 + 113;
    if (len < 223209) return (len - 39775) / 50 + 588;
    return (len - 223208) / 40 + 4257;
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
