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
#include <system_error>
#include <thread>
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

// One row's pixels of a pass: columns first .. last (inclusive) of row `row`.
struct Span {
  int row, first, last;
};

// The pixels of a pass: rows firstRow .. lastRow and columns firstColumn .. lastColumn
// (inclusive), already limited to the valid ones, and optionally the disc.
struct RegionRows {
  std::int64_t firstRow, lastRow, firstColumn, lastColumn;
  bool disc;
  std::int64_t centreRow, centreColumn, radiusSquared;

  // Every row with a non-empty span, top to bottom.
  std::vector<Span> Spans() const {
    std::vector<Span> spans;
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
      if (first <= last) spans.push_back({int(r), int(first), int(last)});
    }
    return spans;
  }
};

// Below this many pixels a pass runs on the calling thread alone.
constexpr std::int64_t kSplitPixels = 64 * 1024;

std::int64_t PixelCount(const std::vector<Span>& spans, std::size_t end) {
  std::int64_t pixels = 0;
  for (std::size_t i = 0; i < end; ++i) pixels += spans[i].last - spans[i].first + 1;
  return pixels;
}

// Runs draw(begin, end) over spans[0 .. end), in two bands on two threads when they are large.
// `draw` must not throw: the caller stops the spans before any row whose access fails.
template <class Draw>
void InTwoBands(const std::vector<Span>& spans, std::size_t end, Draw draw) {
  if (end < 2 || PixelCount(spans, end) < kSplitPixels || std::thread::hardware_concurrency() < 2) {
    draw(std::size_t(0), end);
    return;
  }
  const std::size_t middle = end / 2;
  std::thread helper;
  try {
    helper = std::thread([&] { draw(middle, end); });
  } catch (const std::system_error&) {
    draw(middle, end);  // no thread to be had: the second band here too
  }
  draw(std::size_t(0), middle);
  if (helper.joinable()) helper.join();
}

// The index of the first span whose rows `fails` refuses, or spans.size().
template <class Fails>
std::size_t FirstFailingSpan(const std::vector<Span>& spans, Fails fails) {
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (fails(spans[i].row)) return i;
  return spans.size();
}

// The rows and columns of the loops from (top + offset, left + offset) while r < bottom - 1 and
// c < right - 1, cut to the valid pixels of the source.
RegionRows MakeRegionRows(const PixelRect& rect, int offset, bool disc, const Raster24& source) {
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

void EraseFast(const PixelRect& rect, const Raster24& source, Raster24& sketch) {
  const int sketchWidth = sketch.Width();
  const std::vector<Span> spans = MakeRegionRows(rect, 0, true, source).Spans();
  const std::size_t failing = FirstFailingSpan(spans, [&](int r) { return r >= sketch.Height(); });
  InTwoBands(spans, failing, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const int first = spans[i].first, last = std::min(spans[i].last, sketchWidth - 1);
      if (first <= last)
        std::memset(sketch.Row(spans[i].row) + 3 * std::size_t(first), kWhite,
                    3 * std::size_t(last - first + 1));
    }
  });
  if (failing < spans.size()) sketch.Row(spans[failing].row);  // the loops' row error
}

void BrushFast(const PixelRect& rect, const Raster24& source, Raster24& sketch) {
  const std::vector<Span> spans = MakeRegionRows(rect, 1, true, source).Spans();
  // Sums per band, added afterwards: integer sums do not depend on the order.
  std::int64_t bandSums[2][3] = {{0, 0, 0}, {0, 0, 0}};
  InTwoBands(spans, spans.size(), [&](std::size_t begin, std::size_t end) {
    std::int64_t* sums = bandSums[begin == 0 ? 0 : 1];
    for (std::size_t i = begin; i < end; ++i)
      AddPixelSums(source.Row(spans[i].row) + 3 * std::size_t(spans[i].first),
                   spans[i].last - spans[i].first + 1, sums);
  });
  const std::int64_t count = PixelCount(spans, spans.size());
  if (count == 0) return;
  std::uint8_t colour[3];
  for (int k = 0; k < 3; ++k) colour[k] = std::uint8_t((bandSums[0][k] + bandSums[1][k]) / count);
  // One row of the colour, copied into every span.
  const int sketchWidth = sketch.Width();
  std::vector<std::uint8_t> painted(3 * std::size_t(std::max(sketchWidth, 0)));
  for (std::size_t i = 0; i < painted.size(); ++i) painted[i] = colour[i % 3];
  const std::size_t failing = FirstFailingSpan(spans, [&](int r) { return r >= sketch.Height(); });
  InTwoBands(spans, failing, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const int first = spans[i].first, last = std::min(spans[i].last, sketchWidth - 1);
      if (first <= last)
        std::memcpy(sketch.Row(spans[i].row) + 3 * std::size_t(first), painted.data(),
                    3 * std::size_t(last - first + 1));
    }
  });
  if (failing < spans.size()) sketch.Row(spans[failing].row);  // the loops' row error
}

void KernelFast(const SketchSettings& settings, const PixelRect& rect, bool disc,
                const Raster24& source, Raster24& sketch) {
  const int step = settings.lineStep;
  const RegionRows rows = MakeRegionRows(rect, step, disc, source);
  if (rows.firstRow > rows.lastRow || rows.firstColumn > rows.lastColumn) return;
  // Columns the kernel draws: its samples stay within the row and its pixel within the sketch.
  const std::int64_t drawFirst = std::max<std::int64_t>(rows.firstColumn, step);
  const std::int64_t drawLast = std::min<std::int64_t>(
      {rows.lastColumn, std::int64_t(source.Width()) - 1 - step, std::int64_t(sketch.Width()) - 1});

  // The kernel asks for its sample rows and the sketch row before it draws anything in a row,
  // so a row that fails draws nothing, and the rows before it are independent of each other.
  const std::vector<Span> spans = rows.Spans();
  const std::size_t failing = FirstFailingSpan(spans, [&](int r) {
    return r - step < 0 || r + step >= source.Height() || r >= sketch.Height();
  });

  // Source rows are split into planes once per band, over the columns any drawn row samples.
  const int windowLeft = drawFirst <= drawLast ? int(drawFirst - step) : 0;
  const int windowWidth = drawFirst <= drawLast ? int(drawLast + step - windowLeft + 1) : 0;
  const RowKernels& kernels = RowKernelsFor(BestSimdLevel());
  struct Band {
    EdgeKernel kernel;
    PlanarRing ring;
    std::vector<std::uint8_t> scratch;
  };
  // Made here, so that a failed allocation throws in the caller's thread.
  Band bands[2] = {{MakeEdgeKernel(settings, windowWidth), PlanarRing(windowWidth, step),
                    std::vector<std::uint8_t>(std::size_t(windowWidth) + 1)},
                   {MakeEdgeKernel(settings, windowWidth), PlanarRing(windowWidth, step),
                    std::vector<std::uint8_t>(std::size_t(windowWidth) + 1)}};
  if (drawFirst <= drawLast) {
    InTwoBands(spans, failing, [&](std::size_t begin, std::size_t end) {
      Band& band = bands[begin == 0 ? 0 : 1];
      int nextLoad = 0;
      for (std::size_t i = begin; i < end; ++i) {
        const int r = spans[i].row;
        const std::int64_t from = std::max<std::int64_t>(spans[i].first, drawFirst);
        const std::int64_t to = std::min<std::int64_t>(spans[i].last, drawLast);
        if (from > to) continue;
        for (int k = std::max(nextLoad, r - step); k <= r + step; ++k)
          band.ring.Load(kernels, k, source.Row(k) + 3 * std::size_t(windowLeft));
        nextLoad = std::max(nextLoad, r + step + 1);
        band.kernel.firstColumn = int(from - windowLeft);
        band.kernel.lastColumn = int(to - windowLeft);
        kernels.drawRow(band.kernel, band.ring.View(r - step), band.ring.View(r),
                        band.ring.View(r + step), source.Row(r) + 3 * std::size_t(windowLeft),
                        band.scratch.data(), sketch.Row(r) + 3 * std::size_t(windowLeft));
      }
    });
  }
  if (failing < spans.size()) {
    // The loops' row error, raised by the same accesses in the same order.
    const int r = spans[failing].row;
    source.Row(r - step);
    source.Row(r);
    source.Row(r + step);
    sketch.Row(r);
  }
}

}  // namespace

bool RegionHasFastPath(const SketchSettings& settings) {
  return settings.samplingScale == 1 && settings.lineStep >= 1 &&
         settings.lineStep <= kMaxFastLineStep;
}

void SketchRegionFast(const SketchSettings& settings, const PixelRect& rect, const Raster24& source,
                      Raster24& sketch) {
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
