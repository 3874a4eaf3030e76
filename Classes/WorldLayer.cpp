/*
 * Runs the arena: it holds the snakes and the food, drives them with timers and scrolls itself to
 * keep the player's head in the middle of the screen. Two frame timers share the movement.
 * simulate_world_update pushes the heads on, collects deaths at the edge and lets snakes eat;
 * update grows and turns snakes, then calls snake_move, which records the heads' places and lays
 * the segments out along them. Slower timers handle contacts, food, new snakes and the cost of
 * boosting. Queues and name labels refer to snakes by tag.
 */
#include "WorldLayer.h"

#include <algorithm>
#include <cmath>

#include "GameDataManager.h"
#include "MyContactListener.h"
#include "ScoreLayer.h"
#include "ScreenHooks.h"
#include "Snake.h"
#include "SnakeNode.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

namespace {

constexpr float kFrameSeconds = 1.f / 60.f;
// Snake tags are 4 x (50 + number made so far): 200, 204, 208 and so on, with the name label 2
// above its snake, as 202. is_a_snake tests for this pattern with numbers of its own, so they must
// change together.
constexpr int kTagsPerSnake = 4;
constexpr int kFirstSnakeTagIndex = 50;
constexpr int kNameLabelOffset = 2;
constexpr int kMaxFreeBoostNodes = 6;

eng::Size visible_size() {
    return eng::Director::getInstance()->getVisibleSize();
}

/// Midpoint of two rotations (degrees) along the shorter way round, so that a heading that crosses
/// +-180 between two frames does not average to the opposite direction.
float mean_rotation(float a, float b) {
    // remainder gives a difference from -180 to 180. From 170 to -170 the raw -340 becomes 20 and
    // the middle 180, where a plain average would give 0.
    float d = std::remainder(b - a, 360.f);
    return a + d * 0.5f;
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
    // The timers' callbacks hold this, so they go first and none can run on an arena whose
    // children are being taken away.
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
                // Ends both loops, so a missing file is logged once and not nine times; sx and sy
                // then stay 1 for the mask.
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
    // The player's snake is looked up by tag, so it has to be made before this; without it the
    // call does nothing.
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
        // A tag can stand in the queue several times and gets a segment for each; a tag whose
        // snake has gone is dropped.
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
            // The layer moves the opposite way, so the head lands on the screen's centre. With the
            // head at (1704, 960) on an 1136 x 640 screen with its origin at 0, the layer goes to
            // (-1136, -640). The mask sits at the head and so stays centred too.
            setPosition(director->getVisibleOrigin() + eng::Vec2(vs.width / 2.f, vs.height / 2.f) - p);
            if (mask) mask->setPosition(p);
        }
        if (auto* label = getChildByTag<eng::Label>(snake->getTag() + kNameLabelOffset)) {
            label->setPosition(p.x, p.y + h);
        }

        // Record the head. A boosting head moved two normal steps, so the midpoint goes in too and
        // consecutive entries stay one normal step apart.
        PathTrack<eng::Vec2>& track = snake->track;
        // Say a normal step is 5 and a boost took the head from 100 to 110: 105 goes in before
        // 110, and the track reads 110, 105, 100 from the front.
        if (snake->was_speeding && !track.empty()) track.push_front((p + track.front()) * 0.5f);
        track.push_front(p);
        // A negative count would turn into a huge size_t, so it is raised to 0 first. n x step
        // entries are enough, since the last segment, n - 1, looks no further back than (n - 1) x
        // step.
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
                // Entry 0 is the head's place at this call, so segment i reads entry i x step - 1:
                // with step 2, segment 3 reads entry 5, or entry 4 while boosting. Segments
                // further back need still older entries, so the first one missing ends the loop.
                if (track.size() < at) break;
                node->setPosition(track[at - 1]);
                if (rotate && turns.size() >= at) node->setRotation(turns[at - 1]);
            } else {
                if (track.size() + 1 < at) break;
                node->setPosition(track[at == 1 ? 0 : at - 2]);
                if (rotate && at > 1 && turns.size() + 1 >= at) node->setRotation(turns[at - 2]);
            }
        }

        // Set last, because the test for the midpoint above still needs the flag of the call
        // before.
        snake->was_speeding = s;
    }
}

void WorldLayer::simulate_world_update() {
    const eng::Size vs = visible_size();
    const float right = vs.width * 3.f;
    const float top = vs.height * 3.f;

    dead_.clear();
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
        // With a box of 40 x 36, r is 18 and a head whose centre is closer than 18 to an edge
        // dies. Tags are gathered here and s_dead runs after the walk, so a death cannot change
        // the child list under the loop.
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
        // Snakes of six segments or fewer boost without losing anything and leave no food.
        if (!tail || snake->node_count <= kMaxFreeBoostNodes) continue;

        add_a_food(tail->getPosition(), snake->skin, tail->getTag(), false);
        const int k = Snake::get_node_length(snake->length);
        // Food drops at each tick of 0.4 seconds, but a segment goes when the tick is a multiple
        // of k. With k = 5 that is one segment and 5 length every 2 seconds. The counter is shared
        // and not kept per snake, so even a short boost may cost a segment.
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
    // Just the direction of v counts. A force of 15 gives 15 x 32 / 60 = 8 per call and 16 while
    // boosting, the double step that snake_move fills with a midpoint.
    const float d = (speeding ? force + force : force) * 32.f / 60.f;
    return v / v.length() * d;
}

int WorldLayer::get_step(float scale) {
    const double s = scale;
    // Larger snakes space their segments more track entries apart: 1.5 gives floor(0.6) + 1 = 1, 2
    // gives floor(1.2) + 1 = 2 and 3 gives floor(2.4) + 1 = 3.
    if (s <= 1.4) return 1;
    return static_cast<int>(std::floor((s - 1.0) * 3.0 * 0.4)) + 1;
}

bool WorldLayer::is_a_snake(int tag) {
    return tag % 4 == 0 && tag >= 200;
}

void WorldLayer::add_a_snake(bool is_player) {
    // Rivals join with the roster; until then the arena makes only the player's snake.
    if (!is_player) return;

    GameDataManager* data = GameDataManager::getInstance();
    const eng::Size vs = visible_size();
    const float h = data->get_snake_node_height();

    const eng::Vec2 p(vs.width * 0.5f * 3.f, vs.height * 0.5f * 3.f);
    start_point = p;
    int skin = data->get_the_one_in_battle();
    // Skin 0 stands for a random pick from the owned skins among 1 to 70; a player who owns none
    // of them gets skin 1.
    if (skin == 0) {
        std::vector<int> owned;
        for (int c = 1; c <= 70; ++c) {
            if (GameDataManager::own_snake(c)) owned.push_back(c);
        }
        if (!owned.empty()) {
            auto at = static_cast<size_t>(eng::Random::uniform() * static_cast<float>(owned.size()));
            // Holds the index to the last entry in case the product comes out as large as the
            // list's size.
            skin = owned[std::min(at, owned.size() - 1)];
        } else {
            skin = 1;
        }
        player_skin = skin;
    }
    eng::log("my snake type is %d", skin);

    eng::RefPtr<Snake> snake = Snake::create(p, skin, true, 0, 0, 0);
    if (!snake) {
        eng::log("arena: the snake of skin %d could not be made (its atlas or images are missing)", skin);
        return;
    }
    const int tag = kTagsPerSnake * (snakes_created + kFirstSnakeTagIndex);
    snake_layer->addChild(snake.get(), kSnakeZ, tag);
    snakes_created += 1;
    snakes_alive += 1;

    SnakeNode* head = snake->get_head();
    if (!head) {
        eng::log("no head .......");
        return;
    }
    eng::RefPtr<eng::Label> label = eng::Label::create(snake->name, "fzy4jw.ttf", vs.height / 35.f);
    // The snake is already in the arena and counted, so a missing font costs its name and nothing
    // else.
    if (!label) {
        eng::log("arena: name label of snake %d left out (font fzy4jw.ttf is missing)", tag);
        return;
    }
    label->setAnchorPoint({0.5f, 0.f});
    label->setTextColor({255, 255, 255, 255});
    label->setPosition(head->getPosition().x, head->getPosition().y + h);
    addChild(label.get(), kNameLabelZ, tag + kNameLabelOffset);
}

bool WorldLayer::size_step(Snake* snake) {
    if (!snake) return false;
    const float next = MyContactListener::length_to_scale(snake->length);
    // Sizes go up here and never down: a smaller or nearly equal scale is ignored.
    if (static_cast<double>(next) / static_cast<double>(snake->scale) <= 1.001) return false;
    for (int i = 0; i < snake->node_count; ++i) {
        if (SnakeNode* node = snake->get_node(i)) {
            // Multiplying by new over old scale keeps a segment's own proportions: from 1.0 to
            // 1.2, a segment at 0.5 goes to 0.6. The snake's scale is stored after the loop, since
            // the loop divides by the old one.
            node->setScale(next * node->getScaleX() / snake->scale, next * node->getScaleY() / snake->scale);
        }
    }
    snake->scale = next;
    return true;
}

void WorldLayer::on_bite(Snake* snake, bool big) {
    if (!snake) return;
    // A big bite adds 3 and leaves food_count alone; a normal one adds 1 and takes one off the
    // count. The length is raised first, because size_step works from it below.
    if (big) {
        snake->add_length(3);
    } else {
        food_count -= 1;
        snake->add_length(1);
    }
    if (snake->getTag() == Snake::kPlayerTag && dynamic_cast<MatchLayerHook*>(getParent())) {
        if (auto* score = getParent()->getChildByTag<ScoreLayer>(screen_tags::kScoreLayer))
            score->update_score(snake);
    }
    size_step(snake);
}
