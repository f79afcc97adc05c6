// The freehand step and the stroke rules, without widgets.
#include "document/freehand_step.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>

#include "document/stroke_rules.h"
#include "engine/sketch_region.h"
#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

// Each K ends just before the next square: brush 24 still gives 4 and brush 25 gives 5, so K is
// the whole part of the square root of the brush size.
TEST(StrokeRules, MoveThinningFollowsTheSquareRootOfTheBrush) {
  // The first brush size of each K, and the last one before the next.
  const struct {
    int brushSize, k;
  } cases[] = {{1, 1},  {3, 1},  {4, 2},  {8, 2},  {9, 3},  {15, 3}, {16, 4}, {24, 4},
               {25, 5}, {32, 5}, {35, 5}, {36, 6}, {48, 6}, {49, 7}, {62, 7}};
  for (const auto& c : cases) EXPECT_EQ(MoveThinning(c.brushSize), c.k) << c.brushSize;
}

// With w = 200 the outline shows for x from 4 to 195 and hides at 3 and 196; the same four-pixel
// margin holds for y against h = 150.
TEST(StrokeRules, OutlineShowsOnlyFourPixelsInsideTheView) {
  const int w = 200, h = 150;
  const struct {
    int x, y;
    bool shown;
  } cases[] = {{3, 70, false},    {4, 70, true},        {w - 5, 70, true},  {w - 4, 70, false},
               {100, 3, false},   {100, 4, true},       {100, h - 5, true}, {100, h - 4, false},
               {-10, -10, false}, {w + 5, h + 5, false}};
  for (const auto& c : cases) EXPECT_EQ(OutlineShown(c.x, c.y, w, h), c.shown) << c.x << "," << c.y;
}

// The Pencil draws on move 0 but not on move 1, and the Brush draws on move 3. With the first flag
// false, the Brush at move 0 does not draw, but the Eraser at move 4 with the last flag set does.
TEST(StrokeRules, MovesDrawOnTheFirstOfKTheBrushAlwaysAndCtrlWithoutAButton) {
  EXPECT_TRUE(MoveDraws(true, 0, DrawingTool::Pencil, false));
  EXPECT_FALSE(MoveDraws(true, 1, DrawingTool::Pencil, false));
  EXPECT_TRUE(MoveDraws(true, 3, DrawingTool::Brush, false));
  EXPECT_FALSE(MoveDraws(false, 0, DrawingTool::Brush, false)) << "no button, no Ctrl";
  EXPECT_TRUE(MoveDraws(false, 4, DrawingTool::Eraser, true));
}

// Spaces, tabs and leading zeros are accepted. Signs, fractions, exponents, trailing text, inner
// spaces, 0, 63 and a number too long for int are refused.
TEST(StrokeRules, TypedBrushIsAWholeNumberFrom1To62) {
  const struct {
    const char* text;
    std::optional<int> size;
  } cases[] = {{"5", 5},    {"1", 1},   {"62", 62},           {" 7\t", 7}, {"05", 5},
               {"0", {}},   {"63", {}}, {"100000000000", {}}, {"", {}},    {"  ", {}},
               {"-3", {}},  {"+5", {}}, {"3.5", {}},          {"1e1", {}}, {"12abc", {}},
               {"abc", {}}, {"4 4", {}}};
  for (const auto& c : cases) EXPECT_EQ(BrushSizeFromText(c.text), c.size) << '"' << c.text << '"';
}

TEST(BrushSquareAt, FactorTwoAndNegativeCornersNearTheEdge) {
  // (100 - 32) * 2 = 136 and (80 + 32) * 2 = 224: each corner is the view point minus or plus 32,
  // times the factor.
  EXPECT_EQ(BrushSquareAt(100, 80, 32, 2.0f), (PixelRect{136, 96, 264, 224}));
  // At x = L + 1 the square starts left of the picture: truncated toward zero, not floored.
  EXPECT_EQ(BrushSquareAt(2, 20, 32, 2.5f), (PixelRect{-75, -30, 85, 130}));
}

TEST(BrushSquareAt, FactorIsKeptInSinglePrecision) {
  // 1000 / 300 in single precision lies below 10 / 3 (in double just above it), so 30 * f
  // truncates to 99 where the double factor would give 100.
  const float f = ViewToPictureFactor(1000, 300);
  EXPECT_LT(double(f), 10.0 / 3.0);
  // 30 * f is just below 100 and truncates to 99; 94 * f = 313.3 gives 313.
  EXPECT_EQ(BrushSquareAt(62, 62, 32, f), (PixelRect{99, 99, 313, 313}));
  // -30 * f truncates toward zero to -99, and 34 * f = 113.3 gives 113.
  EXPECT_EQ(BrushSquareAt(2, 2, 32, f), (PixelRect{-99, -99, 113, 113}));
}

// With step 5 and w = 300, x from 6 to 294 is inside and 5 and 295 are not; rows follow the same
// rule against h.
TEST(StrokeBounds, StrictlyInsideByTheLineStep) {
  const int w = 300, h = 200;
  for (int step : {1, 2, 5}) {
    EXPECT_FALSE(InsideStrokeBounds(step, 100, w, h, step)) << step;
    EXPECT_TRUE(InsideStrokeBounds(step + 1, 100, w, h, step)) << step;
    EXPECT_TRUE(InsideStrokeBounds(w - step - 1, 100, w, h, step)) << step;
    EXPECT_FALSE(InsideStrokeBounds(w - step, 100, w, h, step)) << step;
    EXPECT_FALSE(InsideStrokeBounds(100, step, w, h, step)) << step;
    EXPECT_TRUE(InsideStrokeBounds(100, step + 1, w, h, step)) << step;
    EXPECT_TRUE(InsideStrokeBounds(100, h - step - 1, w, h, step)) << step;
    EXPECT_FALSE(InsideStrokeBounds(100, h - step, w, h, step)) << step;
  }
}

// A document holding a random photograph and no sketch.
PictureDocument DocumentWithPhotograph(int width, int height) {
  // Takes the photograph with an empty sketch and no name, then clears without a texture, which
  // leaves the sketch empty.
  PictureDocument document;
  document.TakeConversionResult(testing::RandomPicture(width, height, 5), Raster24(), "");
  document.Clear(nullptr, TextureLayout::Tile);
  return document;
}

// The step again by the straightforward loops: the square from the factor, the reference pass.
Raster24 ExpectedAfterStep(const Raster24& photograph, Raster24 sketch, const FreehandInput& in) {
  // Uses the same strict bounds as InsideStrokeBounds: a point at or beyond the line step from an
  // edge leaves the sketch as it is.
  if (in.x <= in.settings.lineStep || in.y <= in.settings.lineStep ||
      in.x >= in.viewWidth - in.settings.lineStep || in.y >= in.viewHeight - in.settings.lineStep)
    return sketch;
  // The factor is the height ratio narrowed to float, as the step keeps it; 225 / 90 gives 2.5,
  // and each corner is the product in double, truncated toward zero.
  const float f = float(double(photograph.Height()) / in.viewHeight);
  const auto at = [f](int v) { return int(double(v) * double(f)); };
  // Near the edges the reference pass can raise RasterRowError; the error is dropped and the
  // sketch as the pass left it becomes the expectation.
  try {
    SketchRegionReference(in.settings,
                          {at(in.x - in.brushSize), at(in.y - in.brushSize),
                           at(in.x + in.brushSize), at(in.y + in.brushSize)},
                          photograph, sketch);
  } catch (const RasterRowError&) {
  }
  return sketch;
}

// expected carries every earlier step, so each check covers the whole stroke so far and not just
// the last point.
TEST(FreehandStep, EveryToolDrawsTheReferencePassOverTheBrushSquare) {
  // A 300 x 225 photograph in a 120 x 90 view: f = 2.5. The sketch starts as a Convert, so
  // that the Eraser and the Brush have lines to cover.
  const int viewWidth = 120, viewHeight = 90;
  for (DrawingTool tool : {DrawingTool::Pen, DrawingTool::Pencil, DrawingTool::Pastel,
                           DrawingTool::Brush, DrawingTool::Eraser})
    for (int step : {1, 3}) {
      PictureDocument document = DocumentWithPhotograph(300, 225);
      document.Convert({60, 1, 1, DrawingTool::Pencil, SketchMode::Automatic}, {});
      Raster24 expected = document.Sketch();
      // Inside, at the bounds, near every edge (row errors for L = 3, dropped) and outside.
      const int points[][2] = {{60, 45}, {step + 1, 45}, {step, 45},      {60, step + 1},
                               {60, 88}, {118, 45},      {60, 89 - step}, {119, 89}};
      for (const auto& p : points) {
        // For the first point, (60, 45), brush 12 and f = 2.5 give the square 120, 82, 180, 142 in
        // the photograph.
        const FreehandInput input{p[0],       p[1], viewWidth,
                                  viewHeight, 12,   {40, step, 1, tool, SketchMode::Freehand}};
        const PixelRect changed = FreehandStep(document, input);
        expected = ExpectedAfterStep(document.Source(), std::move(expected), input);
        ASSERT_TRUE(document.Sketch() == expected)
            << "tool " << int(tool) << " L " << step << " at " << p[0] << "," << p[1];
        // Only points outside the bounds are checked for an empty rectangle; the next test checks
        // the rectangle of a drawn step.
        if (!InsideStrokeBounds(p[0], p[1], viewWidth, viewHeight, step)) {
          EXPECT_TRUE(changed.Empty()) << p[0] << "," << p[1];
        }
      }
    }
}

TEST(FreehandStep, ChangedRectangleHoldsEveryPixelThePassWrote) {
  PictureDocument document = DocumentWithPhotograph(300, 225);
  const Raster24 white(301, 226);
  const FreehandInput input{5,  6,  120,
                            90, 20, {40, 1, 1, DrawingTool::Eraser, SketchMode::Freehand}};
  document.Convert({0, 1, 1, DrawingTool::Pen, SketchMode::Automatic}, {});
  const Raster24 before = document.Sketch();
  // Taking the changes here drops the Convert's whole-sketch report, so the later take holds only
  // the step's changes.
  document.TakeSketchChanges();
  const PixelRect changed = FreehandStep(document, input);
  // Square -37, -35, 62, 65 (f = 2.5): the pass writes columns up to 60 and rows up to 63.
  EXPECT_EQ(changed, (PixelRect{0, 0, 61, 64}));
  // The document's own account of changes matches the rectangle the step returned.
  EXPECT_EQ(document.TakeSketchChanges(), changed);
  int writtenOutside = 0;
  for (int r = 0; r < before.Height(); ++r)
    for (int c = 0; c < before.Width(); ++c) {
      const bool inside =
          changed.left <= c && c < changed.right && changed.top <= r && r < changed.bottom;
      // Compares the three bytes of pixel c in row r; a difference outside the rectangle counts as
      // written outside.
      const bool differs = std::memcmp(before.Row(r) + 3 * c, document.Sketch().Row(r) + 3 * c, 3);
      writtenOutside += differs && !inside;
    }
  EXPECT_EQ(writtenOutside, 0);
  EXPECT_FALSE(document.Sketch() == before) << "the Eraser whitened something";
}

// A 40 x 30 photograph gets a 41 x 31 white sheet, compared against a freshly made Raster24 of
// that size.
TEST(FreehandStep, EmptySketchBecomesAWhiteSheetOnePixelLargerFirst) {
  PictureDocument document = DocumentWithPhotograph(40, 30);
  ASSERT_TRUE(document.Sketch().Empty());
  // Outside the bounds: the sheet is made, nothing drawn on it.
  const FreehandInput outside{1, 1, 40, 30, 5, {30, 1, 1, DrawingTool::Pen, SketchMode::Freehand}};
  EXPECT_TRUE(FreehandStep(document, outside).Empty());
  EXPECT_TRUE(document.Sketch() == Raster24(41, 31));
}

TEST(FreehandStep, WithoutPhotographRaisesAndChangesNothing) {
  PictureDocument document;
  const FreehandInput input{20, 20, 40, 30, 5, {30, 1, 1, DrawingTool::Pen, SketchMode::Freehand}};
  // A default document holds no photograph, so the step throws and the sketch stays empty.
  EXPECT_THROW(FreehandStep(document, input), std::runtime_error);
  EXPECT_TRUE(document.Sketch().Empty());
}

TEST(FreehandStep, RefusedWhileTheDocumentIsBusy) {
  PictureDocument document = DocumentWithPhotograph(40, 30);
  document.SetBusy(true);
  const FreehandInput input{20, 15, 40,
                            30, 5,  {30, 1, 1, DrawingTool::Brush, SketchMode::Freehand}};
  // While the document is busy, the step draws nothing and returns an empty rectangle.
  EXPECT_TRUE(FreehandStep(document, input).Empty());
  EXPECT_TRUE(document.Sketch().Empty()) << "not even the white sheet";
  document.SetBusy(false);
  // The same input draws once busy is cleared, and the sheet no longer equals plain white.
  EXPECT_FALSE(FreehandStep(document, input).Empty());
  EXPECT_FALSE(document.Sketch() == Raster24(41, 31));
}

}  // namespace
}  // namespace vellumine
