#pragma once
// The names of the 70 skins, one table per language, indexed by skin number - 1. Each name is UTF-8,
// zero-padded inside a 16-byte cell. The skin list and the purchase dialog show them; the texts are
// those of assets/skin_names.txt, from which the asset generator draws the skins too.
#include <cstddef>

namespace skin_names {

/// Number of skins (skin numbers 1 to kCount).
inline constexpr int kCount = 70;
/// Bytes per cell, the terminating zero included.
inline constexpr size_t kCellBytes = 16;

/// Chinese names.
extern const char kChinese[kCount][kCellBytes];
/// English names.
extern const char kEnglish[kCount][kCellBytes];

/// The name of a skin in a language (1 Chinese, else English); "" for a number outside 1 to 70.
[[nodiscard]] const char* of(int skin, int language);

}  // namespace skin_names
