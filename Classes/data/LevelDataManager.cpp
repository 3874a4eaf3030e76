#include "data/LevelDataManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

constexpr int kTiers = 20;

// Base amounts by tier (tier 1 first): A fruits of a one-kind level; B and C the per-kind fruits of
// the other fruit levels and, over A, the factors that scale their length and kill goals; D kills.
constexpr int kA[kTiers] = {10,  20,  30,  40,  50,  70,  90,  110, 130, 150,
                            180, 210, 240, 270, 300, 340, 380, 420, 460, 500};
constexpr int kB[kTiers] = {9,   18,  27,  36,  45,  60,  80,  100, 120, 140,
                            160, 190, 220, 250, 280, 310, 350, 390, 430, 470};
constexpr int kC[kTiers] = {8,   16,  24,  32,  40,  50,  70,  90,  110, 130,
                            150, 180, 210, 240, 270, 300, 340, 380, 420, 460};
constexpr int kD[kTiers] = {2,   5,   10,  25,  50,  80,  120, 160, 200, 250,
                            300, 350, 400, 450, 500, 600, 700, 800, 900, 1000};

/// A fruit kind 0..5, one draw.
int draw_fruit_kind() {
    return static_cast<int>(6.f * eng::Random::uniform());
}

}  // namespace

eng::RefPtr<LevelDataManager> LevelDataManager::create(int level) {
    return eng::makeInit<LevelDataManager>(level);
}

bool LevelDataManager::init(int n) {
    if (!eng::Node::init()) return false;
    if (n < 1) {
        eng::log("level can not be < 0~~~!!!");
        return false;
    }
    if (n > kLastLevel) {
        eng::log("level %d does not exist: the levels end at %d", n, kLastLevel);
        return false;
    }

    // Levels 1 to 10 are tier 1, 11 to 20 tier 2: a level ending in 0 closes the tier before it.
    const int d = n % 10;
    const int t = n / 10 + 1 - (d == 0 ? 1 : 0);
    const int a = kA[t - 1];
    const int b = kB[t - 1];
    const int c = kC[t - 1];
    const int k = kD[t - 1];
    const double td = t;
    const int T = static_cast<int>(std::floor((0.1088 * td * td + 0.4041 * td - 0.2179) * 60.0)) + 75;
    const int L = 300 * (t * t - t + 1);
    time_limit = T;

    // What the last digit asks for: length and kill goals, how many fruit kinds at how many each,
    // and how much longer than T the level lasts.
    int fruit_kinds = 0;
    int per_kind = 0;
    double factor = 1.0;
    switch (d) {
        case 1:
            goals[kLengthSlot] = L;
            break;
        case 2:
            fruit_kinds = 1;
            per_kind = a;
            break;
        case 3:
            goals[kKillsSlot] = k;
            break;
        case 4:
            goals[kLengthSlot] = L * b / a;
            fruit_kinds = 1;
            per_kind = b;
            break;
        case 5:
            fruit_kinds = 2;
            per_kind = b;
            factor = 1.1;
            break;
        case 6:
            goals[kLengthSlot] = L * b / a;
            goals[kKillsSlot] = k * b / a;
            break;
        case 7:
            goals[kKillsSlot] = k * b / a;
            fruit_kinds = 1;
            per_kind = b;
            factor = 1.15;
            break;
        case 8:
            fruit_kinds = 3;
            per_kind = c;
            factor = 1.2;
            break;
        case 9:
            goals[kLengthSlot] = L * c / a;
            goals[kKillsSlot] = k * c / a;
            fruit_kinds = 1;
            per_kind = c;
            factor = 1.15;
            break;
        default:  // 0
            goals[kKillsSlot] = k * c / a;
            fruit_kinds = 2;
            per_kind = c;
            factor = 1.25;
            break;
    }

    // Each kind is drawn again until it differs from every kind drawn before it.
    int drawn[3] = {-1, -1, -1};
    auto taken = [&drawn](int kind, int before) {
        for (int e = 0; e < before; ++e)
            if (drawn[e] == kind) return true;
        return false;
    };
    for (int f = 0; f < fruit_kinds; ++f) {
        int kind = draw_fruit_kind();
        while (taken(kind, f)) kind = draw_fruit_kind();
        drawn[f] = kind;
        goals[static_cast<size_t>(kind)] = per_kind;
    }
    if (factor != 1.0) time_limit = static_cast<int>(static_cast<double>(T) * factor);

    eng::logDebug("lvel data ------ , levl is %d", n);
    for (int i = 0; i < kSlots; ++i) eng::logDebug("%d -- %d", i, goals[static_cast<size_t>(i)]);
    eng::logDebug("lvel data ------");
    return true;
}
