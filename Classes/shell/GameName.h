#pragma once
// The game's name as a player sees it: the title drawn on the loading screen, the window title, the
// leaderboard's heading, the desktop entry. The command, the files and the folders keep the short
// name quorla.

/// The game's name in English, as a title is written ("Coil Carnival").
inline constexpr const char* kGameName = "Coil Carnival";
/// The English name as the title art spells it, in capitals (headings drawn in the title font).
inline constexpr const char* kGameNameTitle = "COIL CARNIVAL";
/// The game's name in Chinese.
inline constexpr const char* kGameNameZh = "蛇蛇嘉年华";

/// The game's name in the player's language.
[[nodiscard]] inline constexpr const char* game_name(bool chinese) {
    return chinese ? kGameNameZh : kGameName;
}
