#pragma once
// What the desktop host's overlays say, in each language of the game: one table per language, in
// app/HostTexts.cpp. The game's TrueType font draws every character of both.
namespace app {

/// Number of game modes the host knows (0 time, 1 infinite, 2 challenge).
inline constexpr int kHostModes = 3;

struct HostTexts {
    const char* displayName;            ///< the leaderboard's heading
    const char* boardMode[kHostModes];  ///< the line under it, per mode
    const char* rankColumn;             ///< column headings of the leaderboard
    const char* nameColumn;
    const char* scoreColumn;
    const char* dateColumn;
    const char* noScores;      ///< an empty board
    const char* boardHint;     ///< under the board: how to close it
    const char* bonusLead;     ///< above the bonus screen's countdown
    const char* bonusHint;     ///< under its skip button
    const char* interstitial;  ///< the interstitial's stand-in (--show-ads)
    const char* banner;        ///< the banner's stand-in (--show-ads)
};

/// The texts of the language the game shows now (eng::Services::language()).
[[nodiscard]] const HostTexts& hostTexts();

}  // namespace app
