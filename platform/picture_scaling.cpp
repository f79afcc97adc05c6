/*
 * Scales a 24-bit raster into 32-bit view pixels by averaging over per-pixel source boxes, sharing
 * the work out by view rows across threads. AxisSpans gives each view column or row its source
 * range, ViewRangeMeeting turns a source range back into view indexes for partial updates, and
 * ScaleArea picks a thread count and hands bands of view rows to ScaleRows. ScaleRows chooses 16-
 * or 32-bit column sums from the tallest row span; ScaleRowsWith then, for each view row, adds its
 * source rows column by column in passes of up to eight and divides each view column's slice of
 * those sums by its area, rounding.
 */
#include "platform/picture_scaling.h"

#include <algorithm>
#include <thread>

#include "engine/simd_clones.h"

namespace vellumine {
namespace {

// Below this many source pixels a second thread costs more than it saves.
constexpr std::int64_t kPixelsPerExtraThread = std::int64_t(1) << 21;
constexpr int kMaxThreads = 8;

// Column sums in 16 bits while at most this many rows are added (257 * 255 = 65535): twice the
// lanes per vector add of 32-bit sums.
constexpr int kMaxRowsFor16BitSums = 257;
// Areas of fewer pixels have channel totals below 2^32 (255 * 2^24), divided in 32 bits.
constexpr std::uint64_t kAreaFor32BitTotals = std::uint64_t(1) << 24;

// Rows added to the column sums in one pass: each pass reads the sums once for this many rows,
// and the rows stream from memory side by side.
constexpr int kRowsPerPass = 8;

// sums[k] += lines[0][k] + .. + lines[N - 1][k].
template <int N, typename Sum>
[[gnu::always_inline]] inline void AddRows(Sum* sums, const std::uint8_t* const* lines,
                                           std::size_t bytes) {
  for (std::size_t k = 0; k < bytes; ++k) {
    Sum total = sums[k];
    // The cast keeps each addition in Sum's width; the row limit the caller checks before choosing
    // Sum keeps the totals from wrapping.
    for (int r = 0; r < N; ++r) total = Sum(total + lines[r][k]);
    sums[k] = total;
  }
}

// Also built for AVX2 (twice the lanes of the baseline SSE2), picked when the program loads on a
// processor that has it.
template <typename Sum>
VELLUMINE_AVX2_CLONES void AddRows(Sum* sums, const std::uint8_t* const* lines, int count,
                                   std::size_t bytes) {
  // Each count has its own unrolled instantiation; a pass holds at most kRowsPerPass rows, so the
  // default case is exactly that many.
  switch (count) {
    case 1:
      return AddRows<1>(sums, lines, bytes);
    case 2:
      return AddRows<2>(sums, lines, bytes);
    case 3:
      return AddRows<3>(sums, lines, bytes);
    case 4:
      return AddRows<4>(sums, lines, bytes);
    case 5:
      return AddRows<5>(sums, lines, bytes);
    case 6:
      return AddRows<6>(sums, lines, bytes);
    case 7:
      return AddRows<7>(sums, lines, bytes);
    default:
      return AddRows<kRowsPerPass>(sums, lines, bytes);
  }
}

template <typename Sum>
void ScaleRowsWith(const Raster24& source, const ScaledView& view, int viewLeft, int viewRight,
                   int viewTop, int viewBottom, std::uint32_t* out, std::size_t outStride) {
  // Spans never decrease, so the source columns under the view columns form one run and one row of
  // sums covers them all.
  const int sourceLeft = view.columns[viewLeft].first;
  const int sourceRight = view.columns[viewRight - 1].end;
  const std::size_t bytes = std::size_t(sourceRight - sourceLeft) * Raster24::kBytesPerPixel;
  // Column sums of the source rows under one view row, channel by channel.
  std::vector<Sum> sums(bytes);
  for (int j = viewTop; j < viewBottom; ++j) {
    const SourceSpan rows = view.rows[j];
    // Sums restart for each view row, since each view row averages only its own span of source
    // rows.
    std::fill(sums.begin(), sums.end(), Sum(0));
    const std::uint8_t* lines[kRowsPerPass];
    for (int y = rows.first; y < rows.end; y += kRowsPerPass) {
      // The last pass of a span takes what is left: a 20-row span is added as 8, 8 and 4.
      const int count = std::min(kRowsPerPass, rows.end - y);
      for (int r = 0; r < count; ++r)
        lines[r] = source.Row(y + r) + std::size_t(sourceLeft) * Raster24::kBytesPerPixel;
      AddRows(sums.data(), lines, count, bytes);
    }
    const std::uint64_t height = std::uint64_t(rows.end - rows.first);
    std::uint32_t* target = out + std::size_t(j) * outStride;
    for (int i = viewLeft; i < viewRight; ++i) {
      const SourceSpan columns = view.columns[i];
      std::uint64_t blue = 0, green = 0, red = 0;
      const Sum* sum =
          sums.data() + std::size_t(columns.first - sourceLeft) * Raster24::kBytesPerPixel;
      for (int x = columns.first; x < columns.end; ++x, sum += Raster24::kBytesPerPixel) {
        blue += sum[0];
        green += sum[1];
        red += sum[2];
      }
      // The area is at least 1, since AxisSpans gives every span one or more pixels when the
      // source is not empty.
      const std::uint64_t count = height * std::uint64_t(columns.end - columns.first);
      // Below 2^24 pixels every channel total is at most 255 * (2^24 - 1), which fits 32 bits, so
      // the 32-bit division gives the same quotient.
      const bool small = count < kAreaFor32BitTotals;
      const auto mean = [count, small](std::uint64_t total) {
        // Adding half the count rounds to nearest: a total of 5 over 2 pixels gives (5 + 1) / 2 =
        // 3.
        return small ? (std::uint32_t(total) + std::uint32_t(count / 2)) / std::uint32_t(count)
                     : std::uint32_t((total + count / 2) / count);
      };
      const std::uint32_t rgb = mean(red) << 16 | mean(green) << 8 | mean(blue);
      // A mean exactly equal to the see-through colour becomes 0, fully transparent; every other
      // pixel gets full alpha.
      target[i] = view.transparentBgr && rgb == *view.transparentBgr ? 0u : 0xff000000u | rgb;
    }
  }
}

void ScaleRows(const Raster24& source, const ScaledView& view, int viewLeft, int viewRight,
               int viewTop, int viewBottom, std::uint32_t* out, std::size_t outStride) {
  // The tallest row span in the band decides the sum width: 1000 rows shrunk to 3 give spans of
  // 333, 333 and 334 rows, over 257, so 32-bit sums.
  int tallest = 0;
  for (int j = viewTop; j < viewBottom; ++j)
    tallest = std::max(tallest, view.rows[j].end - view.rows[j].first);
  if (tallest <= kMaxRowsFor16BitSums)
    ScaleRowsWith<std::uint16_t>(source, view, viewLeft, viewRight, viewTop, viewBottom, out,
                                 outStride);
  else
    ScaleRowsWith<std::uint32_t>(source, view, viewLeft, viewRight, viewTop, viewBottom, out,
                                 outStride);
}

}  // namespace

std::vector<SourceSpan> AxisSpans(int sourceSize, int viewSize, bool nearest) {
  // One span per view pixel; a negative view size gives none and an empty source leaves all spans
  // at zero.
  std::vector<SourceSpan> spans(std::size_t(std::max(viewSize, 0)));
  if (sourceSize <= 0) return spans;
  // 64-bit products so that (2i + 1) * p cannot overflow.
  const std::int64_t p = sourceSize;
  const std::int64_t v = viewSize;
  for (std::int64_t i = 0; i < v; ++i) {
    if (nearest || p < v) {
      // (2i + 1) / (2v) is the centre of view pixel i on the source axis: 3 source pixels in 7
      // view pixels pick 0, 0, 1, 1, 1, 2, 2.
      const int pick = int((2 * i + 1) * p / (2 * v));
      spans[i] = {pick, pick + 1};
    } else {
      // 10 source pixels into 4 view pixels give spans [0,2), [2,5), [5,7), [7,10).
      spans[i] = {int(i * p / v), int((i + 1) * p / v)};
    }
  }
  return spans;
}

SourceSpan ViewRangeMeeting(const std::vector<SourceSpan>& spans, int sourceFirst, int sourceEnd) {
  // An empty source range meets no view index.
  if (sourceEnd <= sourceFirst) return {};
  // Both binary searches need spans that never decrease: first is the first span ending after
  // sourceFirst, end the first starting at or after sourceEnd.
  const auto first = std::partition_point(
      spans.begin(), spans.end(), [&](const SourceSpan& s) { return s.end <= sourceFirst; });
  const auto end = std::partition_point(first, spans.end(),
                                        [&](const SourceSpan& s) { return s.first < sourceEnd; });
  return {int(first - spans.begin()), int(end - spans.begin())};
}

void ScaleArea(const Raster24& source, const ScaledView& view, int viewLeft, int viewTop,
               int viewRight, int viewBottom, std::uint32_t* out, std::size_t outStride,
               int threads) {
  if (source.Empty() || viewRight <= viewLeft || viewBottom <= viewTop) return;
  // Source pixels under the area, used only to size the thread count.
  const std::int64_t pixels =
      std::int64_t(view.columns[viewRight - 1].end - view.columns[viewLeft].first) *
      (view.rows[viewBottom - 1].end - view.rows[viewTop].first);
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  if (threads <= 0)
    threads = int(std::clamp<std::int64_t>(pixels / kPixelsPerExtraThread + 1, 1,
                                           std::min(cores, kMaxThreads)));
  // No more threads than view rows, so every band has at least one row.
  threads = std::min(threads, viewBottom - viewTop);
  if (threads == 1) {
    ScaleRows(source, view, viewLeft, viewRight, viewTop, viewBottom, out, outStride);
    return;
  }
  // Bands of view rows; each view row reads only its own source rows.
  std::vector<std::thread> workers;
  const int rows = viewBottom - viewTop;
  for (int t = 1; t < threads; ++t) {
    // Band t runs from rows * t / threads to rows * (t + 1) / threads: 10 rows on 3 threads give
    // [0,3), [3,6), [6,10), the first done on this thread.
    const int top = viewTop + rows * t / threads;
    const int bottom = viewTop + rows * (t + 1) / threads;
    // The lambda captures the arguments by reference; the join below keeps them alive for the
    // workers' whole run.
    workers.emplace_back([&, top, bottom] {
      ScaleRows(source, view, viewLeft, viewRight, top, bottom, out, outStride);
    });
  }
  ScaleRows(source, view, viewLeft, viewRight, viewTop, viewTop + rows / threads, out, outStride);
  // Joining before returning means `out` is complete when ScaleArea returns.
  for (std::thread& worker : workers) worker.join();
}

}  // namespace vellumine
