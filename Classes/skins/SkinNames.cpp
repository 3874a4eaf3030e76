/*
 * Fills two fixed-width name tables from included lists and looks a name up, skin 1 being row 0.
 */
#include "skins/SkinNames.h"

namespace skin_names {

const char kChinese[kCount][kCellBytes] = {
#include "skin_names_zh.inc"
};

const char kEnglish[kCount][kCellBytes] = {
#include "skin_names_en.inc"
};

const char* of(int skin, int language) {
    if (skin < 1 || skin > kCount) return "";
    return language == 1 ? kChinese[skin - 1] : kEnglish[skin - 1];
}

}  // namespace skin_names
