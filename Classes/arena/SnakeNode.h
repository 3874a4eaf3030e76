#pragma once
// One segment of a snake: a sprite of the skin's atlas. Segment 0 is the head, the only one whose
// heading (vel) is kept. Also home of the direction helpers that all steering uses.
//
// Headings are degrees counter-clockwise from +x; sprite rotations are degrees clockwise (the
// engine's convention). Segment images face +x at rotation 0.
#include <string>

#include "arena/ArenaCore.h"
#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

class SnakeNode : public eng::Sprite {
  public:
    /// Largest turn of one steering step, in degrees.
    static constexpr float kTurnStepDegrees = arena::kTurnStepDegrees;

    SnakeNode() = default;
    /// Segment number `index` of a snake of `skin` whose size factor is `scale`, placed at p. Null
    /// (with the store's "can't find frame" line) when the skin's atlas lacks the image.
    static eng::RefPtr<SnakeNode> create(const eng::Vec2& p, int skin, int index, float scale);
    /// The view of segment `index` of a snake of `skin` as the arena's core holds it, or null (with
    /// the store's line) when its image is missing.
    static eng::RefPtr<SnakeNode> create_view(int skin, int index, const arena::Segment& segment);
    /// Name of the atlas image segment `index` of a snake of `skin` starts with ("%02d%d.png").
    [[nodiscard]] static std::string get_frame_file(int skin, int index);

    /// The heading vector (only the head's is meaningful); (0, 0) until set.
    [[nodiscard]] virtual eng::Vec2 get_vel() const { return vel; }
    virtual void set_vel(eng::Vec2 v) { vel = v; }

    /// Heading of v in degrees, 0..180 (the caller negates it when v.y < 0); 0 for (0, 0).
    [[nodiscard]] static float get_angle(eng::Vec2 v);
    /// Unsigned angle between a and b in degrees; 0 when either is (0, 0) or when they are closer
    /// than about 8.1 degrees (cosine above 0.99).
    [[nodiscard]] static float get_angle(eng::Vec2 a, eng::Vec2 b);
    /// Signed heading of v in degrees, -180..180.
    [[nodiscard]] static float signed_heading(eng::Vec2 v);
    /// Points the segment along dir: rotation = -heading, vel = dir (stored as given).
    void turn(eng::Vec2 dir);
    /// The direction one steering step (13 degrees) from vel toward target; target itself when it is
    /// less than 13 degrees away or the segment is not part of a snake.
    [[nodiscard]] eng::Vec2 shrink2(eng::Vec2 vel, eng::Vec2 target) const;

    // Rival steering reactions, called on a rival's head. Each sets its snake's steer_state and
    // steer_target, which the arena's turning step then follows; a head without a snake does nothing.
    /// The wall reaction: turn back, 180 degrees from the heading with up to 20 degrees of scatter
    /// either way (steer_state 3).
    void turn_to_avoid();
    /// The food reaction: aim at target (arena coordinates) with up to 20 degrees of scatter,
    /// steer_state 2 for big food (1 for small). For big food a snake longer than 162 boosts with
    /// chance 0.8, for 0.5 s from now. Nothing for a target at the head itself.
    void turn_to_take_food(eng::Vec2& target, bool big);
    /// The body reaction: v points from the head to a threatening segment; turn 90 to 180 degrees to
    /// whichever side points further from it (the left on a tie), steer_state 3.
    void turn_to_survive(eng::Vec2& v);

    [[nodiscard]] const char* getDescription() const override { return "SnakeNode"; }

    int image = 1;  ///< the digit of the image shown ("%02d%d.png" of the skin and the digit)

  private:
    eng::Vec2 vel;  ///< heading vector of the head (design units, any length)
};
