#include "arena/ArenaCore.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "arena/MyContactListener.h"
#include "engine/core/Log.h"
#include "engine/core/Tick.h"
#include "engine/core/Transform.h"
#include "engine/core/Trig.h"

namespace arena {

namespace {

constexpr int kTagsPerSnake = 4;
constexpr int kFirstSnakeTagIndex = 50;
constexpr int kMaxFreeBoostNodes = 6;

// Food.
constexpr int kScatterBelow = 350;      ///< a scattering pass runs while fewer small foods lie about
constexpr int kScatterCount = 200;      ///< foods made by one scattering pass
constexpr float kFlightSeconds = 0.3f;  ///< the eating flight
constexpr int kFruitPoints = 5;         ///< what a fruit is worth
constexpr int kIndexLifeSteps = 60;     ///< the food index is taken again at least this often
constexpr int kFruitRefill = 10;        ///< a fruit kind that ran out gets this many
constexpr int kFruitTopUp = 5;          ///< a kind with fewer than kFruitRefill gets this many more
constexpr const char* kFruitImages[] = {"apple.png",  "banana.png", "grape.png",
                                        "orange.png", "pear.png",   "strawberry.png"};

// The roster.
constexpr int kCap = 15;           ///< snakes kept in the arena (time and infinite mode)
constexpr int kChallengeCap = 10;  ///< snakes kept in the arena (challenge mode)
constexpr int kTopUp = 2;          ///< rivals added at a time while the arena is not nearly empty

// The timed parts of a step, in steps of 1/60 s.
constexpr int64_t kContactEvery = 3;      ///< 0.05 s
constexpr int64_t kScatterEvery = 180;    ///< 3 s
constexpr int64_t kRosterEvery = 60;      ///< 1 s
constexpr int64_t kBoostCostEvery = 24;   ///< 0.4 s
constexpr int64_t kFruitEvery = 60;       ///< 1 s
constexpr int64_t kRivalBoostSteps = 30;  ///< 0.5 s
/// A step as the frame loop hands it to the actions it stands in for (in single precision).
constexpr float kStepSeconds = static_cast<float>(eng::kTickSeconds);

// Steering, in segment sizes h.
constexpr float kWallReach = 4.5f;         ///< wall avoidance looks this far
constexpr float kFoodReach = 3.75f;        ///< the food search looks this far
constexpr double kFoodSearchChance = 0.1;  ///< share of steps on which a rival looks for food
constexpr float kReviveRoom = 6.f;         ///< a revived snake starts this far from every segment
constexpr float kSpawnRoom = 6.f;          ///< a new rival's head starts this far from touching any body
constexpr float kSpawnHeadLead = 4.f;      ///< and this much farther from a head (ten boosted steps of it)
constexpr int kSpawnDraws = 50;            ///< places drawn for a rival before the roomiest one is taken
constexpr double kBoostAboveLength = 162.0;

// Skins above 38 are drawn larger; skins 53 and 55 are then brought back down a little.
constexpr float kLarge = 1.3125f;
constexpr float kSmaller = 0.77777778f;

/// A snake's tag: a multiple of 4 from 200 on.
bool is_snake_tag(int tag) {
    return tag % kTagsPerSnake == 0 && tag >= kTagsPerSnake * kFirstSnakeTagIndex;
}

int state_of(Steer s) {
    return static_cast<int>(s);
}

/// Anchor and size corrections of a new segment's image.
struct ImageTuning {
    eng::Vec2 head_anchor{0.5f, 0.5f};
    float head_factor = 1.f;
    float body_factor = 1.f;
};

bool one_of(int skin, std::initializer_list<int> skins) {
    return std::find(skins.begin(), skins.end(), skin) != skins.end();
}

ImageTuning tuning_of(int skin) {
    if (one_of(skin, {11, 12, 13, 14, 17, 18})) return {{0.5f, 0.52f}, 1.f, 1.f};
    if (one_of(skin, {21, 22, 23, 24, 25, 28, 30, 32, 35})) return {{0.5f, 0.5f}, 0.85f, 1.f};
    if (skin == 26) return {{0.225f, 0.65873015f}, 1.f, 1.f};
    if (one_of(skin, {31, 33, 34})) return {{0.5f, 0.5f}, 0.75f, 1.f};
    if (skin == 36) return {{0.5f, 0.73417723f}, 1.f, 1.f};
    if (skin == 39) return {{0.5f, 0.5f}, 1.48318736f * kLarge, kLarge};
    if (skin == 40) return {{0.45f, 0.49f}, 1.48318736f * kLarge, kLarge};
    if (skin == 45) return {{0.5f, 0.52f}, kLarge, kLarge};
    if (skin == 46) return {{0.5f, 0.48f}, kLarge, kLarge};
    if (skin == 53) return {{0.5f, 0.5f}, 0.75f * kLarge * kSmaller, kLarge * kSmaller};
    if (skin == 54) return {{0.5f, 0.5f}, 1.13513514f * kLarge, kLarge};
    if (skin == 55) return {{0.5f, 0.52f}, 0.75f * kLarge * kSmaller, kLarge * kSmaller};
    if ((skin >= 41 && skin <= 44) || (skin >= 47 && skin <= 52) || (skin >= 56 && skin <= 70)) {
        return {{0.5f, 0.5f}, kLarge, kLarge};
    }
    return {};
}

/// The unit vector at a heading in degrees (counter-clockwise from +x), by the engine's own sine
/// and cosine: the same bits on every platform.
eng::Vec2 unit_at(double heading_degrees) {
    const eng::SinCos t = eng::sinCosDegrees(static_cast<float>(heading_degrees));
    return {t.cos, t.sin};
}

/// Midpoint of two rotations (degrees) along the shorter way round, so that a heading that crosses
/// +-180 between two steps does not average to the opposite direction.
float mean_rotation(float a, float b) {
    float d = std::remainder(b - a, 360.f);
    return a + d * 0.5f;
}

/// Floor division for possibly negative numerators (the divisor is positive).
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

/// Distance from p to the nearest point of the box (0 inside it).
template <typename Box>
float box_distance(const Box& b, eng::Vec2 p) {
    const float dx = std::max({b.min_x - p.x, 0.f, p.x - b.max_x});
    const float dy = std::max({b.min_y - p.y, 0.f, p.y - b.max_y});
    return std::sqrt(dx * dx + dy * dy);
}

/// Points a segment along dir: rotation = -heading.
void turn(Segment& head, eng::Vec2& vel, eng::Vec2 dir) {
    head.rotation = -signed_heading(dir);
    vel = dir;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Free rules

eng::Vec2 head_move(eng::Vec2 v, bool speeding, float force) {
    if (v.x == 0.f && v.y == 0.f) return {};
    const float d = (speeding ? force + force : force) * 32.f / 60.f;
    return v / v.length() * d;
}

int get_step(float scale) {
    const double s = scale;
    if (s <= 1.4) return 1;
    return static_cast<int>(std::floor((s - 1.0) * 3.0 * 0.4)) + 1;
}

int get_node_length(int len) {
    if (len <= 2000) return 5;
    if (len < 4863) return (len - 2000) / 100 + 5;
    if (len < 11274) return (len - 4862) / 80 + 33;
    if (len < 39666) return (len - 11273) / 60 + 113;
    if (len < 223209) return (len - 39775) / 50 + 588;
    return (len - 223208) / 40 + 4257;
}

float length_to_scale(int length) {
    return MyContactListener::length_to_scale(length);
}

int segment_digit(int skin, int index) {
    if (index <= 0) return 1;
    switch (skin) {
        case 36:
        case 37:
            return index == 1 ? 2 : index == 2 ? 3 : 4;
        case 40:
            return index == 1 ? 2 : 3;
        case 38:
        case 44:
        case 47:
            return index % 2 == 1 ? 2 : 3;
        case 41:
            return (index - 1) % 7 + 2;
        case 42:
        case 52:
            return index % 3 == 1 ? 2 : 3;
        case 45:
        case 51:
            return index % 3 == 0 ? 3 : 2;
        case 48:
        case 54:
        case 56:
        case 57:
        case 61:
            return 3;  // the tail image; the snake hands the body image back as it grows
        default:
            return 2;
    }
}

Segment segment_of(int skin, int index, float size_factor, float node_scale, eng::Vec2 p) {
    const ImageTuning t = tuning_of(skin);
    Segment node;
    node.image = segment_digit(skin, index);
    float s = node_scale * size_factor;
    if (index == 0) {
        node.anchor = t.head_anchor;
        s *= t.head_factor;
    } else {
        node.anchor = {0.5f, 0.5f};
        s *= t.body_factor;
    }
    node.scale = s;
    node.p = p;
    return node;
}

std::string skin_image(int skin, int digit) {
    char name[32];
    if (skin < 0 || digit < 0) {
        std::snprintf(name, sizeof name, "%02d%d.png", skin, digit);
        return name;
    }
    char* p = name;
    char* const end = name + sizeof name - 4;  // room for ".png"
    if (skin < 10) *p++ = '0';
    p = std::to_chars(p, end, skin).ptr;
    p = std::to_chars(p, end, digit).ptr;
    std::memcpy(p, ".png", 4);
    return std::string(name, static_cast<size_t>(p + 4 - name));
}

std::string segment_frame(int skin, int index) {
    return skin_image(skin, segment_digit(skin, index));
}

/// Image digit of a food of a skin's kind, scattered (segment < 0) or made from segment number i.
/// Scattered food of skins with several body images draws one of them.
int food_digit(int kind, int segment, eng::RandomStream& random) {
    auto random_digit = [&random](int n) {
        return 2 + static_cast<int>(random.uniform() * static_cast<float>(n));
    };
    const bool scattered = segment < 0;
    const int i = segment;
    switch (kind) {
        case 36:
            return scattered ? 2 : 4;
        case 37:
        case 40:
            return scattered ? 2 : 3;
        case 38:
        case 54:
        case 44:
        case 47:
            return scattered ? random_digit(2) : (i % 2 == 1 ? 2 : 3);
        case 41:
            // Body segment i shows image ((i - 1) mod 7) + 2; its food shows the same one.
            return scattered ? random_digit(7) : (i >= 1 ? (i - 1) % 7 + 2 : 2);
        case 42:
        case 52:
            return scattered ? random_digit(2) : (i % 3 == 1 ? 2 : 3);
        case 45:
        case 51:
            return scattered ? random_digit(2) : (i % 3 == 0 ? 3 : 2);
        default:
            return 2;
    }
}

std::string food_frame(int kind, int digit) {
    if (kind > kLastSkinKind) {
        const int f = kind - kLastSkinKind - 1;
        return f >= 0 && f < kFruitKinds ? kFruitImages[f] : "";
    }
    return skin_image(kind, digit);
}

float angle_of(eng::Vec2 v) {
    if (v.x == 0.f && v.y == 0.f) return 0.f;
    return eng::acosDegrees(v.x / v.length());
}

float angle_between(eng::Vec2 a, eng::Vec2 b) {
    if ((a.x == 0.f && a.y == 0.f) || (b.x == 0.f && b.y == 0.f)) return 0.f;
    float c = a.dot(b) / (a.length() * b.length());
    if (static_cast<double>(c) > 0.99) return 0.f;
    return eng::acosDegrees(c);
}

float signed_heading(eng::Vec2 v) {
    float a = angle_of(v);
    return v.y < 0.f ? -a : a;
}

eng::Vec2 turn_step(eng::Vec2 vel, eng::Vec2 target) {
    if (angle_between(vel, target) < kTurnStepDegrees) return target;
    double s = signed_heading(vel);
    eng::Vec2 plus = unit_at(s + kTurnStepDegrees);
    eng::Vec2 minus = unit_at(s - kTurnStepDegrees);
    return angle_between(target, plus) > angle_between(target, minus) ? minus : plus;
}

// ---------------------------------------------------------------------------------------------
// The match

void ArenaCore::start(const ArenaParams& p, ArtFacts* art, ArenaListener* listener,
                      eng::RandomStream* random) {
    params = p;
    art_ = art;
    listener_ = listener ? listener : &quiet_;
    random_ = random;
}

void ArenaCore::set_food_groups(const std::vector<int>& kinds) {
    groups.clear();
    group_at_.fill(-1);
    for (int kind : kinds) {
        if (kind >= 0 && kind <= kLastKind)
            group_at_[static_cast<size_t>(kind)] = static_cast<int>(groups.size());
        groups.push_back({kind, {}});
    }
    ++food_changes_;
}

void ArenaCore::step(StepRunner* runner) {
    ++steps_;
    auto part = [this, runner](Stage stage) {
        if (runner) {
            runner->run(stage);
        } else {
            run(stage);
        }
    };
    part(Stage::flights);
    part(Stage::update);
    part(Stage::simulate);
    if (steps_ % kContactEvery == 0) part(Stage::contact);
    if (steps_ % kScatterEvery == 0 && scatters_food) part(Stage::scatter);
    if (steps_ % kRosterEvery == 0 && tops_up_rivals) part(Stage::roster);
    if (steps_ % kBoostCostEvery == 0) part(Stage::boost_cost);
    if (steps_ % kFruitEvery == 0 && tops_up_fruit) part(Stage::fruit);
    part(Stage::boost_ends);
}

void ArenaCore::run(Stage stage) {
    switch (stage) {
        case Stage::flights:
            advance_flights();
            break;
        case Stage::update:
            update();
            break;
        case Stage::simulate:
            simulate_world_update();
            break;
        case Stage::contact:
            snake_contact();
            break;
        case Stage::scatter:
            add_foods();
            break;
        case Stage::roster:
            add_snakes();
            break;
        case Stage::boost_cost:
            check_speed();
            break;
        case Stage::fruit:
            add_fruits();
            break;
        case Stage::boost_ends:
            end_boosts();
            break;
    }
}

void ArenaCore::advance_flights() {
    const float dt = kStepSeconds;
    for (FoodGroup& g : groups) {
        for (size_t i = 0; i < g.items.size();) {
            FoodItem& f = g.items[i];
            if (!f.flying) {
                ++i;
                continue;
            }
            // As a move-by action: elapsed time in double, the fraction in float, moves by others kept.
            f.flight_elapsed += dt;
            float t = 1.f;
            if (f.flight_elapsed + 1e-6 < static_cast<double>(kFlightSeconds))
                t = static_cast<float>(f.flight_elapsed / static_cast<double>(kFlightSeconds));
            f.flight_start += f.p - f.flight_previous;
            f.p = f.flight_start + f.flight_delta * t;
            f.flight_previous = f.p;
            if (t >= 1.f) {
                const uint32_t id = f.id;
                g.items.erase(g.items.begin() + static_cast<std::ptrdiff_t>(i));
                listener_->food_gone(g.kind, id);
                continue;
            }
            ++i;
        }
    }
}

void ArenaCore::update() {
    // Growth: each queued tag gets one segment on top of its tail; the layout spreads it out.
    while (!grow_queue.empty()) {
        const int tag = grow_queue.back();
        grow_queue.pop_back();
        if (SnakeState* s = snake(tag)) {
            if (!s->segments.empty()) {
                const eng::Vec2 tail = s->segments.back().p;
                if (add_a_node(*s, tail)) listener_->grew(*s);
            }
        }
    }

    // Turning: at most one 13-degree step per frame toward the target.
    for (SnakeState& s : snakes) {
        if (s.steer_state == Steer::straight || s.segments.empty()) continue;
        if (angle_between(s.vel, s.steer_target) >= 2.f) {
            turn(s.segments[0], s.vel, turn_step(s.vel, s.steer_target));
            if (angle_between(s.vel, s.steer_target) < 2.f) s.steer_state = Steer::straight;
        }
    }

    snake_move();
}

void ArenaCore::snake_move() {
    for (SnakeState& snake : snakes) {
        if (snake.segments.empty()) continue;
        const bool s = snake.speeding;
        const size_t step = static_cast<size_t>(get_step(snake.scale));
        const eng::Vec2 p = snake.segments[0].p;
        snake.vel = snake.vel.normalized();

        // Record the head. A boosting head moved two normal steps, so the midpoint goes in too and
        // consecutive entries stay one normal step apart.
        PathTrack<eng::Vec2>& track = snake.track;
        if (snake.was_speeding && !track.empty()) track.push_front((p + track.front()) * 0.5f);
        track.push_front(p);
        const size_t n = snake.segments.size();
        track.trim(n * step);

        // Rotations are recorded the same way, for the skins that turn their body.
        const bool rotate = snake.skin > 35;
        PathTrack<float>& turns = snake.rotation_track;
        if (rotate) {
            const float r = snake.segments[0].rotation;
            if (snake.was_speeding && !turns.empty()) turns.push_front(mean_rotation(r, turns.front()));
            turns.push_front(r);
            turns.trim(n * step);
        }

        // Segment i sits i steps back along the path; one entry nearer the head while boosting. A
        // segment whose entry is not recorded yet stays where it is (a new body unrolls from a point).
        for (size_t i = 1; i < n; ++i) {
            Segment& node = snake.segments[i];
            const size_t at = i * step;
            if (!s) {
                if (track.size() < at) break;
                node.p = track[at - 1];
                if (rotate && turns.size() >= at) node.rotation = turns[at - 1];
            } else {
                if (track.size() + 1 < at) break;
                node.p = track[at == 1 ? 0 : at - 2];
                if (rotate && at > 1 && turns.size() + 1 >= at) node.rotation = turns[at - 2];
            }
        }

        snake.was_speeding = s;
    }
}

void ArenaCore::simulate_world_update() {
    const float r_edge = right();
    const float t_edge = top();

    dead_.clear();
    refresh_food_index();
    for (size_t k = 0; k < snakes.size(); ++k) {
        SnakeState& snake = snakes[k];
        if (snake.segments.empty()) continue;
        Segment& head = snake.segments[0];
        head.p = head.p + move_of(snake.vel, snake.speeding);

        // The edge kills a head whose drawn box reaches it: r is half the box's smaller side.
        const eng::Rect box =
            eng::placedBounds(snake.head_size, head.p, head.anchor, head.scale, head.scale, head.rotation);
        const float r = std::min(box.size.width, box.size.height) * 0.5f;
        const eng::Vec2 p = head.p;
        if (p.x < r || p.y < r || r_edge - p.x < r || t_edge - p.y < r) dead_.push_back(snake.tag);

        eat_foods(snake);
    }

    for (auto it = dead_.rbegin(); it != dead_.rend(); ++it) s_dead(*it);

    steer_rivals();
}

void ArenaCore::check_speed() {
    speed_tick += 1;
    for (size_t j = 0; j < snakes.size(); ++j) {
        SnakeState& snake = snakes[j];
        // Only snakes' tags pay; a stranger put into the arena does not.
        if (!is_snake_tag(snake.tag) || !snake.speeding || snake.segments.empty() ||
            snake.node_count() <= kMaxFreeBoostNodes)
            continue;
        const int tail = snake.node_count() - 1;
        add_a_food(snake.segments.back().p, snake.skin, kHeadTag + 4 * tail, false);
        const int k = get_node_length(snake.length);
        if (speed_tick % k == 0) {
            snake.segments.pop_back();
            // A fresh player's snake has fewer points than its body is worth; the score stops at 0.
            snake.length = std::max(0, snake.length - k);
        }
    }
}

void ArenaCore::speed_up(bool on) {
    if (SnakeState* player = snake(kPlayerTag)) player->speeding = on;
}

void ArenaCore::end_boosts() {
    for (SnakeState& s : snakes) {
        if (s.boost_ends_at == steps_) {
            s.speeding = false;
            s.boost_ends_at = -1;
        }
    }
}

eng::Vec2 ArenaCore::move_of(eng::Vec2 v, bool speeding) const {
    return head_move(v, speeding, params.force);
}

bool ArenaCore::size_step(SnakeState& snake) {
    const float next = length_to_scale(snake.length);
    if (static_cast<double>(next) / static_cast<double>(snake.scale) <= 1.001) return false;
    for (Segment& node : snake.segments) node.scale = next * node.scale / snake.scale;
    snake.scale = next;
    return true;
}

void ArenaCore::on_bite(SnakeState& snake, bool big) {
    if (!big) food_count -= 1;
    on_points(snake, big ? 3 : 1);
}

void ArenaCore::on_points(SnakeState& snake, int points) {
    add_length(snake, points);
    listener_->bite(snake, points);
    size_step(snake);
}

void ArenaCore::add_length(SnakeState& snake, int n) {
    const int64_t k = get_node_length(snake.length);
    const int64_t before = snake.length;
    const int64_t after = before + n;
    // Any whole number in length + 1 ... length + n that is a multiple of k.
    const bool grow = n > 0 && floor_div(after, k) > floor_div(before, k);
    snake.length = static_cast<int>(after > INT_MAX ? INT_MAX : after < INT_MIN ? INT_MIN : after);
    if (grow) grow_queue.push_back(snake.tag);
}

// ---------------------------------------------------------------------------------------------
// The roster

int ArenaCore::player_skin_of_match(bool keep_drawn) {
    if (params.chosen_skin != 0) return params.chosen_skin;
    if (keep_drawn && player_skin != 0) return player_skin;
    const std::vector<int>& owned = params.owned_skins;
    int skin = 1;  // skins 1 to 3 are always owned; this is only a guard
    if (!owned.empty()) {
        const auto at = static_cast<size_t>(random().uniform() * static_cast<float>(owned.size()));
        skin = owned[std::min(at, owned.size() - 1)];
    }
    player_skin = skin;
    return skin;
}

bool ArenaCore::add_a_node(SnakeState& snake, eng::Vec2 p) {
    const int i = snake.node_count();
    eng::Size size;
    if (!art_ || !art_->frame(segment_frame(snake.skin, i), size)) return false;
    Segment node = segment_of(snake.skin, i, snake.scale, params.node_scale, p);
    if (i == 0) snake.head_size = size;
    snake.segments.push_back(node);

    if (snake.segments.size() == 1) {
        const float a = (2.f * random().uniform() - 1.f) * 180.f;
        turn(snake.segments[0], snake.vel, unit_at(a));
    }

    // Skins with a tail image of their own: the previous tail takes a body image again, so only the
    // newest segment keeps the tail image.
    const int m = snake.node_count();
    int previous_image = 0;
    const int skin = snake.skin;
    if (skin == 37 && m > 3) {
        previous_image = 3;
    } else if ((skin == 48 || skin == 54 || skin == 56 || skin == 57 || skin == 61) && m > 2) {
        previous_image = 2;
    }
    if (previous_image != 0) {
        char image[32];
        std::snprintf(image, sizeof image, "%d%d.png", skin, previous_image);
        eng::Size ignored;
        if (art_->frame(image, ignored)) snake.segments[static_cast<size_t>(m - 2)].image = previous_image;
    }
    return true;
}

SnakeState* ArenaCore::make_snake(eng::Vec2 p, int skin, bool is_player, int nodes, int start_length,
                                  int start_kills, int tag) {
    if (!art_ || !art_->skin_atlas(skin)) return nullptr;
    SnakeState s;
    s.tag = tag;
    s.skin = skin;
    s.is_player = is_player;
    s.name = listener_->snake_name(is_player);

    if (!add_a_node(s, p)) return nullptr;
    int n = is_player ? (nodes != 0 ? nodes : 17) : static_cast<int>(random().uniform() * 51.f) + 17;
    for (int i = 1; i < n; ++i) {
        if (!add_a_node(s, p)) return nullptr;
    }

    s.length = 5 * (n + 1);
    if (is_player) s.length = 30;
    if (nodes != 0) {
        s.length = start_length;
        s.kills = start_kills;
    }
    snakes.push_back(std::move(s));
    return &snakes.back();
}

void ArenaCore::add_a_snake(bool is_player) {
    const float W = params.width;
    const float H = params.height;
    eng::Vec2 p;
    int skin = 0;
    if (is_player && snake(kPlayerTag)) {
        eng::log("arena: the player's snake is alive; a second one is not made");
        return;
    }
    if (is_player) {
        p = {W * 0.5f * 3.f, H * 0.5f * 3.f};
        start_point = p;
        skin = player_skin_of_match(false);
        eng::logDebug("my snake type is %d", skin);
    } else {
        // Never within half a screen width of the player (or of where the player started), nor in
        // the outer tenth of the arena.
        eng::Vec2 from = start_point;
        if (SnakeState* player = snake(kPlayerTag)) {
            if (!player->segments.empty()) from = player->segments[0].p;
        }
        p = rival_place(from);
        if (random().uniform() < 0.6f) {
            skin = static_cast<int>(10.f * random().uniform()) + 1;
        } else {
            skin = static_cast<int>(60.f * random().uniform()) + 11;
        }
    }

    // Every snake tried takes its tag, made or not, so a snake that cannot be made shifts no other
    // snake's tag; the player's is always kPlayerTag, and no rival ever gets it.
    if (!is_player && kTagsPerSnake * (tags_handed_ + kFirstSnakeTagIndex) == kPlayerTag) tags_handed_ += 1;
    const int tag = is_player ? kPlayerTag : kTagsPerSnake * (tags_handed_ + kFirstSnakeTagIndex);
    tags_handed_ += 1;
    SnakeState* s = make_snake(p, skin, is_player, 0, 0, 0, tag);
    if (!s) {
        eng::log("arena: the snake of skin %d could not be made (its atlas or images are missing)", skin);
        return;
    }
    snakes_created += 1;
    snakes_alive += 1;
    listener_->snake_added(*s);
}

eng::Vec2 ArenaCore::rival_place(eng::Vec2 from) {
    // A place is drawn again while a fresh head there would lie on (or just beside) a body, a
    // bounded number of times; then the roomiest place drawn is taken.
    const float W = params.width;
    const float H = params.height;
    const float enough = kSpawnRoom * params.h;
    index_segments();
    eng::Vec2 best;
    float best_room = -std::numeric_limits<float>::max();
    for (int draw = 0; draw < kSpawnDraws; ++draw) {
        eng::Vec2 p;
        do {
            p.x = W * (0.1f + 0.8f * random().uniform()) * 3.f;
            p.y = H * (0.1f + 0.8f * random().uniform()) * 3.f;
        } while (p.distance(from) < 0.5f * W);
        const float room = room_at(p);
        if (room >= enough) return p;
        if (room > best_room) {
            best_room = room;
            best = p;
        }
    }
    eng::logDebug(
        "arena: no place %.0f units clear of every body in %d draws; a rival starts at the roomiest (%.0f)",
        static_cast<double>(enough), kSpawnDraws, static_cast<double>(best_room));
    return best;
}

float ArenaCore::room_at(eng::Vec2 p) const {
    // A fresh snake has size factor 1: its head touches body b within (1 + scale_b) h / 2.
    const float h = params.h;
    float room = std::numeric_limits<float>::max();
    for (size_t b = 0; b + 1 < first_run_.size(); ++b) {
        const SegmentBox& body = body_boxes_[b];
        if (body.end == body.first) continue;
        const auto touch = static_cast<float>((0.5 + static_cast<double>(snakes[b].scale) * 0.5) * h);
        // A head may come at the new one: its reach over the first steps counts against the room.
        room = std::min(room, p.distance(segment_spots_[body.first]) - touch - kSpawnHeadLead * h);
        if (box_distance(body, p) - touch >= room) continue;
        for (size_t r = first_run_[b]; r < first_run_[b + 1]; ++r) {
            const SegmentBox& run = runs_[r];
            if (box_distance(run, p) - touch >= room) continue;
            for (size_t j = run.first; j < run.end; ++j)
                room = std::min(room, p.distance(segment_spots_[j]) - touch);
        }
    }
    return room;
}

void ArenaCore::add_snakes() {
    const int cap = params.mode == kChallengeMode ? kChallengeCap : kCap;
    const int alive = snakes_alive;
    if (alive >= cap) return;
    const int n = alive <= 2 ? cap - 2 : kTopUp;
    for (int i = 0; i < n; ++i) add_a_snake(false);
}

// ---------------------------------------------------------------------------------------------
// Food

eng::Vec2 ArenaCore::random_place() {
    const float x = (0.02f + 0.96f * random().uniform()) * params.width * 3.f;
    const float y = (0.02f + 0.96f * random().uniform()) * params.height * 3.f;
    return {x, y};
}

void ArenaCore::add_foods() {
    if (food_count >= kScatterBelow) return;
    for (int i = 0; i < kScatterCount; ++i) add_a_food();
}

void ArenaCore::add_a_food() {
    const int kind = static_cast<int>(random().uniform() * static_cast<float>(kSkins)) + 1;
    if (group(kind)) {
        add_a_food({0.f, 0.f}, kind, 0, false);
    } else {
        eng::log("no food type snake type is %d", kind);
    }
}

FoodItem* ArenaCore::add_a_food(eng::Vec2 p, int kind, int tag, bool big) {
    FoodGroup* g = group(kind);
    if (!g) {
        eng::log("no food type snake type is %d", kind);
        return nullptr;
    }
    const int c = food_count;
    if (p.x == 0.f && p.y == 0.f) p = random_place();
    bool counted = false;
    if (!big) {
        if (random().uniform() > 0.975f) {
            big = true;
        } else {
            counted = true;
        }
    }

    // The image: a segment's food shows that segment's image; scattered food may draw one.
    FoodItem f;
    f.kind = kind;
    if (kind <= kLastSkinKind) {
        const int segment = tag >= kHeadTag ? (tag - kHeadTag) / 4 : -1;
        f.image = food_digit(kind, segment, random());
    }
    eng::Size size;
    if (!art_ || !art_->frame(food_frame(kind, f.image), size)) return nullptr;

    if (big) {
        f.scale = 2.f * params.food_scale;
        // Jittered by up to half a food size either way, and kept inside the arena: never nearer
        // than h to the left or bottom edge, nor than a food size to the right or top edge.
        const float fs = params.food_height;
        const float h = params.h;
        float x = p.x + (2.f * random().uniform() - 1.f) * fs * 0.5f;
        float y = p.y + (2.f * random().uniform() - 1.f) * fs * 0.5f;
        if (x > params.width * 3.f - fs) x = params.width * 3.f - fs;
        if (y > params.height * 3.f - fs) y = params.height * 3.f - fs;
        if (x < h) x = h;
        if (y < h) y = h;
        p = {x, y};
    } else {
        f.scale = params.food_scale;
    }
    if (kind > kLastSkinKind) f.scale = 3.f * params.food_scale;
    f.big = big;
    f.p = p;
    f.tag = 4 * c + 201;
    f.id = next_food_id_++;
    g->items.push_back(f);
    ++food_changes_;
    if (counted) food_count += 1;
    listener_->food_added(kind, g->items.back());
    return &g->items.back();
}

FoodItem* ArenaCore::add_a_fruit(int kind) {
    FoodGroup* g = group(kind);
    if (!g) return nullptr;
    const eng::Vec2 p = random_place();
    FoodItem f;
    f.kind = kind;
    eng::Size size;
    if (!art_ || !art_->frame(food_frame(kind, 0), size)) return nullptr;
    f.scale = 3.f * params.food_scale;
    f.p = p;
    f.tag = -1;
    f.id = next_food_id_++;
    g->items.push_back(f);
    ++food_changes_;
    listener_->food_added(kind, g->items.back());
    return &g->items.back();
}

void ArenaCore::add_fruits() {
    for (int i = 0; i < kFruitKinds; ++i) {
        int& present = fruits_present[static_cast<size_t>(i)];
        if (present >= kFruitRefill) continue;
        const int n = present == 0 ? kFruitRefill : kFruitTopUp;
        for (int k = 0; k < n; ++k) {
            if (add_a_fruit(kFirstFruitKind + i)) present += 1;
        }
    }
}

void ArenaCore::remove_food(FoodItem& food, eng::Vec2 p) {
    food.eatable = false;
    food.flying = true;
    food.flight_start = food.flight_previous = food.p;
    food.flight_delta = p - food.p;
    food.flight_elapsed = 0.0;
}

FoodGroup* ArenaCore::group(int kind) {
    // Food is made by kind many times a step: the place of each kind's group is kept, and checked,
    // since the groups are plain data anyone may change.
    if (kind >= 0 && kind <= kLastKind) {
        const int at = group_at_[static_cast<size_t>(kind)];
        if (at >= 0 && static_cast<size_t>(at) < groups.size() &&
            groups[static_cast<size_t>(at)].kind == kind)
            return &groups[static_cast<size_t>(at)];
    }
    for (FoodGroup& g : groups) {
        if (g.kind == kind) return &g;
    }
    return nullptr;
}

void ArenaCore::index_foods() {
    food_spots_.clear();
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const FoodItem& f : groups[g].items) food_spots_.push_back({f.p, static_cast<int>(g), f.id});
    }
    indexed_changes_ = food_changes_;
    index_age_ = 0;

    // The grid: cells of the eating reach, over the arena. Food off the arena (in flight toward a
    // head at the edge) goes into the nearest edge cell, and so do searches, so nothing is missed.
    cell_size_ = std::max(2.f * params.h, 1.f);
    grid_cols_ = std::max(1, static_cast<int>(std::ceil(params.width * 3.f / cell_size_)));
    grid_rows_ = std::max(1, static_cast<int>(std::ceil(params.height * 3.f / cell_size_)));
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

void ArenaCore::refresh_food_index() {
    if (food_changes_ != indexed_changes_ || ++index_age_ >= kIndexLifeSteps) index_foods();
}

FoodItem* ArenaCore::still_here(const FoodSpot& spot) {
    if (spot.group < 0 || static_cast<size_t>(spot.group) >= groups.size()) return nullptr;
    std::vector<FoodItem>& items = groups[static_cast<size_t>(spot.group)].items;
    // Food is appended in the order of its ids and only ever taken out, so the ids stay sorted.
    auto it = std::lower_bound(items.begin(), items.end(), spot.id,
                               [](const FoodItem& f, uint32_t id) { return f.id < id; });
    return it != items.end() && it->id == spot.id ? &*it : nullptr;
}

void ArenaCore::foods_near(eng::Vec2 p, float r, std::vector<size_t>& out) const {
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

void ArenaCore::eat_foods(SnakeState& snake) {
    const float reach = 2.f * params.h;
    const eng::Vec2 p = snake.segments[0].p;
    foods_near(p, reach, near_);
    for (size_t i : near_) {
        const FoodSpot& spot = food_spots_[i];
        FoodItem* food = still_here(spot);
        // Food that can still be eaten has not moved since the index was taken.
        if (!food || !food->eatable || spot.p.distance(p) >= reach) continue;
        remove_food(*food, p);
        if (food->kind > kLastSkinKind) {
            eat_fruit(snake, food->kind);  // fruit is not counted among the small food
        } else {
            on_bite(snake, food->big);
        }
    }
}

void ArenaCore::eat_fruit(SnakeState& snake, int kind) {
    const int i = kind - kFirstFruitKind;
    if (i >= 0 && i < kFruitKinds) {
        fruits_present[static_cast<size_t>(i)] -= 1;
        if (snake.tag == kPlayerTag) fruits_eaten[static_cast<size_t>(i)] += 1;
    }
    on_points(snake, kFruitPoints);
}

// ---------------------------------------------------------------------------------------------
// Contacts, deaths and revive

namespace {

/// Segments in one run of the contact index (what measured best on the crowded arena).
constexpr size_t kRunSegments = 16;

/// True when no point of the box lies within `reach` of p, with room to spare for the rounding of
/// a distance computed in single precision.
template <typename Box>
bool beyond(const Box& b, eng::Vec2 p, float reach) {
    const double px = p.x;
    const double py = p.y;
    const double dx = std::max({static_cast<double>(b.min_x) - px, 0.0, px - static_cast<double>(b.max_x)});
    const double dy = std::max({static_cast<double>(b.min_y) - py, 0.0, py - static_cast<double>(b.max_y)});
    const double far = static_cast<double>(reach) * (1.0 + 1e-4) + 1e-3;
    return dx * dx + dy * dy > far * far;
}

}  // namespace

void ArenaCore::index_segments() {
    segment_spots_.clear();
    first_segment_.clear();
    runs_.clear();
    first_run_.clear();
    body_boxes_.clear();
    auto take_in = [](SegmentBox& box, eng::Vec2 p) {
        box.min_x = std::min(box.min_x, p.x);
        box.min_y = std::min(box.min_y, p.y);
        box.max_x = std::max(box.max_x, p.x);
        box.max_y = std::max(box.max_y, p.y);
    };
    for (const SnakeState& s : snakes) {
        first_segment_.push_back(segment_spots_.size());
        first_run_.push_back(runs_.size());
        SegmentBox body;
        body.first = segment_spots_.size();
        for (const Segment& node : s.segments) segment_spots_.push_back(node.p);
        body.end = segment_spots_.size();
        if (body.end > body.first) {
            const eng::Vec2 p = segment_spots_[body.first];
            body.min_x = body.max_x = p.x;
            body.min_y = body.max_y = p.y;
        }
        for (size_t i = body.first; i < body.end; i += kRunSegments) {
            SegmentBox run;
            run.first = i;
            run.end = std::min(i + kRunSegments, body.end);
            run.min_x = run.max_x = segment_spots_[i].x;
            run.min_y = run.max_y = segment_spots_[i].y;
            for (size_t j = i + 1; j < run.end; ++j) take_in(run, segment_spots_[j]);
            take_in(body, {run.min_x, run.min_y});
            take_in(body, {run.max_x, run.max_y});
            runs_.push_back(run);
        }
        body_boxes_.push_back(body);
    }
    first_segment_.push_back(segment_spots_.size());
    first_run_.push_back(runs_.size());
}

size_t ArenaCore::boxed_segments(const SegmentBox& run, eng::Vec2 hp, float box) const {
    // hp - x only falls as x grows, so the box's corners settle whole runs (in float, as below).
    if (!(hp.x - run.min_x > box) && !(hp.y - run.min_y > box)) return run.end - run.first;
    if (hp.x - run.max_x > box || hp.y - run.max_y > box) return 0;
    size_t n = 0;
    for (size_t j = run.first; j < run.end; ++j) {
        const eng::Vec2 sp = segment_spots_[j];
        if (!(hp.x - sp.x > box || hp.y - sp.y > box)) ++n;
    }
    return n;
}

void ArenaCore::snake_contact() {
    // One copy of every segment position for the whole pass, and its index: nothing moves while it
    // runs.
    index_segments();
    contact_dead_.clear();
    for (size_t a = 0; a < snakes.size(); ++a) {
        if (!snakes[a].segments.empty()) contact_of(a);
    }
    for (auto it = contact_dead_.rbegin(); it != contact_dead_.rend(); ++it) s_dead(*it);
}

bool ArenaCore::contact_of(size_t a) {
    // The test walks the other bodies in list order, segment by segment. Every segment that passes
    // a one-sided box around the head (only those far to the left of or below it fail) is a contact
    // when nearer than w, and otherwise takes one draw, which matters only nearer than 2w. So a
    // segment 2w away or more just takes its draw, and whole runs that far away take theirs at once:
    // the stream is skipped by the draws owed just before any draw that matters, and at the end.
    const float h = params.h;
    const float box = 2.f * h;
    SnakeState& snake_a = snakes[a];
    const eng::Vec2 hp = snake_a.segments[0].p;
    const bool a_is_player = snake_a.tag == kPlayerTag;
    uint64_t owed = 0;
    for (size_t b = 0; b < first_run_.size() - 1; ++b) {
        if (b == a) continue;
        SnakeState& snake_b = snakes[b];
        const auto w = static_cast<float>(
            (static_cast<double>(snake_a.scale) * 0.5 + static_cast<double>(snake_b.scale) * 0.5) * h);
        const float reach = 2.f * w;
        const SegmentBox& body = body_boxes_[b];
        const bool far_body = beyond(body, hp, reach);
        if (far_body && !(hp.x - body.min_x > box) && !(hp.y - body.min_y > box)) {
            owed += body.end - body.first;
            continue;
        }
        if (far_body && (hp.x - body.max_x > box || hp.y - body.max_y > box)) continue;
        for (size_t r = first_run_[b]; r < first_run_[b + 1]; ++r) {
            const SegmentBox& run = runs_[r];
            if (far_body || beyond(run, hp, reach)) {
                owed += boxed_segments(run, hp, box);
                continue;
            }
            for (size_t j = run.first; j < run.end; ++j) {
                const eng::Vec2 sp = segment_spots_[j];
                // One-sided: only segments far to the left of or below the head are skipped here.
                if (hp.x - sp.x > box || hp.y - sp.y > box) continue;
                const float d = hp.distance(sp);
                if (d >= reach) {
                    ++owed;
                    continue;
                }
                random().discard(owed);
                owed = 0;
                if (d < w) {
                    contact_dead_.push_back(snake_a.tag);
                    if (snake_b.tag == kPlayerTag) {
                        snake_b.kills += 1;
                        listener_->kill(snake_b);
                        listener_->sound("notice.mp3");
                    }
                    return true;
                }
                // A rival close to a body it is heading for turns away.
                const float u = random().uniform();
                if (u < 0.23f || snake_a.steer_state == Steer::evading || a_is_player) continue;
                eng::Vec2 v = sp - hp;
                if (angle_between(snake_a.vel, v) < 90.f) {
                    turn_to_survive(snake_a, v);
                    listener_->evaded(snake_a);
                    return false;
                }
            }
        }
    }
    random().discard(owed);
    return false;
}

int ArenaCore::index_of(int tag) const {
    for (size_t i = 0; i < snakes.size(); ++i) {
        if (snakes[i].tag == tag) return static_cast<int>(i);
    }
    return -1;
}

SnakeState* ArenaCore::snake(int tag) {
    const int i = index_of(tag);
    return i < 0 ? nullptr : &snakes[static_cast<size_t>(i)];
}

const SnakeState* ArenaCore::snake(int tag) const {
    const int i = index_of(tag);
    return i < 0 ? nullptr : &snakes[static_cast<size_t>(i)];
}

void ArenaCore::s_dead(int tag) {
    if (index_of(tag) < 0) return;
    // The view hears of the death first, while the snake still holds its length.
    listener_->dying(*snake(tag));

    // About 95% of the segments become big food of the snake's kind, each showing its segment.
    // (Found again by tag: whoever heard of the death may have changed the list.)
    SnakeState* s = snake(tag);
    if (!s) return;
    const int skin = s->skin;
    const std::vector<Segment> segments = s->segments;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (random().uniform() > 0.05f)
            add_a_food(segments[i].p, skin, kHeadTag + 4 * static_cast<int>(i), true);
    }

    grow_queue.erase(std::remove(grow_queue.begin(), grow_queue.end(), tag), grow_queue.end());
    snakes_alive -= 1;
    const int at = index_of(tag);
    if (at >= 0) snakes.erase(snakes.begin() + at);
    listener_->died(tag);
}

void ArenaCore::remove_snake(int tag) {
    const int at = index_of(tag);
    if (at < 0) return;
    grow_queue.erase(std::remove(grow_queue.begin(), grow_queue.end(), tag), grow_queue.end());
    snakes_alive -= 1;
    snakes.erase(snakes.begin() + at);
    listener_->died(tag);
}

bool ArenaCore::revive(int nodes, int length, int kills) {
    if (snake(kPlayerTag)) {
        eng::log("revive: the player's snake is alive; a second one is not made");
        return false;
    }
    const float h = params.h;
    const float room = kReviveRoom * h;

    // Every segment position, once: the search may try many places.
    segment_spots_.clear();
    for (const SnakeState& s : snakes) {
        for (const Segment& node : s.segments) segment_spots_.push_back(node.p);
    }

    // A free place; in an arena too crowded to have one, the roomiest of the places tried.
    eng::Vec2 p;
    eng::Vec2 best;
    float best_room = -1.f;
    bool found = false;
    for (int attempt = 0; attempt < kReviveTries && !found; ++attempt) {
        p.x = (0.1f + 0.8f * random().uniform()) * params.width * 3.f;
        p.y = (0.1f + 0.8f * random().uniform()) * params.height * 3.f;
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
    eng::logDebug("start revive");
    tags_handed_ += 1;
    SnakeState* s = make_snake(p, skin, true, nodes, length, kills, kPlayerTag);
    if (!s) {
        eng::log("arena: the snake of skin %d could not be made (its atlas or images are missing)", skin);
        return false;
    }
    s->revived = true;
    snakes_created += 1;
    snakes_alive += 1;
    listener_->snake_added(*s);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rival steering

bool ArenaCore::snake_avoid(eng::Vec2 p, eng::Vec2 vel, float R) const {
    const float r_edge = right();
    const float t_edge = top();
    eng::Vec2 wall;
    if (r_edge - p.x < R) {
        wall = t_edge - p.y < R ? eng::Vec2(p.x, t_edge) : eng::Vec2(r_edge, p.y);
    } else if (t_edge - p.y < R) {
        wall = {p.x, t_edge};
    } else if (p.y < R) {
        wall = {p.x, 0.f};
    } else {
        wall = {0.f, p.y};
    }
    return angle_between(vel, wall - p) < 90.f;
}

void ArenaCore::turn_to_avoid(SnakeState& snake) {
    const double a = signed_heading(snake.vel);
    const double turn_to = a + 180.0 + (2.0 * random().uniform() - 1.0) * 20.0;
    snake.steer_target = unit_at(turn_to);
    snake.steer_state = Steer::evading;
}

void ArenaCore::turn_to_take_food(SnakeState& snake, eng::Vec2 target, bool big) {
    if (snake.segments.empty()) return;
    const eng::Vec2 d = target - snake.segments[0].p;
    if (d.x == 0.f && d.y == 0.f) return;
    const double a = signed_heading(d) + (2.0 * random().uniform() - 1.0) * 20.0;
    if (big) {
        if (static_cast<double>(snake.length) > kBoostAboveLength && random().uniform() > 0.2f) {
            snake.speeding = true;
            snake.boost_ends_at = steps_ + kRivalBoostSteps;
        }
        snake.steer_state = Steer::big_food;
    } else {
        snake.steer_state = Steer::small_food;
    }
    snake.steer_target = unit_at(a);
}

void ArenaCore::turn_to_survive(SnakeState& snake, eng::Vec2 v) {
    const double a = signed_heading(snake.vel);
    const double u1 = random().uniform();
    const double u2 = random().uniform();
    const eng::Vec2 left = unit_at(a + 90.0 + 90.0 * u1);
    const eng::Vec2 right_turn = unit_at(a - (90.0 + 90.0 * u2));
    snake.steer_target = angle_between(right_turn, v) > angle_between(left, v) ? right_turn : left;
    snake.steer_state = Steer::evading;
}

void ArenaCore::steer_rivals() {
    const float r_edge = right();
    const float t_edge = top();
    const float h = params.h;
    const float wall_reach = kWallReach * h;
    const float food_reach = kFoodReach * h;
    const float flight_reach = 2.5f * h;

    bool indexed = false;
    for (size_t k = 0; k < snakes.size(); ++k) {
        SnakeState& snake = snakes[k];
        if (!is_snake_tag(snake.tag) || snake.segments.empty()) continue;
        const bool player = snake.tag == kPlayerTag;
        const eng::Vec2 p = snake.segments[0].p;

        const bool near_edge =
            p.x < wall_reach || p.y < wall_reach || r_edge - p.x < wall_reach || t_edge - p.y < wall_reach;
        if (near_edge && state_of(snake.steer_state) <= 2 && !player &&
            snake_avoid(p, snake.vel, wall_reach)) {
            turn_to_avoid(snake);
        }
        if (player) continue;
        if (random().uniformDouble() > kFoodSearchChance) continue;

        // Food search: the first big food in range wins; otherwise the last small one.
        if (!indexed) {
            refresh_food_index();  // the dead of this step may just have turned into food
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
            const FoodItem* food = still_here(spot);
            if (!food) continue;
            const eng::Vec2 at = food->eatable ? spot.p : food->p;
            if (at.distance(p) >= food_reach) continue;
            target = at;
            if (food->big) {
                if (state_of(snake.steer_state) < 2) turn_to_take_food(snake, target, true);
                big_found = true;
                break;
            }
            small_found = true;
        }
        if (!big_found && small_found && snake.steer_state == Steer::straight)
            turn_to_take_food(snake, target, false);
    }
}

}  // namespace arena
