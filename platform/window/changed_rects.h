// The rectangles of a frame to show again: the spans of pixels that changed,
// row by row, joined into rectangles, and whole rectangles the layer redrew.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/platform.h"

namespace plat::wnd {

class ChangedRects {
 public:
  // Changed pixels closer than this along a row, or in rows next to each
  // other with spans this close, go to the screen as one rectangle: one more
  // rectangle costs the display more than a few pixels sent twice.
  static constexpr int kJoinGap = 16;
  // Past this many rectangles, one bounding rectangle goes instead.
  static constexpr std::size_t kMostRects = 32;

  // Pixels [left, right) of row y changed. Rows come in order, top to
  // bottom; a span joins an open rectangle of the row above (or of its own
  // row) that it comes near.
  void AddSpan(int y, int left, int right) {
    if (right <= left) return;
    for (Rect& r : rects_) {
      const bool adjoins = r.bottom == y || r.bottom == y + 1;
      if (adjoins && left <= r.right + kJoinGap && right + kJoinGap >= r.left) {
        r.left = std::min(r.left, left);
        r.right = std::max(r.right, right);
        r.bottom = y + 1;
        return;
      }
    }
    rects_.push_back(Rect{left, y, right, y + 1});
  }
  // A whole rectangle, taken as it is (no joining).
  void AddRect(const Rect& r) {
    if (r.right > r.left && r.bottom > r.top) rects_.push_back(r);
  }
  bool Empty() const { return rects_.empty(); }
  // What was added since the last Take, at most kMostRects rectangles.
  std::vector<Rect> Take() {
    std::vector<Rect> out = std::move(rects_);
    rects_.clear();
    if (out.size() <= kMostRects) return out;
    Rect all = out.front();
    for (const Rect& r : out) {
      all.left = std::min(all.left, r.left);
      all.top = std::min(all.top, r.top);
      all.right = std::max(all.right, r.right);
      all.bottom = std::max(all.bottom, r.bottom);
    }
    return {all};
  }

 private:
  std::vector<Rect> rects_;
};

}  // namespace plat::wnd
