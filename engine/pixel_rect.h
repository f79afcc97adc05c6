#pragma once

#include <algorithm>

namespace vellumine {

// A rectangle of pixels, of a picture or of a view: columns left .. right - 1 and rows
// top .. bottom - 1 (right and bottom lie just outside). Kept as edges rather than a size: the
// intersection and the union are then minimums and maximums of edges, with no sums that could
// overflow, and a rectangle reaching past a picture's left or top edge is written as it is.
// It is empty when right <= left or bottom <= top, wherever it lies; the helpers below give
// PixelRect{} for an empty result, so that empty rectangles compare equal.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  // The width x height rectangle whose top-left pixel is (x, y).
  static constexpr PixelRect AtSize(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
  }

  constexpr bool Empty() const { return right <= left || bottom <= top; }
  // Never negative.
  constexpr int Width() const { return right > left ? right - left : 0; }
  constexpr int Height() const { return bottom > top ? bottom - top : 0; }
  constexpr bool Contains(int x, int y) const {
    return left <= x && x < right && top <= y && y < bottom;
  }

  // The pixels inside both.
  constexpr PixelRect Intersected(const PixelRect& other) const {
    const PixelRect both{std::max(left, other.left), std::max(top, other.top),
                         std::min(right, other.right), std::min(bottom, other.bottom)};
    return both.Empty() ? PixelRect{} : both;
  }
  // The part inside a width x height picture.
  constexpr PixelRect ClippedTo(int width, int height) const {
    return Intersected({0, 0, width, height});
  }
  // The smallest rectangle holding both; an empty rectangle adds nothing.
  constexpr PixelRect United(const PixelRect& other) const {
    if (other.Empty()) return Empty() ? PixelRect{} : *this;
    if (Empty()) return other;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }

  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace vellumine
