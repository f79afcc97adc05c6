// The region pass's row-span fast path against the straightforward loops: same pixels, and the
// same row error at the same pixel, for every tool in both modes.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "engine/sketch_region.h"
#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

struct Outcome {
  Raster24 sketch;
  bool rowError = false;
};

template <class Pass>
Outcome RunPass(Pass pass, const SketchSettings& settings, const PixelRect& rect,
                const Raster24& source, Raster24 sketch) {
  Outcome outcome;
  try {
    pass(settings, rect, source, sketch);
  } catch (const RasterRowError&) {
    outcome.rowError = true;
  }
  outcome.sketch = std::move(sketch);
  return outcome;
}

// Compares both passes on one case and says which case failed.
void ExpectSameAsReference(const SketchSettings& settings, const PixelRect& rect,
                           const Raster24& source, const Raster24& sketch) {
  const Outcome fast = RunPass(SketchRegion, settings, rect, source, sketch);
  const Outcome reference = RunPass(SketchRegionReference, settings, rect, source, sketch);
  const std::string where =
      "tool " + std::to_string(int(settings.tool)) + " mode " + std::to_string(int(settings.mode)) +
      " L " + std::to_string(settings.lineStep) + " T " +
      std::to_string(settings.differenceThreshold) + " rect " + std::to_string(rect.left) + "," +
      std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
      std::to_string(rect.bottom) + " source " + std::to_string(source.Width()) + "x" +
      std::to_string(source.Height()) + " sketch " + std::to_string(sketch.Width()) + "x" +
      std::to_string(sketch.Height());
  ASSERT_EQ(fast.rowError, reference.rowError) << where;
  ASSERT_TRUE(fast.sketch == reference.sketch) << where;
}

// A picture with flat patches and edges, so that every tool draws something.
Raster24 Patchy(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  Raster24 picture = testing::RandomPicture(width, height, seed);
  for (int i = 0; i < 6; ++i) {
    const int x0 = int(random() % unsigned(width)), y0 = int(random() % unsigned(height));
    const int size = 3 + int(random() % 20);
    const std::uint8_t level = std::uint8_t(random());
    for (int y = y0; y < std::min(height, y0 + size); ++y)
      for (int x = x0; x < std::min(width, x0 + size); ++x)
        testing::SetPixel(picture, x, y, testing::Grey(level));
  }
  return picture;
}

constexpr DrawingTool kTools[] = {DrawingTool::Pen, DrawingTool::Pencil, DrawingTool::Pastel,
                                  DrawingTool::Brush, DrawingTool::Eraser};

TEST(SketchRegionFastPath, MatchesTheLoopsOnRandomRectanglesForEveryTool) {
  std::mt19937 random(20240611);
  auto between = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
  for (int round = 0; round < 300; ++round) {
    const int width = between(1, 70), height = between(1, 60);
    const Raster24 source = Patchy(width, height, random());
    // Mostly the usual W + 1 by H + 1 sketch, sometimes smaller or larger ones, whose rows
    // and columns end elsewhere.
    int sketchWidth = width + 1, sketchHeight = height + 1;
    if (round % 4 == 3) sketchWidth = between(0, width + 5), sketchHeight = between(0, height + 5);
    const Raster24 sketch = Patchy(std::max(sketchWidth, 1), std::max(sketchHeight, 1), random());
    const int left = between(-40, width + 10), top = between(-40, height + 10);
    // Not always square: the disc's radius comes from the width alone.
    const int right = left + between(0, 80);
    const int bottom = round % 3 == 0 ? top + between(0, 80) : top + (right - left);
    for (SketchMode mode : {SketchMode::Freehand, SketchMode::Automatic})
      for (DrawingTool tool : kTools) {
        const SketchSettings settings{between(-20, 200), between(1, 15), 1, tool, mode};
        ExpectSameAsReference(settings, {left, top, right, bottom}, source, sketch);
        if (::testing::Test::HasFatalFailure()) return;
      }
  }
}

// Squares reaching over the top or the bottom of the picture with L >= 2: the kernel's sample
// rows leave the source, the loops stop at the first such pixel, and what they drew stays.
TEST(SketchRegionFastPath, StopsAtTheSameRowErrorNearTheTopAndBottom) {
  const int width = 90, height = 70;
  const Raster24 source = Patchy(width, height, 7);
  const Raster24 sketch(width + 1, height + 1);
  int errors = 0;
  for (int step = 1; step <= 15; ++step)
    for (int top : {-30, -12, -3, 0, 1, height - 40, height - 25, height - 12})
      for (DrawingTool tool : {DrawingTool::Pen, DrawingTool::Pencil, DrawingTool::Pastel}) {
        const SketchSettings settings{30, step, 1, tool, SketchMode::Freehand};
        ExpectSameAsReference(settings, {20, top, 60, top + 40}, source, sketch);
        if (::testing::Test::HasFatalFailure()) return;
        errors += RunPass(SketchRegionReference, settings, {20, top, 60, top + 40}, source, sketch)
                      .rowError;
      }
  EXPECT_GT(errors, 0) << "the cases should include passes ended by a row error";
}

TEST(SketchRegionFastPath, MatchesTheLoopsOnAWholePictureInBothModes) {
  const Raster24 source = Patchy(157, 101, 3);
  const Raster24 sketch(158, 102);
  for (SketchMode mode : {SketchMode::Freehand, SketchMode::Automatic})
    for (DrawingTool tool : kTools)
      for (int step : {1, 2, 5})
        ExpectSameAsReference({30, step, 1, tool, mode}, {step, step, 157 - step, 101 - step},
                              source, sketch);
}

// Squares large enough that the pass is split over two threads: the bands must give the loops'
// pixels, and a row error must leave exactly the rows before it drawn. A sketch shorter than the
// photograph makes the Eraser and the Brush meet the row error too.
TEST(SketchRegionFastPath, LargeSquaresSplitOverThreadsMatchTheLoops) {
  const int width = 520, height = 420;
  const Raster24 source = Patchy(width, height, 11);
  const Raster24 fullSketch(width + 1, height + 1);
  const Raster24 shortSketch(width + 1, height - 60);
  int errors = 0;
  for (int step : {1, 2, 4})
    for (int top : {-150, 10, height - 380, height - 200})
      for (DrawingTool tool : kTools)
        for (const Raster24* sketch : {&fullSketch, &shortSketch}) {
          const SketchSettings settings{30, step, 1, tool, SketchMode::Freehand};
          ExpectSameAsReference(settings, {40, top, 440, top + 400}, source, *sketch);
          if (::testing::Test::HasFatalFailure()) return;
          errors +=
              RunPass(SketchRegionReference, settings, {40, top, 440, top + 400}, source, *sketch)
                  .rowError;
        }
  EXPECT_GT(errors, 10) << "the cases should include passes ended by a row error";
}

}  // namespace
}  // namespace vellumine
