#include "platform/picture_scaling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

// The view pixel (i, j) worked out the slow way: the rounded mean of every source pixel of its
// area, channel by channel.
std::uint32_t MeanOfArea(const Raster24& source, const ScaledView& view, int i, int j) {
  const SourceSpan columns = view.columns[i];
  const SourceSpan rows = view.rows[j];
  std::uint64_t totals[3] = {0, 0, 0};
  for (int y = rows.first; y < rows.end; ++y)
    for (int x = columns.first; x < columns.end; ++x)
      for (int k = 0; k < 3; ++k) totals[k] += source.Row(y)[3 * x + k];
  const std::uint64_t count = std::uint64_t(rows.end - rows.first) * (columns.end - columns.first);
  std::uint32_t rgb = 0xff000000u;
  for (int k = 0; k < 3; ++k) rgb |= std::uint32_t((totals[k] + count / 2) / count) << (8 * k);
  return rgb;
}

struct ScaleCase {
  const char* name;
  int sourceWidth, sourceHeight, viewWidth, viewHeight;
  int threads;
};

// Printed by its name, not as the bytes of the struct.
void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.name;
}

class ScaleAreaTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleAreaTest, EveryViewPixelIsTheRoundedMeanOfItsArea) {
  const ScaleCase& c = GetParam();
  const Raster24 source = testing::RandomPicture(c.sourceWidth, c.sourceHeight, 3);
  const ScaledView view{AxisSpans(c.sourceWidth, c.viewWidth, false),
                        AxisSpans(c.sourceHeight, c.viewHeight, false),
                        {}};
  std::vector<std::uint32_t> out(std::size_t(c.viewWidth) * c.viewHeight, 0);
  ScaleArea(source, view, 0, 0, c.viewWidth, c.viewHeight, out.data(), std::size_t(c.viewWidth),
            c.threads);
  for (int j = 0; j < c.viewHeight; ++j)
    for (int i = 0; i < c.viewWidth; ++i)
      ASSERT_EQ(out[std::size_t(j) * c.viewWidth + i], MeanOfArea(source, view, i, j))
          << "view pixel " << i << ", " << j;
}

// Rows per view row from 1 to 17 (the sums add rows in passes of several), uneven spans, sums
// past 16 bits (more than 257 rows per view row), and bands over threads.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleAreaTest,
                         ::testing::Values(ScaleCase{"SameSize", 7, 5, 7, 5, 1},
                                           ScaleCase{"ThreeRows", 31, 60, 9, 20, 1},
                                           ScaleCase{"SevenRows", 31, 49, 9, 7, 1},
                                           ScaleCase{"TenRows", 41, 190, 9, 19, 1},
                                           ScaleCase{"SeventeenRows", 41, 85, 9, 5, 1},
                                           ScaleCase{"UnevenSpans", 103, 97, 10, 11, 1},
                                           ScaleCase{"LongRows", 1001, 33, 7, 2, 1},
                                           ScaleCase{"SumsPast16Bits", 5, 700, 2, 2, 1},
                                           ScaleCase{"BandsOverThreads", 301, 233, 29, 23, 3}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vellumine
