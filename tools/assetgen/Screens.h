#pragma once
// Every image of the menus, dialogs and match overlays, and the frames of the three UI sheets.
#include <functional>
#include <string>
#include <vector>

#include "Atlas.h"

namespace assetgen {

/// The game's title in both languages.
inline constexpr const char* kTitleZh = "蛇蛇嘉年华";
inline constexpr const char* kTitleEn = "COIL CARNIVAL";

struct ImageJob {
    std::string name;
    std::function<Image()> draw;
};

/// Every image file the game loads by name (not sprite-sheet frames), Chinese and English twins.
std::vector<ImageJob> screenImages();

/// Frames of the UI sheets: "challenge", "skin_scene" and "shop_layer".
std::vector<Frame> challengeFrames();
std::vector<Frame> skinSceneFrames();
std::vector<Frame> shopLayerFrames();

/// The six fruits: "apple.png" … "strawberry.png", in food-kind order.
std::vector<std::string> fruitNames();
Image drawFruit(int index);

}  // namespace assetgen
