#pragma once
// Keyboard and controller focus: the menus used without a finger or a mouse.
//
// Controls that a tap can press (menu items, edit boxes, and any button that implements Focusable)
// join the focus while they are on the stage. The focus moves among those that would answer a tap
// now: enabled, shown (every ancestor visible), inside the screen and inside every clipping ancestor,
// and inside the top-most layer that takes touches. That layer is the top-most one, in draw order,
// that is registered with the touch dispatcher as swallowing (a menu is not such a layer: it only
// holds items) and holds at least one of them: a dialog over a screen owns the focus, the screen
// below rests as its touches do. With no such layer the whole scene is the scope.
//
//   arrows, d-pad, left stick    move the focus to the nearest control in that direction, by the
//                                controls' rectangles on the screen (navigate() below); held, they
//                                repeat after kRepeatDelayTicks, then every kRepeatTicks, but not
//                                into a dialog that comes up meanwhile
//   Tab (Shift+Tab)              the next (previous) control in reading order
//   Enter, Space, pad A          press: down is a finger going down on the control, up is the finger
//                                lifting on it, so the same callbacks run and the same sounds play;
//                                for kSettleTicks after a screen or dialog takes the focus, nothing
//   pad B                        the device back key (Escape already is one)
//
// The focus is drawn as a soft glow around the focused control (FocusGlow, a child of the control
// or of the frame it names). It appears on the first key or pad press, which does nothing else, and
// hides on the first touch or pointer movement. While an edit box holds the keyboard only Up, Down
// and Tab move the focus (the other keys are typing); the pad always works.
//
// A key press with nothing to focus (a match with no dialog up, where the arrows steer) does nothing
// here: the keys reach the other input delegates as always.
#include <cstdint>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"
#include "engine/render/MeshNode.h"

namespace eng {

/// Where a navigation key points.
enum class FocusDirection { Left, Right, Up, Down };

/// How the focus arrived at a control.
enum class FocusSource { Keyboard, Gamepad, Code };

/// A control the keys and the pad can focus and press. Implementers call joinFocus() from onEnter
/// and leaveFocus() from onExit.
class Focusable {
  public:
    Focusable() = default;
    Focusable(const Focusable&) = delete;
    Focusable& operator=(const Focusable&) = delete;
    virtual ~Focusable();

    /// Off: the control is never focused (a control that a tap on another already covers).
    void setFocusable(bool on) { focusable_ = on; }
    [[nodiscard]] bool isFocusable() const { return focusable_; }
    /// A screen or dialog first focuses its control with the highest rank; with none above 0, the
    /// first control in reading order (top to bottom, then left to right).
    void setInitialFocusRank(int rank) { initialRank_ = rank; }
    [[nodiscard]] int getInitialFocusRank() const { return initialRank_; }
    /// The node whose rectangle the glow outlines and which carries it: the control itself (null) or
    /// one of its ancestors (a field's plate, when the field itself is clipped inside it).
    void setFocusFrame(Node* ancestor) { frame_ = ancestor; }
    /// Roundness of the glow's corners: 0 square, 1 a full half of the shorter side (default).
    void setFocusRoundness(float share) { roundness_ = share; }
    [[nodiscard]] float getFocusRoundness() const { return roundness_; }
    /// True while this control holds the focus and the focus is shown.
    [[nodiscard]] bool isFocused() const { return focused_; }

    /// The control's node: navigated by its rectangle on the screen.
    [[nodiscard]] virtual Node* focusNode() = 0;
    /// True while a tap on the control would do what it does (enabled, on the stage...). The focus
    /// adds the checks every control shares (shown, on the screen, in the scope).
    [[nodiscard]] virtual bool acceptsFocus() const = 0;
    /// The press key went down on the control: what a finger going down on it does.
    virtual void focusPressed() {}
    /// The press key lifted: what a finger lifting on it does (activates it).
    virtual void focusReleased() {}
    /// The press was abandoned (the focus moved away or hid before the key lifted).
    virtual void focusPressCancelled() {}
    /// The focus arrived at the control.
    virtual void focusEntered(FocusSource source) {}
    /// The focus left the control for another one (not when it merely hides).
    virtual void focusLeft() {}

    /// The node the glow goes on: the frame when it is still an ancestor of the control, else the
    /// control's node.
    [[nodiscard]] Node* glowHost();

  protected:
    /// Joins the focus of the running director (onEnter).
    void joinFocus();
    /// Leaves it (onExit).
    void leaveFocus();

  private:
    friend class FocusManager;
    Node* frame_ = nullptr;  // an ancestor of the control; checked before every use
    float roundness_ = 1.f;
    int initialRank_ = 0;
    bool focusable_ = true;
    bool focused_ = false;
    bool joined_ = false;
};

/// A layer that turns a page when the focus is pushed past its last control in a direction.
class FocusEdgeHandler {
  public:
    virtual ~FocusEdgeHandler() = default;
    /// Nothing lies in `direction` from `from` (a control inside this node). True when handled
    /// (a page turned, the focus placed with FocusManager::focus); false lets the focus look further.
    virtual bool focusPastEdge(Focusable* from, FocusDirection direction) = 0;
};

/// The glow drawn around the focused control: a rounded outline, a bright warm line on the control's
/// edge with a gold halo fading out over a few design units, breathing slowly.
class FocusGlow : public MeshNode {
  public:
    /// Design units the glow spreads outside and inside the outlined rectangle.
    static constexpr float kOuterUnits = 16.f;
    static constexpr float kInnerUnits = 6.f;
    /// The breathing period, in ticks.
    static constexpr int kBreathTicks = 80;

    static RefPtr<FocusGlow> create();
    /// Lays the outline out around a rectangle of the parent's space whose world scale is
    /// (scaleX, scaleY), so the spread stays the same in design units.
    void outline(const Rect& rect, float scaleX, float scaleY, float roundness);
    /// One tick of breathing.
    void breathe();
    [[nodiscard]] const char* getDescription() const override { return "FocusGlow"; }

  private:
    Rect rect_;
    float scaleX_ = 0.f, scaleY_ = 0.f, roundness_ = -1.f;
    int tick_ = 0;
};

class FocusManager : public InputDelegate, public TouchDelegate {
  public:
    /// Ticks a held direction waits before it repeats, and between repeats.
    static constexpr int kRepeatDelayTicks = 24;
    static constexpr int kRepeatTicks = 7;
    /// Stick deflection (0..1) from which the stick points, and below which it lets go again.
    static constexpr float kStickOn = 0.5f;
    static constexpr float kStickOff = 0.3f;
    /// Ticks after a screen or dialog takes the focus during which a press does nothing, so that a
    /// key held or hammered in the match (Space boosts) does not press the dialog that comes up.
    static constexpr int kSettleTicks = 20;
    /// Half-angle of the cone in which a control counts as lying in a direction, degrees.
    static constexpr float kConeDegrees = 45.f;
    /// Z-order of the glow among the children of the node it goes on.
    static constexpr int kGlowZ = 100000;

    FocusManager();
    ~FocusManager() override;
    /// The manager of the running director, installed as its input navigator on first use.
    static FocusManager* get();
    /// The manager if one is installed (never makes one).
    static FocusManager* existing();

    /// The index of the rectangle `candidates` holds that the focus moves to from `from` in
    /// `direction`, or -1. Centres decide which side a rectangle lies on; among those within the
    /// cone (or in line: whose extent across the direction overlaps `from`'s) the nearest wins, by
    /// the gap along the direction plus twice the offset of the centres across it (none when in
    /// line). With `coneOnly` false, and none in the cone, the nearest anywhere on that side wins.
    [[nodiscard]] static int navigate(const Rect& from, const std::vector<Rect>& candidates,
                                      FocusDirection direction, bool coneOnly = false);

    /// True while the focus is shown (after a key press, until a touch or the pointer moves).
    [[nodiscard]] bool isShown() const { return shown_; }
    /// Shows the focus (on the scope's initial control when none is focused).
    void show();
    /// Hides it; the focused control is kept for the next show. A press in progress is cancelled.
    void hide();
    /// The focused control (shown or not), or null.
    [[nodiscard]] Focusable* getFocused() const;
    /// Moves the focus to a control (even one still scrolling into view); null clears it.
    void focus(Focusable* control, FocusSource source = FocusSource::Code);
    /// Moves the focus one step; false when nothing lies that way.
    bool move(FocusDirection direction, FocusSource source = FocusSource::Code);
    /// The controls the focus may move among now, in registration order.
    [[nodiscard]] std::vector<Focusable*> candidates() const;
    /// The layer that owns the focus now (null: the whole running scene).
    [[nodiscard]] Node* getScope() const;
    /// True while a key or pad press activates a control, so that a control can tell it from a tap.
    [[nodiscard]] static bool isPressing();

    void onKeyPressed(KeyCode key) override;
    void onKeyReleased(KeyCode key) override;
    void onGamepadAxis(GamepadAxis axis, float value) override;
    void onGamepadButton(GamepadButton button, bool pressed) override;
    void onPointerMoved(Vec2 world) override;
    /// A touch hides the focus and goes on to the other handlers (never claimed).
    bool onTouchBegan(Touch* touch) override;

  private:
    friend class Focusable;
    enum class Press { None, Enter, Space, PadA };
    struct Candidate {
        Focusable* control;
        Rect rect;  // world
    };
    struct Memory {
        RefPtr<Node> scope;
        RefPtr<Node> control;
    };

    void join(Focusable* f);
    void leave(Focusable* f);
    /// The candidates and the scope that owns them.
    void gather(std::vector<Candidate>& out, Node*& scope) const;
    /// Keeps the focus on a control of the scope (the remembered or the initial one) and the glow
    /// on it.
    void refresh();
    void tick();
    /// A direction was pressed (by a key, the d-pad or the stick).
    void directionDown(FocusDirection d, FocusSource source, int heldId);
    void directionUp(int heldId);
    void pressDown(Press key);
    void pressUp(Press key);
    void cancelPress();
    void tab(bool backwards);
    void placeGlow();
    void scrollIntoView(Focusable* f);
    void setFocused(Focusable* f, FocusSource source);
    [[nodiscard]] bool stillValid(Focusable* f, Node* scope) const;
    [[nodiscard]] Focusable* initialOf(const std::vector<Candidate>& all) const;
    /// True while a fade runs between screens (or the run has ended): no move, no press.
    [[nodiscard]] static bool changingScreens();
    void startTicking();
    void stopTicking();

    std::vector<Focusable*> joined_;
    Focusable* focused_ = nullptr;
    RefPtr<Node> focusedNode_;  // keeps the focused control alive while it is focused
    RefPtr<Node> scope_;        // the scope of the last refresh (null: the scene)
    RefPtr<Node> sceneOfScope_;
    std::vector<Memory> memory_;
    RefPtr<FocusGlow> glow_;
    RefPtr<Node> pressed_;  // the control a press went down on
    Press pressKey_ = Press::None;
    bool shown_ = false;
    bool ticking_ = false;
    bool touchRegistered_ = false;
    bool shift_ = false;
    // The held direction that repeats: which input holds it, and for how many ticks.
    int heldId_ = -1;
    FocusDirection heldDirection_ = FocusDirection::Up;
    FocusSource heldSource_ = FocusSource::Keyboard;
    int heldTicks_ = 0;
    int grace_ = 0;
    int settle_ = 0;  // ticks until a press counts again  // ticks a control placed by code keeps the focus
                      // while it scrolls in
    // The stick's direction while it points.
    Vec2 stick_;
    int stickId_ = -1;
};

}  // namespace eng
