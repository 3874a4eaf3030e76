// Every name in the shared manifest resolves to a generated file or to a frame of the sheet it
// names, and the files are what their names say.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"

using namespace assettest;

namespace {

// Checks the shared manifest against the files under kAssets. Most tests call readManifest()
// afresh and keep nothing for the next, so they can run in any order. In an Entries, byKind groups
// file names by kind, sheets maps a sheet list to its image, and frames maps a frame name to the
// list that holds it. The suffix of a name, found with endsWith, decides which format check or
// language rule applies to it.
bool endsWith(const std::string& s, const std::string& tail) {
    // The size test must come first: the subtraction is unsigned, so for a string shorter than the
    // tail it would wrap to a huge position and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(Manifest, IsWellFormedAndCoversEveryKind) {
    // Not const, because operator[] below adds an empty set for a kind that is absent; a missing
    // kind then reads as empty instead of throwing.
    Entries e = readManifest();
    // The streamed begin() is evaluated only when the check fails, that is when the set has an
    // element to show.
    EXPECT_TRUE(e.byKind["malformed"].empty()) << *e.byKind["malformed"].begin();
    for (const char* kind : {"image", "font", "ttf", "sound", "list"})
        EXPECT_FALSE(e.byKind[kind].empty()) << kind;
    // 79 in all. The 70 are the skins' own sheets, s1.plist to s70.plist, so a new skin changes
    // this sum and the loop in SnakeFramesFollowTheFrameTables.
    EXPECT_EQ(e.sheets.size(), 70u + 6u + 3u);
    for (const auto& [frame, sheet] : e.frames)
        EXPECT_TRUE(e.sheets.count(sheet)) << frame << " names " << sheet;
}

TEST(Manifest, EveryFileExistsAndHasItsFormat) {
    const Entries e = readManifest();
    for (const auto& [kind, names] : e.byKind) {
        for (const auto& name : names) {
            const fs::path p = kAssets / name;
            // An ASSERT leaves the whole test, so the first missing file ends the run and later
            // names go unchecked.
            ASSERT_TRUE(fs::is_regular_file(p)) << name;
            // Sixteen bytes reach past the furthest mark read below, "WAVE" at bytes 8 to 11.
            const std::string head = readFile(p).substr(0, 16);
            if (endsWith(name, ".png")) {
                int w = 0, h = 0;
                EXPECT_TRUE(pngSize(p, w, h) && w > 0 && h > 0) << name;
            } else if (endsWith(name, ".mp3")) {
                const bool id3 = head.compare(0, 3, "ID3") == 0;
                // A stream without an ID3 tag starts with a frame header, whose first eleven bits
                // are set: 0xff, then the top three bits of the next byte, as in 0xfb & 0xe0 ==
                // 0xe0. The casts matter where char is signed, as 0xff would otherwise compare as
                // -1.
                const bool sync = head.size() > 1 && static_cast<unsigned char>(head[0]) == 0xff &&
                                  (static_cast<unsigned char>(head[1]) & 0xe0) == 0xe0;
                EXPECT_TRUE(id3 || sync) << name << " is not an MP3 stream";
            } else if (endsWith(name, ".wav")) {
                EXPECT_EQ(head.substr(0, 4), "RIFF") << name;
                // Bytes 4 to 7 hold a length that differs from file to file, so they are not
                // compared.
                EXPECT_EQ(head.substr(8, 4), "WAVE") << name;
            } else if (endsWith(name, ".fnt")) {
                EXPECT_EQ(head.substr(0, 5), "info ") << name;
            } else if (endsWith(name, ".ttf")) {
                // The length is given because the literal starts with a zero byte; without it the
                // string would be empty.
                EXPECT_EQ(head.substr(0, 4), std::string("\0\1\0\0", 4)) << name << " is not a TrueType font";
            } else if (endsWith(name, ".plist")) {
                // The whole file is searched, since an XML declaration and a doctype may stand
                // before the tag.
                EXPECT_NE(readFile(p).find("<plist"), std::string::npos) << name;
            } else {
                // A manifest name with a new suffix fails here until it gets a branch of its own.
                ADD_FAILURE() << "unexpected file kind: " << name;
            }
        }
    }
    for (const auto& [list, image] : e.sheets) {
        EXPECT_TRUE(fs::is_regular_file(kAssets / list)) << list;
        EXPECT_TRUE(fs::is_regular_file(kAssets / image)) << image;
    }
}

TEST(Manifest, TextImagesHaveTheirEnglishTwin) {
    Entries e = readManifest();
    std::set<std::string> names = e.byKind["image"];
    // A text image may be a file of its own or a frame in a sheet, so both kinds of name count as
    // present.
    for (const auto& [frame, sheet] : e.frames) names.insert(frame);
    for (const auto& n : names) {
        if (endsWith(n, "_en.png")) {
            // "_en.png" is 7 characters long: "gs_go_en.png" is cut to "gs_go" and looked up as
            // "gs_go.png".
            EXPECT_TRUE(names.count(n.substr(0, n.size() - 7) + ".png")) << n << " has no original";
        }
    }
    // The images that carry text.
    for (const char* base : {"challenge_mode",
                             "coin_dialog_close_btn",
                             "coin_dialog_get_btn",
                             "gs_cd_menu",
                             "gs_cd_next",
                             "gs_cd_retry",
                             "gs_cd_title",
                             "gs_go",
                             "gs_menu",
                             "gs_rank",
                             "gs_resume",
                             "gs_score",
                             "gs_target",
                             "gs_to",
                             "help_tips",
                             "infinite_mode",
                             "loading",
                             "quit_bg",
                             "rate_bg",
                             "rate_button",
                             "revive_after_watch",
                             "revive_before_watch",
                             "revive_length",
                             "time_mode",
                             "skin_apr",
                             "skin_own",
                             "mms_title"}) {
        EXPECT_TRUE(names.count(std::string(base) + ".png")) << base;
        EXPECT_TRUE(names.count(std::string(base) + "_en.png")) << base;
    }
    // This name does not end in "_en.png", so the loop above passes over it and it needs its own
    // check.
    EXPECT_TRUE(names.count("mms_title_en_android.png"));
}

// Sizes the game's layout depends on.
TEST(Manifest, ImagesHaveTheSizesTheScreensNeed) {
    // Bounds are inclusive, and equal minimum and maximum pin a size. For pro_bg.png the least
    // width 295 is 75 + 220, the right edge of the part the coin bar uses.
    struct Want {
        const char* name;
        int minW, minH, maxW, maxH;
    };
    const Want wants[] = {
        {"ss_empty.png", 14, 14, 14, 14},  // page dots are shown as 14 x 14 images
        {"ss_full.png", 14, 14, 14, 14},
        {"pro_bg.png", 295, 41, 4096, 41},      // the coin bar is its part (75, 0, 220, 41)
        {"gs_bg.png", 1136, 640, 1136, 640},    // one arena tile spans one screen
        {"mms_bg.png", 1136, 640, 4096, 4096},  // shown unscaled: must cover the design screen
        {"ls_bg.png", 1136, 640, 4096, 4096},
    };
    for (const auto& w : wants) {
        int iw = 0, ih = 0;
        ASSERT_TRUE(pngSize(kAssets / w.name, iw, ih)) << w.name;
        EXPECT_TRUE(iw >= w.minW && iw <= w.maxW && ih >= w.minH && ih <= w.maxH)
            << w.name << " is " << iw << "x" << ih;
    }
    // Both languages of one text image have the same size, so that one layout fits both.
    for (const char* base :
         {"gs_go", "gs_resume", "time_mode", "revive_before_watch", "rate_bg", "quit_bg"}) {
        int w1, h1, w2, h2;
        ASSERT_TRUE(pngSize(kAssets / (std::string(base) + ".png"), w1, h1));
        ASSERT_TRUE(pngSize(kAssets / (std::string(base) + "_en.png"), w2, h2));
        EXPECT_EQ(w1, w2) << base;
        EXPECT_EQ(h1, h2) << base;
    }
}

TEST(Manifest, SnakeFramesFollowTheFrameTables) {
    const Entries e = readManifest();
    // True only if the frame exists and belongs to that skin's own sheet. The skin is padded to
    // two digits in the frame name but not in the sheet name: has(1, 2) looks for "012.png" in
    // "s1.plist".
    auto has = [&](int skin, int digit) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d%d.png", skin, digit);
        const auto it = e.frames.find(name);
        return it != e.frames.end() && it->second == "s" + std::to_string(skin) + ".plist";
    };
    for (int s = 1; s <= 70; ++s) {
        EXPECT_TRUE(has(s, 1)) << "head of skin " << s;
        EXPECT_TRUE(has(s, 2)) << "body of skin " << s;
    }
    // The extra body images the segment and food tables ask for.
    for (int s : {36, 37}) {
        EXPECT_TRUE(has(s, 3) && has(s, 4)) << s;
    }
    for (int s : {38, 40, 42, 44, 45, 47, 48, 51, 52, 54, 56, 57, 61}) EXPECT_TRUE(has(s, 3)) << s;
    for (int d = 2; d <= 8; ++d) EXPECT_TRUE(has(41, d)) << d;
    EXPECT_TRUE(has(37, 3));  // "373.png", the body image the tail fix-up switches to
    // An ordinary skin has no third image, which also shows that has() can say no.
    EXPECT_FALSE(has(1, 3));
}
