#pragma once
// The 70 snake skins: which frames each skin's sheet holds, their pixel sizes, and their drawing.
#include <string>
#include <vector>

#include "Atlas.h"

namespace assetgen {

inline constexpr int kSkinCount = 70;

/// Theme name of a skin in both languages (at most 15 bytes of UTF-8 each).
struct SkinName {
    const char* zh;
    const char* en;
};
SkinName skinName(int skin);
/// Reads the names (assets/skin_names.txt). Throws naming the file and line of a fault.
void loadSkinNames(const std::string& path);

/// Frame digits of a skin's sheet: 1 (head) and its body images, e.g. {1, 2} or {1, 2, 3, 4}.
std::vector<int> skinFrameDigits(int skin);

/// Frame name of a skin's image: "%02d%d.png".
std::string skinFrameName(int skin, int digit);

/// The frame shown by segment `index` of a snake of `count` segments, as the arena settles it
/// (creation rule plus the tail fix-ups of the long-tailed skins). Used by the contact sheet.
int skinSegmentDigit(int skin, int index, int count);

/// How the game places a skin's images: head anchor and scale factors (relative to the base segment
/// scale). Used by the contact sheet to lay snakes out as the arena does.
struct SkinTuning {
    double headAx = 0.5, headAy = 0.5;
    double headFactor = 1, bodyFactor = 1;
};
SkinTuning skinTuning(int skin);

/// Pixel width of the skin's body frames (the game scales every skin to the same shown width).
int skinBodyPx(int skin);

/// Draws one frame of a skin.
Image drawSkinFrame(int skin, int digit);

/// All frames of a skin's sheet.
std::vector<Frame> skinFrames(int skin);

/// The head used as the kill icon in the goal list ("snake_head.png").
Image drawKillIcon();

}  // namespace assetgen
