#include "arena/WorldLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "arena/ArenaArt.h"
#include "arena/ArenaWatcher.h"
#include "arena/Food.h"
#include "arena/FoodType.h"
#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Tick.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "shell/AudioManager.h"
#include "shell/Warmup.h"

namespace {

constexpr float kFrameSeconds = static_cast<float>(eng::kTickSeconds);
constexpr int kNameLabelOffset = 2;

const eng::Color4B kWhite{255, 255, 255, 255};
const eng::Color4B kRed{255, 0, 0, 255};

/// The counters the arena shows as its plain fields: the same names in the core and in the view.
template <class From, class To>
void copy_counters(const From& from, To& to) {
    to.snakes_created = from.snakes_created;
    to.food_count = from.food_count;
    to.snakes_alive = from.snakes_alive;
    to.grow_queue = from.grow_queue;
    to.speed_tick = from.speed_tick;
    to.start_point = from.start_point;
    to.player_skin = from.player_skin;
}

/// A distance in design units moved to the nearest whole number of pixels at `pixelsPerUnit`.
eng::Vec2 to_whole_pixels(eng::Vec2 units, float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0.f)) return units;
    return {std::round(units.x * pixelsPerUnit) / pixelsPerUnit,
            std::round(units.y * pixelsPerUnit) / pixelsPerUnit};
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

void WorldLayer::warm_up() {
    const GameDataManager* data = GameDataManager::getInstance();
    const float size = name_font_size(eng::Director::getInstance()->getVisibleSize().height);
    warmup::glyphs(kNameFont, size, data->name_table_text(false));
    warmup::glyphs(kNameFont, size, data->player_name_characters());
    // The atlases the food groups and the snakes are drawn from, their paths looked up now.
    // (One that is not there is left to the match to report.)
    for (int kind = 1; kind <= FoodType::kLastKind; ++kind) {
        const std::string atlas = FoodType::atlas_file(kind);
        if (!eng::FileUtils::fullPathForFilename(atlas).empty()) (void)atlas_texture(atlas);
    }
}

bool WorldLayer::init() {
    bool ok = eng::Layer::init();
    eng::Director* director = eng::Director::getInstance();
    const eng::Size vs = director->getVisibleSize();
    setContentSize(eng::Size(vs.width * 3.f, vs.height * 3.f));
    setPosition(director->getVisibleOrigin());

    // The vignette that follows the player's head: a node the size of its image over the visible
    // screen, which the floor tiles lay the image over as they are drawn (one pass over the floor's
    // pixels instead of a second, blended one over most of the screen).
    eng::Texture* maskImage = eng::TextureCache::getInstance()->addImage("gs_bg_mask.png");
    eng::RefPtr<eng::Node> vignette;
    if (maskImage) {
        vignette = eng::Node::create();
        vignette->setContentSize(maskImage->getContentSize());
        vignette->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        vignette->setPosition(vs.width / 2.f, vs.height / 2.f);
    } else {
        eng::log("arena: mask image gs_bg_mask.png is missing; the arena is drawn without it");
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            eng::RefPtr<eng::Sprite> tile = eng::Sprite::create("gs_bg.png");
            if (!tile) {
                eng::log("arena: background image gs_bg.png is missing; the arena is drawn without it");
                r = c = 3;
                break;
            }
            const eng::Size image = tile->getContentSize();
            tile->setScale(image.width > 0.f ? vs.width / image.width : 1.f,
                           image.height > 0.f ? vs.height / image.height : 1.f);
            // The floor has no see-through pixel: drawn without blending, it is cheaper to fill.
            tile->setBlendMode(eng::BlendMode::Opaque);
            tile->setPosition(vs.width * (static_cast<float>(c) + 0.5f),
                              vs.height * (static_cast<float>(r) + 0.5f));
            tile->setOverlay(maskImage, vignette.get());
            addChild(tile.get(), kBackgroundZ);
        }
    }
    if (vignette) {
        const eng::Size image = vignette->getContentSize();
        vignette->setScale(image.width > 0.f ? vs.width / image.width : 1.f,
                           image.height > 0.f ? vs.height / image.height : 1.f);
        addChild(vignette.get(), kMaskZ, kMaskTag);
        mask = vignette.get();
    }
    // The match draws from a stream of its own, seeded from the run's seed now, so that nothing
    // else the run does (the record board, names, the first run's name) moves its draws.
    match_random_.reseed(eng::Random::nextMatchSeed());
    core_.start(store_params(), &art_, this, &match_random_);
    return ok;
}

void WorldLayer::onEnter() {
    // The match starts on the first entry only; coming back on the stage (a scene popped off this
    // one) just resumes the timer.
    if (started_) {
        eng::Layer::onEnter();
        return;
    }
    started_ = true;
    // What the match is played with is read here, once; the core never asks again.
    core_.params = store_params();
    add_a_snake(true);
    add_snakes();
    GameDataManager::getInstance()->set_is_living(true);
    getFoodReady();
    speed_up(false);
    eng::Layer::onEnter();
    add_foods();

    schedule([this](float) { step(); }, "step", kFrameSeconds);
}

void WorldLayer::pull_input() {
    if (in_step_) return;  // nothing outside the core has run since the step began
    sync_membership();
    push_counters();
    // The fields the controls (and the match screens) write into the snake nodes go to the core;
    // everything else there is the core's as of the last step.
    for (arena::SnakeState& state : core_.snakes) {
        const Snake* view = snake_layer->getChildByTag<Snake>(state.tag);
        if (!view) continue;
        state.steer_state = view->steer_state;
        state.steer_target = view->steer_target;
        state.speeding = view->speeding;
        state.length = view->length;
        state.kills = view->kills;
    }
}

void WorldLayer::take_off(int tag) {
    pull_input();
    core_.remove_snake(tag);
    sync_view();
}

void WorldLayer::step() {
    pull_input();
    in_step_ = true;
    core_.step(this);
    in_step_ = false;
    sync_view();
}

void WorldLayer::run(arena::Stage stage) {
    switch (stage) {
        case arena::Stage::update:
            update(kFrameSeconds);
            break;
        case arena::Stage::simulate:
            simulate_world_update();
            break;
        case arena::Stage::contact:
            snake_contact();
            break;
        case arena::Stage::scatter:
            add_foods();
            break;
        case arena::Stage::roster:
            add_snakes();
            break;
        case arena::Stage::boost_cost:
            check_speed();
            break;
        default:
            core_.run(stage);
            break;
    }
}

void WorldLayer::update(float) {
    pull_input();
    core_.update();
    sync_view();
}

void WorldLayer::snake_move() {
    pull_input();
    core_.snake_move();
    sync_view();
}

void WorldLayer::simulate_world_update() {
    pull_input();
    core_.simulate_world_update();
    sync_view();
}

void WorldLayer::check_speed() {
    pull_input();
    core_.check_speed();
    sync_view();
}

void WorldLayer::speed_up(bool on) {
    // The player's boost button writes the view's field as well as the core's.
    core_.speed_up(on);
    if (Snake* player = snake_layer->getChildByTag<Snake>(Snake::kPlayerTag)) player->speeding = on;
}

eng::Vec2 WorldLayer::simulate_move_head(eng::Vec2 v, bool speeding) {
    return arena::head_move(v, speeding, GameDataManager::getInstance()->get_force());
}

int WorldLayer::get_step(float scale) {
    return arena::get_step(scale);
}

bool WorldLayer::is_a_snake(int tag) {
    return tag % 4 == 0 && tag >= 200;
}

arena::SnakeState* WorldLayer::state_of(const Snake* snake) {
    return snake ? core_.snake(snake->getTag()) : nullptr;
}

bool WorldLayer::size_step(Snake* snake) {
    pull_input();
    arena::SnakeState* s = state_of(snake);
    if (!s) return false;
    const bool grew = core_.size_step(*s);
    sync_view();
    return grew;
}

void WorldLayer::on_bite(Snake* snake, bool big) {
    pull_input();
    arena::SnakeState* s = state_of(snake);
    if (!s) return;
    core_.on_bite(*s, big);
    sync_view();
}

void WorldLayer::on_points(Snake* snake, int points) {
    pull_input();
    arena::SnakeState* s = state_of(snake);
    if (!s) return;
    core_.on_points(*s, points);
    sync_view();
}

// ---------------------------------------------------------------------------------------------
// The roster

void WorldLayer::add_name_label(Snake* snake, const eng::Color4B& color) {
    const int tag = snake->getTag() + kNameLabelOffset;
    SnakeNode* head = snake->get_head();
    if (!head) {
        eng::log("no head .......");
        return;
    }
    const float h = core_.params.h;
    eng::RefPtr<eng::Label> label =
        eng::Label::create(snake->name, kNameFont, name_font_size(core_.params.height));
    if (!label) {
        eng::log("arena: name label of snake %d left out (font %s is missing)", snake->getTag(), kNameFont);
        return;
    }
    label->setAnchorPoint({0.5f, 0.f});
    label->setTextColor(color);
    label->setPosition(head->getPosition().x, head->getPosition().y + h);
    addChild(label.get(), kNameLabelZ, tag);
}

void WorldLayer::add_view(const arena::SnakeState& state) {
    eng::RefPtr<Snake> view = Snake::create_view(state);
    if (!view) {
        eng::log("arena: the snake of skin %d could not be drawn (its atlas is missing)", state.skin);
        return;
    }
    snake_layer->addChild(view.get(), kSnakeZ, state.tag);
    add_name_label(view.get(), state.revived ? kRed : kWhite);
}

void WorldLayer::add_a_snake(bool is_player) {
    pull_input();
    core_.add_a_snake(is_player);
    sync_view();
}

void WorldLayer::add_snakes() {
    pull_input();
    core_.add_snakes();
    sync_view();
}

// ---------------------------------------------------------------------------------------------
// Food

void WorldLayer::getFoodReady() {
    const int last = core_.params.mode == arena::kChallengeMode ? FoodType::kLastKind : Food::kLastSkinKind;
    std::vector<int> kinds;
    for (int kind = 1; kind <= last; ++kind) {
        eng::RefPtr<FoodType> group = FoodType::create(kind);
        if (!group) continue;  // logged; food of this kind is then never made
        food_layer->addChild(group.get(), FoodType::kGroupZ, kind + FoodType::kTagOffset);
        kinds.push_back(kind);
    }
    core_.set_food_groups(kinds);
}

void WorldLayer::add_foods() {
    pull_input();
    core_.add_foods();
    sync_view();
}

void WorldLayer::add_a_food() {
    pull_input();
    core_.add_a_food();
    sync_view();
}

void WorldLayer::add_a_food(eng::Vec2 p, int kind, int tag, bool big) {
    pull_input();
    core_.add_a_food(p, kind, tag, big);
    sync_view();
}

void WorldLayer::remove_food(eng::Sprite* sprite, const eng::Vec2& p) {
    auto* food = dynamic_cast<Food*>(sprite);
    if (!food) return;
    if (arena::FoodGroup* g = core_.group(food->kind_of())) {
        for (arena::FoodItem& item : g->items) {
            if (item.id == food->id) {
                core_.remove_food(item, p);
                break;
            }
        }
    }
    food->eatable = false;
    food->flying = true;
}

void WorldLayer::remove_call_back(eng::Node* node) {
    if (!node) return;
    if (auto* food = dynamic_cast<Food*>(node)) {
        if (arena::FoodGroup* g = core_.group(food->kind_of())) {
            std::erase_if(g->items, [food](const arena::FoodItem& item) { return item.id == food->id; });
        }
        food_views_.erase(food->id);
    }
    node->removeFromParent(true);
}

// ---------------------------------------------------------------------------------------------
// Contacts, deaths and revive

void WorldLayer::snake_contact() {
    pull_input();
    core_.snake_contact();
    sync_view();
}

void WorldLayer::s_dead(int tag) {
    pull_input();
    core_.s_dead(tag);
    sync_view();
}

void WorldLayer::revive(int nodes, int length, int kills) {
    pull_input();
    core_.revive(nodes, length, kills);
    sync_view();
}

bool WorldLayer::snake_avoid(eng::Vec2 p, eng::Vec2 vel, float R) const {
    return core_.snake_avoid(p, vel, R);
}

void WorldLayer::steer_rivals() {
    pull_input();
    core_.steer_rivals();
    sync_view();
}

// ---------------------------------------------------------------------------------------------
// The view

void WorldLayer::push_counters() {
    copy_counters(*this, core_);
}

void WorldLayer::sync_counters() {
    copy_counters(core_, *this);
}

void WorldLayer::sync_snake(const arena::SnakeState& state, Snake& view) {
    view.sync_from(state);
    const float h = core_.params.h;
    // The view, the mask and the name label follow the head where the body was last laid out along
    // it (the front of its track), as the body does; a snake not laid out yet, where it was made.
    const eng::Vec2 p = !state.track.empty()     ? state.track.front()
                        : state.segments.empty() ? eng::Vec2()
                                                 : state.segments[0].p;
    if (state.tag == Snake::kPlayerTag && !state.segments.empty()) {
        // The head in the middle of the screen, to the nearest whole pixel: then the floor's texels
        // fall on pixel centres where the screen shows them as drawn (at the design size), and are
        // drawn sharp and cheap. The view is at most half a pixel off the head, and it never moves
        // by more than the head does plus that. The vignette stays on the middle.
        eng::Director* director = eng::Director::getInstance();
        const eng::Size vs = director->getVisibleSize();
        const eng::Vec2 origin = director->getVisibleOrigin();
        const eng::Vec2 middle = origin + eng::Vec2(vs.width / 2.f, vs.height / 2.f);
        const eng::Vec2 at = origin + to_whole_pixels(middle - p - origin, director->getContentScale());
        setPosition(at);
        if (mask) mask->setPosition(middle - at);
    }
    if (auto* label = getChildByTag<eng::Label>(state.tag + kNameLabelOffset))
        label->setPosition(p.x, p.y + h);
}

void WorldLayer::adopt(Snake& view) {
    // A snake node put into the container from outside joins the match as it stands.
    arena::SnakeState state;
    state.tag = view.getTag();
    view.fields_into(state);
    for (int i = 0; i < view.node_count; ++i) {
        const SnakeNode* node = view.get_node(i);
        if (!node) break;
        arena::Segment seg;
        seg.p = node->getPosition();
        seg.rotation = node->getRotation();
        seg.scale = node->getScaleX();
        seg.image = node->image;
        seg.anchor = node->getAnchorPoint();
        if (i == 0) {
            state.vel = node->get_vel();
            state.head_size = node->getContentSize();
        }
        state.segments.push_back(seg);
    }
    core_.snakes.push_back(std::move(state));
}

void WorldLayer::sync_membership() {
    // Snakes: the views follow the core's list, in its order (both only ever append and remove). A
    // view put in or taken out from outside puts its snake into the match or takes it off.
    const auto& views = snake_layer->getChildren();
    for (size_t i = 0; i < views.size(); ++i) {
        auto* view = dynamic_cast<Snake*>(views[i].get());
        if (view && !core_.snake(view->getTag()) && !viewed_.count(view->getTag())) {
            adopt(*view);
        }
    }
    for (size_t i = core_.snakes.size(); i-- > 0;) {
        const int tag = core_.snakes[i].tag;
        if (viewed_.count(tag) && !snake_layer->getChildByTag<Snake>(tag)) {
            viewed_.erase(tag);
            core_.snakes.erase(core_.snakes.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void WorldLayer::sync_view() {
    if (in_step_) return;  // the step brings the nodes up to date once, at its end
    sync_membership();
    sync_counters();
    const auto& views = snake_layer->getChildren();
    for (size_t i = views.size(); i-- > 0;) {
        if (!core_.snake(views[i]->getTag())) died(views[i]->getTag());
    }
    for (const arena::SnakeState& state : core_.snakes) {
        Snake* view = snake_layer->getChildByTag<Snake>(state.tag);
        if (!view) {
            add_view(state);
            view = snake_layer->getChildByTag<Snake>(state.tag);
            if (!view) continue;
        }
        viewed_.insert(state.tag);
        sync_snake(state, *view);
    }
    // Food in its eating flight moves; the rest stays where it was made.
    for (const arena::FoodGroup& g : core_.groups) {
        for (const arena::FoodItem& item : g.items) {
            if (!item.flying) continue;
            auto it = food_views_.find(item.id);
            if (it == food_views_.end()) continue;
            it->second->setPosition(item.p);
            it->second->eatable = item.eatable;
            it->second->flying = true;
        }
    }
}

Food* WorldLayer::food_view(uint32_t id) const {
    auto it = food_views_.find(id);
    return it == food_views_.end() ? nullptr : it->second;
}

std::string WorldLayer::snake_name(bool is_player) {
    return StoreNames().snake_name(is_player);
}

void WorldLayer::bite(const arena::SnakeState& state, int) {
    auto* watcher = dynamic_cast<ArenaWatcher*>(getParent());
    Snake* view =
        state.tag == Snake::kPlayerTag && watcher ? snake_layer->getChildByTag<Snake>(state.tag) : nullptr;
    if (!view) return;
    view->sync_fields(state);  // what the score shows; the segments follow at the step's end
    watcher->player_ate(*view);
}

void WorldLayer::dying(const arena::SnakeState& state) {
    // The match layer hears of the player's death first, while the snake still holds its length.
    auto* watcher = dynamic_cast<ArenaWatcher*>(getParent());
    Snake* view =
        state.tag == Snake::kPlayerTag && watcher ? snake_layer->getChildByTag<Snake>(state.tag) : nullptr;
    if (!view) return;
    view->sync_from(state);
    watcher->player_dying(*view);
}

void WorldLayer::died(int tag) {
    viewed_.erase(tag);
    if (auto* label = getChildByTag<eng::Label>(tag + kNameLabelOffset)) removeChild(label, true);
    if (Snake* view = snake_layer->getChildByTag<Snake>(tag)) {
        eng::RefPtr<Snake> hold(view);
        view->removeAllChildren(true);
        view->node_count = 0;
        snake_layer->removeChild(view, true);
    }
}

void WorldLayer::sound(const char* file) {
    AudioManager::getInstance()->play_effect(file);
}

void WorldLayer::food_added(int kind, const arena::FoodItem& item) {
    auto* group = food_layer->getChildByTag<FoodType>(kind + FoodType::kTagOffset);
    if (!group) return;
    if (Food* food = group->add_view(item)) food_views_[item.id] = food;
}

void WorldLayer::food_gone(int, uint32_t id) {
    auto it = food_views_.find(id);
    if (it == food_views_.end()) return;
    Food* food = it->second;
    food_views_.erase(it);
    food->removeFromParent(true);
}
