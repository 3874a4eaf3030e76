// The stage select: which buttons each page shows for an unlock mark, where everything sits on
// every screen shape, swipes and the arrows (and which touches may start a level), the page kept
// across visits, and the ways back to the main menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "StageFixture.h"
#include "engine/core/Log.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "menus/MainMenuScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

class StageSceneTest : public StageFixture {
  protected:
    float W() const { return harness->director()->getVisibleSize().width; }
    float offset() const { return pages()->getContentOffset().x; }

    /// The file a dot or arrow shows at rest.
    std::string image_of(int tag) const { return imageOf(stage_menu()->getChildByTag<MyMenuItemImage>(tag)); }
    bool shown(int tag) const { return stage_menu()->getChildByTag(tag)->isVisible(); }
    /// The page's dot is full and every other dot empty.
    void expect_dot_of(int page) const {
        for (int i = 1; i <= StageScene::kPageCount; ++i)
            EXPECT_EQ(image_of(StageScene::kDotTagBase + i), i == page + 1 ? "ss_full.png" : "ss_empty.png")
                << "dot " << i;
    }
    void press(int tag) { harness->tap(centreOf(stage_menu()->getChildByTag(tag))); }
};

// The frame a button shows, from its one sprite.
std::string frame_of(Level* button) {
    auto* sprite = dynamic_cast<eng::Sprite*>(button->getNormalImage());
    if (!sprite) return {};
    for (const char* name : {"ss_lock.png", "ss_passed.png", "ss_now.png"}) {
        if (sprite->getSpriteFrame() == GameDataManager::getInstance()->get_frame(name)) return name;
    }
    return "?";
}

std::string label_text(Level* button, int tag) {
    auto* label = button->getChildByTag<eng::LabelBMFont>(tag);
    return label ? label->getString() : std::string();
}

}  // namespace

TEST_F(StageSceneTest, EveryPageShowsItsLevelsPassedCurrentOrLockedByTheUnlockMark) {
    for (int mark : {1, 19, 100, 200, 201}) {
        SCOPED_TRACE(testing::Message() << "unlock mark " << mark);
        data->set_max_level(mark);
        show_stages();
        int levels = 0;
        for (int k = 0; k < StageScene::kPageCount; ++k) {
            auto* menu = page(k)->getChildByTag<eng::Menu>(LevelLayer::kMenuTag);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(page(k)->current_index, mark - 1);
            const int count = static_cast<int>(menu->getChildren().size());
            EXPECT_EQ(count, k < 11 ? 18 : 2) << "page " << k;
            for (int j = 0; j < count; ++j) {
                const int n = 18 * k + j + 1;
                Level* b = button(k, j);
                ASSERT_NE(b, nullptr);
                SCOPED_TRACE(testing::Message() << "level " << n);
                const int type = n < mark ? LEVEL_PASSED : n == mark ? LEVEL_NOW : LEVEL_LOCK;
                EXPECT_EQ(b->get_type(), type);
                EXPECT_EQ(frame_of(b), type == LEVEL_PASSED ? "ss_passed.png"
                                       : type == LEVEL_NOW  ? "ss_now.png"
                                                            : "ss_lock.png");
                EXPECT_EQ(b->getTag(), type == LEVEL_LOCK ? 99 : 100 + n);
                const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
                EXPECT_EQ(label_text(b, Level::kNumberLabelTag), type == LEVEL_LOCK ? "" : number);
                EXPECT_EQ(label_text(b, Level::kNewLabelTag), type == LEVEL_NOW ? "new" : "");
                ++levels;
            }
        }
        EXPECT_EQ(levels, 200);
        auto* last = page(StageScene::kPageCount)->getChildByTag<eng::Menu>(LevelLayer::kMenuTag);
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(last->getChildren().empty()) << "the thirteenth page holds no button";
    }
}

TEST_F(StageSceneTest, OnAFreshInstallLevelOneIsNewInEitherLanguage) {
    for (eng::Language language : {eng::Language::Chinese, eng::Language::English}) {
        load(language);
        show_stages();
        Level* first = button(0, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->get_type(), LEVEL_NOW);
        EXPECT_EQ(label_text(first, Level::kNumberLabelTag), "01");
        EXPECT_EQ(label_text(first, Level::kNewLabelTag),
                  language == eng::Language::Chinese ? "新关卡" : "new");
        // The number moves down under the tag; on a passed button it sits in the middle.
        auto* number = first->getChildByTag(Level::kNumberLabelTag);
        auto* tag = first->getChildByTag(Level::kNewLabelTag);
        EXPECT_NEAR(number->getPositionY(), 0.42623656f * first->getContentSize().height, 0.01f);
        EXPECT_NEAR(tag->getPositionY(), 0.72731183f * first->getContentSize().height, 0.01f);
        EXPECT_NEAR(tag->getScaleX(), 0.45454545f * number->getScaleX(), 1e-5f);
        EXPECT_EQ(button(0, 1)->get_type(), LEVEL_LOCK);
        EXPECT_FALSE(shown(StageScene::kLeftArrowTag));
        EXPECT_TRUE(shown(StageScene::kRightArrowTag));
        expect_dot_of(0);
    }
}

TEST_F(StageSceneTest, ButtonsArrowsAndDotsSitOnTheScreenOfEveryShape) {
    struct Case {
        float w, h;
        bool longScreen;
    };
    for (const Case& c : {Case{1136, 640, false}, Case{2436, 1125, true}, Case{1024, 768, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        restartHarness(c.w, c.h);
        load(eng::Language::English);
        data->set_max_level(201);
        data->set_current_page(5);
        show_stages();
        const eng::Size v = harness->director()->getVisibleSize();
        const eng::Vec2 o = harness->director()->getVisibleOrigin();
        const eng::Rect screen(o.x, o.y, v.width, v.height);
        auto on_screen = [&](const eng::Node* n) { return inside(worldBox(n), screen); };

        // The back button sets the scale of the dots and arrows.
        auto* back = stage_menu()->getChildByTag<MyMenuItemImage>(StageScene::kBackTag);
        ASSERT_NE(back, nullptr);
        const float f = 0.13458333f * v.height / back->getContentSize().height;
        EXPECT_NEAR(back->getScaleX(), f, 1e-4f);
        EXPECT_NEAR(centreOf(back).x, o.x + 0.90434272f * v.width, 0.01f);
        EXPECT_NEAR(centreOf(back).y, o.y + 0.89583333f * v.height, 0.01f);
        const float inset = c.longScreen ? 0.025f * v.width : 0.f;
        auto* left = stage_menu()->getChildByTag(StageScene::kLeftArrowTag);
        auto* right = stage_menu()->getChildByTag(StageScene::kRightArrowTag);
        EXPECT_NEAR(centreOf(left).x, o.x + 0.034771127f * v.width + inset, 0.01f);
        EXPECT_NEAR(centreOf(right).x, o.x + 0.96522887f * v.width - inset, 0.01f);
        EXPECT_NEAR(centreOf(right).y, o.y + 0.5125f * v.height, 0.01f);
        for (int i = 1; i <= 12; ++i) {
            auto* dot = stage_menu()->getChildByTag(StageScene::kDotTagBase + i);
            EXPECT_NEAR(centreOf(dot).x, o.x + v.width * (0.10991197f + 0.06f * static_cast<float>(i)),
                        0.01f);
            EXPECT_NEAR(centreOf(dot).y, o.y + 0.12f * v.height, 0.01f);
            EXPECT_NEAR(dot->getScaleX(), f, 1e-4f);
        }
        EXPECT_TRUE(on_screen(back));

        // The page shown fills its three rows of six on the screen, between the arrows, above the
        // dots and below the back button. Neighbours stand apart: the frames may just meet on a 4:3
        // screen, but their transparent rims keep the drawn buttons apart.
        ASSERT_NEAR(offset(), -5 * v.width, 0.01f);
        Level* first = button(5, 0);
        const float o_scale = 0.1453125f * v.height / first->getContentSize().height;
        EXPECT_NEAR(first->getScaleX(), o_scale, 1e-4f);
        const float bw = first->getContentSize().width * o_scale;
        const float bh = first->getContentSize().height * o_scale;
        for (int j = 0; j < 18; ++j) {
            Level* b = button(5, j);
            SCOPED_TRACE(j);
            EXPECT_TRUE(on_screen(b));
            const eng::Vec2 p = centreOf(b);
            EXPECT_GT(p.x - 0.5f * bw, centreOf(left).x) << "right of the left arrow";
            EXPECT_LT(p.x + 0.5f * bw, centreOf(right).x) << "left of the right arrow";
            EXPECT_GT(p.y - 0.5f * bh, centreOf(stage_menu()->getChildByTag(41)).y);
            EXPECT_LT(p.y + 0.5f * bh, centreOf(back).y);
            if (j % 6 != 0) {
                EXPECT_GT(p.x - centreOf(button(5, j - 1)).x, 0.95f * bw);
            }
            if (j >= 6) {
                EXPECT_GT(centreOf(button(5, j - 6)).y - p.y, 1.2f * bh);
            }
        }
        // On a 1136 x 640 screen the grid stands where the layout puts it; other shapes shift it.
        if (c.w == 1136) {
            EXPECT_NEAR(centreOf(first).x, 0.11338028f * v.width + 0.5f * bw, 0.01f);
            EXPECT_NEAR(centreOf(first).y,
                        2 * 0.2171875f * v.height + 0.168625f * v.height + 0.5f * bh + 0.0171875f * v.height,
                        0.01f);
        }
        // The neighbouring pages are off the screen.
        EXPECT_FALSE(on_screen(button(4, 17)));
        EXPECT_FALSE(on_screen(button(6, 0)));
    }
}

TEST_F(StageSceneTest, SwipesTurnOnePageOrSnapBackAndNeverStartALevel) {
    struct Case {
        int page;
        float dx;
        int expected;
    };
    const Case cases[] = {
        {3, 60.f, 2}, {3, -60.f, 4}, {3, 50.f, 3},    {3, -50.f, 3}, {3, 20.f, 3},
        {3, -6.f, 3}, {0, 80.f, 0},  {11, -80.f, 11}, {1, 300.f, 0}, {10, -300.f, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", dx " << c.dx);
        data->set_max_level(201);
        data->set_current_page(c.page);
        show_stages();
        ASSERT_EQ(stage()->get_current_page(), c.page);
        // Whole numbers, so that the distance moved is exactly dx.
        const eng::Vec2 p = centreOf(button(c.page, c.page == 11 ? 1 : 8));
        const eng::Vec2 from(std::round(p.x), std::round(p.y));

        // The pages follow the finger.
        harness->touchBegan(0, from);
        EXPECT_FALSE(stage()->tap_allowed);
        harness->touchMoved(0, from + eng::Vec2(0.5f * c.dx, 0.f));
        EXPECT_NEAR(offset(), -W() * static_cast<float>(c.page) + 0.5f * c.dx, 0.01f);
        harness->touchMoved(0, from + eng::Vec2(c.dx, 0.f));
        harness->touchEnded(0, from + eng::Vec2(c.dx, 0.f));

        EXPECT_EQ(stage()->get_current_page(), c.expected);
        EXPECT_EQ(data->get_current_page(), c.expected) << "a swipe keeps the page in the store";
        EXPECT_FALSE(stage()->tap_allowed);
        harness->runTicks(16);
        EXPECT_NEAR(offset(), -W() * static_cast<float>(c.expected), 0.01f);
        EXPECT_EQ(level_scene(), nullptr) << "a drag that ends on a button starts nothing";
        EXPECT_TRUE(stage()->can_move);
        expect_dot_of(c.expected);
        EXPECT_EQ(shown(StageScene::kLeftArrowTag), c.expected != 0);
        EXPECT_EQ(shown(StageScene::kRightArrowTag), c.expected != 11);
    }
}

TEST_F(StageSceneTest, OnlyATapOnAnUnlockedButtonStartsItsLevel) {
    struct Case {
        int level;
        float wobble;  // how far the finger moves before it lifts
        int started;   // 0: none
    };
    const Case cases[] = {{5, 0.f, 5}, {3, 0.f, 3}, {5, 4.f, 5}, {5, -4.9f, 5},
                          {5, 5.f, 0}, {6, 0.f, 0}, {18, 0.f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", wobble " << c.wobble);
        data->set_max_level(5);
        show_stages();
        eng::LogCapture log;
        drag(centreOf(level_button(c.level)), c.wobble, 1);
        harness->runTicks(1);  // a new scene takes over at the start of the next tick
        if (c.started == 0) {
            EXPECT_EQ(level_scene(), nullptr);
            EXPECT_NE(stage(), nullptr);
            harness->runTicks(16);
            EXPECT_NEAR(offset(), 0.f, 0.01f) << "the pages stay put";
            continue;
        }
        // The level replaces the stage select with no fade.
        ASSERT_NE(level_scene(), nullptr);
        EXPECT_FALSE(harness->director()->isTransitioning());
        EXPECT_EQ(level_scene()->get_lv(), c.started);
        EXPECT_EQ(log.count("lvel data ------ , levl is " + std::to_string(c.started)), 1)
            << "goals drawn anew";
        EXPECT_EQ(data->get_current_page(), 0) << "leaving keeps the page";
    }
}

TEST_F(StageSceneTest, APressCountsOnlyWhileTheScreenAllowsATap) {
    data->set_max_level(5);
    show_stages();
    Level* now = level_button(5);
    // A finger that went down and has not lifted yet has cleared the allowance; a press of the
    // button in the meantime (a second finger through the menu) starts nothing.
    harness->touchBegan(1, centreOf(button(0, 17)));
    ASSERT_FALSE(stage()->tap_allowed);
    now->activate();
    harness->runTicks(1);
    EXPECT_EQ(level_scene(), nullptr);
    harness->touchEnded(1, centreOf(button(0, 17)));
    EXPECT_TRUE(stage()->tap_allowed);
    now->activate();
    harness->runTicks(1);
    ASSERT_NE(level_scene(), nullptr);
    EXPECT_EQ(level_scene()->get_lv(), 5);
}

TEST_F(StageSceneTest, ArrowsStepOnePageAtATimeAndWaitForTheChangeToFinish) {
    show_stages();
    eng::LogCapture log;
    press(StageScene::kRightArrowTag);
    EXPECT_EQ(stage()->get_current_page(), 1);
    EXPECT_FALSE(stage()->can_move);
    expect_dot_of(1);
    EXPECT_TRUE(shown(StageScene::kLeftArrowTag));
    press(StageScene::kRightArrowTag);  // during the change: ignored
    EXPECT_EQ(stage()->get_current_page(), 1);
    EXPECT_EQ(log.count("---------->right_call_back"), 1);
    // A step to the right animates over 0.25 s; touches work again after 0.25 s.
    harness->runTicks(14);
    EXPECT_GT(offset(), -W());
    EXPECT_FALSE(stage()->can_move);
    harness->runTicks(1);
    EXPECT_NEAR(offset(), -W(), 0.01f);
    EXPECT_TRUE(stage()->can_move);

    // A step to the left takes 0.15 s, and the same 0.25 s to settle.
    press(StageScene::kLeftArrowTag);
    EXPECT_EQ(log.count("---------->left_call_back"), 1);
    EXPECT_EQ(stage()->get_current_page(), 0);
    expect_dot_of(0);
    EXPECT_FALSE(shown(StageScene::kLeftArrowTag));
    harness->runTicks(9);
    EXPECT_NEAR(offset(), 0.f, 0.01f);
    EXPECT_FALSE(stage()->can_move);
    harness->runTicks(6);
    EXPECT_TRUE(stage()->can_move);
    EXPECT_EQ(data->get_current_page(), 0);

    // All the way to the last page, whose right arrow goes; pressing past either end does nothing.
    for (int i = 0; i < 11; ++i) {
        press(StageScene::kRightArrowTag);
        harness->runTicks(16);
    }
    EXPECT_EQ(stage()->get_current_page(), 11);
    EXPECT_FALSE(shown(StageScene::kRightArrowTag));
    stage()->right_call_back();
    EXPECT_EQ(stage()->get_current_page(), 11);
    EXPECT_TRUE(stage()->can_move);
    expect_dot_of(11);
}

TEST_F(StageSceneTest, WhileAPageChangeRunsNewTouchesAreDeclined) {
    show_stages();
    press(StageScene::kRightArrowTag);
    eng::Touch touch(0, {100.f, 100.f});
    EXPECT_FALSE(stage()->onTouchBegan(&touch));
    // A drag in the meantime does not move the pages off their way.
    drag({600.f, 300.f}, -200.f);
    harness->runTicks(16);
    EXPECT_EQ(stage()->get_current_page(), 1);
    EXPECT_NEAR(offset(), -W(), 0.01f);
}

TEST_F(StageSceneTest, ACancelledDragPutsThePagesBack) {
    data->set_current_page(2);
    show_stages();
    harness->touchBegan(0, {500.f, 300.f});
    harness->touchMoved(0, {420.f, 300.f});
    harness->touchCancelled(0, {420.f, 300.f});
    EXPECT_EQ(stage()->get_current_page(), 2);
    EXPECT_NEAR(offset(), -2 * W(), 0.01f);
    EXPECT_FALSE(stage()->tap_allowed);
    // And the next touch is handled as usual.
    drag({500.f, 300.f}, -80.f);
    EXPECT_EQ(stage()->get_current_page(), 3);
}

TEST_F(StageSceneTest, ThePageShownIsKeptAcrossVisitsUntilTheAppStartsAgain) {
    show_stages();
    for (int i = 0; i < 4; ++i) {
        press(StageScene::kRightArrowTag);
        harness->runTicks(16);
    }
    press(StageScene::kBackTag);
    settle();
    ASSERT_NE(running<MainMenuScene>(), nullptr);
    EXPECT_EQ(data->get_current_page(), 4);

    show_stages();
    EXPECT_EQ(stage()->get_current_page(), 4);
    EXPECT_NEAR(offset(), -4 * W(), 0.01f);
    expect_dot_of(4);
    EXPECT_TRUE(shown(StageScene::kLeftArrowTag));
    EXPECT_TRUE(shown(StageScene::kRightArrowTag));

    // Starting a level keeps the page too.
    drag(centreOf(button(4, 0)), -70.f);
    EXPECT_EQ(stage()->get_current_page(), 5);
    harness->runTicks(16);
    data->set_max_level(95);
    show_stages();
    harness->tap(centreOf(level_button(95)));
    harness->runTicks(1);
    ASSERT_NE(level_scene(), nullptr);
    EXPECT_EQ(data->get_current_page(), 5);

    data->LoadingData();
    EXPECT_EQ(data->get_current_page(), 0) << "a new run of the app starts on the first page";
}

TEST_F(StageSceneTest, TheBackButtonAndTheBackKeyFadeToTheMainMenu) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        show_stages();
        eng::LogCapture log;
        if (key) {
            harness->backKey();
            harness->backKey();  // a second press before the fade starts does nothing more
        } else {
            press(StageScene::kBackTag);
        }
        EXPECT_EQ(log.count("key bakc clisk"), key ? 2 : 0);
        EXPECT_EQ(log.count("------------->>>scene"), 1) << "one main menu";
        harness->runTicks(1);
        auto* fade = dynamic_cast<eng::TransitionScene*>(harness->director()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDurationSeconds(), 0.6f);
        settle();
        auto* menu = running<MainMenuScene>();
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->skip_interstitial);
    }
}

TEST_F(StageSceneTest, TheScreenSeesTouchesFirstWithoutTakingThemFromTheButtons) {
    show_stages();
    eng::TouchDispatcher* touches = harness->director()->getTouchDispatcher();
    StageScene* screen = stage();
    EXPECT_TRUE(touches->hasDelegate(screen));
    EXPECT_TRUE(screen->isKeypadEnabled());
    // A tap on the right arrow reaches both the screen and the arrow's menu.
    press(StageScene::kRightArrowTag);
    EXPECT_TRUE(screen->tap_allowed);
    EXPECT_EQ(screen->get_current_page(), 1);

    eng::RefPtr<StageScene> keep(screen);
    scene->removeChild(screen);
    EXPECT_FALSE(touches->hasDelegate(screen)) << "leaving the stage unregisters";
    EXPECT_EQ(data->get_current_page(), 1) << "and keeps the page";
}
