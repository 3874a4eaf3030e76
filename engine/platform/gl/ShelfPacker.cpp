#include "engine/platform/gl/ShelfPacker.h"

#include <algorithm>

namespace eng::gl {

ShelfPacker::ShelfPacker(int sidePx) : side_(std::max(1, sidePx)) {}

int ShelfPacker::stackHeight() const {
    return shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().h;
}

ShelfPacker::Slot ShelfPacker::place(Shelf& shelf, size_t span, int w) {
    Span& s = shelf.spans[span];
    const Slot slot{s.x, shelf.y, w, 0};
    if (s.w > w)
        shelf.spans.insert(shelf.spans.begin() + static_cast<std::ptrdiff_t>(span) + 1,
                           {s.x + w, s.w - w, false});
    shelf.spans[span].w = w;
    shelf.spans[span].held = true;
    ++inUse_;
    return slot;
}

std::optional<ShelfPacker::Slot> ShelfPacker::allocate(int w, int h) {
    if (w < 1 || h < 1 || w > side_ || h > side_) return std::nullopt;
    // Best fit: the shelf that wastes the least height, then the free span that leaves the least width.
    Shelf* best = nullptr;
    size_t bestSpan = 0;
    int bestHeightWaste = 0, bestWidthLeft = 0;
    for (Shelf& shelf : shelves_) {
        if (shelf.h < h) continue;
        for (size_t i = 0; i < shelf.spans.size(); ++i) {
            const Span& s = shelf.spans[i];
            if (s.held || s.w < w) continue;
            const int heightWaste = shelf.h - h, widthLeft = s.w - w;
            if (!best || heightWaste < bestHeightWaste ||
                (heightWaste == bestHeightWaste && widthLeft < bestWidthLeft)) {
                best = &shelf;
                bestSpan = i;
                bestHeightWaste = heightWaste;
                bestWidthLeft = widthLeft;
            }
        }
    }
    // A shelf much taller than the rectangle is only worth it once the page has no height left.
    const bool canOpen = stackHeight() + h <= side_;
    if (best && (bestHeightWaste <= h / 2 || !canOpen)) {
        Slot s = place(*best, bestSpan, w);
        s.h = h;
        return s;
    }
    if (!canOpen) return std::nullopt;
    shelves_.push_back({stackHeight(), h, {Span{0, side_, false}}});
    Slot s = place(shelves_.back(), 0, w);
    s.h = h;
    return s;
}

void ShelfPacker::release(const Slot& s) {
    auto shelf = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& sh) { return sh.y == s.y; });
    if (shelf == shelves_.end() || s.h > shelf->h) return;
    std::vector<Span>& spans = shelf->spans;
    auto span = std::find_if(spans.begin(), spans.end(), [&](const Span& sp) { return sp.x == s.x; });
    if (span == spans.end() || !span->held || span->w != s.w) return;
    span->held = false;
    --inUse_;
    // Free neighbours join into one span, so that a wider rectangle fits there later.
    if (auto next = span + 1; next != spans.end() && !next->held) {
        span->w += next->w;
        span = spans.erase(next) - 1;
    }
    if (span != spans.begin() && !(span - 1)->held) {
        (span - 1)->w += span->w;
        spans.erase(span);
    }
    // Empty shelves on top of the stack go, so that their height is free for any shelf again (all of
    // them when the page has nothing left on it).
    while (!shelves_.empty() && shelves_.back().spans.size() == 1 && !shelves_.back().spans[0].held) {
        shelves_.pop_back();
    }
}

}  // namespace eng::gl
