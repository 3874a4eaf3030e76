#pragma once
// What the arena's parent hears of the player's snake: in a match, the match layer, which ends the
// match when the snake dies and shows its score as it eats. The arena finds its watcher as its
// parent, so it needs no header of the match's screens; a parent that is no watcher hears nothing.
class Snake;

class ArenaWatcher {
  public:
    virtual ~ArenaWatcher() = default;
    /// The player's snake is about to die: still whole, holding its length, kills and segments.
    virtual void player_dying(Snake& snake) = 0;
    /// The player's snake ate; it holds its new length.
    virtual void player_ate(Snake& snake) = 0;
};
