#include "platform/picture_scaling.h"

#include <algorithm>
#include <thread>

namespace vellumine {
namespace {

// Below this many source pixels a second thread costs more than it saves.
constexpr std::int64_t kPixelsPerExtraThread = std::int64_t(1) << 21;
constexpr int kMaxThreads = 8;

// Column sums in 16 bits while at most this many rows are added (257 * 255 = 65535): twice the
// lanes per vector add of 32-bit sums.
constexpr int kMaxRowsFor16BitSums = 257;

template <typename Sum>
void ScaleRowsWith(const Raster24& source, const ScaledView& view, int viewLeft, int viewRight,
                   int viewTop, int viewBottom, std::uint32_t* out, std::size_t outStride) {
  const int sourceLeft = view.columns[viewLeft].first;
  const int sourceRight = view.columns[viewRight - 1].end;
  const std::size_t bytes = std::size_t(sourceRight - sourceLeft) * Raster24::kBytesPerPixel;
  // Column sums of the source rows under one view row, channel by channel.
  std::vector<Sum> sums(bytes);
  for (int j = viewTop; j < viewBottom; ++j) {
    const SourceSpan rows = view.rows[j];
    std::fill(sums.begin(), sums.end(), Sum(0));
    for (int y = rows.first; y < rows.end; ++y) {
      const std::uint8_t* line = source.Row(y) + std::size_t(sourceLeft) * Raster24::kBytesPerPixel;
      Sum* sum = sums.data();
      for (std::size_t k = 0; k < bytes; ++k) sum[k] = Sum(sum[k] + line[k]);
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
      const std::uint64_t count = height * std::uint64_t(columns.end - columns.first);
      const auto mean = [count](std::uint64_t total) {
        return std::uint32_t((total + count / 2) / count);
      };
      const std::uint32_t rgb = mean(red) << 16 | mean(green) << 8 | mean(blue);
      target[i] = view.transparentBgr && rgb == *view.transparentBgr ? 0u : 0xff000000u | rgb;
    }
  }
}

void ScaleRows(const Raster24& source, const ScaledView& view, int viewLeft, int viewRight,
               int viewTop, int viewBottom, std::uint32_t* out, std::size_t outStride) {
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
  std::vector<SourceSpan> spans(std::size_t(std::max(viewSize, 0)));
  if (sourceSize <= 0) return spans;
  const std::int64_t p = sourceSize;
  const std::int64_t v = viewSize;
  for (std::int64_t i = 0; i < v; ++i) {
    if (nearest || p < v) {
      const int pick = int((2 * i + 1) * p / (2 * v));
      spans[i] = {pick, pick + 1};
    } else {
      spans[i] = {int(i * p / v), int((i + 1) * p / v)};
    }
  }
  return spans;
}

SourceSpan ViewRangeMeeting(const std::vector<SourceSpan>& spans, int sourceFirst, int sourceEnd) {
  if (sourceEnd <= sourceFirst) return {};
  const auto first = std::partition_point(
      spans.begin(), spans.end(), [&](const SourceSpan& s) { return s.end <= sourceFirst; });
  const auto end = std::partition_point(first, spans.end(),
                                        [&](const SourceSpan& s) { return s.first < sourceEnd; });
  return {int(first - spans.begin()), int(end - spans.begin())};
}

void ScaleArea(const Raster24& source, const ScaledView& view, int viewLeft, int viewTop,
               int viewRight, int viewBottom, std::uint32_t* out, std::size_t outStride) {
  if (source.Empty() || viewRight <= viewLeft || viewBottom <= viewTop) return;
  const std::int64_t pixels =
      std::int64_t(view.columns[viewRight - 1].end - view.columns[viewLeft].first) *
      (view.rows[viewBottom - 1].end - view.rows[viewTop].first);
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  const int threads = int(std::clamp<std::int64_t>(
      std::min<std::int64_t>(pixels / kPixelsPerExtraThread + 1, viewBottom - viewTop), 1,
      std::min(cores, kMaxThreads)));
  if (threads == 1) {
    ScaleRows(source, view, viewLeft, viewRight, viewTop, viewBottom, out, outStride);
    return;
  }
  // Bands of view rows; each view row reads only its own source rows.
  std::vector<std::thread> workers;
  const int rows = viewBottom - viewTop;
  for (int t = 1; t < threads; ++t) {
    const int top = viewTop + rows * t / threads;
    const int bottom = viewTop + rows * (t + 1) / threads;
    workers.emplace_back([&, top, bottom] {
      ScaleRows(source, view, viewLeft, viewRight, top, bottom, out, outStride);
    });
  }
  ScaleRows(source, view, viewLeft, viewRight, viewTop, viewTop + rows / threads, out, outStride);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace vellumine
