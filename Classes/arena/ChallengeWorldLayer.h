#pragma once
// The arena of a challenge level: the ordinary arena with fruit. Six fruit kinds (apple, banana,
// grape, orange, pear, strawberry: food kinds 71 to 76) lie about and are topped up every second; a
// fruit is worth 5 length points to whoever eats it, and the fruit the player eats is counted per
// kind. Those counts, with the player's length and kills, are the level's progress, which the
// challenge match layer compares with the level's goals. The arena itself never ends a level.
//
// The fruit groups themselves are made by the base arena in challenge mode (getFoodReady), as is the
// smaller roster of that mode.
#include <array>

#include "arena/WorldLayer.h"
#include "data/LevelDataManager.h"

class ChallengeWorldLayer : public WorldLayer {
  public:
    static constexpr int kFruitKinds = LevelDataManager::kFruitKinds;
    /// Food kind of fruit index 0 (the apple); index i is kind kFirstFruitKind + i.
    static constexpr int kFirstFruitKind = 71;
    /// A top-up gives a kind that ran out this many fruits...
    static constexpr int kRefill = 10;
    /// ... and a kind with fewer than kRefill left this many more.
    static constexpr int kTopUp = 5;

    ChallengeWorldLayer() = default;
    /// A new challenge arena, or null when the layer cannot be made.
    static eng::RefPtr<ChallengeWorldLayer> create();

    /// The base arena's entry; on the first one the fruit comes too (add_fruits at once, then every
    /// 1 s with the step).
    void onEnter() override;
    /// Tops up the fruit: every kind with fewer than 10 in the arena gets 10 when none is left, else 5.
    void add_fruits();
    /// One fruit of index i (0..5) anywhere but the outer 2% of the arena, in the group of food kind
    /// 71 + i. False when none was made (no such group, or its image is missing).
    bool add_a_fruit(int i);

    [[nodiscard]] const char* getDescription() const override { return "ChallengeWorldLayer"; }

    // ---- fields ----
    /// Fruits of each kind now in the arena, index i for food kind 71 + i.
    std::array<int, kFruitKinds> fruits_present{};
    /// The level's progress by goal slot (see LevelDataManager::Goals): slots 0 to 5 count the fruit
    /// the player's snake ate, kind by kind; the match layer writes the length (6) and kills (7).
    /// Nothing resets it during a level, so a revived snake keeps its fruit.
    LevelDataManager::Goals progress{};

  protected:
    /// The base arena's counters, and the fruit present and eaten.
    void sync_counters() override;
    /// The base arena's counters, and the fruit present and eaten, into the core.
    void push_counters() override;

  private:
    bool fruit_started_ = false;
};
