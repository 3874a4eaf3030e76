#include "engine/core/PointerTable.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

using eng::PointerTable;

// The table against std::unordered_map over long random runs of sets, erases and lookups, with keys
// drawn from a small pool so that runs of neighbouring slots form, wrap around the end of the array
// and are cut by erases in their middle (where a wrong backward shift loses or duplicates entries).
TEST(PointerTable, AgreesWithAMapThroughRandomSetsAndErases) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        std::vector<int> pool(40 + seed * 10);
        PointerTable<int> table;
        std::unordered_map<const void*, int> model;
        for (int step = 0; step < 20000; ++step) {
            const void* key = &pool[rng() % pool.size()];
            switch (rng() % 3) {
                case 0: {
                    const int v = static_cast<int>(rng() % 1000);
                    table.set(key, v);
                    model[key] = v;
                    break;
                }
                case 1:
                    ASSERT_EQ(table.erase(key), model.erase(key) == 1) << "seed " << seed << " step " << step;
                    break;
                default: {
                    const int* v = table.find(key);
                    auto it = model.find(key);
                    ASSERT_EQ(v != nullptr, it != model.end()) << "seed " << seed << " step " << step;
                    if (v) {
                        ASSERT_EQ(*v, it->second);
                    }
                }
            }
            ASSERT_EQ(table.size(), model.size());
        }
        for (const int& k : pool) {
            auto it = model.find(&k);
            const int* v = table.find(&k);
            ASSERT_EQ(v != nullptr, it != model.end());
            if (v) {
                EXPECT_EQ(*v, it->second);
            }
        }
    }
}

TEST(PointerTable, NullKeysAreNeverStoredAndClearEmptiesIt) {
    PointerTable<bool> table;
    table.set(nullptr, true);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(table.erase(nullptr));
    int a = 0, b = 0;
    table.set(&a, true);
    table.set(&b, false);
    ASSERT_NE(table.find(&b), nullptr);
    EXPECT_FALSE(*table.find(&b));
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(&a), nullptr);
    table.set(&a, true);  // usable again after clear
    EXPECT_TRUE(table.contains(&a));
}
