#pragma once
// The arena's tag scheme and the size rule. The arena tells heads, segments, snakes and food apart by
// node tag alone; these predicates are the one place that knows the numbers.
//
//   head segment               120000
//   segment i of a snake       120000 + 4 i
//   snake k of the arena       4 (k + 50)   (the player's snake is 200)
//   food                       4 c + 201
//   sensor / wall              190 / 20     (no arena node carries these)

class MyContactListener {
  public:
    MyContactListener() = delete;

    /// True for the tag of a head segment (segment 0).
    [[nodiscard]] static bool is_head(int tag) { return tag == 120000; }
    /// True for a multiple of 4 above 200: a body segment (the head included) or a rival snake.
    [[nodiscard]] static bool is_body(int tag) { return tag % 4 == 0 && tag > 200; }
    /// True for a food tag: 1 more than a multiple of 4, above 200.
    [[nodiscard]] static bool is_food(int tag) { return tag % 4 == 1 && tag > 200; }
    /// True for the sensor tag 190.
    [[nodiscard]] static bool is_sensor(int tag) { return tag == 190; }
    /// True for the wall tag 20.
    [[nodiscard]] static bool is_wall(int tag) { return tag == 20; }

    /// Size factor of every segment of a snake of this many length points: 1.0 below 80, growing in
    /// steps of 0.1 up to 2.7 from 112000 on.
    [[nodiscard]] static float length_to_scale(int length);
};
