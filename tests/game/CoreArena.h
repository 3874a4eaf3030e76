#pragma once
// What the tests of the arena's core share: images that all exist, and the food groups of a match.
#include <string>
#include <vector>

#include "arena/ArenaCore.h"

/// Every image exists and is 40 x 40.
class AllArt : public arena::ArtFacts {
  public:
    bool frame(const std::string&, eng::Size& size) override {
        size = {40.f, 40.f};
        return true;
    }
    bool skin_atlas(int) override { return true; }
};

/// The food kinds of a time or infinite match: the pieces of skins 1 to 70.
inline std::vector<int> skin_food_kinds() {
    std::vector<int> kinds;
    for (int k = 1; k <= arena::kLastSkinKind; ++k) kinds.push_back(k);
    return kinds;
}
