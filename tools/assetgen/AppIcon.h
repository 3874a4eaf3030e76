#pragma once
// The program's icon: the picture of app/quorla.svg (the title "COIL CARNIVAL" on the loading screen's
// sky, a striped snake and a star), drawn as a bitmap for the window and the icon theme.
#include "Canvas.h"

namespace assetgen {

/// The file the desktop program loads for its window icon, and the size it is drawn at (pixels).
inline constexpr const char* kAppIconName = "app_icon.png";
inline constexpr int kAppIconSize = 256;

/// The icon at size x size pixels (the picture's 256-unit square scaled to fit).
Image drawAppIcon(int size);

}  // namespace assetgen
