#include "match/ChallengeGameScene.h"

#include <cstdio>
#include <string>
#include <vector>

#include "arena/ChallengeWorldLayer.h"
#include "arena/Snake.h"
#include "data/GameDataManager.h"
#include "dialogs/CompleteDialog.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "shell/NativeBridge.h"

namespace {

constexpr const char* kPollTimer = "check_progress";

std::string progress_text(int progress, int goal) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", progress, goal);
    return text;
}

eng::RefPtr<eng::Scene> wrap(eng::RefPtr<ChallengeGameScene> layer, int level) {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    if (!scene || !layer) {
        eng::log("challenge: the match layer of level %d could not be made", level);
        return nullptr;
    }
    scene->addChild(layer.get(), 0, GameScene::kSceneTag);
    return scene;
}

}  // namespace

eng::RefPtr<eng::Scene> ChallengeGameScene::scene(int level) {
    return wrap(create(level), level);
}

eng::RefPtr<eng::Scene> ChallengeGameScene::scene(Goals goals, int level, int time) {
    return wrap(create(goals, level, time), level);
}

eng::RefPtr<ChallengeGameScene> ChallengeGameScene::create(int level) {
    return eng::makeInit<ChallengeGameScene>(level);
}

eng::RefPtr<ChallengeGameScene> ChallengeGameScene::create(Goals goals, int level, int time) {
    return eng::makeInit<ChallengeGameScene>(goals, level, time);
}

bool ChallengeGameScene::init(int level) {
    if (!GameScene::init()) return false;
    eng::RefPtr<LevelDataManager> rule = LevelDataManager::create(level);
    if (!rule) return false;
    goals = rule->goals;
    set_lv(level);
    time_left = rule->time_limit;
    level_time = rule->time_limit;
    return true;
}

bool ChallengeGameScene::init(Goals level_goals, int level, int time) {
    if (!GameScene::init()) return false;
    goals = level_goals;
    set_lv(level);
    time_left = time;
    level_time = time;
    return true;
}

eng::RefPtr<eng::Scene> ChallengeGameScene::replay_scene() {
    return scene(goals, get_lv(), level_time);
}

void ChallengeGameScene::onEnter() {
    if (auto* clock = getChildByTag<eng::LabelBMFont>(kCountdownTag))
        clock->setString(time_to_string(time_left));
    if (auto* score = getChildByTag<ScoreLayer>(kScoreTag)) score->add_target();
    schedule([this](float) { check_progress(); }, kPollTimer, kPollSeconds);
    GameScene::onEnter();
}

void ChallengeGameScene::check_progress() {
    auto* arena = getChildByTag<ChallengeWorldLayer>(kArenaTag);
    Snake* snake =
        arena && arena->snake_layer ? arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag) : nullptr;
    auto* score = getChildByTag<ScoreLayer>(kScoreTag);
    if (!arena || !snake || !score) return;

    LevelDataManager::Goals& progress = arena->progress;
    progress[LevelDataManager::kLengthSlot] = snake->length;
    progress[LevelDataManager::kKillsSlot] = snake->kills;

    bool all_met = true;
    for (size_t i = 0; i < goals.size(); ++i) {
        if (goals[i] == 0) continue;
        if (auto* label =
                score->getChildByTag<eng::LabelBMFont>(ScoreLayer::kTargetLabelTag + static_cast<int>(i)))
            label->setString(progress_text(progress[i], goals[i]));
        if (progress[i] < goals[i]) all_met = false;
    }
    if (all_met) complete_level(arena);
}

void ChallengeGameScene::complete_level(ChallengeWorldLayer* arena) {
    unschedule_update_time();
    unschedule(kPollTimer);
    // The player no longer lives in this match: the music the dialog pauses stays paused until the
    // next match, whatever brings the app back to the foreground (the interstitial, the focus).
    GameDataManager* data = GameDataManager::getInstance();
    data->set_is_living(false);

    // The interstitial of a completed level; its counter is the one the end of a match continues.
    if (data->isHelpEnter()) {
        data->setHelpEnter(false);
        data->set_dead_time(0);
    } else {
        schedule_interstitial(kCompleteInterstitialDelaySeconds);
        data->set_dead_time(1);
    }

    // The dialog reads the player's snake and the level's records, so it comes before the freeze.
    eng::RefPtr<eng::Node> dialog = create_complete_dialog();

    int length = 0;
    int kills = 0;
    freeze_player(arena, length, kills);
    unlock_next();
    update_score(kills, length);
    if (dialog) addChild(dialog.get(), kCompleteTag, kCompleteTag);
}

void ChallengeGameScene::freeze_player(WorldLayer* arena, int& length, int& kills) {
    Snake* snake =
        arena && arena->snake_layer ? arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag) : nullptr;
    if (!snake) return;
    GameDataManager::getInstance()->submitScore(snake->length);
    length = snake->length;
    kills = snake->kills;

    // The segments become still sprites where they are. They all share one z-order, so the later
    // one added is drawn on top: tail first, so that the head stays on top as on the live snake.
    const auto& segments = snake->getChildren();
    for (size_t k = segments.size(); k-- > 0;) {
        auto* segment = dynamic_cast<eng::Sprite*>(segments[k].get());
        if (!segment || !segment->getSpriteFrame()) continue;
        eng::RefPtr<eng::Sprite> still = eng::Sprite::createWithSpriteFrame(segment->getSpriteFrame());
        if (!still) continue;
        still->setPosition(arena->convertToNodeSpace(snake->convertToWorldSpace(segment->getPosition())));
        still->setScale(segment->getScaleX(), segment->getScaleY());
        still->setRotation(segment->getRotation());
        arena->addChild(still.get(), kStillSnakeZ);
    }
    // The snake node is taken out of the arena, which lets its snake go: the name label stays above
    // the still head, and the count of snakes alive is left as it was.
    eng::RefPtr<Snake> hold(snake);
    snake->removeAllChildren(true);
    snake->removeFromParent(true);
}

void ChallengeGameScene::unlock_next() {
    GameDataManager* data = GameDataManager::getInstance();
    const int m = data->get_max_level();
    if (m != get_lv()) return;  // a level replayed below the unlock mark
    char message[96];
    std::snprintf(message, sizeof message, "{page:\"gameover_CHALLENGE\", score:\"%d\"}", get_lv());
    NativeBridge::postMessage("normal", message);
    if ((m + 1) % kRatingEvery == 0) rate_challenge_record(m + 1);
    data->set_max_level(m + 1);
}

void ChallengeGameScene::rate_challenge_record(int unlocked_level) {
    NativeBridge::logEvent_RateChallengeRecord(unlocked_level);
}

eng::RefPtr<eng::Node> ChallengeGameScene::create_complete_dialog() {
    return CompleteDialog::create(get_lv());
}
