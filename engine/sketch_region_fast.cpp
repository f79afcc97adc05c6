// The region pass at sampling scale 1, row by row: each row's pixels that take part (inside the
// loop bounds, valid, and inside the disc where there is one) form one column span, which the
// Eraser whitens, the Brush sums and paints, and the vector row kernels draw. Rows are visited
// top to bottom and every row error is raised where the straightforward loops raise it, so the
// result, drawn pixels before an error included, is theirs bit for bit.
#include "engine/sketch_region_fast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/sketch_rows.h"

namespace vellumine::detail {
namespace {

constexpr std::uint8_t kWhite = 255;

// The largest m with m * m <= x.
std::int64_t FloorSqrt(std::uint64_t x) {
  auto m = std::uint64_t(std::sqrt(static_cast<long double>(x)));
  while (m > 0 && m * m > x) --m;
  while ((m + 1) * (m + 1) <= x) ++m;
  return std::int64_t(m);
}

// The pixels of a pass: rows firstRow .. lastRow and columns firstColumn .. lastColumn
// (inclusive), already limited to the valid ones, and optionally the disc.
struct RegionRows {
  std::int64_t firstRow, lastRow, firstColumn, lastColumn;
  bool disc;
  std::int64_t centreRow, centreColumn, radiusSquared;

  // Calls visit(r, first, last) for every row with a non-empty span, top to bottom.
  template <class Visit>
  void ForEachSpan(Visit visit) const {
    for (std::int64_t r = firstRow; r <= lastRow; ++r) {
      std::int64_t first = firstColumn, last = lastColumn;
      if (disc) {
        const std::int64_t dr = r - centreRow;
        const std::int64_t room = radiusSquared - dr * dr;  // dc^2 < room
        if (room <= 0) continue;
        const std::int64_t half = FloorSqrt(std::uint64_t(room - 1));
        first = std::max(first, centreColumn - half);
        last = std::min(last, centreColumn + half);
      }
      if (first <= last) visit(int(r), int(first), int(last));
    }
  }
};

// The rows and columns of the loops from (top + offset, left + offset) while r < bottom - 1 and
// c < right - 1, cut to the valid pixels of the source.
RegionRows MakeRegionRows(const PassRectangle& rect, int offset, bool disc,
                          const Raster24& source) {
  const std::int64_t width = std::int64_t(rect.right) - rect.left;
  RegionRows rows{};
  rows.firstRow = std::max<std::int64_t>(std::int64_t(rect.top) + offset, 1);
  rows.lastRow = std::min<std::int64_t>(std::int64_t(rect.bottom) - 2, source.Height() - 2);
  rows.firstColumn = std::max<std::int64_t>(std::int64_t(rect.left) + offset, 1);
  rows.lastColumn = std::min<std::int64_t>(std::int64_t(rect.right) - 2, source.Width() - 2);
  rows.disc = disc;
  rows.centreRow = (std::int64_t(rect.top) + rect.bottom) / 2;
  rows.centreColumn = (std::int64_t(rect.left) + rect.right) / 2;
  rows.radiusSquared = width * width / 4;
  return rows;
}

// Sums of blue, green and red over `count` BGR pixels. 16-bit partial sums over blocks of 32
// pixels keep the inner loop vectorisable; they are flushed before they can overflow.
void AddPixelSums(const std::uint8_t* bgr, int count, std::int64_t sums[3]) {
  constexpr int kBlockPixels = 32, kBlockBytes = 3 * kBlockPixels;
  constexpr int kBlocksPerFlush = 256;  // 256 * 255 < 65536
  std::uint16_t partial[kBlockBytes];
  int done = 0;
  while (count - done >= kBlockPixels) {
    std::fill_n(partial, kBlockBytes, std::uint16_t(0));
    const int blocks = std::min(kBlocksPerFlush, (count - done) / kBlockPixels);
    for (int b = 0; b < blocks; ++b, done += kBlockPixels) {
      const std::uint8_t* p = bgr + 3 * std::size_t(done);
      for (int i = 0; i < kBlockBytes; ++i) partial[i] = std::uint16_t(partial[i] + p[i]);
    }
    for (int i = 0; i < kBlockBytes; ++i) sums[i % 3] += partial[i];
  }
  for (; done < count; ++done)
    for (int k = 0; k < 3; ++k) sums[k] += bgr[3 * std::size_t(done) + k];
}

void EraseFast(const PassRectangle& rect, const Raster24& source, Raster24& sketch) {
  const int sketchWidth = sketch.Width();
  MakeRegionRows(rect, 0, true, source).ForEachSpan([&](int r, int first, int last) {
    std::uint8_t* row = sketch.Row(r);  // raises the row error where the loops raise it
    last = std::min(last, sketchWidth - 1);
    if (first <= last)
      std::memset(row + 3 * std::size_t(first), kWhite, 3 * std::size_t(last - first + 1));
  });
}

void BrushFast(const PassRectangle& rect, const Raster24& source, Raster24& sketch) {
  const RegionRows rows = MakeRegionRows(rect, 1, true, source);
  std::int64_t sums[3] = {0, 0, 0};
  std::int64_t count = 0;
  rows.ForEachSpan([&](int r, int first, int last) {
    AddPixelSums(source.Row(r) + 3 * std::size_t(first), last - first + 1, sums);
    count += last - first + 1;
  });
  if (count == 0) return;
  std::uint8_t colour[3];
  for (int k = 0; k < 3; ++k) colour[k] = std::uint8_t(sums[k] / count);
  // One row of the colour, copied into every span.
  const int sketchWidth = sketch.Width();
  std::vector<std::uint8_t> painted;
  rows.ForEachSpan([&](int r, int first, int last) {
    std::uint8_t* row = sketch.Row(r);
    last = std::min(last, sketchWidth - 1);
    if (first > last) return;
    const std::size_t bytes = 3 * std::size_t(last - first + 1);
    if (painted.size() < bytes) {
      const std::size_t old = painted.size();
      painted.resize(bytes);
      for (std::size_t i = old; i < bytes; ++i) painted[i] = colour[i % 3];
    }
    std::memcpy(row + 3 * std::size_t(first), painted.data(), bytes);
  });
}

void KernelFast(const SketchSettings& settings, const PassRectangle& rect, bool disc,
                const Raster24& source, Raster24& sketch) {
  const int step = settings.lineStep;
  const RegionRows rows = MakeRegionRows(rect, step, disc, source);
  // Columns the kernel draws: its samples stay within the row and its pixel within the sketch.
  const std::int64_t drawFirst = std::max<std::int64_t>(rows.firstColumn, step);
  const std::int64_t drawLast = std::min<std::int64_t>(
      {rows.lastColumn, std::int64_t(source.Width()) - 1 - step, std::int64_t(sketch.Width()) - 1});
  if (rows.firstRow > rows.lastRow || rows.firstColumn > rows.lastColumn) return;

  // Source rows are split into planes once, over the columns any drawn row samples.
  const int windowLeft = drawFirst <= drawLast ? int(drawFirst - step) : 0;
  const int windowWidth = drawFirst <= drawLast ? int(drawLast + step - windowLeft + 1) : 0;
  const RowKernels& kernels = RowKernelsFor(BestSimdLevel());
  EdgeKernel kernel = MakeEdgeKernel(settings, windowWidth);
  PlanarRing ring(windowWidth, step);
  std::vector<std::uint8_t> scratch(std::size_t(windowWidth) + 1);
  int nextLoad = 0;
  rows.ForEachSpan([&](int r, int first, int last) {
    // The kernel asks for its sample rows and the sketch row before anything else.
    source.Row(r - step);
    const std::uint8_t* centreRow = source.Row(r);
    source.Row(r + step);
    std::uint8_t* sketchRow = sketch.Row(r);
    const std::int64_t from = std::max<std::int64_t>(first, drawFirst);
    const std::int64_t to = std::min<std::int64_t>(last, drawLast);
    if (from > to) return;
    for (int k = std::max(nextLoad, r - step); k <= r + step; ++k)
      ring.Load(kernels, k, source.Row(k) + 3 * std::size_t(windowLeft));
    nextLoad = std::max(nextLoad, r + step + 1);
    kernel.firstColumn = int(from - windowLeft);
    kernel.lastColumn = int(to - windowLeft);
    kernels.drawRow(kernel, ring.View(r - step), ring.View(r), ring.View(r + step),
                    centreRow + 3 * std::size_t(windowLeft), scratch.data(),
                    sketchRow + 3 * std::size_t(windowLeft));
  });
}

}  // namespace

bool RegionHasFastPath(const SketchSettings& settings) {
  return settings.samplingScale == 1 && settings.lineStep >= 1 &&
         settings.lineStep <= kMaxFastLineStep;
}

void SketchRegionFast(const SketchSettings& settings, const PassRectangle& rect,
                      const Raster24& source, Raster24& sketch) {
  const bool freehand = settings.mode == SketchMode::Freehand;
  if (settings.tool == DrawingTool::Eraser && freehand) {
    EraseFast(rect, source, sketch);
  } else if (settings.tool == DrawingTool::Brush) {
    BrushFast(rect, source, sketch);
  } else if (settings.tool != DrawingTool::Eraser) {
    KernelFast(settings, rect, freehand, source, sketch);
  }
}

}  // namespace vellumine::detail
