#pragma once
// The match controls: a virtual joystick (a base and a ball) in one lower corner and the boost
// button in the other, the corner chosen by the hand setting. Every touch on the screen steers: the
// direction from the joystick's centre to the finger becomes the player's snake's steering target
// (steer_state 4), and the ball shows it, clamped to 0.27 of the base's width. The boost button
// boosts the snake while it is held. The layer keeps no game state: it writes into the player's
// Snake inside the arena (the match scene's child 10, snake 200).
//
// The boost button sits in a menu, which registers for touches when it enters the stage, after this
// layer registered at creation; at the same priority the later one is asked first, so a touch that
// begins on the button belongs to the button and does not steer.
//
// Keyboard, gamepad and mouse steering on the desktop go through the same path (DesktopControls,
// a child of this layer).
#include "engine/core/Layer.h"

class Snake;
class WorldLayer;

class ControllerLayer : public eng::Layer {
  public:
    static constexpr int kBaseTag = 10;     ///< joystick base "yg2.png", z 5
    static constexpr int kBallTag = 20;     ///< joystick ball "yg1.png", z 8
    static constexpr int kButtonTag = 30;   ///< the boost button, inside the menu
    static constexpr int kMenuTag = 40;     ///< menu holding the boost button, z 10
    static constexpr int kDesktopTag = 50;  ///< DesktopControls (keys, gamepad, mouse steering)
    /// Touch priority, shared with the menus; the layer never swallows a touch.
    static constexpr int kTouchPriority = -128;
    /// D = kPadFactor x W x (W / H): the joystick base's displayed width.
    static constexpr double kPadFactor = 0.075464774;
    /// How far the ball may travel from the centre, as a fraction of D.
    static constexpr double kBallReach = 0.27;
    /// Below this angle (degrees, as SnakeNode::get_angle reports it) the snake already heads that way.
    static constexpr float kMinTurnDegrees = 3.f;

    ControllerLayer() = default;
    /// Unregisters from the touch dispatcher.
    ~ControllerLayer() override;
    /// The controls laid out for the visible area, registered for touches. Null when init fails.
    static eng::RefPtr<ControllerLayer> create();
    /// Lays out the joystick and the boost button by the hand setting and registers the layer as a
    /// touch handler (priority -128, not swallowing). Returns the base layer's result.
    bool init() override;

    /// Moves the ball toward p (layer coordinates, clamped to the rim) and, when p is off the centre,
    /// hands the direction from the centre to the player's snake as its steering target, unless the
    /// snake already heads within about 8 degrees of it. While the match is paused only a move back
    /// to the centre happens.
    void move_ball(eng::Vec2 p);
    /// Steers along a direction (any length; zero does nothing) exactly as a touch that far out would.
    void steer_toward(eng::Vec2 dir);
    /// Starts or ends the player's boost (through the arena); nothing outside a match with an arena,
    /// and no start while the match is paused.
    void boost(bool on);
    /// The boost button's activation: nothing to do (the boost follows the press itself).
    void call_back() {}

    /// The arena of the match this layer is in, or null.
    [[nodiscard]] WorldLayer* arena() const;
    /// The player's snake in that arena, or null.
    [[nodiscard]] Snake* player_snake() const;

    /// A touch anywhere steers (the layer claims it without swallowing it).
    bool onTouchBegan(eng::Touch* touch) override;
    /// Steers again toward the finger.
    void onTouchMoved(eng::Touch* touch) override;
    /// The ball goes back to the centre; the snake keeps its heading.
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    [[nodiscard]] const char* getDescription() const override { return "ControllerLayer"; }

    // ---- fields ----
    eng::Vec2 pad_center;   ///< centre of the joystick base (layer coordinates), set on creation
    eng::Vec2 touch_point;  ///< last touch location (layer coordinates)
    float pad_size = 0.f;   ///< D: the displayed width of the joystick base (design units)

  private:
    /// The match this layer is in is paused.
    [[nodiscard]] bool match_paused() const;
    /// A finger on the screen: stores where it is and steers toward it.
    void steer_to_touch(const eng::Touch* touch);

    /// The held mouse button is steering in mouse-steer mode (it went down in that mode).
    bool mouse_steering_ = false;
    bool registered_ = false;
};
