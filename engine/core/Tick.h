#pragma once
// The one clock of the game: fixed ticks of exactly 1/60 s. The frame loop runs whole ticks, the
// scheduler advances every timer by one tick at a time, and the director's animation interval is one
// tick. Everything that needs the tick's length takes it from here.

namespace eng {

/// Ticks per second of game time.
inline constexpr int kTicksPerSecond = 60;
/// Length of one tick in seconds: exactly 1/60 s.
inline constexpr double kTickSeconds = 1.0 / kTicksPerSecond;

}  // namespace eng
