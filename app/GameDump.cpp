/*
 * Adds the game's own state to the tree dump by two routes. A field writer is handed a node and a
 * JSON object and adds keys according to the node's class, while named sections are callbacks that
 * build their JSON when they run. registerGameDump hooks up both, so values are read at dump time
 * and not at registration.
 */
#include "app/GameDump.h"

#include "app/DesktopHost.h"
#include "app/TreeDump.h"
#include "arena/ChallengeWorldLayer.h"
#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "challenge/Level.h"
#include "challenge/StageScene.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "match/ChallengeGameScene.h"
#include "match/GameScene.h"
#include "skins/SkinSample.h"

namespace app {

using json = nlohmann::ordered_json;

namespace {

void gameFields(const eng::Node& node, json& j) {
    // A pointer dynamic_cast gives null when the class does not match, so a node of none of these
    // classes leaves j as it came. The key order in the output is the order of the assignments,
    // because json is ordered_json.
    if (const auto* s = dynamic_cast<const Snake*>(&node)) {
        j["length"] = s->length;
        j["kills"] = s->kills;
        j["name"] = s->name;
        j["nodeCount"] = s->node_count;
        j["skin"] = s->skin;
        j["player"] = s->is_player;
        j["speeding"] = s->speeding;
        j["steerState"] = s->steer_state;
        j["snakeScale"] = s->scale;
    } else if (const auto* w = dynamic_cast<const WorldLayer*>(&node)) {
        j["snakesCreated"] = w->snakes_created;
        // Tested inside the WorldLayer branch because a challenge world is a WorldLayer too: it
        // gets snakesCreated and then its own two keys. A later branch of the outer chain would
        // never be reached for it.
        if (const auto* c = dynamic_cast<const ChallengeWorldLayer*>(w)) {
            j["fruitsPresent"] = c->fruits_present;
            j["progress"] = c->progress;
        }
    } else if (const auto* g = dynamic_cast<const GameScene*>(&node)) {
        j["timeLeft"] = g->time_left;
        j["canRevive"] = g->can_revive;
        j["paused"] = g->is_paused();
        if (const auto* c = dynamic_cast<const ChallengeGameScene*>(g)) {
            j["level"] = c->get_lv();
            j["levelTime"] = c->level_time;
            j["goals"] = c->goals;
        }
    } else if (const auto* stage = dynamic_cast<const StageScene*>(&node)) {
        j["currentPage"] = stage->get_current_page();
        j["tapAllowed"] = stage->tap_allowed;
        j["canMove"] = stage->can_move;
    } else if (const auto* level = dynamic_cast<const Level*>(&node)) {
        j["levelType"] = level->get_type();
    } else if (const auto* c = dynamic_cast<const SkinSample*>(&node)) {
        j["skin"] = c->skin;
        j["listPosition"] = c->position;
        j["owned"] = c->owned;
        j["chosen"] = c->chosen;
    }
}

}  // namespace

void registerGameDump(const DesktopHost* host) {
    addDumpFieldWriter(gameFields);
    addDumpSection("game", [] {
        // After the quit screen the store is gone; a dump must not bring an empty one back.
        const eng::Director* d = eng::Director::existing();
        if (!d || d->isEnded()) return json(nullptr);
        GameDataManager* g = GameDataManager::getInstance();
        json j;
        j["mode"] = g->get_game_mode();
        j["coins"] = g->get_coin_num();
        j["living"] = g->get_is_living();
        j["deadTime"] = g->get_dead_time();
        j["battleSkin"] = g->get_the_one_in_battle();
        return j;
    });
    // With a null host the section is not registered at all, rather than registered as null. The
    // callback keeps the bare pointer and uses it at each dump.
    if (host) addDumpSection("host", [host] { return host->describe(); });
}

}  // namespace app
