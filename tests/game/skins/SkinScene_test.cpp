// The skin screen played with a finger: choosing a skin for battle (and the match that then uses it),
// buying with enough coins and without, the free-coin videos and the rating prompt, the modal purchase
// dialog, the back key and the back button, and the main menu's way in. Ownership and the chosen skin
// are read back after the app is started again.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <string>

#include "LayoutCases.h"
#include "SkinFixture.h"
#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "dialogs/CoinDialog.h"
#include "dialogs/RateDialog.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/store/SettingsStore.h"
#include "match/GameScene.h"
#include "menus/MainMenuScene.h"
#include "shell/NativeBridge.h"
#include "skins/SkinLayer.h"

namespace {

constexpr int kTicksPerSecond = 60;
const RecordingHost::Call kAddCoinStart{"postMessage", {"video", "{page:\"skin\", btn:\"addcoin-start\"}"}};
const RecordingHost::Call kFreeCoinStart{"postMessage", {"video", "{page:\"skin\", btn:\"freecoin-start\"}"}};

bool shows(const eng::Sprite* sprite, const std::string& frame) {
    eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite && f && sprite->getTexture() == f->getTexture() && sprite->getTextureRect() == f->getRect();
}

class SkinSceneTest : public SkinFixture {
  protected:
    /// The cells that show the chosen state.
    int chosen_cells() const {
        int n = 0;
        for (int skin = 1; skin <= 10; ++skin) {
            SkinSample* c = cell(skin);
            if (c && shows(c, "skin_list_bg2.png")) {
                ++n;
                EXPECT_TRUE(shows(c->getChildByTag<eng::Sprite>(SkinSample::kBadgeTag), "skin_apr_en.png"));
            }
        }
        return n;
    }
    std::string coin_label() const {
        auto* label = screen()->getChildByTag<eng::Label>(SkinScene::kCoinLabelTag);
        return label ? label->getString() : "(none)";
    }
    /// The host reports the rewarded video watched (result 0) or cancelled, and the frame loop
    /// delivers it.
    void finish_video(int result) {
        NativeBridge::onAdRewardDismissed(result);
        NativeBridge::deliverPending();
    }
    /// Opens the purchase dialog of a skin of the first row.
    void open_purchase(int skin) {
        tap_cell(skin);
        ASSERT_NE(purchase(), nullptr);
        ASSERT_EQ(purchase()->get_skin(), skin);
    }
    /// Runs ticks until the fade has finished.
    void settle() {
        harness->runTicks(1);  // a new scene comes in at the start of a tick
        ASSERT_TRUE(
            harness->runUntil([&] { return !harness->director()->isTransitioning(); }, 2 * kTicksPerSecond));
        harness->runTicks(1);
    }
};

TEST_F(SkinSceneTest, TappingOwnedSkinsChoosesOneAtATimeAndTappingTheChosenOneClearsIt) {
    show_screen();
    tap_cell(2);
    EXPECT_EQ(data->get_the_one_in_battle(), 2);
    EXPECT_TRUE(cell(2)->chosen);
    EXPECT_EQ(chosen_cells(), 1);

    tap_cell(3);
    EXPECT_EQ(data->get_the_one_in_battle(), 3);
    EXPECT_TRUE(shows(cell(2), "skin_list_bg1.png")) << "the skin chosen before shows owned again";
    EXPECT_TRUE(shows(cell(2)->getChildByTag<eng::Sprite>(SkinSample::kBadgeTag), "skin_own_en.png"));
    EXPECT_EQ(chosen_cells(), 1);
    EXPECT_EQ(openFlushedView()->getInt("the_one_in_battle", -1), 3) << "the choice is saved at once";

    tap_cell(3);
    EXPECT_EQ(data->get_the_one_in_battle(), 0);
    EXPECT_EQ(chosen_cells(), 0);
    EXPECT_EQ(purchase(), nullptr) << "owned skins open no purchase";
}

TEST_F(SkinSceneTest, ADragOverTheListScrollsAndChoosesNothingNowOrAtTheNextTap) {
    show_screen();
    const eng::Vec2 from = centreOf(cell(2));
    const eng::Vec2 before = table()->getContentOffset();
    harness->touchBegan(0, from);
    for (int i = 1; i <= 10; ++i) harness->touchMoved(0, from + eng::Vec2(0.f, 10.f * static_cast<float>(i)));
    harness->touchEnded(0, from + eng::Vec2(0.f, 100.f));
    harness->runTicks(1);
    EXPECT_NE(table()->getContentOffset().y, before.y);
    EXPECT_EQ(data->get_the_one_in_battle(), 0);
    // A tap on the row between two cells belongs to no cell, whatever the drag left behind.
    const eng::Vec2 gap = (centreOf(cell(2)) + centreOf(cell(3))) * 0.5f;
    harness->tap(gap);
    harness->runTicks(1);
    EXPECT_EQ(data->get_the_one_in_battle(), 0);
    EXPECT_EQ(purchase(), nullptr);
}

TEST_F(SkinSceneTest, APartOfACellScrolledOutOfTheListDoesNotTakeTouches) {
    show_screen();
    // Half a row up: the first row's cells reach above the list, under the screen's header.
    table()->setContentOffset(table()->getContentOffset() + eng::Vec2(0.f, 150.f));
    harness->runTicks(1);
    SkinSample* c = cell(2);
    ASSERT_NE(c, nullptr);
    const float top = table()->getViewRect().getMaxY();
    const eng::Vec2 hidden(centreOf(c).x, top + 10.f);
    ASSERT_LT(hidden.y, c->convertToWorldSpace(eng::Vec2(0.f, c->getContentSize().height)).y);
    harness->tap(hidden);
    EXPECT_EQ(list()->touched_skin, 0);
    harness->tap(centreOf(c) + eng::Vec2(0.f, -100.f));
    harness->runTicks(1);
    EXPECT_EQ(data->get_the_one_in_battle(), 2) << "the part in view still does";
}

TEST_F(SkinSceneTest, TheChosenSkinSurvivesARestartAndTheNextMatchPlaysWithIt) {
    show_screen();
    tap_cell(3);
    restart_app();
    EXPECT_EQ(data->get_the_one_in_battle(), 3);
    show_screen();
    EXPECT_TRUE(cell(3)->chosen);
    EXPECT_EQ(chosen_cells(), 1);

    for (int round = 0; round < 3; ++round) {
        scene = GameScene::scene();
        harness->runScene(scene.get());
        auto* match = scene->getChildByTag<GameScene>(GameScene::kSceneTag);
        ASSERT_NE(match, nullptr);
        auto* arena = match->getChildByTag<WorldLayer>(GameScene::kArenaTag);
        ASSERT_NE(arena, nullptr);
        Snake* player = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->skin, 3) << "round " << round;
    }
}

TEST_F(SkinSceneTest, BuyingWithExactlyThePriceOwnsTheSkinLeavesNoCoinsAndDoesNotChooseIt) {
    data->set_coin_num(50);
    show_screen();
    EXPECT_EQ(coin_label(), "50");
    open_purchase(4);
    auto* question = purchase()->getChildByTag<eng::Label>(SkinDialog::kQuestionTag);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getString(), "Spend 50 coins on Azure skin?");

    tap(purchase_item(SkinDialog::kBuyTag));
    EXPECT_EQ(purchase(), nullptr) << "the dialog closes";
    EXPECT_EQ(data->get_coin_num(), 0);
    EXPECT_EQ(coin_label(), "0");
    EXPECT_TRUE(GameDataManager::own_snake(4));
    EXPECT_EQ(data->get_the_one_in_battle(), 0);
    SkinSample* bought = cell(4);
    EXPECT_TRUE(shows(bought, "skin_list_bg1.png"));
    EXPECT_TRUE(bought->getChildByTag(SkinSample::kBadgeTag)->isVisible());
    EXPECT_FALSE(bought->getChildByTag(SkinSample::kPlateTag)->isVisible());
    EXPECT_FALSE(bought->getChildByTag(SkinSample::kPriceTag)->isVisible());
    // Both the payment and the skin are saved at once.
    auto saved = openFlushedView();
    EXPECT_EQ(saved->getInt("total_coin_num", -1), 0);
    EXPECT_TRUE(saved->getBool("if_snake_5_owend", false));

    tap_cell(4);
    EXPECT_EQ(data->get_the_one_in_battle(), 4) << "once bought, a tap chooses it";

    restart_app(eng::Language::Chinese);
    EXPECT_TRUE(GameDataManager::own_snake(4));
    EXPECT_FALSE(GameDataManager::own_snake(5));
    show_screen();
    EXPECT_TRUE(cell(4)->owned);
    EXPECT_TRUE(cell(4)->chosen);
    EXPECT_TRUE(shows(cell(4)->getChildByTag<eng::Sprite>(SkinSample::kBadgeTag), "skin_apr.png"));
    EXPECT_FALSE(cell(5)->owned);
}

TEST_F(SkinSceneTest, ChineseQuestionNamesThePriceAndTheSkin) {
    restart_app(eng::Language::Chinese);
    show_screen();
    open_purchase(5);
    auto* question = purchase()->getChildByTag<eng::Label>(SkinDialog::kQuestionTag);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getString(), "确定要花50金币购买青色皮肤吗?");
    auto* price = purchase()->getChildByTag<eng::Label>(SkinDialog::kPriceTag);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "50");
}

TEST_F(SkinSceneTest, TooFewCoinsShowThePromptAndTakeNothing) {
    data->set_coin_num(49);
    show_screen();
    open_purchase(4);
    tap(purchase_item(SkinDialog::kBuyTag));
    auto* prompt = purchase()->getChildByTag<CoinDialog>(SkinDialog::kCoinDialogTag);
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(purchase_item(SkinDialog::kBuyTag)->isEnabled());
    EXPECT_FALSE(purchase_item(SkinDialog::kCloseTag)->isEnabled());
    EXPECT_EQ(data->get_coin_num(), 49);
    EXPECT_FALSE(GameDataManager::own_snake(4));
    EXPECT_EQ(openFlushedView()->getInt("total_coin_num", -1), 49);

    // No thanks: the purchase dialog's buttons work again; nothing changed.
    auto* decline = prompt->getChildByTag(CoinDialog::kMenuTag)->getChildByTag(CoinDialog::kDeclineTag);
    tap(decline);
    EXPECT_EQ(purchase()->getChildByTag(SkinDialog::kCoinDialogTag), nullptr);
    EXPECT_TRUE(purchase_item(SkinDialog::kBuyTag)->isEnabled());
    EXPECT_TRUE(purchase_item(SkinDialog::kCloseTag)->isEnabled());
    EXPECT_EQ(data->get_coin_num(), 49);
    EXPECT_EQ(host.count("showRewardedVideoAd"), 0);

    // Get free coins: a video from the purchase dialog, and the buttons work again.
    tap(purchase_item(SkinDialog::kBuyTag));
    prompt = purchase()->getChildByTag<CoinDialog>(SkinDialog::kCoinDialogTag);
    ASSERT_NE(prompt, nullptr);
    tap(prompt->getChildByTag(CoinDialog::kMenuTag)->getChildByTag(CoinDialog::kAcceptTag));
    EXPECT_EQ(host.count("showRewardedVideoAd"), 1);
    ASSERT_NE(host.last("postMessage"), nullptr);
    EXPECT_EQ(*host.last("postMessage"), kFreeCoinStart);
    EXPECT_EQ(purchase()->getChildByTag(SkinDialog::kCoinDialogTag), nullptr);
    EXPECT_TRUE(purchase_item(SkinDialog::kBuyTag)->isEnabled());

    // The video pays while the dialog is up; now the coins suffice.
    finish_video(0);
    EXPECT_EQ(data->get_coin_num(), 99);
    tap(purchase_item(SkinDialog::kBuyTag));
    EXPECT_TRUE(GameDataManager::own_snake(4));
    EXPECT_EQ(data->get_coin_num(), 49);
}

TEST_F(SkinSceneTest, NoButtonOfThePurchaseDialogShowsBesideThePrompt) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(testing::Message() << c);
        scene = nullptr;
        restartHarness(c.widthPx, c.heightPx);
        load(c.language);
        data->set_coin_num(0);
        ASSERT_NO_FATAL_FAILURE(show_screen());
        ASSERT_NO_FATAL_FAILURE(open_purchase(4));
        harness->runTicks(1);
        tap(purchase_item(SkinDialog::kBuyTag));
        auto* prompt = purchase()->getChildByTag<CoinDialog>(SkinDialog::kCoinDialogTag);
        ASSERT_NE(prompt, nullptr);
        const eng::Rect panel = worldBox(prompt->getChildByTag(CoinDialog::kBackgroundTag));
        // Drawn under the prompt's shade, a button either hides wholly behind its panel or is not drawn.
        for (int tag : {SkinDialog::kCloseTag, SkinDialog::kBuyTag}) {
            eng::MenuItem* item = purchase_item(tag);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(!item->isVisible() || inside(worldBox(item), panel)) << "button " << tag;
        }
        tap(prompt->getChildByTag(CoinDialog::kMenuTag)->getChildByTag(CoinDialog::kDeclineTag));
        ASSERT_EQ(purchase()->getChildByTag(SkinDialog::kCoinDialogTag), nullptr);
        for (int tag : {SkinDialog::kCloseTag, SkinDialog::kBuyTag})
            EXPECT_TRUE(purchase_item(tag)->isVisible()) << "button " << tag << " back with the prompt gone";
    }
}

TEST_F(SkinSceneTest, TheCloseButtonLeavesEverythingAsItWas) {
    data->set_coin_num(500);
    show_screen();
    open_purchase(5);
    tap(purchase_item(SkinDialog::kCloseTag));
    EXPECT_EQ(purchase(), nullptr);
    EXPECT_EQ(data->get_coin_num(), 500);
    EXPECT_FALSE(GameDataManager::own_snake(5));
}

TEST_F(SkinSceneTest, ThePurchaseDialogTakesEveryTouchAndTheBackKey) {
    show_screen();
    open_purchase(4);
    const eng::Vec2 offset = table()->getContentOffset();
    // The plus button and the coin bar do not react.
    tap(screen_item(SkinScene::kPlusTag));
    tap(screen_item(SkinScene::kCoinBarTag));
    EXPECT_EQ(host.count("showRewardedVideoAd"), 0);
    EXPECT_EQ(data->get_get_coin_times(), 0);
    // The list does not scroll, and a cell under the dialog opens nothing else.
    const eng::Vec2 from = centreOf(cell(7));
    harness->touchBegan(0, from);
    for (int i = 1; i <= 10; ++i) harness->touchMoved(0, from + eng::Vec2(0.f, 12.f * static_cast<float>(i)));
    harness->touchEnded(0, from + eng::Vec2(0.f, 120.f));
    harness->runTicks(30);
    EXPECT_EQ(table()->getContentOffset(), offset);
    tap_cell(5);
    EXPECT_EQ(purchase()->get_skin(), 4);
    // The back key and the back button stay on the screen.
    harness->backKey();
    tap(screen_item(SkinScene::kBackTag));
    harness->runTicks(2 * kTicksPerSecond);
    EXPECT_NE(screen(), nullptr);
    EXPECT_NE(purchase(), nullptr);
}

TEST_F(SkinSceneTest, RewardedCoinsArriveOnTheLabelATenthOfASecondLater) {
    show_screen();
    tap(screen_item(SkinScene::kPlusTag));
    EXPECT_EQ(host.count("showRewardedVideoAd"), 1);
    ASSERT_NE(host.last("postMessage"), nullptr);
    EXPECT_EQ(*host.last("postMessage"), kAddCoinStart);

    finish_video(-1);
    harness->runTicks(10);
    EXPECT_EQ(data->get_coin_num(), 0) << "a cancelled video pays nothing";
    EXPECT_EQ(coin_label(), "0");

    tap(screen_item(SkinScene::kCoinBarTag));
    EXPECT_EQ(host.count("showRewardedVideoAd"), 2) << "the coin bar asks as the plus button does";
    finish_video(0);
    EXPECT_EQ(data->get_coin_num(), 50);
    EXPECT_EQ(coin_label(), "0") << "the label follows after 0.1 s";
    harness->runTicks(7);
    EXPECT_EQ(coin_label(), "50");
    const RecordingHost::Call success{"postMessage",
                                      {"video", "{page:\"skin\", btn:\"addcoin-start-success\"}"}};
    EXPECT_EQ(*host.last("postMessage"), success);
}

TEST_F(SkinSceneTest, TheThirdTenthAndTwentiethRequestAskForARatingUntilThePlayerRates) {
    show_screen();
    int videos = 0;
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE("request " + std::to_string(n));
        screen()->add_coin();
        auto* rate = screen()->getChildByTag<RateDialog>(SkinScene::kRateDialogTag);
        const bool prompt = n == 3 || n == 10;
        EXPECT_EQ(rate != nullptr, prompt);
        if (!prompt) ++videos;
        EXPECT_EQ(host.count("showRewardedVideoAd"), videos);
        EXPECT_EQ(data->get_get_coin_times(), n);
        if (rate) rate->closeCallback();
    }
    EXPECT_FALSE(data->is_rate_started()) << "closing the prompt starts no rating";
    EXPECT_FALSE(GameDataManager::isRateClicked());

    // Request 20 asks again; this time the player rates, and is not asked again.
    data->set_get_coin_times(19);
    screen()->add_coin();
    auto* rate = screen()->getChildByTag<RateDialog>(SkinScene::kRateDialogTag);
    ASSERT_NE(rate, nullptr);
    auto* rateButton =
        rate->getBackground()->getChildByTag(RateDialog::kMenuTag)->getChildByTag(RateDialog::kRateTag);
    harness->runTicks(20);  // the pop-in
    tap(rateButton);
    EXPECT_EQ(screen()->getChildByTag(SkinScene::kRateDialogTag), nullptr);
    EXPECT_EQ(host.count("rateApp"), 1);
    EXPECT_TRUE(data->is_rate_started());
    EXPECT_TRUE(openFlushedView()->getBool("rateClicked", false));
    for (int n : {3, 10, 20}) {
        data->set_get_coin_times(n - 1);
        screen()->add_coin();
        EXPECT_EQ(screen()->getChildByTag(SkinScene::kRateDialogTag), nullptr) << n;
    }
}

// A request count stored at the top of the int range (a damaged store) stays there, and the request
// still plays its video.
TEST_F(SkinSceneTest, ARequestCountAtTheTopOfTheIntRangeStaysThere) {
    data->set_get_coin_times(INT_MAX);
    show_screen();
    for (int i = 1; i <= 2; ++i) {
        screen()->add_coin();
        EXPECT_EQ(data->get_get_coin_times(), INT_MAX);
        EXPECT_EQ(eng::SettingsStore::getInstance()->getInt("get_coin_times", 0), INT_MAX);
        EXPECT_EQ(host.count("showRewardedVideoAd"), i);
    }
}

TEST_F(SkinSceneTest, AThirdRequestFromTheCoinPromptClosesThePurchaseForTheRatingPrompt) {
    data->set_get_coin_times(2);
    show_screen();
    open_purchase(4);
    tap(purchase_item(SkinDialog::kBuyTag));
    auto* prompt = purchase()->getChildByTag<CoinDialog>(SkinDialog::kCoinDialogTag);
    ASSERT_NE(prompt, nullptr);
    tap(prompt->getChildByTag(CoinDialog::kMenuTag)->getChildByTag(CoinDialog::kAcceptTag));
    EXPECT_EQ(purchase(), nullptr);
    EXPECT_NE(screen()->getChildByTag<RateDialog>(SkinScene::kRateDialogTag), nullptr);
    EXPECT_EQ(host.count("showRewardedVideoAd"), 0);
    harness->runTicks(10);
}

TEST_F(SkinSceneTest, TheBackKeyAndTheBackButtonLeadToTheMainMenu) {
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        show_screen();
        if (key) {
            harness->backKey();
        } else {
            tap(screen_item(SkinScene::kBackTag));
        }
        settle();
        eng::Scene* running = harness->director()->getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_EQ(running->getChildren().size(), 1u);
        EXPECT_NE(dynamic_cast<MainMenuScene*>(running->getChildren().front().get()), nullptr);
    }
}

TEST_F(SkinSceneTest, TheMainMenusSkinButtonOpensTheScreen) {
    scene = MainMenuScene::scene(true);
    harness->runScene(scene.get());
    auto* menu = scene->getChildren().front()->getChildByTag(MainMenuScene::kMenuTag);
    ASSERT_NE(menu, nullptr);
    tap(menu->getChildByTag(MainMenuScene::kSkinsTag));
    settle();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(screen()->isKeypadEnabled());
    ASSERT_NE(host.last("showBannerAd"), nullptr);
    EXPECT_EQ(host.last("showBannerAd")->args, std::vector<std::string>{"false"});
}

}  // namespace

// The list reads the skin order once for each row it builds, not once for each cell (a read parses
// the whole list file, and the screen is built inside a tap's tick). Every read of a broken order
// file logs one line, so the lines count the reads.
TEST_F(SkinSceneTest, TheListReadsTheSkinOrderOncePerRow) {
    std::ofstream(dataDir + "/skins_index.plist") << "<plist><dict/></plist>\n";
    eng::FileUtils::setSearchPaths({dataDir, QUORLA_ASSETS_DIR});
    eng::LogCapture log;
    show_screen();
    int cells = 0;
    std::function<void(const eng::Node*)> count = [&](const eng::Node* n) {
        if (dynamic_cast<const SkinSample*>(n)) ++cells;
        for (const auto& child : n->getChildren()) count(child.get());
    };
    count(scene.get());
    ASSERT_GE(cells, 2 * SkinLayer::kColumns);
    EXPECT_EQ(cells % SkinLayer::kColumns, 0);
    EXPECT_EQ(log.count("skins_index.plist"), cells / SkinLayer::kColumns);
    // The identity order stands in: skin s at position s.
    for (int skin = 1; skin <= cells; ++skin) EXPECT_NE(cell(skin), nullptr) << skin;
}
