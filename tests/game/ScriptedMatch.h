#pragma once
// A whole match played headless by a script of touches, for the determinism test and the soak:
// the script (made from a seed of its own, never from the game's random source), its text form
// (the program's own input script format, read and written by its own parser, every bit of every
// coordinate kept, so a recording replays exactly), a match layer without the
// dialogs of the end of a life (whose buttons would otherwise take the script's touches), and a
// hash of the final state of the arena.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "arena/Food.h"
#include "arena/FoodType.h"
#include "arena/Snake.h"
#include "arena/SnakeNode.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessHarness.h"
#include "match/ControllerLayer.h"
#include "match/GameScene.h"

namespace scripted {

/// One touch of a script: delivered after `tick` ticks have run.
struct TouchEvent {
    enum class Phase { Down, Move, Up };
    uint64_t tick = 0;
    Phase phase = Phase::Down;
    int id = 0;
    eng::Vec2 at;  ///< world (design) units

    bool operator==(const TouchEvent& o) const {
        return tick == o.tick && phase == o.phase && id == o.id && std::memcmp(&at, &o.at, sizeof at) == 0;
    }
};

/// A player's thumbs, made up from `seed` for `ticks` ticks: the steering thumb goes down near the
/// joystick, wanders about for a while and lifts, again and again; now and then the other thumb
/// holds the boost button for up to two seconds.
inline std::vector<TouchEvent> make_script(uint32_t seed, uint64_t ticks, eng::Vec2 pad, eng::Vec2 button) {
    std::mt19937 rng(seed);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
    std::vector<TouchEvent> out;
    uint64_t t = 5;
    uint64_t boost_until = 0;
    while (t < ticks) {
        // One steering stroke: a direction that drifts, held for 0.5 to 4 s.
        const uint64_t length = 30 + rng() % 210;
        float angle = uniform(-3.14159f, 3.14159f);
        const float reach = uniform(20.f, 70.f);
        auto thumb = [&] { return pad + eng::Vec2(std::cos(angle), std::sin(angle)) * reach; };
        out.push_back({t, TouchEvent::Phase::Down, 1, thumb()});
        const float drift = uniform(-0.08f, 0.08f);
        for (uint64_t k = 1; k < length && t + k < ticks; k += 3) {
            angle += drift * 3.f;
            out.push_back({t + k, TouchEvent::Phase::Move, 1, thumb()});
            if (t + k >= boost_until && chance(0.01)) {
                const uint64_t hold = 10 + rng() % 110;
                out.push_back({t + k, TouchEvent::Phase::Down, 2, button});
                out.push_back({t + k + hold, TouchEvent::Phase::Up, 2, button});
                boost_until = t + k + hold + 1;
            }
        }
        out.push_back({t + length, TouchEvent::Phase::Up, 1, thumb()});
        t += length + 1 + rng() % 40;
    }
    // Events in tick order (a boost may lift after the next stroke began); the order within one
    // tick stays as made.
    std::stable_sort(out.begin(), out.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.tick < b.tick; });
    return out;
}

/// The script as text in the program's own input script format (app/InputScript.h: "<tick>
/// down|move|up <id> <x> <y>", every bit of every coordinate kept), as --record writes it.
inline std::string to_text(const std::vector<TouchEvent>& events) {
    std::vector<app::ScriptEvent> lines;
    lines.reserve(events.size());
    for (const TouchEvent& e : events) {
        app::ScriptEvent line;
        line.tick = e.tick;
        line.kind = app::ScriptEvent::Kind::Touch;
        line.phase = e.phase == TouchEvent::Phase::Down   ? eng::TouchPhase::Began
                     : e.phase == TouchEvent::Phase::Move ? eng::TouchPhase::Moved
                                                          : eng::TouchPhase::Ended;
        line.touchId = e.id;
        line.at = e.at;
        lines.push_back(line);
    }
    return app::formatScript("", app::ScriptSettings{}, lines);
}

/// Reads a script through the program's own parser (app::parseScript) into the touches a match
/// plays. False (and `error` set: "line 2: unknown event 'hop'") at the first line the program
/// refuses, or at an event that is not a touch down, move or up; `result` is then left as it was.
inline bool from_text(const std::string& text, std::vector<TouchEvent>& result, std::string& error) {
    const app::ParsedScript parsed = app::parseScript(text);
    if (!parsed.error.empty()) {
        error = "line " + std::to_string(parsed.errorLine) + ": " + parsed.error;
        return false;
    }
    std::vector<TouchEvent> out;
    for (const app::ScriptEvent& line : parsed.events) {
        if (line.kind != app::ScriptEvent::Kind::Touch || line.phase == eng::TouchPhase::Cancelled) {
            error = "tick " + std::to_string(line.tick) + ": " + app::formatEvent(line) +
                    ": a match script holds touches down, move and up only";
            return false;
        }
        TouchEvent e;
        e.tick = line.tick;
        e.phase = line.phase == eng::TouchPhase::Began   ? TouchEvent::Phase::Down
                  : line.phase == eng::TouchPhase::Moved ? TouchEvent::Phase::Move
                                                         : TouchEvent::Phase::Up;
        e.id = line.touchId;
        e.at = line.at;
        out.push_back(e);
    }
    result.swap(out);
    return true;
}

/// A match layer whose end of a life shows no dialog: the script plays on, and the test brings the
/// player back itself.
class BareMatch : public GameScene {
  public:
    static eng::RefPtr<eng::Scene> scene() {
        eng::RefPtr<eng::Scene> s = eng::Scene::create();
        eng::RefPtr<BareMatch> layer = eng::makeInit<BareMatch>();
        if (!layer) return nullptr;
        s->addChild(layer.get(), 0, kSceneTag);
        return s;
    }
    int deaths = 0;  ///< game_over calls

    void game_over() override {
        ++deaths;
        GameScene::game_over();
    }

  protected:
    eng::RefPtr<eng::Node> create_revive_dialog(int, int, int, DialogValues&) override { return nullptr; }
    eng::RefPtr<eng::Node> create_game_over_dialog(bool time_up, DialogValues& shown) override {
        GameScene::create_game_over_dialog(time_up, shown);
        return nullptr;
    }
};

/// FNV-1a over the bytes of values. Integers go in as fixed-width types only, so that the hash is
/// the same wherever int, long and size_t differ in width: a long or a size_t that is not 64 bits
/// wide matches no overload and does not compile.
class Hash {
  public:
    void add(int32_t v) { bytes(v); }
    void add(int64_t v) { bytes(v); }
    void add(uint64_t v) { bytes(v); }
    void add(bool v) { bytes(v); }
    void add(char v) { bytes(v); }
    void add(float v) { bytes(v); }
    void add(const std::string& s) {
        add(static_cast<uint64_t>(s.size()));
        for (char c : s) add(c);
    }
    void add(eng::Vec2 v) {
        add(v.x);
        add(v.y);
    }
    [[nodiscard]] uint64_t value() const { return value_; }

  private:
    template <class T>
    void bytes(const T& v) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        for (unsigned char b : raw) {
            value_ ^= b;
            value_ *= 0x100000001b3ULL;
        }
    }
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

/// A hash of everything the arena holds: its counters, every snake (fields, every segment's place,
/// turn and size) and every food, and how many random draws the match made.
inline uint64_t hash_of(const WorldLayer& arena, const GameScene* match) {
    Hash h;
    h.add(arena.snakes_created);
    h.add(arena.snakes_alive);
    h.add(arena.food_count);
    h.add(arena.speed_tick);
    h.add(arena.player_skin);
    h.add(arena.start_point);
    for (const auto& child : arena.snake_layer->getChildren()) {
        const auto* s = dynamic_cast<const Snake*>(child.get());
        if (!s) continue;
        h.add(s->getTag());
        h.add(s->skin);
        h.add(s->length);
        h.add(s->kills);
        h.add(s->node_count);
        h.add(s->scale);
        h.add(static_cast<int>(s->steer_state));
        h.add(s->steer_target);
        h.add(s->speeding);
        h.add(s->name);
        if (const SnakeNode* head = s->get_head()) h.add(head->get_vel());
        for (const auto& node : s->getChildren()) {
            h.add(node->getPosition());
            h.add(node->getRotation());
            h.add(node->getScaleX());
        }
    }
    for (const auto& g : arena.food_layer->getChildren()) {
        h.add(g->getTag());
        for (const auto& f : g->getChildren()) {
            const auto* food = static_cast<const Food*>(f.get());
            h.add(food->getPosition());
            h.add(food->from_body);
            h.add(food->eatable);
        }
    }
    if (match) h.add(match->time_left);
    h.add(arena.core().draws());
    return h.value();
}

/// Plays a match of `mode` from `seed` with `events` for `ticks` ticks, bringing the player's snake
/// back (as a revive would, with its length) two seconds after each death. The harness must be
/// fresh and the store loaded. Returns the hash of the final state; `recorded` receives every event
/// as it was delivered.
struct Outcome {
    uint64_t hash = 0;
    int deaths = 0;
    int revives = 0;
    int snakes_created = 0;
    int longest = 0;  ///< the longest snake seen at the end
};

inline Outcome play(eng::HeadlessHarness& harness, int mode, uint64_t seed, uint64_t ticks,
                    const std::vector<TouchEvent>& events, std::vector<TouchEvent>* recorded = nullptr) {
    Outcome out;
    GameDataManager::getInstance()->set_game_mode(mode);
    eng::Random::seed(seed);
    eng::RefPtr<eng::Scene> scene = BareMatch::scene();
    harness.runScene(scene.get());  // tick 1
    auto* match = scene->getChildByTag<BareMatch>(GameScene::kSceneTag);
    auto* arena = match ? match->getChildByTag<WorldLayer>(GameScene::kArenaTag) : nullptr;
    if (!arena) return out;

    size_t next = 0;
    uint64_t dead_since = 0;
    int last_length = 30;
    int last_nodes = 17;
    for (uint64_t t = 1; t < ticks; ++t) {
        while (next < events.size() && events[next].tick <= t) {
            const TouchEvent& e = events[next++];
            switch (e.phase) {
                case TouchEvent::Phase::Down:
                    harness.touchBegan(e.id, e.at);
                    break;
                case TouchEvent::Phase::Move:
                    harness.touchMoved(e.id, e.at);
                    break;
                case TouchEvent::Phase::Up:
                    harness.touchEnded(e.id, e.at);
                    break;
            }
            if (recorded) recorded->push_back(e);
        }
        if (Snake* player = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag)) {
            last_length = player->length;
            last_nodes = player->node_count;
            dead_since = 0;
        } else if (dead_since == 0) {
            dead_since = t;
        } else if (t - dead_since >= 120) {
            arena->revive(std::max(last_nodes, 1), last_length, 0);
            GameDataManager::getInstance()->set_is_living(true);
            if (mode != INFINITE_MODE && match->time_left > 0) match->schedule_update_time();
            ++out.revives;
            dead_since = 0;
        }
        harness.runTicks(1);
    }
    out.hash = hash_of(*arena, match);
    out.deaths = match->deaths;
    out.snakes_created = arena->snakes_created;
    for (const auto& c : arena->snake_layer->getChildren()) {
        out.longest = std::max(out.longest, static_cast<const Snake*>(c.get())->length);
    }
    return out;
}

/// Where the script's thumbs go in a fresh match of this harness: the joystick's centre and the
/// boost button, in world units.
inline bool controls_of(eng::HeadlessHarness& harness, eng::Vec2& pad, eng::Vec2& button) {
    eng::RefPtr<eng::Scene> scene = BareMatch::scene();
    harness.runScene(scene.get());
    auto* match = scene->getChildByTag<GameScene>(GameScene::kSceneTag);
    auto* controls = match ? match->getChildByTag<ControllerLayer>(GameScene::kControlsTag) : nullptr;
    eng::Node* menu = controls ? controls->getChildByTag(ControllerLayer::kMenuTag) : nullptr;
    eng::Node* boost = menu ? menu->getChildByTag(ControllerLayer::kButtonTag) : nullptr;
    if (!boost) return false;
    pad = controls->convertToWorldSpace(controls->pad_center);
    button = menu->convertToWorldSpace(boost->getPosition());
    return true;
}

}  // namespace scripted
