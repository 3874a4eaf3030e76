/*
 * Builds one match and carries it from the first tick to its end, with pausing in between. init()
 * stacks the backdrop, clock, arena, controls and score layer under fixed tags, and the other
 * methods find them again by tag instead of keeping pointers. A clock that runs out and a player
 * who leaves both kill the player's snake through the arena; player_dying() leads to game_over(),
 * which either offers a revive or shows the result. Pausing freezes the nodes below this layer and
 * then adds a panel on top, and resuming or leaving undoes that first.
 */
#include "match/GameScene.h"

#include <cstdio>

#include "arena/ChallengeWorldLayer.h"
#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "dialogs/GameOverDialog.h"
#include "dialogs/ReviveDialog.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/render/LabelBMFont.h"
#include "match/ControllerLayer.h"
#include "match/LeaveDialog.h"
#include "match/PauseLayer.h"
#include "match/ScoreLayer.h"
#include "shell/AudioManager.h"
#include "shell/NativeBridge.h"

namespace {

// The same key schedules and unschedules the clock, so it has to match in both places; the
// interstitial has its own key and is not cancelled along with the clock.
constexpr const char* kClockKey = "update_time";
constexpr const char* kInterstitialKey = "checkShowAdmob";
constexpr const char* kClockFont = "fzcy_length.fnt";
/// The countdown label: its width is this share of 0.6 W, and its centre this share of H up.
constexpr float kClockScale = 0.85416667f;
constexpr float kClockWidthShare = 0.11971831f;
constexpr float kClockHeightShare = 0.94635417f;

int game_mode() {
    return GameDataManager::getInstance()->get_game_mode();
}

}  // namespace

eng::RefPtr<eng::Scene> GameScene::scene() {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    eng::RefPtr<GameScene> layer = create();
    if (!scene || !layer) {
        eng::log("match: the match layer could not be made");
        return nullptr;
    }
    // running() finds the match by this tag on the running scene.
    scene->addChild(layer.get(), 0, kSceneTag);
    return scene;
}

eng::RefPtr<GameScene> GameScene::create() {
    return eng::makeInit<GameScene>();
}

bool GameScene::init() {
    const bool ok = eng::Layer::init();
    eng::Director* director = eng::Director::getInstance();
    const eng::Size vs = director->getVisibleSize();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const int mode = game_mode();

    eng::RefPtr<eng::LayerColor> backdrop =
        eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), vs.width, vs.height);
    backdrop->setPosition(origin);
    // The tag also serves as the z order, here and for the children below, so changing a tag's
    // value also changes what is drawn on top.
    addChild(backdrop.get(), kBackdropTag, kBackdropTag);

    // Infinite mode gets no label, and onEnter() starts no clock for it.
    if (mode != INFINITE_MODE) {
        if (eng::RefPtr<eng::LabelBMFont> clock =
                eng::LabelBMFont::create(time_to_string(time_left), kClockFont)) {
            const float width = clock->getContentSize().width;
            // Dividing by the label's natural width makes the result about 0.0614 W whatever the
            // font's size: with W = 1000 and a natural width of 200 the scale is about 0.307 and
            // the label about 61 wide. The test avoids dividing by zero. The scale is set once, so
            // later texts may come out slightly wider or narrower.
            if (width > 0.f) clock->setScale(kClockScale * (0.6f * kClockWidthShare * vs.width / width));
            clock->setPosition(origin + eng::Vec2(0.5f * vs.width, kClockHeightShare * vs.height));
            addChild(clock.get(), kCountdownTag, kCountdownTag);
        }
    }

    if (eng::RefPtr<eng::Node> arena = create_arena()) addChild(arena.get(), kArenaTag, kArenaTag);
    if (eng::RefPtr<ControllerLayer> controls = ControllerLayer::create())
        addChild(controls.get(), kControlsTag, kControlsTag);
    if (eng::RefPtr<eng::Node> score = create_score_layer()) addChild(score.get(), kScoreTag, kScoreTag);
    return ok;
}

// The clock, player_snake() and leave_match() fetch this child as a WorldLayer, so whatever is
// returned here has to be one.
eng::RefPtr<eng::Node> GameScene::create_arena() {
    if (game_mode() == CHALLENGE_MODE) return ChallengeWorldLayer::create();
    return WorldLayer::create();
}

eng::RefPtr<eng::Node> GameScene::create_score_layer() {
    return ScoreLayer::create();
}

void GameScene::update_score(int kills, int length) {
    if (auto* score = getChildByTag<ScoreLayer>(kScoreTag)) score->update_score(kills, length);
}

eng::RefPtr<eng::Node> GameScene::create_revive_dialog(int node_count, int length, int kills,
                                                       DialogValues& held) {
    eng::RefPtr<ReviveDialog> dialog = ReviveDialog::create(node_count, length, kills);
    // Left untouched when no dialog could be made, so the caller reads the values only after
    // checking the result.
    if (dialog) held = {dialog->get_kills(), dialog->get_length()};
    return dialog;
}

// The figures come from the dialog, else from the player's snake, else they are zero, so the score
// layer and the posted message have values even without a dialog.
eng::RefPtr<eng::Node> GameScene::create_game_over_dialog(bool time_up, DialogValues& shown) {
    eng::RefPtr<GameOverDialog> dialog = GameOverDialog::create(time_up);
    if (dialog) {
        shown = {dialog->kills, dialog->length};
    } else if (Snake* snake = player_snake()) {
        shown = {snake->kills, snake->length};
    } else {
        shown = {};
    }
    return dialog;
}

void GameScene::onEnter() {
    eng::Layer::onEnter();
    NativeBridge::showAdMobBanner(false);
    if (game_mode() != INFINITE_MODE) schedule_update_time();
    AudioManager* audio = AudioManager::getInstance();
    if (!audio->isPlayingBgMusic()) audio->playGameBgMusic();
    audio->play_effect("shake.mp3");
}

void GameScene::schedule_update_time() {
    // The one-second interval is what makes time_left a count of seconds.
    schedule([this](float) { update_time(); }, kClockKey, 1.f);
}

void GameScene::unschedule_update_time() {
    unschedule(kClockKey);
}

std::string GameScene::time_to_string(int seconds) {
    char text[32];
    // Minutes are not padded and seconds are: 125 gives "2:05" and 600 gives "10:00".
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

void GameScene::update_time() {
    // The clock never runs below 0:00, even when nothing was there to die at 0.
    if (time_left > 0) --time_left;
    if (auto* clock = getChildByTag<eng::LabelBMFont>(kCountdownTag))
        clock->setString(time_to_string(time_left));
    if (time_left > 0) return;
    // Stopped before the death is triggered. The death then reaches game_over() with time_left at
    // 0, which rules out a revive and selects the time-up dialog.
    unschedule(kClockKey);
    if (auto* arena = getChildByTag<WorldLayer>(kArenaTag)) arena->s_dead(Snake::kPlayerTag);
}

// Looked up afresh on each call, because the snake is gone after a death; callers have to handle
// null.
Snake* GameScene::player_snake() const {
    auto* arena = getChildByTag<WorldLayer>(kArenaTag);
    if (!arena || !arena->snake_layer) return nullptr;
    return arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
}

void GameScene::player_dying(Snake&) {
    game_over();
}

void GameScene::player_ate(Snake& snake) {
    if (auto* score = getChildByTag<ScoreLayer>(kScoreTag)) score->update_score(&snake);
}

void GameScene::game_over() {
    GameDataManager* data = GameDataManager::getInstance();
    const int mode = data->get_game_mode();
    eng::logDebug("--------game_over---->>%d", mode);
    // Stopped for both outcomes, so no time runs off while a revive offer is up.
    unschedule_update_time();

    AudioManager* audio = AudioManager::getInstance();
    audio->play_effect("end.wav");
    data->set_is_living(false);
    audio->pauseBgMusic();

    if (Snake* snake = player_snake()) {
        // Runs before the revive decision, so a match that is revived submits a score at each
        // death.
        data->submitScore(snake->length);
        // A player who left the match is not offered to come back.
        if (!left_ && can_revive && time_left != 0 && snake->length > kReviveAbove) {
            DialogValues held;
            if (eng::RefPtr<eng::Node> offer =
                    create_revive_dialog(snake->node_count, snake->length, snake->kills, held)) {
                update_score(held.kills, held.length);
                addChild(offer.get(), kReviveTag, kReviveTag);
                // Used up when the offer is shown, not when it is accepted. If the dialog could
                // not be made, the flag stays and the match ends in the normal way below.
                can_revive = false;
                return;  // the match goes on in the background, without the player's snake
            }
        }
    }

    // Every other ended match shows an interstitial (the first, third, ...), except that the first
    // one after the player opened help is skipped and the count starts over.
    int ended = data->get_dead_time() + 1;
    // Starting from a stored count of 0, ended runs 1, 2, 3, and the interstitial comes at 1 and
    // 3. If help was opened before the first, that match stores 0 again, so the next one counts as
    // 1 and shows it.
    if (ended % 2 == 1) {
        if (ended == 1 && data->isHelpEnter()) {
            data->setHelpEnter(false);
            ended = 0;
        } else {
            schedule_interstitial(kInterstitialDelaySeconds);
        }
    }
    // A death that led to a revive offer returned earlier and is not counted.
    data->set_dead_time(ended);

    DialogValues shown;
    eng::RefPtr<eng::Node> dialog = create_game_over_dialog(time_left == 0, shown);
    update_score(shown.kills, shown.length);

    // In other modes page stays null and no message is posted.
    const char* page = mode == TIME_MODE       ? "gameover_TIME"
                       : mode == INFINITE_MODE ? "gameover_INFINITE"
                                               : nullptr;
    if (page) {
        // The longest text, with the infinite page name and an 11-character number, takes 47
        // characters, so 96 leaves room to spare.
        char message[96];
        std::snprintf(message, sizeof message, "{page:\"%s\", score:\"%d\"}", page, shown.length);
        NativeBridge::postMessage("normal", message);
    }

    if (dialog) addChild(dialog.get(), kGameOverTag, kGameOverTag);
}

void GameScene::checkShowAdmob() {
    NativeBridge::showAdMobInterstitial();
}

void GameScene::schedule_interstitial(float delaySeconds) {
    scheduleOnce([this](float) { checkShowAdmob(); }, kInterstitialKey, delaySeconds);
}

// ---- pausing ----

GameScene* GameScene::running() {
    eng::Director* director = eng::Director::existing();
    // During a transition no match is reported, because the running scene is about to change.
    if (!director || director->isEnded() || director->isTransitioning()) return nullptr;
    eng::Scene* scene = director->getRunningScene();
    return scene ? scene->getChildByTag<GameScene>(kSceneTag) : nullptr;
}

bool GameScene::can_pause() const {
    // A match that someone else has stopped (the desktop host's overlays cover it) is left to them.
    eng::Director* director = eng::Director::existing();
    const bool stopped = director && director->getScheduler()->isTargetPaused(this);
    // Requiring the player's snake also refuses a pause while a revive offer is up, since the
    // snake is gone by then.
    return !paused_ && !stopped && isRunning() && player_snake() != nullptr;
}

bool GameScene::pause_match() {
    if (!can_pause()) return false;
    // Made before anything is frozen, so a failure leaves the match running untouched.
    eng::RefPtr<PauseLayer> panel = PauseLayer::create();
    if (!panel) {
        eng::log("match: the pause panel could not be made; the match goes on");
        return false;
    }
    // The panel comes after the freeze, so that it is the one thing in the match that runs.
    freeze();
    paused_ = true;
    AudioManager::getInstance()->pauseBgMusic();
    addChild(panel.get(), kPauseTag, kPauseTag);
    eng::logInfo("match: paused with %d:%02d left", time_left / 60, time_left % 60);
    return true;
}

void GameScene::resume_match() {
    if (!paused_) return;
    eng::RefPtr<GameScene> keep(this);  // a button of the panel may be what called
    close_panels();
    // Cleared before thaw(), so that nodes resuming there already see the match as not paused.
    paused_ = false;
    thaw();
    AudioManager::getInstance()->resumeBgMusic();
    eng::logInfo("match: resumed");
}

bool GameScene::pause_key() {
    if (paused_) {
        resume_match();
        return true;
    }
    return pause_match();
}

void GameScene::ask_leave() {
    // The second test keeps a repeated request from stacking two confirmations.
    if (!paused_ || getChildByTag(kLeaveTag)) return;
    eng::RefPtr<LeaveDialog> ask = LeaveDialog::create();
    if (!ask) {
        eng::log("match: the leave confirmation could not be made; the panel stays");
        return;
    }
    // Hidden, not removed, so that cancel_leave() can show the same panel again.
    if (eng::Node* panel = getChildByTag(kPauseTag)) panel->setVisible(false);
    addChild(ask.get(), kLeaveTag, kLeaveTag);
}

void GameScene::cancel_leave() {
    eng::RefPtr<GameScene> keep(this);
    removeChildByTag(kLeaveTag);
    if (eng::Node* panel = getChildByTag(kPauseTag)) panel->setVisible(true);
}

void GameScene::leave_match() {
    if (!paused_) return;
    eng::RefPtr<GameScene> keep(this);
    close_panels();
    paused_ = false;
    thaw();
    // Has to be set before s_dead(), because game_over() runs inside that call and reads it to
    // withhold the revive offer. The thaw comes earlier still, so the ending plays out on running
    // nodes.
    left_ = true;
    eng::logInfo("match: the player leaves the match");
    // The arena's own death of the player: it calls game_over while the snake is whole, then turns
    // the body into food, exactly as a crash does.
    if (auto* arena = getChildByTag<WorldLayer>(kArenaTag)) arena->s_dead(Snake::kPlayerTag);
}

void GameScene::close_panels() {
    removeChildByTag(kLeaveTag);
    removeChildByTag(kPauseTag);
}

void GameScene::freeze() {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    // Whatever someone else paused (the desktop host's overlays do) is theirs to resume. The layer
    // itself is kept apart: holding it in the list would keep it alive for ever.
    self_frozen_ = !scheduler->isTargetPaused(this);
    if (self_frozen_) pause();
    // An explicit stack walks the whole tree below this layer without recursion. The layer itself
    // was dealt with above and is not in the list.
    std::vector<eng::Node*> todo;
    for (const auto& child : getChildren()) todo.push_back(child.get());
    while (!todo.empty()) {
        eng::Node* node = todo.back();
        todo.pop_back();
        if (node->isRunning() && !scheduler->isTargetPaused(node)) {
            node->pause();
            // Only nodes paused here are recorded, so thaw() leaves the others alone; the children
            // of a skipped node are still visited below. The list holds references, so a node
            // removed during the pause stays valid until then.
            frozen_.emplace_back(node);
        }
        for (const auto& child : node->getChildren()) todo.push_back(child.get());
    }
}

void GameScene::thaw() {
    std::vector<eng::RefPtr<eng::Node>> nodes = std::move(frozen_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly; the next
    // freeze() appends to it.
    frozen_.clear();
    // A node that left the stage meanwhile resumes by itself when it enters again.
    for (auto& node : nodes) {
        if (node->isRunning()) node->resume();
    }
    // Resumed only if freeze() paused the layer and it is still on the stage. The flag is cleared
    // either way, so a second thaw() does nothing.
    if (self_frozen_ && isRunning()) resume();
    self_frozen_ = false;
}
