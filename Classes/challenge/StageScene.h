#pragma once
// The stage select of challenge mode: the 200 levels on 12 pages of 18 buttons that the player pages
// through by swiping or with the arrows, a row of 12 dots marking the page shown, and a back button
// to the main menu. The page shown is kept in the game state store while the app runs.
//
// Children: background (tag 1), the menu (tag 10, z 30) with the back button 3, the left and right
// arrows 6 and 7 and the dots 41 to 52 (dot of page p: 41 + p), and the scroll view (tag 30, z 10)
// holding the pages 0 to 12 (tags 20 to 32; page 12 is empty and never shown).
//
// Touches: the screen sees every touch first (priority -129) without taking it from the buttons.
// A drag moves the pages with the finger; on release, more than 50 points goes to the next or
// previous page, less snaps back, and only a touch that moved less than 5 points counts as a tap on
// a level button. While a page change runs (0.25 s) new touches and the arrows are ignored.
//
// Keys and the pad: the focus moves among the levels of the page shown and the back button; pushed
// past the page's first or last column it turns the page (as the arrows do, which it leaves out) and
// lands on the same row of the new page.
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/ui/Focus.h"

namespace eng {
class Scene;
class ScrollView;
}  // namespace eng

class StageScene : public eng::Layer, public eng::FocusEdgeHandler {
  public:
    static constexpr int kBackgroundTag = 1;
    static constexpr int kMenuTag = 10;
    static constexpr int kBackTag = 3;
    static constexpr int kLeftArrowTag = 6;
    static constexpr int kRightArrowTag = 7;
    /// Dot i (1 to 12) has tag kDotTagBase + i; the dot of page p is kDotTagBase + 1 + p.
    static constexpr int kDotTagBase = 40;
    static constexpr int kPagesTag = 30;
    /// Page k in the scroll view has tag kPageTagBase + k.
    static constexpr int kPageTagBase = 20;
    static constexpr int kPageCount = 12;
    static constexpr int kLastPage = kPageCount - 1;
    /// Touch priority: ahead of the buttons' menus (-128).
    static constexpr int kTouchPriority = -129;
    /// A touch that moved less than this (design units, horizontally) is a tap.
    static constexpr float kTapSlop = 5.f;
    /// A release that moved more than this turns the page.
    static constexpr float kSwipeDistance = 50.f;
    /// The fade back to the main menu, in seconds.
    static constexpr float kFadeSeconds = 0.6f;

    StageScene() = default;

    /// A new scene holding a stage select.
    static eng::RefPtr<eng::Scene> scene();
    static eng::RefPtr<StageScene> create();
    /// Builds the screen on the page kept in the store. A missing image is logged and left out.
    bool init() override;
    /// Takes the back key again and starts seeing touches, once the fade into the screen is over.
    void onEnterTransitionDidFinish() override;
    /// Keeps the page in the store and stops seeing touches.
    void onExit() override;

    /// The page shown, 0 to 11.
    [[nodiscard]] virtual int get_current_page() const;
    virtual void set_current_page(int page);

    /// One page back / forward (the arrows and the swipes), animated; ignored while a change runs.
    void left_call_back();
    void right_call_back();
    /// The back button: the main menu.
    void CloseCallBack();
    /// A page change is over: touches and arrows work again.
    void openCanMove();
    /// The dots only show the page.
    void pageClickedCallback();
    /// The device back key: the main menu.
    void keyBackClicked() override;
    /// Left or right past the page's edge: turns the page and focuses the same row on the new one.
    bool focusPastEdge(eng::Focusable* from, eng::FocusDirection direction) override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    [[nodiscard]] const char* getDescription() const override { return "StageScene"; }

    // ---- fields ----
    /// A press of a level button counts only while true: after creation, and after a touch that
    /// ended having moved less than kTapSlop.
    bool tap_allowed = false;
    /// False while a page change animates.
    bool can_move = true;
    /// Seconds a page change takes (one step to the right takes 0.1 s longer).
    float page_scroll_time = 0.15f;

  private:
    [[nodiscard]] eng::ScrollView* pages() const;
    /// The content offset that shows a page.
    [[nodiscard]] eng::Vec2 page_offset(int page) const;
    /// Animates to the current page after a step from `previous`, over `seconds`.
    void turn_page(int previous, float seconds);
    /// Back to the current page at once.
    void snap_back();
    void update_arrows();
    void set_dot(int page, bool full);
    void go_to_main_menu();

    int current_page_ = 0;
    eng::Vec2 touch_start_;
    eng::Vec2 touch_now_;
    eng::Vec2 offset_at_start_;
    bool tracking_ = false;
    int touch_id_ = 0;
    bool leaving_ = false;
};
