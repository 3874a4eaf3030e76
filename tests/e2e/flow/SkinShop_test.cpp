// The skin screen reached from the main menu and played with the script tests/e2e/flow/skins.txt:
// each stop dumps the tree and checks what the screen shows and that the script's next tap lands on
// what the player means to press; after the run the saved data holds the purchase and the choice.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "Playthrough.h"
#include "TreeJson.h"
#include "engine/store/SettingsStore.h"

using nlohmann::json;

namespace {

const std::string kScript = std::string(QUORLA_E2E_DIR) + "/skins.txt";

using e2e::Placed;

// The skin cell of a skin, placed.
const Placed* cellOf(const std::vector<Placed>& nodes, int skin) {
    // The result points into `nodes`, so it is good only while that vector lives.
    for (const Placed& p : nodes)
        if (p.node->value("class", "") == "SkinSample" && p.node->value("skin", 0) == skin) return &p;
    return nullptr;
}

// The menu item with a tag inside the node with another tag.
const Placed* itemOf(const std::vector<Placed>& nodes, int parentTag, int tag) {
    for (const Placed& p : nodes) {
        if (p.node->value("tag", -1) != parentTag) continue;
        const json* item = e2e::findByTag(*p.node, tag);
        // findByTag gives the bare JSON node without its place. Both pointers lead into the same
        // dumped tree, so comparing addresses finds the placed entry of exactly that node, even if
        // its tag is used elsewhere. A null item matches nothing, and the next node with the
        // parent tag is tried.
        for (const Placed& q : nodes)
            if (q.node == item) return &q;
    }
    return nullptr;
}

class SkinShop : public ::testing::Test {
  protected:
    void SetUp() override {
        script = e2e::readFile(kScript);
        ASSERT_FALSE(script.empty());
        taps = e2e::tapsOf(script);
    }

    // Plays the script on a fresh data folder up to `tick`; returns the dumped tree.
    json stopAt(int tick) {
        // Every stop replays the script from its start in a new folder, so coins and purchases of
        // one stop can't leak into the next. `data` is left naming the latest folder, which the
        // saved settings are read from at the end.
        data = e2e::freshFolder();
        const std::string dump = data + "tree.json";
        e2e::Run r = e2e::playScript(data, kScript, tick, dump);
        // This has to be EXPECT, since gtest's ASSERT macros can't be used in a method that
        // returns a value.
        EXPECT_EQ(r.status, 0) << r.output;
        return e2e::loadJson(dump);
    }

    // A failed ASSERT leaves only this method, so the calling test carries on with its next stop.
    void expectTapOn(const Placed* target, int tick, const std::string& what) {
        ASSERT_NE(target, nullptr) << what << " is on the screen";
        ASSERT_TRUE(taps.count(tick)) << "the script has no tap at " << tick;
        const e2e::Tap t = taps[tick];
        EXPECT_TRUE(target->contains(t.x, t.y)) << "the tap at " << tick << " misses " << what;
    }

    std::string script, data;
    std::map<int, e2e::Tap> taps;
};

// The first four blocks stop 10 ticks before the tap they check (890 for 900, 1250 for 1260), so
// the tree shows what that tap will meet. The last one, at 1400, looks at the result of the buy
// tap at 1300. Coins go from 0 to 50 and back to 0.
TEST_F(SkinShop, FromTheMenuAFreeVideoPaysForASkinAndAnOwnedOneIsChosen) {
    {
        json t = stopAt(890);
        ASSERT_FALSE(e2e::childrenOf(t["scene"]).empty());
        EXPECT_EQ(e2e::childrenOf(t["scene"])[0].value("class", ""), "MainMenuScene");
        expectTapOn(itemOf(e2e::findAll(t), 2, 5), 900, "the main menu's skin button");
    }
    {
        json t = stopAt(990);
        const json* screen = e2e::findByTag(t["scene"], 1131);
        ASSERT_NE(screen, nullptr) << "the skin screen is the running scene's child 1131";
        EXPECT_EQ(screen->value("class", ""), "SkinScene");
        EXPECT_EQ(e2e::findByTag(*screen, 4)->value("text", ""), "0") << "no coins yet";
        expectTapOn(itemOf(e2e::findAll(t), 10, 13), 1000, "the plus button");
    }
    {
        json t = stopAt(1250);
        EXPECT_EQ(t["game"]["coins"], 50) << "the video has paid";
        const json* screen = e2e::findByTag(t["scene"], 1131);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(e2e::findByTag(*screen, 4)->value("text", ""), "50") << "on the coin label";
        const std::vector<Placed> nodes = e2e::findAll(t);
        const Placed* azure = cellOf(nodes, 4);
        ASSERT_NE(azure, nullptr);
        // The default is the opposite of what is expected, so a dump without the field fails
        // instead of passing unnoticed. The flags at the last stop are read the same way.
        EXPECT_FALSE(azure->node->value("owned", true));
        expectTapOn(azure, 1260, "the Azure cell");
    }
    {
        json t = stopAt(1290);
        const json* dialog = e2e::findByTag(t["scene"], 60);
        ASSERT_NE(dialog, nullptr) << "the purchase dialog is open";
        EXPECT_EQ(dialog->value("class", ""), "SkinDialog");
        EXPECT_EQ(e2e::findByTag(*dialog, 2)->value("text", ""), "Spend 50 coins on Azure skin?");
        expectTapOn(itemOf(e2e::findAll(t), 60, 22), 1300, "the buy button");
    }
    {
        json t = stopAt(1400);
        EXPECT_EQ(t["game"]["coins"], 0);
        EXPECT_EQ(t["game"]["battleSkin"], 2);
        EXPECT_EQ(e2e::findByTag(t["scene"], 60), nullptr) << "the purchase dialog has closed";
        const std::vector<Placed> nodes = e2e::findAll(t);
        const Placed* azure = cellOf(nodes, 4);
        const Placed* red = cellOf(nodes, 2);
        ASSERT_NE(azure, nullptr);
        ASSERT_NE(red, nullptr);
        EXPECT_TRUE(azure->node->value("owned", false));
        EXPECT_FALSE(azure->node->value("chosen", true)) << "a bought skin is not chosen by buying";
        EXPECT_TRUE(red->node->value("chosen", false));
        EXPECT_TRUE(e2e::findByTag(*azure->node, 4)->value("visible", false)) << "the owned badge shows";
        EXPECT_FALSE(e2e::findByTag(*azure->node, 6)->value("visible", true)) << "the price is gone";

        std::unique_ptr<eng::SettingsStore> saved = eng::SettingsStore::open(data);
        ASSERT_TRUE(saved);
        // With -1 as the default, a key that was never written can't pass for a saved 0.
        EXPECT_EQ(saved->getInt("total_coin_num", -1), 0);
        // The cell's skin 4 is saved under number 5, one higher. The key must match the stored
        // spelling letter for letter, or the default false comes back.
        EXPECT_TRUE(saved->getBool("if_snake_5_owend", false));
        EXPECT_EQ(saved->getInt("the_one_in_battle", -1), 2);
        EXPECT_EQ(saved->getInt("get_coin_times", -1), 1);
    }
}

}  // namespace
