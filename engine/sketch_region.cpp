/*
 * Draws one tool pass over a rectangle of the source into the sketch. SketchRegion sends scale-1
 * settings that RegionHasFastPath accepts to the row-span fast path, and all other settings to
 * SketchRegionReference, which walks the rectangle with plain nested loops. RegionShape holds the
 * disc and the border test that every loop applies to each visited pixel. SketchPixelAt maps a
 * source coordinate to the sketch pixel covering it by dividing both coordinates by the scale.
 */
#include "engine/sketch_region.h"

#include <cstdint>
#include <stdexcept>

#include "engine/sketch_kernel.h"
#include "engine/sketch_region_fast.h"

namespace vellumine {
namespace {

// The disc and validity tests of one pass. Squares are 64-bit so that very wide rectangles
// cannot overflow.
struct RegionShape {
  // Centre is the rectangle's midpoint and radiusSquared is width squared over 4: left 10, right
  // 20 gives centreColumn 15 and radiusSquared 25.
  std::int64_t centreRow, centreColumn, radiusSquared;
  int sourceWidth, sourceHeight;

  bool Valid(int r, int c) const {
    // Excludes the source's one-pixel border: for a width of 100, columns 1 .. 98 pass.
    return 0 < r && r < sourceHeight - 1 && 0 < c && c < sourceWidth - 1;
  }
  bool InsideDisc(int r, int c) const {
    const std::int64_t dr = r - centreRow, dc = c - centreColumn;
    // Strict test: with radiusSquared 25, a pixel at dc = 5, dr = 0 gives 25, which is not below
    // 25, so it stays out.
    return dr * dr + dc * dc < radiusSquared;
  }
};

// Scale 2 and c = 7 gives sketch column 3, bytes 9 .. 11. A column past the sketch yields nullptr
// so the caller skips it; the row is left to Row.
std::uint8_t* SketchPixelAt(Raster24& sketch, int r, int c, int scale) {
  std::uint8_t* row = sketch.Row(r / scale);
  return c / scale < sketch.Width() ? row + 3 * (c / scale) : nullptr;
}

}  // namespace

void SketchRegion(const SketchSettings& settings, const PixelRect& rect, const Raster24& source,
                  Raster24& sketch) {
  if (detail::RegionHasFastPath(settings)) {
    detail::SketchRegionFast(settings, rect, source, sketch);
    return;
  }
  SketchRegionReference(settings, rect, source, sketch);
}

void SketchRegionReference(const SketchSettings& settings, const PixelRect& rect,
                           const Raster24& source, Raster24& sketch) {
  const auto [left, top, right, bottom] = rect;
  const int scale = settings.samplingScale;
  const int step = settings.lineStep;
  // A scale of 0 would divide by zero in SketchPixelAt and never advance the loops, so the check
  // comes before anything is drawn.
  if (scale < 1 || step < 1)
    throw std::invalid_argument("line step and sampling scale must be at least 1");

  // Computed in 64 bits, since right - left of two far-apart ints can exceed the int range.
  const std::int64_t width = std::int64_t(right) - left;
  const RegionShape shape{(std::int64_t(top) + bottom) / 2, (std::int64_t(left) + right) / 2,
                          width * width / 4, source.Width(), source.Height()};
  const bool freehand = settings.mode == SketchMode::Freehand;
  // Loop bounds in 64 bits: bottom - 1 and right - 1 must not wrap.
  const std::int64_t rowEnd = std::int64_t(bottom) - 1, columnEnd = std::int64_t(right) - 1;

  if (settings.tool == DrawingTool::Eraser && freehand) {
    for (std::int64_t r = top; r < rowEnd; ++r)
      for (std::int64_t c = left; c < columnEnd; ++c)
        if (shape.Valid(int(r), int(c)) && shape.InsideDisc(int(r), int(c)))
          if (std::uint8_t* pixel = SketchPixelAt(sketch, int(r), int(c), scale))
            pixel[0] = pixel[1] = pixel[2] = 255;
    return;
  }

  if (settings.tool == DrawingTool::Brush) {
    std::int64_t sums[3] = {0, 0, 0};
    std::int64_t count = 0;
    // Samples every s-th pixel from (top + s, left + s), reading the source directly at (r, c)
    // rather than through the sketch mapping.
    for (std::int64_t r = std::int64_t(top) + scale; r < rowEnd; r += scale)
      for (std::int64_t c = std::int64_t(left) + scale; c < columnEnd; c += scale)
        if (shape.Valid(int(r), int(c)) && shape.InsideDisc(int(r), int(c))) {
          const std::uint8_t* pixel = source.Row(int(r)) + 3 * c;
          for (int k = 0; k < 3; ++k) sums[k] += pixel[k];
          ++count;
        }
    // With no sampled pixel there is no mean to take, so nothing is painted and the division is
    // avoided.
    if (count == 0) return;
    std::uint8_t colour[3];
    for (int k = 0; k < 3; ++k) colour[k] = std::uint8_t(scale * sums[k] * scale / count);
    // Repeats the sampling positions exactly, so only the pixels that were averaged get painted.
    for (std::int64_t r = std::int64_t(top) + scale; r < rowEnd; r += scale)
      for (std::int64_t c = std::int64_t(left) + scale; c < columnEnd; c += scale)
        if (shape.Valid(int(r), int(c)) && shape.InsideDisc(int(r), int(c)))
          if (std::uint8_t* pixel = SketchPixelAt(sketch, int(r), int(c), scale))
            for (int k = 0; k < 3; ++k) pixel[k] = colour[k];
    return;
  }

  // Starts L in from the corner but advances by s, so at scale 1 every pixel from (top + L, left +
  // L) is visited; the disc limits it only in Freehand mode.
  for (std::int64_t r = std::int64_t(top) + step; r < rowEnd; r += scale)
    for (std::int64_t c = std::int64_t(left) + step; c < columnEnd; c += scale)
      if (shape.Valid(int(r), int(c)) && (!freehand || shape.InsideDisc(int(r), int(c))))
        SketchPixel(settings, int(c), int(r), source, sketch);
}

}  // namespace vellumine
