// Speed of the picture display's area-averaging downscale: a 24-megapixel sketch into the main
// window's sketch view (332 x 221, about 18 picture pixels per view pixel), the whole view and a
// 2000 x 2000 square of the picture (what a freehand step costs), by thread count (0: chosen by
// the size of the area). CPU time is that of the whole process, so the figures tell the cost
// apart from the wait for a loaded machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/photo_like.h"
#include "platform/picture_scaling.h"

namespace vellumine {
namespace {

constexpr int kWidth = 6001, kHeight = 4001;
constexpr int kViewWidth = 332, kViewHeight = 221;

const Raster24& Picture() {
  static const Raster24 picture = MakePhotoLike(kWidth, kHeight);
  return picture;
}

ScaledView View() {
  return {AxisSpans(kWidth, kViewWidth, false), AxisSpans(kHeight, kViewHeight, false), {}};
}

void ScaleSourceRect(benchmark::State& state, int left, int top, int right, int bottom) {
  const Raster24& picture = Picture();
  const ScaledView view = View();
  std::vector<std::uint32_t> out(std::size_t(kViewWidth) * kViewHeight);
  const SourceSpan columns = ViewRangeMeeting(view.columns, left, right);
  const SourceSpan rows = ViewRangeMeeting(view.rows, top, bottom);
  for (auto _ : state) {
    ScaleArea(picture, view, columns.first, rows.first, columns.end, rows.end, out.data(),
              kViewWidth, int(state.range(0)));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double bytes =
      double(view.columns[columns.end - 1].end - view.columns[columns.first].first) *
      (view.rows[rows.end - 1].end - view.rows[rows.first].first) * 3;
  state.counters["read/s"] = benchmark::Counter(
      bytes, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1024);
}

void BM_ScaleSquare2000(benchmark::State& state) {
  ScaleSourceRect(state, 2000, 1000, 4000, 3000);
}
void BM_ScaleWholeView(benchmark::State& state) {
  ScaleSourceRect(state, 0, 0, kWidth, kHeight);
}

void ByThreads(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->MeasureProcessCPUTime()->Unit(
      benchmark::kMillisecond);
}
BENCHMARK(BM_ScaleSquare2000)->Apply(ByThreads);
BENCHMARK(BM_ScaleWholeView)->Apply(ByThreads);

}  // namespace
}  // namespace vellumine
