/*
 * Keeps the game's state in memory and mirrors the lasting part of it to the settings store.
 * LoadingData fills it in a fixed order: sprite sheets, arena sizes measured from a body frame,
 * stored values, owned skins, then the record board. After that a setter changes the member and,
 * for a lasting value, the store too; some setters flush at once, others leave that to a later
 * save(). Challenge records and the board's labels also depend on the match layer of the running
 * scene, which is looked up at each call.
 */
#include "data/GameDataManager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <string>

#include "data/FormatInt.h"
#include "data/NameTables.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/render/Plist.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/EditBox.h"
#include "match/ScreenHooks.h"
#include "shell/GlobalSchedule.h"
#include "shell/NativeBridge.h"

namespace {

// Empty until the first getInstance() and again after destroyInstance().
eng::RefPtr<GameDataManager> g_instance;

eng::SettingsStore* store() {
    return eng::SettingsStore::getInstance();
}

// Settings keys of the values the store mirrors.
constexpr const char* kMusicKey = "music_state";
constexpr const char* kSoundKey = "sound_state";
constexpr const char* kCoinKey = "total_coin_num";
constexpr const char* kLeftHandKey = "user_left_hand";
constexpr const char* kCoinTimesKey = "get_coin_times";
constexpr const char* kNameSettedKey = "name_setted";
constexpr const char* kSettedNameKey = "setted_name";
constexpr const char* kFirstTimeKey = "first_time_or_not";
constexpr const char* kMaxLevelKey = "challenge_mode_max_level";
constexpr const char* kBattleSkinKey = "the_one_in_battle";
constexpr const char* kRateClickedKey = "rateClicked";
// Indexed by the mode's value, 0 or 1. Challenge mode (2) has no entry here, so the mode must be
// checked before indexing.
constexpr const char* kHighscoreKeys[2] = {"highscore_time_mode", "highscore_infinite_mode"};
constexpr const char* kKillRecordKeys[2] = {"kill_record_time_mode", "kill_record_infinite_mode"};
constexpr const char* kLastRecordTimeKey = "last_record_time";
constexpr const char* kDefaultPlayerName = "You";
// A Chinese player's invented name: this, then six digits.
constexpr const char* kGuestName = "游客";

// Size-factor constants: the segment and food widths as fractions of the visible width per unit
// of aspect ratio, and the movement unit per segment width.
constexpr float kSegmentFactor = 0.016114948f;
constexpr float kFoodFactor = 0.0055102039f;
// About 0.398, so a segment 10 units wide gives a movement unit of about 3.98.
constexpr float kForcePerSegment = (4.f / 3.f) / 3.35111957f;
constexpr float kLongScreenShrink = 0.75f;

// Record-holder board: starting scores and the ceilings the daily scores creep toward.
constexpr int kBoardStart[2] = {4500, 115000};
// Not a hard cap: a day's first score is the start plus a random part of that start, so in mode 0
// a draw of 0.9 gives 4500 + 4050 = 8550, already above 8370.
constexpr int kBoardCeiling[2] = {8370, 213900};

// Number of skins the identity order covers when the order list cannot be read.
constexpr int kSkinCount = 70;
// Used-name lists are emptied once they hold this many names.
constexpr size_t kUsedNamesLimit = 181;

// Compares calendar days, not elapsed time: two moments a minute apart on either side of midnight
// are different days.
bool sameLocalDay(long a, long b) {
    return eng::Services::localDay(a) == eng::Services::localDay(b);
}

// The running scene's match layer (tag 1014), or null.
eng::Node* runningMatchLayer() {
    eng::Director* d = eng::Director::existing();
    eng::Scene* scene = d ? d->getRunningScene() : nullptr;
    if (!scene) return nullptr;
    eng::Node* layer = scene->getChildByTag(screen_tags::kMatchLayer);
    // The cast also turns a missing child, or a node of another type under the same tag, into
    // null.
    return dynamic_cast<MatchLayerHook*>(layer) ? layer : nullptr;
}

// The running challenge match layer, or null.
ChallengeLevelHook* runningChallenge() {
    // Null during a time or infinite match as well, since their layer is not a challenge layer;
    // callers use that to tell whether a level number is available.
    return dynamic_cast<ChallengeLevelHook*>(runningMatchLayer());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

GameDataManager::GameDataManager() = default;
GameDataManager::~GameDataManager() = default;

GameDataManager* GameDataManager::getInstance() {
    if (!g_instance) g_instance = eng::RefPtr<GameDataManager>(new GameDataManager());
    return g_instance.get();
}

void GameDataManager::destroyInstance() {
    g_instance = nullptr;
}

void GameDataManager::save() {
    store()->flush();
}

// The order matters: the sheets must be in the cache before computeSizeFactors measures a frame,
// and the language and game mode must be set before update_mvp, which picks names by the one and
// checks the record of the other.
void GameDataManager::LoadingData() {
    language_ = static_cast<int>(eng::Services::language());
    // Frames remembered by key are dropped before the sheets load, so that frame_by_key looks them
    // up afresh.
    frames_by_key_.clear();
    loadSpriteSheets();
    computeSizeFactors();
    readStoredValues();
    // Emptying the list first makes the next call read ownership from the store again instead of
    // returning the list of an earlier load.
    owned_skins_.reset();
    (void)owned_skins();
    used_names_zh_.clear();
    used_names_en_.clear();
    game_mode_ = TIME_MODE;
    current_page_ = 0;
    dead_time_ = 0;
    complete_time_ = 0;
    is_living_ = false;
    update_mvp();
    GlobalSchedule::start(1200.f, 0.f);
    rate_started_ = false;
    rate_start_time_ = 0;
    can_show_menu_interstitial_ = true;
}

void GameDataManager::loadSpriteSheets() {
    // A sheet that fails to load is logged by the cache; the game goes on with the others.
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    // Each base name stands for a pair of files: "s7" loads s7.plist with s7.png.
    auto add = [cache](const std::string& base) {
        (void)cache->addSpriteFramesWithFile(base + ".plist", base + ".png");
    };
    add("skin_scene");
    add("challenge");
    // The bound equals kSkinCount but is written out separately, so changing one does not change
    // the other.
    for (int i = 1; i <= 70; ++i) add(format_int("s%d", i));
    for (int i = 1; i <= 6; ++i) add(format_int("f%d", i));
    add("shop_layer");
}

// Both widths grow with the visible width and with the aspect ratio. At 1136 x 640 without the
// long-screen shrink, a segment is 1136 / 640 x 0.0161149 x 1136, about 32.5 units wide, a small
// food about 11.1, and the movement unit about 12.9.
void GameDataManager::computeSizeFactors() {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    const float k = isIphoneX() ? kLongScreenShrink : 1.f;
    const float a = (w / h) * kSegmentFactor * k;
    const float b = (w / h) * kFoodFactor * k;
    // A sprite made from a frame has the frame's original size as its content size.
    eng::SpriteFrame* body = get_body_sf(false);
    // A missing frame counts as width 0. The scales then fall back to 1 and nothing is divided by
    // zero, while the widths and the movement unit are still set.
    const float frameWidth = body ? body->getOriginalSize().width : 0.f;
    if (frameWidth <= 0.f) eng::log("size factors: frame 012.png is missing or empty; sprites stay unscaled");
    snake_node_height_ = a * w;
    // The scale that brings the frame to the wanted width: 32.5 units from a frame 65 wide gives
    // 0.5.
    snake_node_scale_ = frameWidth > 0.f ? a * w / frameWidth : 1.f;
    food_height_ = b * w;
    // Food is measured against the same body frame as the segments, not against a frame of its
    // own.
    food_scale_ = frameWidth > 0.f ? b * w / frameWidth : 1.f;
    force_ = a * w * kForcePerSegment;
}

// Values without a stored key get the defaults given here. Nothing is written back, so a value
// corrected while loading stays as it was in the store.
void GameDataManager::readStoredValues() {
    eng::SettingsStore* s = store();
    sound_on_ = s->getBool(kSoundKey, true);
    music_on_ = s->getBool(kMusicKey, true);
    use_left_hand_ = s->getBool(kLeftHandKey, true);
    coin_num_ = s->getInt(kCoinKey, 0);
    // The check below asks own_snake, which reads the store directly, because LoadingData rebuilds
    // the list of owned skins only after this step.
    the_one_in_battle_ = s->getInt(kBattleSkinKey, 0);
    // A chosen skin must be one of the owned skins 1 to 70; anything else stored means none is
    // chosen (the stored value is left as it is until a skin is chosen again).
    if (the_one_in_battle_ != 0 &&
        (the_one_in_battle_ < 1 || the_one_in_battle_ > kSkinCount || !own_snake(the_one_in_battle_))) {
        eng::log("store: the chosen skin %d is not an owned skin of 1 to %d; none is chosen",
                 the_one_in_battle_, kSkinCount);
        the_one_in_battle_ = 0;
    }
    get_coin_times_ = s->getInt(kCoinTimesKey, 0);
    name_setted_ = s->getBool(kNameSettedKey, false);
    const std::string stored = s->getString(kSettedNameKey, kDefaultPlayerName);
    // Three outcomes: a clean name is taken as it is, one with dropped or cut characters is taken
    // in its shortened form and logged, and invalid UTF-8 gives the default name.
    if (std::optional<std::string> name = clean_name(stored)) {
        if (*name != stored) eng::log("store: the player's name had characters a name cannot hold; left out");
        setted_name_ = std::move(*name);
    } else {
        eng::log("store: the player's name is not valid UTF-8; the name is \"%s\"", kDefaultPlayerName);
        setted_name_ = kDefaultPlayerName;
    }
    first_time_ = s->getBool(kFirstTimeKey, true);
    // Only modes 0 and 1 are cached; challenge records are read per level when asked for.
    highscore_[0] = s->getInt(kHighscoreKeys[0], 0);
    highscore_[1] = s->getInt(kHighscoreKeys[1], 0);
    kill_record_[0] = s->getInt(kKillRecordKeys[0], 0);
    kill_record_[1] = s->getInt(kKillRecordKeys[1], 0);
    max_level_ = s->getInt(kMaxLevelKey, 1);
}

// ---------------------------------------------------------------------------------------------
// Accessors

int GameDataManager::get_language() const {
    return language_;
}
// Held in memory only: the next LoadingData puts the device language back.
void GameDataManager::set_language(int language) {
    language_ = language;
}

bool GameDataManager::get_isMusicOn() const {
    return music_on_;
}
// The member changes first so that the getter agrees at once; the flush then makes the switch
// outlast the run.
void GameDataManager::set_isMusicOn(bool on) {
    music_on_ = on;
    store()->setBool(kMusicKey, on);
    save();
}

bool GameDataManager::get_isSoundOn() const {
    return sound_on_;
}
void GameDataManager::set_isSoundOn(bool on) {
    sound_on_ = on;
    store()->setBool(kSoundKey, on);
    save();
}

int GameDataManager::get_coin_num() const {
    return coin_num_;
}
// Takes the whole new balance, not a difference, and checks no range; get_reward limits its sum
// before calling.
void GameDataManager::set_coin_num(int coins) {
    coin_num_ = coins;
    store()->setInt(kCoinKey, coins);
    save();
}

bool GameDataManager::get_use_left_hand() const {
    return use_left_hand_;
}
void GameDataManager::set_use_left_hand(bool left) {
    use_left_hand_ = left;
    store()->setBool(kLeftHandKey, left);
    save();
}

int GameDataManager::get_get_coin_times() const {
    return get_coin_times_;
}
// Writes without flushing; the value waits in the store for a later flush, such as the next
// save().
void GameDataManager::set_get_coin_times(int times) {
    get_coin_times_ = times;
    store()->setInt(kCoinTimesKey, times);
}
int GameDataManager::count_coin_request() {
    // A count stored at the top of the int range stays there rather than wrapping to a negative one.
    const int n = get_coin_times_ == INT_MAX ? INT_MAX : get_coin_times_ + 1;
    set_get_coin_times(n);
    return n;
}

bool GameDataManager::get_name_setted() const {
    return name_setted_;
}
void GameDataManager::set_name_setted(bool setted) {
    name_setted_ = setted;
    store()->setBool(kNameSettedKey, setted);
}

std::optional<std::string> GameDataManager::clean_name(const std::string& name) {
    std::string kept;
    // A false result from cleanText means that the text is unusable, so whatever is in kept is
    // discarded.
    if (!eng::EditBox::cleanText(name, kMaxNameLength, kept)) return std::nullopt;
    return kept;
}

std::string GameDataManager::get_setted_name() const {
    return setted_name_;
}
// Keeps the text exactly as passed. clean_name is not applied here, only when the name is read
// back at the next load.
void GameDataManager::set_setted_name(const std::string& name) {
    setted_name_ = name;
    store()->setString(kSettedNameKey, name);
}

bool GameDataManager::get_first_time() const {
    return first_time_;
}
void GameDataManager::set_first_time(bool first) {
    first_time_ = first;
    store()->setBool(kFirstTimeKey, first);
}

int GameDataManager::get_max_level() const {
    return max_level_;
}
// Takes any level, a lower one included; keeping it from going down is up to the caller.
void GameDataManager::set_max_level(int level) {
    max_level_ = level;
    store()->setInt(kMaxLevelKey, level);
}

float GameDataManager::get_snake_node_scale() const {
    return snake_node_scale_;
}
// This and the other size setters change memory only; computeSizeFactors overwrites them at the
// next load.
void GameDataManager::set_snake_node_scale(float scale) {
    snake_node_scale_ = scale;
}
float GameDataManager::get_snake_node_height() const {
    return snake_node_height_;
}
void GameDataManager::set_snake_node_height(float height) {
    snake_node_height_ = height;
}
float GameDataManager::get_food_scale() const {
    return food_scale_;
}
void GameDataManager::set_food_scale(float scale) {
    food_scale_ = scale;
}
float GameDataManager::get_food_height() const {
    return food_height_;
}
void GameDataManager::set_food_height(float height) {
    food_height_ = height;
}
int GameDataManager::get_game_mode() const {
    return game_mode_;
}
void GameDataManager::set_game_mode(int mode) {
    game_mode_ = mode;
}
int GameDataManager::get_current_page() const {
    return current_page_;
}
void GameDataManager::set_current_page(int page) {
    current_page_ = page;
}
float GameDataManager::get_force() const {
    return force_;
}
void GameDataManager::set_force(float force) {
    force_ = force;
}
int GameDataManager::get_dead_time() const {
    return dead_time_;
}
// Sets the count rather than adding to it, so a caller that counts a match reads the old value
// first.
void GameDataManager::set_dead_time(int times) {
    dead_time_ = times;
}
int GameDataManager::get_complete_time() const {
    return complete_time_;
}
void GameDataManager::set_complete_time(int times) {
    complete_time_ = times;
}

int GameDataManager::get_the_one_in_battle() const {
    return the_one_in_battle_;
}
// Ownership is not checked here. A skin that is not owned stays chosen until the next load, where
// readStoredValues turns it into 0.
void GameDataManager::set_the_one_in_battle(int skin) {
    the_one_in_battle_ = skin;
    store()->setInt(kBattleSkinKey, skin);
    save();
}

// The key follows the current game mode, so set_game_mode must come first: in mode 1 this reads
// "my_best_score_in_mode1".
int GameDataManager::get_my_best_score() const {
    return store()->getInt(format_int("my_best_score_in_mode%d", game_mode_), 0);
}
void GameDataManager::set_my_best_score(int score) {
    store()->setInt(format_int("my_best_score_in_mode%d", game_mode_), score);
}

bool GameDataManager::get_is_living() const {
    return is_living_;
}
void GameDataManager::set_is_living(bool living) {
    is_living_ = living;
}
long GameDataManager::get_last_admob_time() const {
    return last_admob_time_;
}
void GameDataManager::set_last_admob_time(long seconds) {
    last_admob_time_ = seconds;
}
bool GameDataManager::getCanShowChartbootInterstitial() const {
    return can_show_menu_interstitial_;
}
void GameDataManager::setCanShowChartbootInterstitial(bool can) {
    can_show_menu_interstitial_ = can;
}

// ---------------------------------------------------------------------------------------------
// Services

eng::SpriteFrame* GameDataManager::get_frame(const std::string& name) const {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) eng::log("can't find frame, %s", name.c_str());
    return frame;
}

eng::SpriteFrame* GameDataManager::get_body_sf(bool flag) const {
    return get_frame(flag ? "011.png" : "012.png");
}

// front() is valid because getSkin_indices returns one entry per position asked for, even for a
// bad position.
int GameDataManager::getSkin_index(int i) const {
    return getSkin_indices(i, 1).front();
}

// The result stays aligned with the positions asked for, with 0 marking one that has no usable
// skin. Without the file, first 68 and count 4 give 69, 70, 0, 0.
std::vector<int> GameDataManager::getSkin_indices(int first, int count) const {
    std::vector<int> skins;
    const auto order = eng::loadStringArray("skins_index.plist");
    for (int i = first; i < first + count; ++i) {
        if (!order) {
            // The loader has logged why; the identity order keeps the skin list usable.
            if (i >= 0 && i < kSkinCount) {
                skins.push_back(i + 1);
            } else {
                eng::log("skin order: no position %d in the identity order of %d skins", i, kSkinCount);
                skins.push_back(0);
            }
            continue;
        }
        if (i < 0 || static_cast<size_t>(i) >= order->size()) {
            eng::log("skin order: no position %d in skins_index.plist (%zu entries)", i, order->size());
            skins.push_back(0);
            continue;
        }
        const std::string& text = (*order)[static_cast<size_t>(i)];
        int skin = 0;
        // The whole entry must be a number: "12" gives 12, while "12a" stops at the "a" and is
        // refused. A number outside 1 to 70 is passed on unchanged.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), skin);
        if (ec != std::errc() || end != text.data() + text.size()) {
            eng::log("skin order: entry %d of skins_index.plist is not a skin number: \"%s\"", i,
                     text.c_str());
            // Needed because from_chars has already stored the leading digits, such as the 12 of
            // "12a".
            skin = 0;
        }
        skins.push_back(skin);
    }
    return skins;
}

long GameDataManager::get_timestamp() {
    return static_cast<long>(eng::Services::nowSeconds());
}

// Measures the frame, not the visible size: 2436 x 1125 gives about 2.17 and counts as long, 1920
// x 1080 gives about 1.78 and does not. A height of zero or less answers false before the
// division.
bool GameDataManager::isIphoneX() {
    const eng::Size frame = eng::Director::getInstance()->getFrameSize();
    if (frame.height <= 0.f) return false;
    return frame.width / frame.height >= 2.0f;
}

// ---------------------------------------------------------------------------------------------
// Records and the record-holder board

void GameDataManager::set_highscore(int mode, int value) {
    // This test also guards the two-element arrays against any other mode value.
    if (mode == TIME_MODE || mode == INFINITE_MODE) {
        highscore_[mode] = value;
        store()->setInt(kHighscoreKeys[mode], value);
    } else if (mode == CHALLENGE_MODE) {
        // The level number comes from the running layer, so a challenge record must be saved while
        // that layer is still in the scene; otherwise the value is dropped without a log line.
        if (auto* challenge = runningChallenge())
            store()->setInt(format_int("highscore_challenge_mode_level_%d", challenge->get_lv()), value);
    }
}

// Gives 0 for an unknown mode, and for challenge mode when no challenge is running. The value is
// the stored one, with no comparison against the current score.
int GameDataManager::get_highscore(int mode) const {
    if (mode == TIME_MODE || mode == INFINITE_MODE) return highscore_[mode];
    if (mode == CHALLENGE_MODE) {
        if (auto* challenge = runningChallenge())
            return store()->getInt(format_int("highscore_challenge_mode_level_%d", challenge->get_lv()), 0);
    }
    return 0;
}

// Works as set_highscore does, under keys of its own; neither checks that the new value is higher
// than the old one.
void GameDataManager::set_kill_record(int mode, int value) {
    if (mode == TIME_MODE || mode == INFINITE_MODE) {
        kill_record_[mode] = value;
        store()->setInt(kKillRecordKeys[mode], value);
    } else if (mode == CHALLENGE_MODE) {
        if (auto* challenge = runningChallenge())
            store()->setInt(format_int("kill_record_challenge_mode_level_%d", challenge->get_lv()), value);
    }
}

int GameDataManager::get_kill_record(int mode) const {
    if (mode == TIME_MODE || mode == INFINITE_MODE) return kill_record_[mode];
    if (mode == CHALLENGE_MODE) {
        if (auto* challenge = runningChallenge())
            return store()->getInt(format_int("kill_record_challenge_mode_level_%d", challenge->get_lv()), 0);
    }
    return 0;
}

// Besides the flag and the time, this overwrites "last_record_for_mode%d", the score the board
// shows, so the player's score becomes the figure to beat. One flush at the end covers all four
// keys.
void GameDataManager::break_record(int mode, int score) {
    eng::SettingsStore* s = store();
    s->setBool(format_int("break_mode%d_record", mode), true);
    s->setInt(format_int("breaked_mode%d_record", mode), score);
    s->setInt(format_int("last_record_for_mode%d", mode), score);
    s->setInt(format_int("breaked_mode%d_record_time", mode), static_cast<int>(get_timestamp()));
    save();
}

// A mode without a stored time falls back to now and so counts as valid. The answer therefore
// means something only together with the "break_mode%d_record" flag, which update_mvp tests first.
bool GameDataManager::valid_record(int mode) const {
    const long now = get_timestamp();
    const long broken =
        store()->getInt(format_int("breaked_mode%d_record_time", mode), static_cast<int>(now));
    return sameLocalDay(broken, now);
}

// The mode is ignored: both modes draw from the same range of cells, independently, so they can
// end up with the same holder.
std::string GameDataManager::get_mvp_name(int) {
    const float u = eng::Random::uniform();
    const size_t index =
        names::kHolderFirst + static_cast<size_t>(u * static_cast<float>(names::kHolderCells));
    return names::cell(get_language(), index);
}

void GameDataManager::update_mvp() {
    eng::SettingsStore* s = store();
    const long now = get_timestamp();
    // With nothing stored this is 0, a day in 1970, so the very first call takes the new-day
    // branch and seeds the board.
    const long last = s->getInt(kLastRecordTimeKey, 0);
    if (!sameLocalDay(last, now)) {
        // A new day (or the first refresh ever): a new holder with a fresh score per mode.
        s->setInt(
            "last_record_for_mode1",
            kBoardStart[1] + static_cast<int>(eng::Random::uniform() * static_cast<float>(kBoardStart[1])));
        // A draw of 0.5 gives 4500 + 2250 = 6750 here and 115000 + 57500 = 172500 for mode 1.
        s->setInt(
            "last_record_for_mode0",
            kBoardStart[0] + static_cast<int>(eng::Random::uniform() * static_cast<float>(kBoardStart[0])));
        s->setString("last_record_holder_for_mode0", get_mvp_name(0));
        s->setString("last_record_holder_for_mode1", get_mvp_name(1));
    } else {
        const int m = get_game_mode();
        // break_record sets the flag and nothing here clears it, so valid_record is what ends the
        // player's hold when the day changes.
        const bool playerHoldsIt = s->getBool(format_int("break_mode%d_record", m), false) && valid_record(m);
        if (!playerHoldsIt) {
            // Each score climbs a random tenth of its gap to the ceiling; near or past it, 0 to 9.
            for (int mode = 0; mode < 2; ++mode) {
                const std::string key = format_int("last_record_for_mode%d", mode);
                const int r = s->getInt(key, kBoardStart[mode]);
                const double u = eng::Random::uniform();
                // For mode 0 at 6000 the gap is 2370, so a draw of 0.5 adds 118. The subtraction
                // is done in double so that an extreme stored score cannot overflow an int.
                int g = static_cast<int>((kBoardCeiling[mode] - static_cast<double>(r)) * 0.1 * u);
                // At 8350 the gap is 20 and the step at most 2, so a new draw replaces it. A
                // negative step, from a score above the ceiling, is replaced too, so a score does
                // not fall and can drift past the ceiling.
                if (g <= 5) g = static_cast<int>(eng::Random::uniform() * 10.f);
                // A score already at the top of the int range (a record of INT_MAX) stays there.
                s->setInt(key, r > INT_MAX - g ? INT_MAX : r + g);
            }
            // The holders are drawn anew at each climb, not just once a day.
            s->setString("last_record_holder_for_mode0", get_mvp_name(0));
            s->setString("last_record_holder_for_mode1", get_mvp_name(1));
            refreshRecordLabels(m);
        }
    }
    // Stamped on both paths, so the new-day branch runs at the first refresh of a day and later
    // ones that day take the other.
    s->setInt(kLastRecordTimeKey, static_cast<int>(now));
    save();
}

// Does nothing when no match is running or its score layer is absent, so update_mvp can call it
// from any screen.
void GameDataManager::refreshRecordLabels(int mode) {
    eng::Node* match = runningMatchLayer();
    if (!match) return;
    auto* board = dynamic_cast<RecordBoardHook*>(match->getChildByTag(screen_tags::kScoreLayer));
    if (!board) return;
    eng::SettingsStore* s = store();
    board->show_record_holder(s->getString(format_int("last_record_holder_for_mode%d", mode), ""),
                              format_int("%d", s->getInt(format_int("last_record_for_mode%d", mode), 0)));
}

// ---------------------------------------------------------------------------------------------
// Names

const std::vector<const char*>& GameDataManager::used_names(int language) const {
    return language == 1 ? used_names_zh_ : used_names_en_;
}

// Names are compared by pointer, not by text, which relies on names::cell giving the same pointer
// for the same cell each time.
const char* GameDataManager::get_a_name() {
    const int language = get_language();
    std::vector<const char*>& used = language == 1 ? used_names_zh_ : used_names_en_;
    const char* candidate = nullptr;
    // Draws until an unused cell turns up. The list can hold up to 180 names at this point, so the
    // loop ends only if the rival cells offer more distinct pointers than that.
    for (;;) {
        const float u = eng::Random::uniform();
        candidate = names::cell(language, static_cast<size_t>(u * static_cast<float>(names::kRivalCells)));
        bool seen = false;
        for (const char* name : used) seen = seen || name == candidate;
        if (!seen) break;
    }
    used.push_back(candidate);
    // Tested after the push: the 181st name empties the list and is itself forgotten, so it may
    // come up again on the next call.
    if (used.size() >= kUsedNamesLimit) used.clear();
    return candidate;
}

// The first call fixes the name for good: it is stored with its flag, and later calls return it
// even if the language changes.
std::string GameDataManager::get_player_name() {
    if (get_name_setted()) return get_setted_name();
    char buf[64];
    if (get_language() == 1) {
        // A draw of 0.5 gives 550000; starting at 100000 keeps the number at six digits without
        // padding.
        const int number = 100000 + static_cast<int>(eng::Random::uniform() * 900000.f);
        std::snprintf(buf, sizeof buf, "%s%d", kGuestName, number);
    } else {
        std::snprintf(buf, sizeof buf, "%s", kDefaultPlayerName);
    }
    // Name and flag both go into the store before the single flush, so that they are saved
    // together.
    set_setted_name(buf);
    set_name_setted(true);
    save();
    return buf;
}

std::string GameDataManager::player_name_characters() const {
    if (get_name_setted()) return get_setted_name();
    // The digits of the invented name are not drawn yet, so all ten are listed.
    return get_language() == 1 ? std::string(kGuestName) + "0123456789" : std::string(kDefaultPlayerName);
}

std::string GameDataManager::name_table_text(bool holders) const {
    const int language = get_language();
    // With holders the range runs from cell 0 through the last holder cell, so any cells between
    // the rivals and the holders are included as well.
    const size_t cells = holders ? names::kHolderFirst + names::kHolderCells : names::kRivalCells;
    std::string text;
    for (size_t i = 0; i < cells; ++i) text += names::cell(language, i);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Coins, skins, rewards, rating

bool GameDataManager::own_snake(int s) {
    // Covers 0 and negative numbers too, without reading the store.
    if (s <= 3) return true;
    // The number in the key is one above the skin: skin 10 is stored as "if_snake_11_owend". The
    // spelling is part of the saved data, and changing it would lose the skins already bought.
    return store()->getBool(format_int("if_snake_%d_owend", s + 1), false);
}

void GameDataManager::buy_a_kind_of_snake(int s) {
    store()->setBool(format_int("if_snake_%d_owend", s + 1), true);
    // If the list has not been read yet, nothing needs updating: owned_skins() will find the key
    // just written. A number outside 1 to 70 is stored but kept out of the list.
    if (owned_skins_ && s >= 1 && s <= kSkinCount) {
        // Inserting at the lower bound keeps the list sorted and free of duplicates: buying 5 with
        // 1, 2, 3, 9 owned puts it before the 9, and buying it again changes nothing.
        const auto at = std::lower_bound(owned_skins_->begin(), owned_skins_->end(), s);
        if (at == owned_skins_->end() || *at != s) owned_skins_->insert(at, s);
    }
    save();
}

// The reference points at the live list: buy_a_kind_of_snake changes it in place and LoadingData
// destroys it, so do not hold it across either.
const std::vector<int>& GameDataManager::owned_skins() {
    if (!owned_skins_) {
        owned_skins_.emplace();
        for (int c = 1; c <= kSkinCount; ++c) {
            if (own_snake(c)) owned_skins_->push_back(c);
        }
    }
    return *owned_skins_;
}

void GameDataManager::get_reward(int kind) {
    eng::logDebug("--------->>>谢谢观看___get_reward___%d", kind);
    // Noted before the kind is examined, so the time moves on even when nothing is paid.
    set_last_admob_time(get_timestamp());

    // An open revive dialog takes the whole reward: the method returns after reviving, the kind is
    // not looked at and no coins are added.
    if (eng::Node* match = runningMatchLayer()) {
        if (auto* revive = dynamic_cast<ReviveHook*>(match->getChildByTag(screen_tags::kReviveDialog))) {
            const int mode = get_game_mode();
            const char* page = mode == TIME_MODE       ? "revive_TIME"
                               : mode == INFINITE_MODE ? "revive_INFINITE"
                                                       : "revive_CHALLENGE";
            NativeBridge::postMessage("video",
                                      std::string("{page:\"") + page + "\", btn:\"revive-start-success\"}");
            revive->watch_over();
            return;
        }
    }

    // Guards the index into kRewardCoins.
    if (kind < 0 || kind >= static_cast<int>(std::size(kRewardCoins))) {
        eng::log("reward: no reward of kind %d; nothing paid", kind);
        return;
    }
    const int old = get_coin_num();
    // A balance near the top of the int range saturates instead of wrapping to a negative one.
    const int paid = kRewardCoins[kind];
    // With 2147483600 coins and 50 to pay, the limit is 2147483597, so the balance becomes
    // INT_MAX. Comparing before adding keeps the sum itself from overflowing.
    const int balance = old > INT_MAX - paid ? INT_MAX : old + paid;
    eng::logDebug("ad coin 1: %d", old);
    // Stored and flushed before the screen is touched, so the payment stands whether or not the
    // skin screen is showing.
    set_coin_num(balance);
    eng::logDebug("ad coin 2: %d", balance);

    eng::Director* d = eng::Director::existing();
    eng::Scene* scene = d ? d->getRunningScene() : nullptr;
    eng::Node* skinScene = scene ? scene->getChildByTag(screen_tags::kSkinScene) : nullptr;
    // Null when the skin screen is absent, which also protects the use of skinScene inside the
    // block.
    if (auto* coins = dynamic_cast<CoinLabelHook*>(skinScene)) {
        const bool dialogOpen = skinScene->getChildByTag(screen_tags::kSkinDialog) != nullptr;
        NativeBridge::postMessage("video", dialogOpen ? "{page:\"skin\", btn:\"freecoin-start-success\"}"
                                                      : "{page:\"skin\", btn:\"addcoin-start-success\"}");
        coins->update_coin(balance);
        eng::logDebug("ss update coin, %d", balance);
    }
}

void GameDataManager::submitScore(int score) {
    eng::logDebug("提交分数，%d", score);
    // Strictly greater, so an equal score is not sent again, and neither is a first score of 0.
    // Both the stored best and the submission go by the current game mode.
    if (score > get_my_best_score()) {
        NativeBridge::submitScore(get_game_mode(), score);
        set_my_best_score(score);
    }
}

bool GameDataManager::isRateClicked() {
    return store()->getBool(kRateClickedKey, false);
}

void GameDataManager::writeRateClicked() {
    store()->setBool(kRateClickedKey, true);
    // Flushes the store directly because a static method has no instance on which to call save().
    store()->flush();
}

void GameDataManager::rate_start() {
    rate_started_ = true;
    rate_start_time_ = get_timestamp();
}

// Leaves rate_started_ and the start time as they are; the next LoadingData resets them.
void GameDataManager::rate_over() {}
