#pragma once
// The game state store: the one process-wide object that holds the game's state between screens.
// Persistent values (switches, coins, chosen skin, player name, records, owned skins) mirror keys of
// the engine's settings store; per-run values (language, game mode, counters, pacing) and the arena's
// size factors live only here. Filled once by LoadingData at start-up, destroyed on quit.
// Everything runs on the frame-loop thread; there are no locks.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/SpriteFrame.h"

namespace eng {
class SpriteFrame;
}

/// The mode chosen in the main menu.
enum GAME_MODE { TIME_MODE = 0, INFINITE_MODE = 1, CHALLENGE_MODE = 2 };

class GameDataManager : public eng::Node {
  public:
    // ---- lifetime ----
    /// The instance, created (unloaded) on first call.
    static GameDataManager* getInstance();
    /// Destroys the instance; a later getInstance() makes a fresh, unloaded one. Called on quit.
    static void destroyInstance();
    /// The start-up load: sprite sheets, size factors, stored values, the record board and the
    /// global board refresh. Called once, by the loading scene.
    void LoadingData();
    /// Flushes the settings store.
    void save();

    // ---- accessors: getter, then setter (the setters' store writes and flushes as noted) ----
    // Plain members: nothing overrides them (tests use the real store on a scratch folder).
    /// Device language code: 1 Chinese, anything else English.
    [[nodiscard]] int get_language() const;
    void set_language(int language);
    /// Whether the game's texts are in Chinese (get_language() is 1).
    [[nodiscard]] bool is_chinese() const { return get_language() == 1; }
    /// The image of a text in the game's language: "base.png" in Chinese, "base_en.png" otherwise.
    [[nodiscard]] std::string text_image(const std::string& base) const {
        return base + (is_chinese() ? ".png" : "_en.png");
    }
    /// Background music allowed ("music_state", default true; writes and flushes).
    [[nodiscard]] bool get_isMusicOn() const;
    void set_isMusicOn(bool on);
    /// Sound effects allowed ("sound_state", default true; writes and flushes).
    [[nodiscard]] bool get_isSoundOn() const;
    void set_isSoundOn(bool on);
    /// Coin balance ("total_coin_num", default 0; writes and flushes).
    [[nodiscard]] int get_coin_num() const;
    void set_coin_num(int coins);
    /// Joystick on the left ("user_left_hand", default true; writes and flushes).
    [[nodiscard]] bool get_use_left_hand() const;
    void set_use_left_hand(bool left);
    /// Presses of the skin screen's free-coins button ("get_coin_times", default 0; writes only).
    [[nodiscard]] int get_get_coin_times() const;
    void set_get_coin_times(int times);
    /// Counts one more press (saturating at INT_MAX) and returns the new count (writes only).
    int count_coin_request();
    /// The player name has been fixed ("name_setted", default false; writes only).
    [[nodiscard]] bool get_name_setted() const;
    void set_name_setted(bool setted);
    /// Most characters (code points) a player's name holds.
    static constexpr int kMaxNameLength = 17;
    /// `name` as a player's name is kept: control and bidirectional formatting characters dropped,
    /// cut to kMaxNameLength between clusters, as the name field keeps it (eng::EditBox::cleanText);
    /// nothing for text that is not valid UTF-8.
    [[nodiscard]] static std::optional<std::string> clean_name(const std::string& name);
    /// The player's display name ("setted_name", default "You"; writes only). Returns a copy. A stored
    /// name is read through clean_name (one that is not valid UTF-8 gives the default, logged).
    [[nodiscard]] std::string get_setted_name() const;
    void set_setted_name(const std::string& name);
    /// The help screen is still to come before the first match ("first_time_or_not", default true;
    /// writes only).
    [[nodiscard]] bool get_first_time() const;
    void set_first_time(bool first);
    /// Highest challenge level that may be played ("challenge_mode_max_level", default 1; writes only).
    [[nodiscard]] int get_max_level() const;
    void set_max_level(int level);
    /// Scale of a snake segment sprite.
    [[nodiscard]] float get_snake_node_scale() const;
    void set_snake_node_scale(float scale);
    /// Width in design units of a segment sprite at the segment scale.
    [[nodiscard]] float get_snake_node_height() const;
    void set_snake_node_height(float height);
    /// Scale of a small food sprite.
    [[nodiscard]] float get_food_scale() const;
    void set_food_scale(float scale);
    /// Width in design units of a small food sprite at the food scale.
    [[nodiscard]] float get_food_height() const;
    void set_food_height(float height);
    /// The mode of the current or next match (GAME_MODE).
    [[nodiscard]] int get_game_mode() const;
    void set_game_mode(int mode);
    /// Page shown by the stage select.
    [[nodiscard]] int get_current_page() const;
    void set_current_page(int page);
    /// Movement unit in design units: a head advances force x 32 / 60 per frame.
    [[nodiscard]] float get_force() const;
    void set_force(float force);
    /// Ended matches of this run of the app (drives interstitial pacing).
    [[nodiscard]] int get_dead_time() const;
    void set_dead_time(int times);
    /// Ended challenge levels of this run of the app.
    [[nodiscard]] int get_complete_time() const;
    void set_complete_time(int times);
    /// Skin to play with, 0 = a random owned skin ("the_one_in_battle", default 0; writes and flushes).
    [[nodiscard]] int get_the_one_in_battle() const;
    void set_the_one_in_battle(int skin);
    /// Personal best of the current game mode ("my_best_score_in_mode%d", default 0; read from and
    /// written to the store at each call, no flush).
    [[nodiscard]] int get_my_best_score() const;
    void set_my_best_score(int score);
    /// A match is running and the player's snake is alive.
    [[nodiscard]] bool get_is_living() const;
    void set_is_living(bool living);
    /// Seconds of the last rewarded-video reward, -1 before the first.
    [[nodiscard]] long get_last_admob_time() const;
    void set_last_admob_time(long seconds);
    /// The main menu may still show its one interstitial of this run.
    [[nodiscard]] bool getCanShowChartbootInterstitial() const;
    void setCanShowChartbootInterstitial(bool can);

    // ---- services ----
    /// The frame of the sprite-frame cache, or null with the log line "can't find frame, <name>".
    eng::SpriteFrame* get_frame(const std::string& name) const;
    /// get_frame(name()) remembered under `key` until the next LoadingData, so that a frame asked for
    /// over and over (a match start asks for about nine hundred) is not looked up by a name made
    /// each time. The caller picks keys that stand for one name each; a missing frame is not kept
    /// (it is looked up, and logged, on every ask).
    template <class NameOf>
    eng::SpriteFrame* frame_by_key(uint32_t key, const NameOf& name) {
        if (auto it = frames_by_key_.find(key); it != frames_by_key_.end()) return it->second.get();
        eng::SpriteFrame* frame = get_frame(name());
        if (frame) frames_by_key_.emplace(key, eng::RefPtr<eng::SpriteFrame>(frame));
        return frame;
    }
    /// Frame "011.png" (true) or "012.png" (false).
    eng::SpriteFrame* get_body_sf(bool flag) const;
    /// Skin number at list position i (0-based) of "skins_index.plist", read on every call. A missing
    /// or broken file gives the identity order (position i holds skin i + 1); a position outside the
    /// list gives 0. Both are logged.
    [[nodiscard]] int getSkin_index(int i) const;
    /// getSkin_index of positions first to first + count - 1 (count at least 1), the file read once.
    [[nodiscard]] std::vector<int> getSkin_indices(int first, int count) const;
    /// Wall-clock seconds since the epoch.
    static long get_timestamp();
    /// A very long landscape screen: frame width / height is at least 2.0.
    static bool isIphoneX();
    /// The help screen was opened from the main menu.
    void setHelpEnter(bool entered) { help_entered_ = entered; }
    [[nodiscard]] bool isHelpEnter() const { return help_entered_; }

    // ---- records and the record-holder board ----
    /// Best length: modes 0/1 cached and written (no flush); mode 2 the running challenge level's key.
    void set_highscore(int mode, int value);
    [[nodiscard]] int get_highscore(int mode) const;
    /// Best kill count, as set_highscore.
    void set_kill_record(int mode, int value);
    [[nodiscard]] int get_kill_record(int mode) const;
    /// The player has passed the holder's score: the player holds the record for the rest of the day.
    void break_record(int mode, int score);
    /// The record of a mode was broken on the current local day.
    [[nodiscard]] bool valid_record(int mode) const;
    /// A new record holder's name (cells 200 to 234 of the name table of the language).
    std::string get_mvp_name(int mode);
    /// Refreshes the board: a new holder on a new local day, else the holders' scores creep upward.
    void update_mvp();

    // ---- names ----
    /// A rival name not handed out among the last 180 of this language (the text of a table cell).
    const char* get_a_name();
    /// The player's name, invented and stored on first use.
    std::string get_player_name();
    /// Every character the player's name may show, without inventing it: the stored name, or the
    /// characters the invented one is made of (no random draw, nothing stored).
    [[nodiscard]] std::string player_name_characters() const;
    /// The text of every name cell of the store's language: the rivals' names, and with `holders`
    /// the record holders' too.
    [[nodiscard]] std::string name_table_text(bool holders) const;
    /// Names handed out since the list of a language was last emptied (1 Chinese, else English).
    [[nodiscard]] const std::vector<const char*>& used_names(int language) const;

    // ---- coins, skins, rewards, rating ----
    /// Skins 3 and below are always owned; others by their key "if_snake_%d_owend" (%d = s + 1).
    static bool own_snake(int s);
    /// Marks a skin owned and flushes (the caller deducts the price).
    void buy_a_kind_of_snake(int s);
    /// The skins owned, 1 to 70 in order, as own_snake gives them: read from the store once (by
    /// LoadingData, or on first use before it) and kept up to date by buy_a_kind_of_snake, so that a
    /// match start does not read the store once per skin.
    [[nodiscard]] const std::vector<int>& owned_skins();
    /// Pays out a finished rewarded video: revives the player when the revive dialog is up, else adds
    /// the coins of the reward kind (0 to 7) and updates the skin screen's coin label.
    void get_reward(int kind);
    /// Submits a new personal best of the current mode to the leaderboard and stores it.
    void submitScore(int score);
    /// The "rateClicked" flag (default false).
    static bool isRateClicked();
    /// Stores "rateClicked" = true and flushes.
    static void writeRateClicked();
    /// The rating page was opened: notes the start time.
    void rate_start();
    /// The app came back from the rating page (nothing is granted).
    void rate_over();
    [[nodiscard]] bool is_rate_started() const { return rate_started_; }
    [[nodiscard]] long get_rate_start_time() const { return rate_start_time_; }

    /// Coins paid per reward kind.
    static constexpr int kRewardCoins[8] = {3, 50, 500, 900, 5000, 12000, 25000, 65000};

  private:
    GameDataManager();
    ~GameDataManager() override;
    void loadSpriteSheets();
    void computeSizeFactors();
    void readStoredValues();
    void refreshRecordLabels(int mode);

    int language_ = 0;
    bool music_on_ = true;
    bool sound_on_ = true;
    int coin_num_ = 0;
    bool use_left_hand_ = true;
    int get_coin_times_ = 0;
    bool name_setted_ = false;
    std::string setted_name_;
    bool first_time_ = true;
    int max_level_ = 1;
    float snake_node_scale_ = 1.f;
    float snake_node_height_ = 0.f;
    float food_scale_ = 1.f;
    float food_height_ = 0.f;
    int game_mode_ = 0;
    int current_page_ = 0;
    float force_ = 0.f;
    int dead_time_ = 0;
    int complete_time_ = 0;
    int the_one_in_battle_ = 0;
    bool is_living_ = false;
    long last_admob_time_ = -1;
    bool can_show_menu_interstitial_ = true;
    int highscore_[2] = {0, 0};
    int kill_record_[2] = {0, 0};
    std::vector<const char*> used_names_zh_;
    std::vector<const char*> used_names_en_;
    std::optional<std::vector<int>> owned_skins_;  // empty: not read since the last LoadingData
    std::unordered_map<uint32_t, eng::RefPtr<eng::SpriteFrame>> frames_by_key_;
    bool rate_started_ = false;
    long rate_start_time_ = 0;
    bool help_entered_ = false;
};
