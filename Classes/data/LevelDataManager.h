#pragma once
// The rule behind the 200 challenge levels. No level is stored anywhere: a level started by number
// gets its goals and time limit from that number, and the fruit kinds it asks for are drawn at random
// (so a fresh start may ask for other kinds; the amounts and the time never change). The challenge
// match layer makes one, copies the goals and the time limit out of it and lets it go.
//
// Levels come in 20 tiers of ten (1-10, 11-20, ...); the last digit of the level number decides
// which goals it sets, the tier how large they are.
#include <array>

#include "engine/core/Node.h"

class LevelDataManager : public eng::Node {
  public:
    /// The goal slots of a level, and the progress that counts toward them: 0 to 5 fruits of kind
    /// apple, banana, grape, orange, pear, strawberry eaten by the player; 6 the player's length;
    /// 7 the player's kills. 0 in a slot means no goal there.
    using Goals = std::array<int, 8>;
    static constexpr int kSlots = 8;
    static constexpr int kFruitKinds = 6;  ///< slots 0 to 5
    static constexpr int kLengthSlot = 6;
    static constexpr int kKillsSlot = 7;
    /// Levels 1 to kLastLevel exist.
    static constexpr int kLastLevel = 200;

    LevelDataManager() = default;
    /// The goals and time limit of `level` (1..200), or null (logged) for a level that does not exist.
    static eng::RefPtr<LevelDataManager> create(int level);
    using eng::Node::init;
    /// Fills goals and time_limit for `level`, drawing the fruit kinds from the game's random source.
    /// False, with everything left 0, for a level below 1 or above 200.
    virtual bool init(int level);

    [[nodiscard]] const char* getDescription() const override { return "LevelDataManager"; }

    Goals goals{};       ///< the level's goals by slot
    int time_limit = 0;  ///< the level's countdown, in whole seconds
};
