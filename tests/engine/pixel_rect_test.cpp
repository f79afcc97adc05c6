#include "engine/pixel_rect.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

// Two rectangles, the pixels in both and the smallest rectangle holding both; either order.
struct PairCase {
  const char* name;
  PixelRect a, b;
  PixelRect intersected, united;
};

void PrintTo(const PairCase& c, std::ostream* out) {
  *out << c.name;
}

class PixelRectPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(PixelRectPairs, IntersectionAndUnionInEitherOrder) {
  const PairCase& c = GetParam();
  EXPECT_EQ(c.a.Intersected(c.b), c.intersected);
  EXPECT_EQ(c.b.Intersected(c.a), c.intersected);
  EXPECT_EQ(c.a.United(c.b), c.united);
  EXPECT_EQ(c.b.United(c.a), c.united);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelRectPairs,
    ::testing::Values(
        PairCase{"Overlapping", {0, 0, 10, 10}, {5, 5, 15, 20}, {5, 5, 10, 10}, {0, 0, 15, 20}},
        PairCase{"OneInside", {2, 3, 8, 9}, {0, 0, 10, 10}, {2, 3, 8, 9}, {0, 0, 10, 10}},
        // Half-open edges: side by side, they share no pixel.
        PairCase{"SideBySide", {0, 0, 5, 5}, {5, 0, 10, 5}, {}, {0, 0, 10, 5}},
        PairCase{"FarApart", {0, 0, 2, 2}, {10, 10, 12, 12}, {}, {0, 0, 12, 12}},
        PairCase{"NegativeEdges", {-5, -5, 3, 3}, {0, 0, 10, 10}, {0, 0, 3, 3}, {-5, -5, 10, 10}},
        // An empty rectangle adds nothing to a union, wherever it lies.
        PairCase{"EmptyFarAway", {1, 1, 4, 4}, {70, 70, 70, 90}, {}, {1, 1, 4, 4}},
        PairCase{"InvertedInside", {1, 1, 9, 9}, {5, 5, 2, 2}, {}, {1, 1, 9, 9}},
        PairCase{"BothEmpty", {3, 3, 3, 3}, {5, 5, 4, 9}, {}, {}}),
    [](const ::testing::TestParamInfo<PairCase>& pair) { return std::string(pair.param.name); });

// One rectangle: its size, whether it is empty, which pixels it holds and its part inside a
// 10 x 8 picture.
struct ShapeCase {
  PixelRect rect;
  int width, height;
  bool empty;
  PixelRect inPicture;
};

TEST(PixelRect, SizeEmptinessAndClipToAPicture) {
  const ShapeCase cases[] = {
      {{2, 3, 7, 5}, 5, 2, false, {2, 3, 7, 5}},
      {{-3, -2, 4, 5}, 7, 7, false, {0, 0, 4, 5}},   // a brush square past the left and top
      {{7, 6, 12, 11}, 5, 5, false, {7, 6, 10, 8}},  // past the right and bottom
      {{-5, -5, 20, 20}, 25, 25, false, {0, 0, 10, 8}},
      {{10, 0, 15, 3}, 5, 3, false, {}},  // just right of the picture
      {{4, 4, 4, 9}, 0, 5, true, {}},
      {{6, 6, 2, 3}, 0, 0, true, {}},  // inverted: no pixels, no negative size
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rect));
    EXPECT_EQ(c.rect.Width(), c.width);
    EXPECT_EQ(c.rect.Height(), c.height);
    EXPECT_EQ(c.rect.Empty(), c.empty);
    EXPECT_EQ(c.rect.ClippedTo(10, 8), c.inPicture);
  }
  EXPECT_EQ(PixelRect({1, 1, 5, 5}).ClippedTo(0, 0), PixelRect{}) << "an empty picture holds none";
  EXPECT_EQ(PixelRect::AtSize(3, 4, 10, 20), (PixelRect{3, 4, 13, 24}));
}

TEST(PixelRect, ContainsTheLeftAndTopEdgesButNotTheRightAndBottom) {
  const PixelRect rect{2, 3, 7, 5};
  struct Point {
    int x, y;
    bool inside;
  };
  for (const Point& p : {Point{2, 3, true}, Point{6, 4, true}, Point{7, 4, false},
                         Point{6, 5, false}, Point{1, 3, false}, Point{2, 2, false}})
    EXPECT_EQ(rect.Contains(p.x, p.y), p.inside) << p.x << "," << p.y;
  EXPECT_FALSE(PixelRect({4, 4, 4, 9}).Contains(4, 5)) << "an empty rectangle holds no pixel";
}

}  // namespace
}  // namespace vellumine
