// Undo and redo of strokes, Converts and Clears on a document, without a window.
#include "document/sketch_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include "engine/sketch_region.h"
#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

const SketchSettings kConvertPencil =
    SettingsFromControls(170, 1, DrawingTool::Pencil, SketchMode::Automatic);
const SketchSettings kConvertPen =
    SettingsFromControls(120, 2, DrawingTool::Pen, SketchMode::Automatic);

// A photograph with edges everywhere: every tool draws on it.
Raster24 Photograph(int width, int height) {
  Raster24 photo(width, height);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) photo.Row(y)[x] = std::uint8_t(random() & 0xF0);
  return photo;
}

// The 64 x 64 tiles in which two sketches of the same size differ, as one rectangle.
PixelRect ChangedTiles(const Raster24& a, const Raster24& b) {
  PixelRect changed;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (std::memcmp(a.Row(y) + 3 * x, b.Row(y) + 3 * x, 3) != 0) {
        const int left = x / 64 * 64, top = y / 64 * 64;
        changed = changed.United(
            {left, top, std::min(left + 64, a.Width()), std::min(top + 64, a.Height())});
      }
  return changed;
}

class SketchHistoryTest : public ::testing::Test {
 protected:
  // A new photograph with an empty sketch view.
  void Open(int width, int height) {
    document.TakeConversionResult(Photograph(width, height), Raster24(), "");
    document.Clear(nullptr, TextureLayout::Tile);
    history.Clear();
  }
  // One freehand step with `tool` over the square of side 2r around (x, y), as the window
  // does it: the history first sees a reach larger than the square.
  void Step(int x, int y, int r, DrawingTool tool = DrawingTool::Pen) {
    history.BeforeDrawing(document, {x - r - 3, y - r - 3, x + r + 3, y + r + 3});
    Raster24& sketch = document.SketchToDrawOn();
    SketchRegion({30, 1, 1, tool, SketchMode::Freehand}, {x - r, y - r, x + r, y + r},
                 document.Source(), sketch);
    document.MarkSketchChanged({x - r, y - r, x + r, y + r});
  }
  void Stroke(int x, int y, int r, DrawingTool tool = DrawingTool::Pen) {
    Step(x, y, r, tool);
    Step(x + r / 2, y + r / 3, r, tool);
    history.EndStroke(document);
  }
  // A Convert as the window records it: with its recipe, so that a later change over its sketch
  // keeps the recipe instead of the pixels.
  void Convert(const SketchSettings& settings, std::shared_ptr<const Raster24> texture = nullptr) {
    history.RecordWhole(
        document,
        [&] {
          document.Convert(settings, {texture.get(), TextureLayout::Stretch});
        },
        ConversionChoices{settings, texture, TextureLayout::Stretch});
  }
  Raster24 Sketch() const { return document.Sketch(); }

  PictureDocument document;
  SketchHistory history;
};

TEST_F(SketchHistoryTest, UndoAndRedoGiveBackEachSketchBitForBit) {
  Open(300, 200);
  Stroke(80, 70, 30);  // on the empty view: a fresh sheet
  const Raster24 afterFirstStroke = Sketch();
  Convert(kConvertPencil);
  const Raster24 converted = Sketch();
  Stroke(150, 100, 40, DrawingTool::Eraser);
  const Raster24 erased = Sketch();
  Stroke(60, 150, 25, DrawingTool::Brush);
  const Raster24 brushed = Sketch();
  Raster24 texture(37, 23);
  texture.Row(5)[10] = 0;
  history.RecordWhole(document, [&] { document.Clear(&texture, TextureLayout::Tile); });
  const Raster24 cleared = Sketch();
  Convert(kConvertPen);
  const Raster24 pen = Sketch();

  const std::vector<const Raster24*> states = {&afterFirstStroke, &converted, &erased,
                                               &brushed,          &cleared,   &pen};
  ASSERT_EQ(history.UndoCount(), 6);
  for (int i = int(states.size()) - 2; i >= 0; --i) {
    ASSERT_TRUE(history.Undo(document));
    EXPECT_TRUE(Sketch() == *states[i]) << "undo to state " << i;
  }
  ASSERT_TRUE(history.Undo(document));
  EXPECT_FALSE(document.HasSketch()) << "before the first stroke the view was empty";
  EXPECT_FALSE(history.Undo(document)) << "nothing left to undo";
  for (std::size_t i = 0; i < states.size(); ++i) {
    ASSERT_TRUE(history.Redo(document));
    EXPECT_TRUE(Sketch() == *states[i]) << "redo to state " << i;
  }
  EXPECT_FALSE(history.Redo(document));

  // A new change after undoing drops what could be redone.
  history.Undo(document);
  history.Undo(document);
  Stroke(200, 60, 20);
  EXPECT_EQ(history.RedoCount(), 0);
  EXPECT_FALSE(history.Redo(document));
  ASSERT_TRUE(history.Undo(document));
  EXPECT_TRUE(Sketch() == brushed);
}

TEST_F(SketchHistoryTest, AConvertedSketchIsKeptAsItsRecipeAndDrawnAgainBitForBit) {
  Open(1500, 1000);
  auto paper = std::make_shared<const Raster24>(testing::RandomPicture(50, 40, 9));
  Convert(kConvertPencil, paper);
  const Raster24 pencil = Sketch();
  Convert(kConvertPen);
  const Raster24 pen = Sketch();
  Convert(kConvertPencil);
  const Raster24 plain = Sketch();
  // Three Converts, and no sketch packed: the first replaced an empty view, the others replaced
  // sketches drawn by a Convert. (The paper is counted where a step keeps it.)
  EXPECT_LT(history.MemoryBytes(), 2 * paper->ByteCount() + 4096);
  ASSERT_TRUE(history.Undo(document));
  EXPECT_TRUE(Sketch() == pen);
  ASSERT_TRUE(history.Undo(document));
  EXPECT_TRUE(Sketch() == pencil);
  ASSERT_TRUE(history.Redo(document));
  EXPECT_TRUE(Sketch() == pen);
  // A stroke leaves a sketch no Convert draws: the next Convert keeps its pixels.
  Stroke(700, 500, 40, DrawingTool::Eraser);
  const Raster24 erased = Sketch();
  const std::size_t beforeConvert = history.MemoryBytes();
  Convert(kConvertPencil);
  EXPECT_GT(history.MemoryBytes(), beforeConvert + 100000);
  ASSERT_TRUE(history.Undo(document));
  EXPECT_TRUE(Sketch() == erased);
  ASSERT_TRUE(history.Undo(document));
  EXPECT_TRUE(Sketch() == pen) << "undoing the stroke gives back the Convert it was drawn on";
  ASSERT_TRUE(history.Redo(document));
  ASSERT_TRUE(history.Redo(document));
  EXPECT_TRUE(Sketch() == plain);
}

TEST_F(SketchHistoryTest, UndoReportsTheChangedTilesForTheNextRecordedFrame) {
  Open(400, 300);
  Convert(kConvertPencil);
  const Raster24 converted = Sketch();
  Stroke(200, 150, 20, DrawingTool::Eraser);
  const Raster24 erased = Sketch();
  document.TakeSketchChanges();
  const std::optional<PixelRect> changed = history.Undo(document);
  ASSERT_TRUE(changed);
  EXPECT_EQ(*changed, ChangedTiles(converted, erased));
  EXPECT_EQ(document.TakeSketchChanges(), *changed);

  // Undoing a Convert replaces the sketch: the whole of it is new.
  const std::optional<PixelRect> whole = history.Undo(document);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, (PixelRect{0, 0, 401, 301}));
  EXPECT_EQ(document.TakeSketchChanges(), *whole);
}

TEST_F(SketchHistoryTest, StrokesThatChangeNothingMakeNoStep) {
  Open(200, 200);
  history.EndStroke(document);                // a release with no stroke
  Stroke(100, 100, 20, DrawingTool::Eraser);  // on the empty view: a new white sheet
  ASSERT_EQ(history.UndoCount(), 1);
  Stroke(100, 100, 20, DrawingTool::Eraser);  // white on white
  EXPECT_EQ(history.UndoCount(), 1);
  history.BeforeDrawing(document, {-50, -50, -10, -10});  // wholly outside
  history.EndStroke(document);
  EXPECT_EQ(history.UndoCount(), 1);
}

TEST_F(SketchHistoryTest, StepsWithoutARelease) {
  Open(200, 200);
  Convert(kConvertPencil);
  const Raster24 converted = Sketch();
  // Ctrl-moves draw with no button down: they make one step that the undo itself ends.
  Step(60, 60, 15, DrawingTool::Eraser);
  Step(90, 60, 15, DrawingTool::Eraser);
  ASSERT_TRUE(history.Undo(document));
  EXPECT_TRUE(Sketch() == converted);
  EXPECT_EQ(history.RedoCount(), 1);
  // A Convert ends a stroke in progress as well, before keeping the sketch it replaces.
  Step(60, 60, 15, DrawingTool::Eraser);
  const Raster24 erased = Sketch();
  Convert(kConvertPen);
  history.Undo(document);
  EXPECT_TRUE(Sketch() == erased);
  history.Undo(document);
  EXPECT_TRUE(Sketch() == converted);
}

TEST_F(SketchHistoryTest, RefusedWhileBusyAndForgottenByClear) {
  Open(200, 150);
  Stroke(100, 70, 20);
  const Raster24 drawn = Sketch();
  document.SetBusy(true);
  EXPECT_FALSE(history.Undo(document));
  EXPECT_FALSE(history.Redo(document));
  EXPECT_TRUE(Sketch() == drawn);
  document.SetBusy(false);
  history.Clear();
  EXPECT_FALSE(history.Undo(document));
  EXPECT_EQ(history.MemoryBytes(), 0u);
}

TEST_F(SketchHistoryTest, AFailedChangeKeepsNoStep) {
  SketchHistory fresh;
  EXPECT_THROW(fresh.RecordWhole(document, [&] { document.Convert(kConvertPencil, {}); }),
               std::runtime_error)
      << "no photograph";
  EXPECT_EQ(fresh.UndoCount(), 0);
}

TEST_F(SketchHistoryTest, AStrokeOnALargeSketchKeepsItsTilesNotThePicture) {
  // 24 million pixels, a white sheet: the picture is 72 MB.
  constexpr int kWidth = 6000, kHeight = 4000;
  document.TakeConversionResult(Photograph(kWidth, kHeight), Raster24(kWidth + 1, kHeight + 1), "");
  history.Clear();
  const Raster24 before = Sketch();
  // A square of 128 pixels touches at most 3 x 3 tiles: 110,592 plain bytes.
  constexpr std::size_t kTileBytes = 64 * 64 * 3;
  Step(3000, 2000, 64);
  EXPECT_LE(history.MemoryBytes(), 9 * kTileBytes + 4096) << "during the stroke";
  history.EndStroke(document);
  EXPECT_LE(history.MemoryBytes(), 9 * kTileBytes + 4096) << "kept, compressed";
  EXPECT_GT(history.MemoryBytes(), 0u);
  ASSERT_TRUE(history.Undo(document));
  EXPECT_TRUE(Sketch() == before);
}

TEST_F(SketchHistoryTest, KeepsAtMostAHundredSteps) {
  Open(120, 120);
  // The first stroke makes the sheet; then eraser and pen take turns, each changing it.
  for (int i = 0; i < 105; ++i)
    Stroke(60, 60, 10, i % 2 == 0 ? DrawingTool::Pen : DrawingTool::Eraser);
  EXPECT_EQ(history.UndoCount(), SketchHistory::kMaxSteps);
  while (history.Undo(document)) {
  }
  EXPECT_TRUE(document.HasSketch()) << "the step that made the sheet was dropped";
  EXPECT_EQ(history.RedoCount(), SketchHistory::kMaxSteps);
}

TEST_F(SketchHistoryTest, KeepsAtMostItsBytesDroppingTheOldest) {
  // Clears with a texture of noise that does not compress: each step keeps about 12 MB.
  Open(1999, 1999);
  Raster24 noise(2000, 2000);
  std::mt19937 random(11);
  for (int y = 0; y < noise.Height(); ++y)
    for (int x = 0; x < noise.Width() * 3; ++x) noise.Row(y)[x] = std::uint8_t(random());
  const std::size_t stepBytes = noise.ByteCount();
  const int clears = int(SketchHistory::kMaxBytes / stepBytes) + 3;
  for (int i = 0; i < clears; ++i)
    history.RecordWhole(document, [&] { document.Clear(&noise, TextureLayout::Tile); });
  EXPECT_LE(history.MemoryBytes(), SketchHistory::kMaxBytes);
  EXPECT_LT(history.UndoCount(), clears - 2);
  EXPECT_GE(history.UndoCount(), clears - 5);
  // The newest steps are the ones kept: every undo gives back the noise sheet.
  ASSERT_TRUE(history.Undo(document));
  EXPECT_TRUE(Sketch() == noise);
}

}  // namespace
}  // namespace vellumine
