#pragma once
// The built-in name tables: nicknames for Chinese devices, first names for all others. Cells 0 to
// 199 of each table are rival names, cells 200 to 234 are record-holder names; the last five cells
// of the English table are spare. Each name is zero-terminated inside its fixed-size cell, and a
// name is handed out as a pointer to its cell, so two names are the same exactly when they point to
// the same cell.
#include <cstddef>

namespace names {

/// Bytes per cell, the terminating zero included.
inline constexpr size_t kCellBytes = 28;
inline constexpr size_t kChineseCount = 235;
inline constexpr size_t kEnglishCount = 240;
/// Cells [0, kRivalCells) are rival names.
inline constexpr size_t kRivalCells = 200;
/// Cells [kHolderFirst, kHolderFirst + kHolderCells) are record-holder names.
inline constexpr size_t kHolderFirst = 200;
inline constexpr size_t kHolderCells = 35;

/// UTF-8 nicknames of 6 to 23 bytes.
extern const char kChinese[kChineseCount][kCellBytes];
/// ASCII first names of 3 to 11 letters.
extern const char kEnglish[kEnglishCount][kCellBytes];

/// Cell i of the table of a language (1 Chinese, else English); i must be below the table's size.
[[nodiscard]] const char* cell(int language, size_t i);

}  // namespace names
