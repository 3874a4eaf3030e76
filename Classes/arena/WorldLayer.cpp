#include "arena/WorldLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arena/Food.h"
#include "arena/FoodType.h"
#include "arena/MyContactListener.h"
#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "data/GameDataManager.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "match/GameScene.h"
#include "match/ScoreLayer.h"
#include "match/ScreenHooks.h"
#include "shell/AudioManager.h"

namespace {

constexpr float kFrameSeconds = 1.f / 60.f;
constexpr int kTagsPerSnake = 4;
constexpr int kFirstSnakeTagIndex = 50;
constexpr int kNameLabelOffset = 2;
constexpr int kMaxFreeBoostNodes = 6;
constexpr int kSkins = 70;

// Food.
constexpr int kScatterBelow = 350;      ///< a scattering pass runs while fewer small foods lie about
constexpr int kScatterCount = 200;      ///< foods made by one scattering pass
constexpr float kFlightSeconds = 0.3f;  ///< the eating flight
constexpr int kFruitPoints = 5;         ///< what a fruit is worth
constexpr int kIndexLifeTicks = 60;     ///< the food index is taken again at least this often

// The roster.
constexpr int kCap = 15;           ///< snakes kept in the arena (time and infinite mode)
constexpr int kChallengeCap = 10;  ///< snakes kept in the arena (challenge mode)
constexpr int kTopUp = 2;          ///< rivals added at a time while the arena is not nearly empty

// Steering, in segment sizes h.
constexpr float kWallReach = 4.5f;         ///< wall avoidance looks this far
constexpr float kFoodReach = 3.75f;        ///< the food search looks this far
constexpr double kFoodSearchChance = 0.1;  ///< share of frames on which a rival looks for food
constexpr float kReviveRoom = 6.f;         ///< a revived snake starts this far from every segment

const eng::Color4B kWhite{255, 255, 255, 255};
const eng::Color4B kRed{255, 0, 0, 255};

eng::Size visible_size() {
    return eng::Director::getInstance()->getVisibleSize();
}

/// Midpoint of two rotations (degrees) along the shorter way round, so that a heading that crosses
/// +-180 between two frames does not average to the opposite direction.
float mean_rotation(float a, float b) {
    float d = std::remainder(b - a, 360.f);
    return a + d * 0.5f;
}

/// Every food group of a container, in child order.
template <class Fn>
void for_each_group(eng::Node* food_layer, Fn&& fn) {
    const auto& groups = food_layer->getChildren();
    for (size_t g = 0; g < groups.size(); ++g) {
        if (auto* group = dynamic_cast<FoodType*>(groups[g].get())) fn(group);
    }
}

}  // namespace

WorldLayer::WorldLayer() {
    eng::RefPtr<eng::Node> snakes = eng::Node::create();
    eng::RefPtr<eng::Node> foods = eng::Node::create();
    snake_layer = snakes.get();
    food_layer = foods.get();
    addChild(snake_layer, kSnakeLayerZ);
    addChild(food_layer, kFoodLayerZ);
}

WorldLayer::~WorldLayer() {
    unscheduleAllCallbacks();
    removeAllChildren(true);
}

eng::RefPtr<WorldLayer> WorldLayer::create() {
    return eng::makeInit<WorldLayer>();
}

bool WorldLayer::init() {
    bool ok = eng::Layer::init();
    eng::Director* director = eng::Director::getInstance();
    const eng::Size vs = director->getVisibleSize();
    setContentSize(eng::Size(vs.width * 3.f, vs.height * 3.f));
    setPosition(director->getVisibleOrigin());

    float sx = 1.f;
    float sy = 1.f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            eng::RefPtr<eng::Sprite> tile = eng::Sprite::create("gs_bg.png");
            if (!tile) {
                eng::log("arena: background image gs_bg.png is missing; the arena is drawn without it");
                r = c = 3;
                break;
            }
            const eng::Size image = tile->getContentSize();
            sx = image.width > 0.f ? vs.width / image.width : 1.f;
            sy = image.height > 0.f ? vs.height / image.height : 1.f;
            tile->setScale(sx, sy);
            tile->setPosition(vs.width * (static_cast<float>(c) + 0.5f),
                              vs.height * (static_cast<float>(r) + 0.5f));
            addChild(tile.get(), kBackgroundZ);
        }
    }

    eng::RefPtr<eng::Sprite> vignette = eng::Sprite::create("gs_bg_mask.png");
    if (vignette) {
        vignette->setScale(sx, sy);
        vignette->setPosition(vs.width / 2.f, vs.height / 2.f);
        addChild(vignette.get(), kMaskZ, kMaskTag);
        mask = vignette.get();
    } else {
        eng::log("arena: mask image gs_bg_mask.png is missing; the arena is drawn without it");
    }
    return ok;
}

void WorldLayer::onEnter() {
    // The match starts on the first entry only; coming back on the stage (a scene popped off this
    // one) just resumes the timers.
    if (started_) {
        eng::Layer::onEnter();
        return;
    }
    started_ = true;
    add_a_snake(true);
    add_snakes();
    GameDataManager::getInstance()->set_is_living(true);
    getFoodReady();
    speed_up(false);
    eng::Layer::onEnter();
    add_foods();

    schedule([this](float dt) { update(dt); }, "update", kFrameSeconds);
    schedule([this](float) { simulate_world_update(); }, "simulate_world_update", kFrameSeconds);
    schedule([this](float) { snake_contact(); }, "snake_contact", 0.05f);
    schedule([this](float) { add_foods(); }, "add_foods", 3.f);
    schedule([this](float) { add_snakes(); }, "add_snakes", 1.f);
    schedule([this](float) { check_speed(); }, "check_speed", 0.4f);
}

void WorldLayer::update(float) {
    // Growth: each queued tag gets one segment on top of its tail; the layout spreads it out.
    while (!grow_queue.empty()) {
        const int tag = grow_queue.back();
        grow_queue.pop_back();
        if (Snake* snake = snake_layer->getChildByTag<Snake>(tag)) {
            if (SnakeNode* tail = snake->get_tail()) snake->add_a_node(tail->getPosition(), snake->skin);
        }
    }

    // Turning: at most one 13-degree step per frame toward the target.
    const auto& snakes = snake_layer->getChildren();
    for (size_t k = 0; k < snakes.size(); ++k) {
        auto* snake = dynamic_cast<Snake*>(snakes[k].get());
        if (!snake || snake->steer_state == 0) continue;
        SnakeNode* head = snake->get_head();
        if (!head) continue;
        if (SnakeNode::get_angle(head->get_vel(), snake->steer_target) >= 2.f) {
            head->turn(head->shrink2(head->get_vel(), snake->steer_target));
            if (SnakeNode::get_angle(head->get_vel(), snake->steer_target) < 2.f) snake->steer_state = 0;
        }
    }

    snake_move();
}

void WorldLayer::snake_move() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size vs = director->getVisibleSize();
    const float h = GameDataManager::getInstance()->get_snake_node_height();

    const auto& snakes = snake_layer->getChildren();
    for (size_t k = 0; k < snakes.size(); ++k) {
        auto* snake = dynamic_cast<Snake*>(snakes[k].get());
        if (!snake) continue;
        SnakeNode* head = snake->get_head();
        if (!head) continue;
        const bool s = snake->speeding;
        const size_t step = static_cast<size_t>(get_step(snake->scale));
        const eng::Vec2 p = head->getPosition();

        head->set_vel(head->get_vel().normalized());

        if (snake->getTag() == Snake::kPlayerTag) {
            setPosition(director->getVisibleOrigin() + eng::Vec2(vs.width / 2.f, vs.height / 2.f) - p);
            if (mask) mask->setPosition(p);
        }
        if (auto* label = getChildByTag<eng::Label>(snake->getTag() + kNameLabelOffset)) {
            label->setPosition(p.x, p.y + h);
        }

        // Record the head. A boosting head moved two normal steps, so the midpoint goes in too and
        // consecutive entries stay one normal step apart.
        PathTrack<eng::Vec2>& track = snake->track;
        if (snake->was_speeding && !track.empty()) track.push_front((p + track.front()) * 0.5f);
        track.push_front(p);
        const size_t n = static_cast<size_t>(std::max(snake->node_count, 0));
        track.trim(n * step);

        // Rotations are recorded the same way, for the skins that turn their body.
        const bool rotate = Snake::need_to_be_rotated(snake);
        PathTrack<float>& turns = snake->rotation_track;
        if (rotate) {
            const float r = head->getRotation();
            if (snake->was_speeding && !turns.empty()) turns.push_front(mean_rotation(r, turns.front()));
            turns.push_front(r);
            turns.trim(n * step);
        }

        // Segment i sits i steps back along the path; one entry nearer the head while boosting. A
        // segment whose entry is not recorded yet stays where it is (a new body unrolls from a point).
        for (size_t i = 1; i < n; ++i) {
            SnakeNode* node = snake->get_node(static_cast<int>(i));
            if (!node) continue;
            const size_t at = i * step;
            if (!s) {
                if (track.size() < at) break;
                node->setPosition(track[at - 1]);
                if (rotate && turns.size() >= at) node->setRotation(turns[at - 1]);
            } else {
                if (track.size() + 1 < at) break;
                node->setPosition(track[at == 1 ? 0 : at - 2]);
                if (rotate && at > 1 && turns.size() + 1 >= at) node->setRotation(turns[at - 2]);
            }
        }

        snake->was_speeding = s;
    }
}

void WorldLayer::simulate_world_update() {
    const eng::Size vs = visible_size();
    const float right = vs.width * 3.f;
    const float top = vs.height * 3.f;

    dead_.clear();
    refresh_food_index();
    const auto& snakes = snake_layer->getChildren();
    for (size_t k = 0; k < snakes.size(); ++k) {
        auto* snake = dynamic_cast<Snake*>(snakes[k].get());
        if (!snake) continue;
        SnakeNode* head = snake->get_head();
        if (!head) continue;

        head->setPosition(head->getPosition() + simulate_move_head(head->get_vel(), snake->speeding));

        // The edge kills a head whose drawn box reaches it: r is half the box's smaller side.
        const eng::Rect box = head->getBoundingBox();
        const float r = std::min(box.size.width, box.size.height) * 0.5f;
        const eng::Vec2 p = head->getPosition();
        if (p.x < r || p.y < r || right - p.x < r || top - p.y < r) dead_.push_back(snake->getTag());

        eat_foods(snake, head);
    }

    for (auto it = dead_.rbegin(); it != dead_.rend(); ++it) s_dead(*it);

    steer_rivals();
}

void WorldLayer::check_speed() {
    speed_tick += 1;
    // By index: the food hook may add nodes while the snakes are walked.
    const auto& snakes = snake_layer->getChildren();
    for (size_t j = 0; j < snakes.size(); ++j) {
        auto* snake = dynamic_cast<Snake*>(snakes[j].get());
        if (!snake || !is_a_snake(snake->getTag()) || !snake->speeding) continue;
        SnakeNode* tail = snake->get_tail();
        if (!tail || snake->node_count <= kMaxFreeBoostNodes) continue;

        add_a_food(tail->getPosition(), snake->skin, tail->getTag(), false);
        const int k = Snake::get_node_length(snake->length);
        if (speed_tick % k == 0) {
            snake->removeChild(tail, true);
            snake->node_count -= 1;
            // A fresh player's snake has fewer points than its body is worth; the score stops at 0.
            snake->length = std::max(0, snake->length - k);
        }
    }
}

void WorldLayer::speed_up(bool on) {
    if (Snake* player = snake_layer->getChildByTag<Snake>(Snake::kPlayerTag)) player->speeding = on;
}

eng::Vec2 WorldLayer::simulate_move_head(eng::Vec2 v, bool speeding) {
    if (v.x == 0.f && v.y == 0.f) return {};
    const float force = GameDataManager::getInstance()->get_force();
    const float d = (speeding ? force + force : force) * 32.f / 60.f;
    return v / v.length() * d;
}

int WorldLayer::get_step(float scale) {
    const double s = scale;
    if (s <= 1.4) return 1;
    return static_cast<int>(std::floor((s - 1.0) * 3.0 * 0.4)) + 1;
}

bool WorldLayer::is_a_snake(int tag) {
    return tag % 4 == 0 && tag >= 200;
}

bool WorldLayer::size_step(Snake* snake) {
    if (!snake) return false;
    const float next = MyContactListener::length_to_scale(snake->length);
    if (static_cast<double>(next) / static_cast<double>(snake->scale) <= 1.001) return false;
    for (int i = 0; i < snake->node_count; ++i) {
        if (SnakeNode* node = snake->get_node(i)) {
            node->setScale(next * node->getScaleX() / snake->scale, next * node->getScaleY() / snake->scale);
        }
    }
    snake->scale = next;
    return true;
}

void WorldLayer::on_bite(Snake* snake, bool big) {
    if (!snake) return;
    if (!big) food_count -= 1;
    on_points(snake, big ? 3 : 1);
}

void WorldLayer::on_points(Snake* snake, int points) {
    if (!snake) return;
    snake->add_length(points);
    if (snake->getTag() == Snake::kPlayerTag && dynamic_cast<MatchLayerHook*>(getParent())) {
        if (auto* score = getParent()->getChildByTag<ScoreLayer>(screen_tags::kScoreLayer))
            score->update_score(snake);
    }
    size_step(snake);
}

// ---------------------------------------------------------------------------------------------
// The roster

int WorldLayer::player_skin_of_match(bool keep_drawn) {
    GameDataManager* data = GameDataManager::getInstance();
    if (const int chosen = data->get_the_one_in_battle(); chosen != 0) return chosen;
    if (keep_drawn && player_skin != 0) return player_skin;
    std::vector<int> owned;
    for (int c = 1; c <= kSkins; ++c) {
        if (GameDataManager::own_snake(c)) owned.push_back(c);
    }
    int skin = 1;  // skins 1 to 3 are always owned; this is only a guard
    if (!owned.empty()) {
        const auto at = static_cast<size_t>(eng::Random::uniform() * static_cast<float>(owned.size()));
        skin = owned[std::min(at, owned.size() - 1)];
    }
    player_skin = skin;
    return skin;
}

void WorldLayer::add_name_label(Snake* snake, const eng::Color4B& color) {
    const int tag = snake->getTag() + kNameLabelOffset;
    SnakeNode* head = snake->get_head();
    if (!head) {
        eng::log("no head .......");
        return;
    }
    const eng::Size vs = visible_size();
    const float h = GameDataManager::getInstance()->get_snake_node_height();
    eng::RefPtr<eng::Label> label = eng::Label::create(snake->name, "fzy4jw.ttf", vs.height / 35.f);
    if (!label) {
        eng::log("arena: name label of snake %d left out (font fzy4jw.ttf is missing)", snake->getTag());
        return;
    }
    label->setAnchorPoint({0.5f, 0.f});
    label->setTextColor(color);
    label->setPosition(head->getPosition().x, head->getPosition().y + h);
    addChild(label.get(), kNameLabelZ, tag);
}

void WorldLayer::add_a_snake(bool is_player) {
    const eng::Size vs = visible_size();
    eng::Vec2 p;
    int skin = 0;
    if (is_player) {
        p = {vs.width * 0.5f * 3.f, vs.height * 0.5f * 3.f};
        start_point = p;
        skin = player_skin_of_match(false);
        eng::log("my snake type is %d", skin);
    } else {
        // Never within half a screen width of the player (or of where the player started), nor in
        // the outer tenth of the arena.
        eng::Vec2 from = start_point;
        if (Snake* player = snake_layer->getChildByTag<Snake>(Snake::kPlayerTag)) {
            if (SnakeNode* head = player->get_head()) from = head->getPosition();
        }
        do {
            p.x = vs.width * (0.1f + 0.8f * eng::Random::uniform()) * 3.f;
            p.y = vs.height * (0.1f + 0.8f * eng::Random::uniform()) * 3.f;
        } while (p.distance(from) < 0.5f * vs.width);
        if (eng::Random::uniform() < 0.6f) {
            skin = static_cast<int>(10.f * eng::Random::uniform()) + 1;
        } else {
            skin = static_cast<int>(60.f * eng::Random::uniform()) + 11;
        }
    }

    eng::RefPtr<Snake> snake = Snake::create(p, skin, is_player, 0, 0, 0);
    if (!snake) {
        eng::log("arena: the snake of skin %d could not be made (its atlas or images are missing)", skin);
        return;
    }
    const int tag = kTagsPerSnake * (snakes_created + kFirstSnakeTagIndex);
    snake_layer->addChild(snake.get(), kSnakeZ, tag);
    snakes_created += 1;
    snakes_alive += 1;
    add_name_label(snake.get(), kWhite);
}

void WorldLayer::add_snakes() {
    const int cap = GameDataManager::getInstance()->get_game_mode() == CHALLENGE_MODE ? kChallengeCap : kCap;
    const int alive = snakes_alive;
    if (alive >= cap) return;
    const int n = alive <= 2 ? cap - 2 : kTopUp;
    for (int i = 0; i < n; ++i) add_a_snake(false);
}

// ---------------------------------------------------------------------------------------------
// Food

void WorldLayer::getFoodReady() {
    const int last = GameDataManager::getInstance()->get_game_mode() == CHALLENGE_MODE ? FoodType::kLastKind
                                                                                       : Food::kLastSkinKind;
    for (int kind = 1; kind <= last; ++kind) {
        eng::RefPtr<FoodType> group = FoodType::create(kind);
        if (!group) continue;  // logged; food of this kind is then never made
        food_layer->addChild(group.get(), FoodType::kGroupZ, kind + FoodType::kTagOffset);
    }
}

void WorldLayer::add_foods() {
    if (food_count >= kScatterBelow) return;
    for (int i = 0; i < kScatterCount; ++i) add_a_food();
}

void WorldLayer::add_a_food() {
    const int kind = static_cast<int>(eng::Random::uniform() * static_cast<float>(kSkins)) + 1;
    if (auto* group = food_layer->getChildByTag<FoodType>(kind + FoodType::kTagOffset)) {
        group->create_a_food(food_count, 0, {0.f, 0.f}, false);
    } else {
        eng::log("no food type snake type is %d", kind);
    }
}

void WorldLayer::add_a_food(eng::Vec2 p, int kind, int tag, bool big) {
    if (auto* group = food_layer->getChildByTag<FoodType>(kind + FoodType::kTagOffset)) {
        group->create_a_food(food_count, tag, p, big);
    } else {
        eng::log("no food type snake type is %d", kind);
    }
}

void WorldLayer::remove_food(eng::Sprite* sprite, const eng::Vec2& p) {
    auto* food = dynamic_cast<Food*>(sprite);
    if (!food) return;
    food->eatable = false;
    food->flying = true;
    food->runAction(eng::Sequence::create({eng::MoveBy::create(kFlightSeconds, p - food->getPosition()),
                                           eng::CallFunc::create([this, food] { remove_call_back(food); })})
                        .get());
}

void WorldLayer::remove_call_back(eng::Node* node) {
    if (node) node->removeFromParent(true);
}

void WorldLayer::index_foods() {
    food_spots_.clear();
    for_each_group(food_layer, [this](FoodType* group) {
        const size_t n = group->getChildrenCount();
        for (size_t i = 0; i < n; ++i) {
            Food* food = group->food_at(i);
            food_spots_.push_back({food->getPosition(), food, group->kind, eng::RefPtr<eng::Node>(food)});
        }
    });
    indexed_changes_ = Food::changes();
    index_age_ = 0;

    // The grid: cells of the eating reach, over the arena. Food off the arena (in flight toward a
    // head at the edge) goes into the nearest edge cell, and so do searches, so nothing is missed.
    const eng::Size vs = visible_size();
    cell_size_ = std::max(2.f * GameDataManager::getInstance()->get_snake_node_height(), 1.f);
    grid_cols_ = std::max(1, static_cast<int>(std::ceil(vs.width * 3.f / cell_size_)));
    grid_rows_ = std::max(1, static_cast<int>(std::ceil(vs.height * 3.f / cell_size_)));
    const size_t cells = static_cast<size_t>(grid_cols_) * static_cast<size_t>(grid_rows_);
    cell_start_.assign(cells + 1, 0);
    cell_of_.resize(food_spots_.size());
    for (size_t i = 0; i < food_spots_.size(); ++i) {
        const eng::Vec2 p = food_spots_[i].p;
        const int c = std::clamp(static_cast<int>(std::floor(p.x / cell_size_)), 0, grid_cols_ - 1);
        const int r = std::clamp(static_cast<int>(std::floor(p.y / cell_size_)), 0, grid_rows_ - 1);
        cell_of_[i] = static_cast<size_t>(r) * static_cast<size_t>(grid_cols_) + static_cast<size_t>(c);
        cell_start_[cell_of_[i] + 1] += 1;
    }
    for (size_t k = 0; k < cells; ++k) cell_start_[k + 1] += cell_start_[k];
    food_cells_.resize(food_spots_.size());
    std::vector<size_t>& fill = near_;  // the next free place of each cell, reusing the scratch list
    fill.assign(cell_start_.begin(), cell_start_.end() - 1);
    for (size_t i = 0; i < food_spots_.size(); ++i) food_cells_[fill[cell_of_[i]]++] = i;
    near_.clear();
}

bool WorldLayer::still_here(const FoodSpot& spot) const {
    eng::Node* group = spot.hold->getParent();
    return group && group->getParent() == food_layer;
}

void WorldLayer::refresh_food_index() {
    if (Food::changes() != indexed_changes_ || ++index_age_ >= kIndexLifeTicks) index_foods();
}

void WorldLayer::foods_near(eng::Vec2 p, float r, std::vector<size_t>& out) const {
    out.clear();
    if (food_spots_.empty()) return;
    auto cell = [this](float v, int n) {
        return std::clamp(static_cast<int>(std::floor(v / cell_size_)), 0, n - 1);
    };
    const int c0 = cell(p.x - r, grid_cols_);
    const int c1 = cell(p.x + r, grid_cols_);
    const int r0 = cell(p.y - r, grid_rows_);
    const int r1 = cell(p.y + r, grid_rows_);
    for (int row = r0; row <= r1; ++row) {
        const size_t base = static_cast<size_t>(row) * static_cast<size_t>(grid_cols_);
        const size_t from = cell_start_[base + static_cast<size_t>(c0)];
        const size_t to = cell_start_[base + static_cast<size_t>(c1) + 1];
        out.insert(out.end(), food_cells_.begin() + static_cast<std::ptrdiff_t>(from),
                   food_cells_.begin() + static_cast<std::ptrdiff_t>(to));
    }
    // The cells of a row are one run of the grid, but rows interleave: back into index order.
    std::sort(out.begin(), out.end());
}

void WorldLayer::eat_foods(Snake* snake, SnakeNode* head) {
    const float reach = 2.f * GameDataManager::getInstance()->get_snake_node_height();
    const eng::Vec2 p = head->getPosition();
    foods_near(p, reach, near_);
    for (size_t i : near_) {
        const FoodSpot& spot = food_spots_[i];
        // Food that can still be eaten has not moved since the index was taken.
        if (!spot.food->eatable || !still_here(spot) || spot.p.distance(p) >= reach) continue;
        remove_food(spot.food, p);
        if (spot.kind > Food::kLastSkinKind) {
            eat_fruit(snake, spot.kind);  // fruit is not counted among the small food
        } else {
            on_bite(snake, spot.food->get_is_body());
        }
    }
}

void WorldLayer::eat_fruit(Snake* snake, int) {
    on_points(snake, kFruitPoints);
}

// ---------------------------------------------------------------------------------------------
// Contacts, deaths and revive

void WorldLayer::snake_contact() {
    const float h = GameDataManager::getInstance()->get_snake_node_height();
    const float box = 2.f * h;
    const auto& snakes = snake_layer->getChildren();
    const size_t count = snakes.size();

    // One copy of every segment position for the whole pass: nothing moves while it runs.
    segment_spots_.clear();
    first_segment_.clear();
    for (size_t k = 0; k < count; ++k) {
        first_segment_.push_back(segment_spots_.size());
        if (dynamic_cast<Snake*>(snakes[k].get())) {
            for (const auto& node : snakes[k]->getChildren()) segment_spots_.push_back(node->getPosition());
        }
    }
    first_segment_.push_back(segment_spots_.size());

    contact_dead_.clear();
    for (size_t a = 0; a < count; ++a) {
        auto* snake_a = dynamic_cast<Snake*>(snakes[a].get());
        if (!snake_a) continue;
        SnakeNode* head = snake_a->get_head();
        if (!head) continue;
        const eng::Vec2 hp = head->getPosition();
        const bool a_is_player = snake_a->getTag() == Snake::kPlayerTag;
        bool done = false;
        for (size_t b = 0; b < count && !done; ++b) {
            if (b == a) continue;
            auto* snake_b = dynamic_cast<Snake*>(snakes[b].get());
            if (!snake_b) continue;
            const auto w = static_cast<float>(
                (static_cast<double>(snake_a->scale) * 0.5 + static_cast<double>(snake_b->scale) * 0.5) * h);
            for (size_t j = first_segment_[b]; j < first_segment_[b + 1]; ++j) {
                const eng::Vec2 sp = segment_spots_[j];
                // One-sided: only segments far to the left of or below the head are skipped here.
                if (hp.x - sp.x > box || hp.y - sp.y > box) continue;
                const float d = hp.distance(sp);
                if (d < w) {
                    contact_dead_.push_back(snake_a->getTag());
                    if (snake_b->getTag() == Snake::kPlayerTag) {
                        snake_b->kills += 1;
                        AudioManager::getInstance()->play_effect("notice.mp3");
                    }
                    done = true;
                    break;
                }
                // A rival close to a body it is heading for turns away.
                const float u = eng::Random::uniform();
                if (u < 0.23f || snake_a->steer_state == 3 || a_is_player || d >= 2.f * w) continue;
                eng::Vec2 v = sp - hp;
                if (SnakeNode::get_angle(head->get_vel(), v) < 90.f) {
                    head->turn_to_survive(v);
                    done = true;
                    break;
                }
            }
        }
    }

    for (auto it = contact_dead_.rbegin(); it != contact_dead_.rend(); ++it) s_dead(*it);
}

void WorldLayer::s_dead(int tag) {
    eng::RefPtr<Snake> snake(snake_layer->getChildByTag<Snake>(tag));
    if (!snake) return;

    // The match layer hears of the player's death first, while the snake still holds its length.
    if (tag == Snake::kPlayerTag) {
        if (auto* match = dynamic_cast<GameScene*>(getParent())) match->game_over();
    }

    // About 95% of the segments become big food of the snake's kind, each showing its segment.
    const int n = snake->node_count;
    for (int i = 0; i < n; ++i) {
        SnakeNode* node = snake->get_node(i);
        if (!node) continue;
        if (eng::Random::uniform() > 0.05f)
            add_a_food(node->getPosition(), snake->skin, node->getTag(), true);
    }

    if (auto* label = getChildByTag<eng::Label>(tag + kNameLabelOffset)) removeChild(label, true);
    grow_queue.erase(std::remove(grow_queue.begin(), grow_queue.end(), tag), grow_queue.end());
    snakes_alive -= 1;
    snake->removeAllChildren(true);
    snake->node_count = 0;
    snake_layer->removeChild(snake.get(), true);
}

void WorldLayer::revive(int nodes, int length, int kills) {
    if (snake_layer->getChildByTag<Snake>(Snake::kPlayerTag)) {
        eng::log("revive: the player's snake is alive; a second one is not made");
        return;
    }
    GameDataManager* data = GameDataManager::getInstance();
    const eng::Size vs = visible_size();
    const float h = data->get_snake_node_height();
    const float room = kReviveRoom * h;

    // Every segment position, once: the search may try many places.
    segment_spots_.clear();
    for (const auto& child : snake_layer->getChildren()) {
        if (!dynamic_cast<Snake*>(child.get())) continue;
        for (const auto& node : child->getChildren()) segment_spots_.push_back(node->getPosition());
    }

    // A free place; in an arena too crowded to have one, the roomiest of the places tried.
    eng::Vec2 p;
    eng::Vec2 best;
    float best_room = -1.f;
    bool found = false;
    for (int attempt = 0; attempt < kReviveTries && !found; ++attempt) {
        p.x = (0.1f + 0.8f * eng::Random::uniform()) * vs.width * 3.f;
        p.y = (0.1f + 0.8f * eng::Random::uniform()) * vs.height * 3.f;
        float nearest = std::numeric_limits<float>::max();
        for (const eng::Vec2& sp : segment_spots_) {
            nearest = std::min(nearest, p.distance(sp));
            if (nearest <= best_room) break;  // cannot beat the roomiest place so far
        }
        if (nearest >= room) {
            found = true;
        } else if (nearest > best_room) {
            best_room = nearest;
            best = p;
        }
    }
    if (!found) {
        eng::log(
            "revive: no place %.0f units from every segment in %d tries; the roomiest one (%.0f) is taken",
            static_cast<double>(room), kReviveTries, static_cast<double>(best_room));
        p = best;
    }

    const int skin = player_skin_of_match(true);
    eng::log("start revive");
    eng::RefPtr<Snake> snake = Snake::create(p, skin, true, nodes, length, kills);
    if (!snake) {
        eng::log("arena: the snake of skin %d could not be made (its atlas or images are missing)", skin);
        return;
    }
    snake_layer->addChild(snake.get(), kSnakeZ, Snake::kPlayerTag);
    snakes_created += 1;
    snakes_alive += 1;
    add_name_label(snake.get(), kRed);
}

// ---------------------------------------------------------------------------------------------
// Rival steering

bool WorldLayer::snake_avoid(eng::Vec2 p, eng::Vec2 vel, float R) const {
    const eng::Size vs = visible_size();
    const float right = vs.width * 3.f;
    const float top = vs.height * 3.f;
    eng::Vec2 wall;
    if (right - p.x < R) {
        wall = top - p.y < R ? eng::Vec2(p.x, top) : eng::Vec2(right, p.y);
    } else if (top - p.y < R) {
        wall = {p.x, top};
    } else if (p.y < R) {
        wall = {p.x, 0.f};
    } else {
        wall = {0.f, p.y};
    }
    return SnakeNode::get_angle(vel, wall - p) < 90.f;
}

void WorldLayer::steer_rivals() {
    const eng::Size vs = visible_size();
    const float right = vs.width * 3.f;
    const float top = vs.height * 3.f;
    const float h = GameDataManager::getInstance()->get_snake_node_height();
    const float wall_reach = kWallReach * h;
    const float food_reach = kFoodReach * h;
    const float flight_reach = 2.5f * h;

    bool indexed = false;
    const auto& snakes = snake_layer->getChildren();
    for (size_t k = 0; k < snakes.size(); ++k) {
        auto* snake = dynamic_cast<Snake*>(snakes[k].get());
        if (!snake || !is_a_snake(snake->getTag())) continue;
        SnakeNode* head = snake->get_head();
        if (!head) continue;
        const bool player = snake->getTag() == Snake::kPlayerTag;
        const eng::Vec2 p = head->getPosition();

        const bool near_edge =
            p.x < wall_reach || p.y < wall_reach || right - p.x < wall_reach || top - p.y < wall_reach;
        if (near_edge && snake->steer_state <= 2 && !player && snake_avoid(p, head->get_vel(), wall_reach)) {
            head->turn_to_avoid();
        }
        if (player) continue;
        if (eng::Random::uniformDouble() > kFoodSearchChance) continue;

        // Food search: the first big food in range wins; otherwise the last small one.
        if (!indexed) {
            refresh_food_index();  // the dead of this frame may just have turned into food
            indexed = true;
        }
        eng::Vec2 target;
        bool small_found = false;
        bool big_found = false;
        // Food in flight counts where it is now, never more than the eating reach from where the
        // index saw it.
        foods_near(p, food_reach + flight_reach, near_);
        for (size_t i : near_) {
            const FoodSpot& spot = food_spots_[i];
            if (!still_here(spot)) continue;
            const eng::Vec2 at = spot.food->eatable ? spot.p : spot.food->getPosition();
            if (at.distance(p) >= food_reach) continue;
            target = at;
            if (spot.food->get_is_body()) {
                if (snake->steer_state < 2) head->turn_to_take_food(target, true);
                big_found = true;
                break;
            }
            small_found = true;
        }
        if (!big_found && small_found && snake->steer_state == 0) head->turn_to_take_food(target, false);
    }
}
