// The HUD's score box: its two words sit inside the border, clear of it.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "engine/render/Image.h"

using namespace assettest;

TEST(ScorePanel, WordsStayClearOfTheBorderInBothLanguages) {
    // Along the straight run of the top and bottom edges (between the rounded corners), the margin
    // rows, the border and the first rows inside it hold nothing but box: every pixel of such a row
    // is alike. A word that touches or crosses the border breaks that.
    constexpr int kCorner = 16, kBand = 6;
    for (const char* name : {"gs_score.png", "gs_score_en.png"}) {
        SCOPED_TRACE(name);
        eng::Image img;
        ASSERT_TRUE(img.initWithImageFile((kAssets / name).string()));
        const int w = img.getWidth(), h = img.getHeight();
        ASSERT_EQ(h, 64);
        ASSERT_GT(w, 2 * kCorner);
        const auto& px = img.getData();
        auto at = [&](int x, int y, int c) {
            return static_cast<int>(px[eng::rgbaOffset(x, y, w) + static_cast<size_t>(c)]);
        };
        bool inked = false;
        for (int y = 0; y < h; ++y) {
            const bool edge = y < kBand || y >= h - kBand;
            bool alike = true;
            for (int x = kCorner + 1; x < w - kCorner; ++x)
                for (int c = 0; c < 4; ++c)
                    if (std::abs(at(x, y, c) - at(kCorner, y, c)) > 2) alike = false;
            if (edge) {
                EXPECT_TRUE(alike) << "row " << y;
            } else if (!alike) {
                inked = true;
            }
        }
        EXPECT_TRUE(inked) << "no words drawn";  // the check above would pass on an empty box
    }
}
