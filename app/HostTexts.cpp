/*
 * Keeps the overlay texts as two constant tables and picks one at each call by the current
 * language.
 */
#include "app/HostTexts.h"

#include "engine/core/Services.h"
#include "shell/GameName.h"

namespace app {

namespace {

// Entries match the fields of HostTexts by position, so a new field needs its text at the same
// place in both tables.
constexpr HostTexts kEnglish{
    kGameNameTitle,
    {"Time mode: best lengths", "Infinite mode: best lengths", "Challenge mode: best lengths"},
    "RANK",
    "NAME",
    "SCORE",
    "DATE",
    "No scores yet",
    "tap, Escape or B to close",
    "Your bonus arrives in",
    "Escape or B skips it (no reward)",
    "interstitial — tap to close",
    "banner",
};

constexpr HostTexts kChinese{
    kGameNameZh,
    {"限时模式 · 最佳长度", "无尽模式 · 最佳长度", "闯关模式 · 最佳长度"},
    "名次",
    "昵称",
    "分数",
    "日期",
    "暂无成绩",
    "点击、按 Esc 或 B 关闭",
    "奖励即将到账",
    "按 Esc 或 B 跳过（无奖励）",
    "广告 — 点击关闭",
    "横幅广告",
};

}  // namespace

const HostTexts& hostTexts() {
    // A language other than Chinese gets the English table.
    return eng::Services::language() == eng::Language::Chinese ? kChinese : kEnglish;
}

}  // namespace app
