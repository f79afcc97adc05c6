/*
 * Checks two fitting rules that work with single-precision ratios. FitPictureViews places the
 * photograph in the left half of an area and its sketch, at the same size and top, at the same
 * place in the right half. FitPictureBox centres a picture in the whole area. Each table row is
 * printed by its name and holds the expected rectangles, so a truncated ratio shows up in the last
 * column or row.
 */
#include "document/fit_picture_views.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

// Holds the picture size, the whole area, the expected source rectangle in the left half and the
// expected left edge of the sketch view.
struct ViewsCase {
  const char* name;
  int w, h, areaWidth, areaHeight;
  PixelRect source;
  int sketchLeft;
  friend void PrintTo(const ViewsCase& c, std::ostream* out) { *out << c.name; }
};

class FitPictureViewsTest : public ::testing::TestWithParam<ViewsCase> {};

TEST_P(FitPictureViewsTest, BothViewsCentredInTheirHalves) {
  const ViewsCase& c = GetParam();
  const auto boxes = FitPictureViews(c.w, c.h, c.areaWidth, c.areaHeight);
  ASSERT_TRUE(boxes.has_value());
  EXPECT_EQ(boxes->source, c.source);
  // Only the left edge differs: Portrait's source starts at 68 in a half 332 wide, so its sketch
  // starts at 332 + 68 = 400.
  EXPECT_EQ(boxes->sketch,
            PixelRect::AtSize(c.sketchLeft, c.source.top, c.source.Width(), c.source.Height()));
}

// Landscape: 400 x 300 in a 332 x 261 half is bound by width and is 332 / 1.3333 = 249 high, so
// top = (261 - 249) / 2 = 6. An area 665 wide still gives halves of 332.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FitPictureViewsTest,
    ::testing::Values(
        ViewsCase{"Landscape", 400, 300, 664, 261, PixelRect::AtSize(0, 6, 332, 249), 332},
        // 261 / 1.3333334 = 195.74...
        ViewsCase{"Portrait", 300, 400, 664, 261, PixelRect::AtSize(68, 0, 195, 261), 400},
        // r and q are the same single-precision number: fitted by width, 332 * r = 260.99...
        ViewsCase{"EqualRatiosFitByWidth", 664, 522, 664, 261, PixelRect::AtSize(0, 0, 332, 260),
                  332},
        ViewsCase{"VeryWide", 1000, 1, 664, 261, PixelRect::AtSize(0, 130, 332, 0), 332},
        ViewsCase{"VeryTall", 1, 1000, 664, 261, PixelRect::AtSize(166, 0, 0, 261), 498},
        ViewsCase{"OddAreaWidthDropsTheLastColumn", 400, 300, 665, 261,
                  PixelRect::AtSize(0, 6, 332, 249), 332},
        ViewsCase{"Square", 100, 100, 664, 261, PixelRect::AtSize(35, 0, 261, 261), 367},
        ViewsCase{"SamplePictureInTheStartWindow", 451, 300, 664, 281,
                  PixelRect::AtSize(0, 30, 332, 220), 332},
        ViewsCase{"LargePhotograph", 6000, 4000, 1280, 600, PixelRect::AtSize(0, 87, 640, 426),
                  640}),
    [](const auto& row) { return std::string(row.param.name); });

// There is no value for a 0 x 0 picture, an area one column wide, an area of zero height or an
// area of negative width.
TEST(FitPictureViewsTest, NothingToFitWithoutPictureOrArea) {
  EXPECT_FALSE(FitPictureViews(0, 0, 664, 261).has_value());
  EXPECT_FALSE(FitPictureViews(400, 300, 1, 261).has_value());
  EXPECT_FALSE(FitPictureViews(400, 300, 664, 0).has_value());
  EXPECT_FALSE(FitPictureViews(400, 300, -10, 261).has_value());
}

struct BoxCase {
  const char* name;
  int w, h, areaWidth, areaHeight;
  PixelRect box;
  friend void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }
};

class FitPictureBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FitPictureBoxTest, WholeAreaRuleOfTheViewer) {
  const BoxCase& c = GetParam();
  EXPECT_EQ(FitPictureBox(c.w, c.h, c.areaWidth, c.areaHeight), c.box);
}

// Shrunk: 400 x 300 into 200 x 100 is bound by height, so it is 100 * 1.3333 = 133 wide with left
// (200 - 133) / 2 = 33. Wider centres 400 in 500 at 50.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FitPictureBoxTest,
    ::testing::Values(
        BoxCase{"ExactlyItsOwnSize", 451, 300, 451, 300, PixelRect::AtSize(0, 0, 451, 300)},
        // 10 / 0.2f = 49.9999992: a single-precision ratio loses the last column
        BoxCase{"MinimumWidthWins", 50, 10, 120, 10, PixelRect::AtSize(35, 0, 49, 10)},
        BoxCase{"Wider", 400, 300, 500, 300, PixelRect::AtSize(50, 0, 400, 300)},
        BoxCase{"Taller", 400, 300, 400, 500, PixelRect::AtSize(0, 100, 400, 300)},
        BoxCase{"Shrunk", 400, 300, 200, 100, PixelRect::AtSize(33, 0, 133, 100)}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vellumine
