/*
 * Runs the paged level chooser: it lays out the menu and a row of pages in a scroll view, then
 * turns drags, arrows and focus moves into page changes. Each change steps current_page_ in
 * left_call_back or right_call_back, and turn_page then brings the view, the dots and the arrows
 * into line with it. can_move is the lock they share: turn_page clears it and a timer reopens it
 * through openCanMove. tap_allowed is the link to LevelLayer, which reads it before starting a
 * level.
 */
#include "challenge/StageScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "challenge/LevelLayer.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "menus/MainMenuScene.h"
#include "widgets/MyMenuItemImage.h"

namespace {

constexpr const char* kOpenKey = "openCanMove";
constexpr const char* kEmptyDot = "ss_empty.png";
constexpr const char* kFullDot = "ss_full.png";

// Layout in shares of the visible width W and height H, from the visible origin.
constexpr float kBackX = 0.90434272f;
constexpr float kBackY = 0.89583333f;
// The back button, the dots and the arrows share one scale: the back button this share of H high.
constexpr float kBackHeight = 0.13458333f;
constexpr float kFirstDotX = 0.10991197f;
constexpr float kDotStep = 0.06f;
constexpr float kDotY = 0.12f;
constexpr float kArrowY = 0.5125f;
constexpr float kLeftArrowX = 0.034771127f;
constexpr float kRightArrowX = 0.96522887f;
// Very long screens move the arrows this share of W inwards.
constexpr float kLongScreenArrowInset = 0.025f;
constexpr float kPagesY = 0.0171875f;
// Pages move right on screens longer than 1136 x 640 and left on shorter ones, by this share of W
// per unit of (1.775 / aspect - 1).
constexpr float kDesignAspect = 1.775f;
constexpr float kPageShift = 0.048643867f;
// A page change waits this long after its animation before touches work again.
constexpr float kSettleSeconds = 0.1f;

}  // namespace

eng::RefPtr<eng::Scene> StageScene::scene() {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    eng::RefPtr<StageScene> layer = create();
    if (!scene || !layer) {
        eng::log("stage select: the screen could not be made");
        return nullptr;
    }
    scene->addChild(layer.get());
    return scene;
}

eng::RefPtr<StageScene> StageScene::create() {
    return eng::makeInit<StageScene>();
}

bool StageScene::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    // The store only ever holds pages of this screen; anything else starts from the nearest page.
    current_page_ = std::clamp(GameDataManager::getInstance()->get_current_page(), 0, kLastPage);

    const eng::Director* director = eng::Director::getInstance();
    const eng::Size v = director->getVisibleSize();
    const eng::Vec2 o = director->getVisibleOrigin();

    if (eng::RefPtr<eng::Sprite> bg = eng::Sprite::create("mms_bg.png")) {
        bg->setPosition(o.x + 0.5f * v.width, o.y + 0.5f * v.height);
        addChild(bg.get(), 0, kBackgroundTag);
    } else {
        eng::log("stage select: image mms_bg.png is missing; it is left out");
    }

    auto button = [this](const char* file, void (StageScene::*action)(), int tag, eng::Vec2 at, float scale) {
        return MyMenuItemImage::createButton("stage select", file, this, action, at, scale, tag);
    };
    eng::RefPtr<eng::Menu> menu = eng::Menu::create();
    // The menu itself sits at the visible origin, so the positions of its buttons below leave the
    // origin out.
    menu->setPosition(o);
    // Made at scale 1 first, because its unscaled height is what f is worked out from. The same f
    // then sizes this button, the dots and the arrows; without the image f stays 1.
    eng::RefPtr<MyMenuItemImage> back = button("skin_back.png", &StageScene::CloseCallBack, kBackTag,
                                               {kBackX * v.width, kBackY * v.height}, 1.f);
    const float backHeight = back ? back->getContentSize().height : 0.f;
    const float f = backHeight > 0.f ? kBackHeight * v.height / backHeight : 1.f;
    if (back) {
        back->setButtonScale(f);
        menu->addChild(back.get(), 0, kBackTag);
    }
    // Counting from 1 puts the first dot at about 0.17 W and the twelfth at about 0.83 W, so the
    // row is centred on the screen.
    for (int i = 1; i <= kPageCount; ++i) {
        if (eng::RefPtr<MyMenuItemImage> dot =
                button(kEmptyDot, &StageScene::pageClickedCallback, kDotTagBase + i,
                       {v.width * (kFirstDotX + kDotStep * static_cast<float>(i)), kDotY * v.height}, f)) {
            dot->setFocusable(false);  // a dot only shows the page
            menu->addChild(dot.get(), 2, kDotTagBase + i);
        }
    }
    const float inset = GameDataManager::isIphoneX() ? kLongScreenArrowInset * v.width : 0.f;
    if (eng::RefPtr<MyMenuItemImage> left = button("ss_left.png", &StageScene::left_call_back, kLeftArrowTag,
                                                   {kLeftArrowX * v.width + inset, kArrowY * v.height}, f)) {
        left->setFocusable(false);  // the focus turns the page at the page's edge instead
        menu->addChild(left.get(), 2, kLeftArrowTag);
    }
    if (eng::RefPtr<MyMenuItemImage> right =
            button("ss_right.png", &StageScene::right_call_back, kRightArrowTag,
                   {kRightArrowX * v.width - inset, kArrowY * v.height}, f)) {
        right->setFocusable(false);
        menu->addChild(right.get(), 2, kRightArrowTag);
    }
    addChild(menu.get(), 30, kMenuTag);

    // The pages side by side, one screen width apart; the finger drags them through this screen's
    // own touch handling, not the view's.
    eng::RefPtr<eng::ScrollView> view = eng::ScrollView::create(eng::Size(2.f * v.width, 2.f * v.height));
    view->setDirection(eng::ScrollView::Direction::HORIZONTAL);
    view->setTouchEnabled(false);
    // The view is 2 widths wide, so a container of 13 widths leaves 11 widths of travel, exactly
    // the offset of page 11. This is what the extra page at the end makes room for; change the
    // view's width and this sum together.
    view->setContainerSize(eng::Size((kPageCount + 1) * v.width, 2.f * v.height));
    // At 1136 x 640 the shift is 0. At 960 x 640 the aspect is 1.5, which gives 0.183 * 960 *
    // 0.0486, so the pages move about 8.6 units left; at 1280 x 640 the result is negative and
    // they move about 7 units right.
    const float shift = (kDesignAspect / (v.width / v.height) - 1.f) * v.width * kPageShift;
    for (int k = 0; k <= kPageCount; ++k) {
        eng::RefPtr<LevelLayer> page = LevelLayer::create(k);
        if (!page) continue;
        page->setPosition(o.x + static_cast<float>(k) * v.width - shift, o.y + kPagesY * v.height);
        view->addChild(page.get(), 0, kPageTagBase + k);
    }
    addChild(view.get(), 10, kPagesTag);

    // set_dot and update_arrows find the menu by its tag among this layer's children, so they do
    // nothing before the menu is added. Every dot starts empty, so filling one is enough.
    set_dot(current_page_, true);
    update_arrows();
    view->setContentOffset(page_offset(current_page_), false);
    tap_allowed = true;
    return true;
}

void StageScene::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    setKeypadEnabled(true);
    // Going ahead of the menus lets onTouchEnded set tap_allowed before the menu handles the same
    // release. Behind them, a level button would still read the false set by onTouchBegan, and
    // taps would start nothing.
    if (eng::TouchDispatcher* touches = eng::Director::getInstance()->getTouchDispatcher())
        touches->addTargetedDelegate(this, kTouchPriority, false);
}

void StageScene::onExit() {
    eng::Layer::onExit();
    GameDataManager::getInstance()->set_current_page(current_page_);
    if (eng::Director* d = eng::Director::existing()) {
        if (eng::TouchDispatcher* touches = d->getTouchDispatcher()) touches->removeDelegate(this);
    }
    // A finger still down when the screen leaves would otherwise keep this true, and onTouchBegan
    // would refuse new touches if the layer were entered again.
    tracking_ = false;
}

int StageScene::get_current_page() const {
    return current_page_;
}

void StageScene::set_current_page(int page) {
    // Neither checks the range nor moves the view. The two step callbacks put -1 or 12 here for a
    // moment and correct it themselves.
    current_page_ = page;
}

eng::ScrollView* StageScene::pages() const {
    return getChildByTag<eng::ScrollView>(kPagesTag);
}

eng::Vec2 StageScene::page_offset(int page) const {
    // Negative because the content slides left to show later pages: page 3 on a screen 1136 wide
    // gives -3408.
    return {-eng::Director::getInstance()->getVisibleSize().width * static_cast<float>(page), 0.f};
}

void StageScene::left_call_back() {
    if (!can_move) return;
    eng::logDebug("---------->left_call_back");
    set_current_page(get_current_page() - 1);
    if (get_current_page() < 0) {
        // Already on the first page: the step is undone, and returning before turn_page leaves
        // can_move true, so input isn't locked for a change that never happens.
        set_current_page(0);
        return;
    }
    // The index has already moved, so the page being left is one higher. From page 4 this calls
    // turn_page(4, 0.15) with page 3 current: dot 4 empties and dot 3 fills.
    turn_page(get_current_page() + 1, page_scroll_time);
}

void StageScene::right_call_back() {
    if (!can_move) return;
    eng::logDebug("---------->right_call_back");
    set_current_page(get_current_page() + 1);
    if (get_current_page() > kLastPage) {
        set_current_page(kLastPage);
        return;
    }
    // 0.15 + 0.1 = 0.25 s, as long as the lock in turn_page, so this animation ends just as
    // touches reopen; a step left ends 0.1 s earlier.
    turn_page(get_current_page() - 1, page_scroll_time + kSettleSeconds);
}

void StageScene::turn_page(int previous, float seconds) {
    if (eng::ScrollView* view = pages()) {
        view->stopAnimatedScroll();
        view->setContentOffsetInDuration(page_offset(get_current_page()), seconds);
    }
    can_move = false;
    // The lock is timed from page_scroll_time, not from `seconds`, so a caller passing more than
    // 0.25 s would reopen touches while the view still moves.
    scheduleOnce([this](float) { openCanMove(); }, kOpenKey, page_scroll_time + kSettleSeconds);
    set_dot(previous, false);
    set_dot(get_current_page(), true);
    update_arrows();
}

void StageScene::snap_back() {
    if (eng::ScrollView* view = pages()) {
        // Any running scroll is stopped first so that it can't carry the view away again. The jump
        // isn't animated and doesn't touch can_move, so the next drag may begin at once.
        view->stopAnimatedScroll();
        view->setContentOffset(page_offset(get_current_page()), false);
    }
}

void StageScene::openCanMove() {
    can_move = true;
}

void StageScene::pageClickedCallback() {}

void StageScene::update_arrows() {
    auto* menu = getChildByTag<eng::Menu>(kMenuTag);
    if (!menu) return;
    if (eng::Node* left = menu->getChildByTag(kLeftArrowTag)) left->setVisible(get_current_page() != 0);
    if (eng::Node* right = menu->getChildByTag(kRightArrowTag))
        right->setVisible(get_current_page() != kLastPage);
}

void StageScene::set_dot(int page, bool full) {
    auto* menu = getChildByTag<eng::Menu>(kMenuTag);
    auto* dot = menu ? menu->getChildByTag<MyMenuItemImage>(kDotTagBase + 1 + page) : nullptr;
    if (!dot) return;
    // If the image can't be loaded, the dot keeps the look it had.
    if (eng::RefPtr<eng::Sprite> look = eng::Sprite::create(full ? kFullDot : kEmptyDot))
        dot->setNormalImage(look.get());
}

void StageScene::CloseCallBack() {
    go_to_main_menu();
}

void StageScene::keyBackClicked() {
    eng::logDebug("key bakc clisk");
    go_to_main_menu();
}

bool StageScene::focusPastEdge(eng::Focusable* from, eng::FocusDirection direction) {
    const bool right = direction == eng::FocusDirection::Right;
    if (!right && direction != eng::FocusDirection::Left) return false;
    eng::ScrollView* view = pages();
    auto* level = dynamic_cast<eng::Node*>(from);
    eng::Node* menu = level ? level->getParent() : nullptr;
    // Only a level button has a menu whose parent is a LevelLayer. The back button's menu hangs on
    // this screen, so the cast gives null and the press is left unhandled.
    auto* page = menu ? dynamic_cast<LevelLayer*>(menu->getParent()) : nullptr;
    if (!view || !page) return false;
    const int next = get_current_page() + (right ? 1 : -1);
    if (next < 0 || next > kLastPage) return false;
    if (!can_move) return true;  // a page is still turning: the press waits for it
    // The row of the button the focus leaves, by its place among its page's buttons.
    const std::vector<eng::RefPtr<eng::Node>>& buttons = menu->getChildren();
    const auto at =
        std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.get() == level; });
    // LevelLayer adds its buttons row by row with one z order, so index 8 means 8 / 6 = row 1.
    // Adding them in another order would break this.
    const int row = static_cast<int>(at - buttons.begin()) / LevelLayer::kColumns;
    // The range and can_move were checked above, so the callback does turn the page and `next`
    // becomes the current one.
    if (right) {
        right_call_back();
    } else {
        left_call_back();
    }
    auto* nextPage = view->getContainer()->getChildByTag(kPageTagBase + next);
    eng::Node* nextMenu = nextPage ? nextPage->getChildByTag(LevelLayer::kMenuTag) : nullptr;
    if (!nextMenu || nextMenu->getChildrenCount() == 0) return true;
    const int count = static_cast<int>(nextMenu->getChildrenCount());
    // Moving right enters at the first column, moving left at the last: from row 1 that is index 6
    // or 11. The last page holds only levels 199 and 200, so arriving there from row 2 asks for 12
    // and is cut to 1, level 200.
    const int wanted =
        std::min(count - 1, row * LevelLayer::kColumns + (right ? 0 : LevelLayer::kColumns - 1));
    if (auto* target =
            dynamic_cast<eng::Focusable*>(nextMenu->getChildren()[static_cast<size_t>(wanted)].get()))
        eng::FocusManager::get()->focus(target, eng::FocusSource::Code);
    return true;
}

void StageScene::go_to_main_menu() {
    // A second press in the same tick must not start a second fade.
    if (leaving_) return;
    eng::RefPtr<eng::Scene> menu = MainMenuScene::scene(false);
    if (!menu) return;
    // Nothing here clears this flag again, so it is set only once the menu scene exists; after a
    // failure a later press can try again.
    leaving_ = true;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(kFadeSeconds, menu.get()).get());
}

bool StageScene::onTouchBegan(eng::Touch* touch) {
    // One finger at a time drags the pages; none while a page change runs.
    if (!can_move || tracking_) return false;
    tracking_ = true;
    touch_id_ = touch->getId();
    // No level may start from this touch until its release proves to be a tap.
    tap_allowed = false;
    // Both points start equal, so a release without any move measures 0 and counts as a tap.
    touch_start_ = touch_now_ = touch->getLocation();
    if (eng::ScrollView* view = pages()) offset_at_start_ = view->getContentOffset();
    return true;
}

void StageScene::onTouchMoved(eng::Touch* touch) {
    // A page change begun from the keys during a drag clears can_move, and the finger then stops
    // pulling the view against the animation.
    if (!tracking_ || touch->getId() != touch_id_ || !can_move) return;
    touch_now_ = touch->getLocation();
    if (eng::ScrollView* view = pages())
        view->setContentOffset({offset_at_start_.x + touch_now_.x - touch_start_.x, 0.f}, false);
}

void StageScene::onTouchEnded(eng::Touch* touch) {
    if (!tracking_ || touch->getId() != touch_id_) return;
    tracking_ = false;
    // Measured to the last point onTouchMoved stored, not to the release point itself.
    const float dx = touch_now_.x - touch_start_.x;
    if (std::fabs(dx) < kTapSlop) {
        // A tap: the button under the finger may start its level. The pages go back to where they
        // were before the finger wobbled them.
        tap_allowed = true;
        // A page change started during this touch is left to finish; setting the offset now would
        // cut its animation short.
        if (eng::ScrollView* view = pages(); view && !view->isAnimating())
            view->setContentOffset(page_offset(get_current_page()), false);
        return;
    }
    // A finger moving right pulls in the previous page, so 60 goes back one and 30 snaps back. The
    // page limits are tested here because the callbacks return at the first and last page without
    // moving the view, which would leave it where the finger dragged it.
    if (dx > kSwipeDistance && get_current_page() > 0) {
        left_call_back();
    } else if (dx < -kSwipeDistance && get_current_page() < kLastPage) {
        right_call_back();
    } else {
        snap_back();
    }
    // The callbacks change the index at once, not when the animation ends, so this already stores
    // the new page.
    GameDataManager::getInstance()->set_current_page(get_current_page());
}

void StageScene::onTouchCancelled(eng::Touch* touch) {
    // A touch taken away mid-drag (the app lost focus) leaves the pages where they belong.
    if (!tracking_ || touch->getId() != touch_id_) return;
    // tap_allowed stays false, so a cancelled touch can't start a level, and the page index is
    // unchanged.
    tracking_ = false;
    snap_back();
}
