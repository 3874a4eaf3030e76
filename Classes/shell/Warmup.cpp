#include "shell/Warmup.h"

#include <chrono>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "arena/WorldLayer.h"
#include "data/GameDataManager.h"
#include "dialogs/CoinDialog.h"
#include "engine/core/FileUtils.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureCache.h"
#include "match/ScoreLayer.h"
#include "menus/NameLayer.h"
#include "skins/SkinDialog.h"
#include "skins/SkinSample.h"
#include "skins/SkinScene.h"

namespace warmup {

namespace {

bool present(const std::string& file) {
    return !eng::FileUtils::fullPathForFilename(file).empty();
}

// Images and bitmap fonts of the screens after the loading screen, by screen. A name that ends in
// "_" is a text image: the language's own (text_image) is the one read.
const char* const kFiles[] = {
    // main menu, help, quit
    "mms_bg.png", "mms_set.png", "mms_theme.png", "mms_rank.png", "mms_help.png", "time_mode_",
    "infinite_mode_", "challenge_mode_", "help_bg.png", "help_tips_", "set_close.png", "quit_yes.png",
    "quit_no.png", "quit_bg_",
    // settings
    "set_bg.png", "set_sound_on.png", "set_sound_off.png", "set_music_on.png", "set_music_off.png",
    "set_hand1.png", "set_hand2.png", "ct1.png", "ct2.png", "set_name_bg.png", "set_name_bg2.png",
    "set_name_bg3.png", "fzcuyuan.fnt",
    // stage select
    "skin_back.png", "ss_empty.png", "ss_full.png", "ss_left.png", "ss_right.png", "fzcy_stage.fnt",
    // skin screen and its dialogs
    "skin_bg.png", "skin_add.png", "pro_bg.png", "skin_buy_btn.png", "revive_dialog_bg.png",
    "coin_dialog_get_btn_", "coin_dialog_close_btn_", "rate_bg_", "rate_button_",
    // the match: arena, controls, score panel and board
    "gs_bg.png", "gs_bg_mask.png", "yg1.png", "yg2.png", "rush.png", "fzcy_length.fnt", "gs_score_",
    "gs_rank_", "gs_target_",
    // pause, leave, revive, game over, level complete
    "gs_pause_title_", "gs_pause_resume_", "gs_pause_leave_", "gs_leave_ask_", "revive_length_",
    "revive_before_watch_", "revive_after_watch_", "fzdh_revive02.fnt", "fzdh_revive03.fnt",
    "fzdh_chal_revive.fnt", "gs_dialog_bg.png", "gs_go_", "gs_to_", "gs_resume_", "gs_menu_", "gs_cd_retry_",
    "gs_cd_menu_", "gs_cd_next_", "gs_cd_title_", "fzcy_god_word.fnt", "fzcy_god_num_blue.fnt",
    "fzcy_god_num_red.fnt", "fzcy_god_num_yellow.fnt"};

}  // namespace

namespace {

// The steps not run yet, in the order they run. A step that queues more (a screen's warm-up queues
// its glyphs) has them run next, before the steps after it, so the glyphs go into the atlases in the
// same order however the steps are spread over ticks.
std::deque<std::function<void()>>& pending() {
    static std::deque<std::function<void()>> steps;
    return steps;
}
std::vector<std::function<void()>>* g_queued_by_step = nullptr;  // set while a step runs

void queue(std::function<void()> step) {
    if (g_queued_by_step) {
        g_queued_by_step->push_back(std::move(step));
    } else {
        pending().push_back(std::move(step));
    }
}

// Characters rasterised by one step: a step stays well under a tick's share of time.
constexpr size_t kGlyphsPerStep = 24;

}  // namespace

void glyphs(const std::string& font, float size, std::string_view utf8) {
    if (!present(font)) return;
    std::u32string cps = U" ";  // labels are laid out with blanks before their text comes
    (void)eng::text::decodeUtf8(utf8, cps);
    for (size_t at = 0; at < cps.size(); at += kGlyphsPerStep) {
        queue([font, size, part = cps.substr(at, kGlyphsPerStep)] {
            eng::RefPtr<eng::FontAtlas> atlas = eng::FontAtlas::get(font, size);
            if (!atlas) return;                                  // logged: not a font, or a size out of range
            for (char32_t cp : part) (void)atlas->hasGlyph(cp);  // rasterises what it has, logs nothing
        });
    }
}

void bitmap_font(const std::string& fnt) {
    queue([fnt] {
        if (present(fnt)) (void)eng::BMFontConfiguration::create(fnt);
    });
}

void image(const std::string& file) {
    queue([file] {
        if (present(file)) (void)eng::TextureCache::getInstance()->addImage(file);
    });
}

void queue_screens() {
    pending().clear();
    queue([] {
        GameDataManager* data = GameDataManager::getInstance();
        for (const char* entry : kFiles) {
            std::string file = entry;
            if (file.back() == '_') {
                file.pop_back();
                file = data->text_image(file);
            }
            if (file.ends_with(".fnt")) {
                bitmap_font(file);
            } else {
                image(file);
            }
        }
        image(data->is_chinese() ? "mms_title.png" : "mms_title_en_android.png");
    });
    // Each after the images: some take their sizes from them.
    queue(WorldLayer::warm_up);
    queue(ScoreLayer::warm_up);
    queue(SkinScene::warm_up);
    queue(SkinSample::warm_up);
    queue(NameLayer::warm_up);
    queue(SkinDialog::warm_up);
    queue(CoinDialog::warm_up);
}

bool run_queued(double budget_ms) {
    const auto began = std::chrono::steady_clock::now();
    std::deque<std::function<void()>>& steps = pending();
    while (!steps.empty()) {
        std::function<void()> step = std::move(steps.front());
        steps.pop_front();
        std::vector<std::function<void()>> queued;
        g_queued_by_step = &queued;
        step();
        g_queued_by_step = nullptr;
        steps.insert(steps.begin(), std::make_move_iterator(queued.begin()),
                     std::make_move_iterator(queued.end()));
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() >=
            budget_ms)
            break;
    }
    return steps.empty();
}

bool queued() {
    return !pending().empty();
}

void warm_up_screens() {
    queue_screens();
    (void)run_queued(std::numeric_limits<double>::infinity());
}

}  // namespace warmup
