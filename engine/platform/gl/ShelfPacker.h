#pragma once
// Places rectangles on a square texture page in shelves: rows of one height, filled left to right and
// stacked from the top. A released place is free again and goes to the rectangle it fits best; a
// shelf left empty at the top of the stack is taken down, and a page with nothing on it starts over.
// Pure bookkeeping in pixels: the GL renderer owns the texture the places are on.
#include <optional>
#include <vector>

namespace eng::gl {

class ShelfPacker {
  public:
    /// A place on the page, pixels from its top-left corner.
    struct Slot {
        int x = 0, y = 0, w = 0, h = 0;
    };

    /// An empty page `sidePx` pixels square (at least 1).
    explicit ShelfPacker(int sidePx);

    /// A place for a w x h rectangle (both at least 1), or nothing when the page has no room for it.
    [[nodiscard]] std::optional<Slot> allocate(int w, int h);
    /// Gives back a place that allocate returned and that is still held; anything else is ignored.
    void release(const Slot& s);

    [[nodiscard]] int side() const { return side_; }
    /// Places held.
    [[nodiscard]] int slotsInUse() const { return inUse_; }
    [[nodiscard]] bool empty() const { return inUse_ == 0; }
    /// Height of the shelf stack, pixels (the rows below it have never been used).
    [[nodiscard]] int stackHeight() const;

  private:
    // A shelf is cut into spans that cover its whole width, each held or free, in x order.
    struct Span {
        int x = 0, w = 0;
        bool held = false;
    };
    struct Shelf {
        int y = 0, h = 0;
        std::vector<Span> spans;
    };
    Slot place(Shelf& shelf, size_t span, int w);

    int side_;
    int inUse_ = 0;
    std::vector<Shelf> shelves_;  // top to bottom
};

}  // namespace eng::gl
