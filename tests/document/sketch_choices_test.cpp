#include "document/sketch_choices.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace vellumine {
namespace {

struct ToolCase {
  const char* name;
  SketchMode modeBefore;  // the tab in front when the tool is chosen
  DrawingTool chosen;
  SketchMode modeAfter;  // the tab brought to front afterwards
  DrawingTool drawn;
  friend void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }
};

class ChosenToolTest : public ::testing::TestWithParam<ToolCase> {};

// What the tool buttons allow is what draws: Brush and Eraser belong to the Freehand tab.
TEST_P(ChosenToolTest, BrushAndEraserNeverDrawOnTheAutomaticTab) {
  const ToolCase& c = GetParam();
  SketchChoices choices;
  choices.SetMode(c.modeBefore);
  choices.SetTool(c.chosen);
  choices.SetMode(c.modeAfter);
  EXPECT_EQ(choices.Tool(), c.drawn);
  EXPECT_EQ(choices.Settings().tool, c.drawn);
  EXPECT_EQ(choices.Settings().mode, c.modeAfter);
}

constexpr SketchMode kAuto = SketchMode::Automatic;
constexpr SketchMode kFree = SketchMode::Freehand;

INSTANTIATE_TEST_SUITE_P(
    Tools, ChosenToolTest,
    ::testing::Values(
        ToolCase{"PenStaysPen", kAuto, DrawingTool::Pen, kAuto, DrawingTool::Pen},
        ToolCase{"BrushOnAutomaticIsPastel", kAuto, DrawingTool::Brush, kAuto, DrawingTool::Pastel},
        ToolCase{"EraserOnAutomaticIsPastel", kAuto, DrawingTool::Eraser, kAuto,
                 DrawingTool::Pastel},
        ToolCase{"BrushOnFreehand", kFree, DrawingTool::Brush, kFree, DrawingTool::Brush},
        ToolCase{"EraserOnFreehand", kFree, DrawingTool::Eraser, kFree, DrawingTool::Eraser},
        ToolCase{"BrushGivesPastelBackOnAutomatic", kFree, DrawingTool::Brush, kAuto,
                 DrawingTool::Pastel},
        ToolCase{"EraserGivesPastelBackOnAutomatic", kFree, DrawingTool::Eraser, kAuto,
                 DrawingTool::Pastel},
        ToolCase{"PencilKeptBackOnAutomatic", kFree, DrawingTool::Pencil, kAuto,
                 DrawingTool::Pencil}),
    [](const auto& row) { return std::string(row.param.name); });

// A value the sliders cannot show is never drawn: the choices keep the nearest one they can.
TEST(SketchChoices, PrecisionAndLineStepStayWhereTheSlidersReach) {
  SketchChoices choices;
  choices.SetPrecision(kMinPrecision - 1);
  EXPECT_EQ(choices.Precision(), kMinPrecision);
  EXPECT_EQ(choices.Settings().differenceThreshold, kMaxPrecision - kMinPrecision);
  choices.SetPrecision(kMaxPrecision + 1);
  EXPECT_EQ(choices.Settings().differenceThreshold, 0);
  choices.SetPrecision(120);
  EXPECT_EQ(choices.Settings().differenceThreshold, 80);

  choices.SetLineStep(kMinLineStep - 1);
  EXPECT_EQ(choices.Settings().lineStep, kMinLineStep);
  choices.SetLineStep(kMaxLineStep + 1);
  EXPECT_EQ(choices.Settings().lineStep, kMaxLineStep);
  choices.SetLineStep(7);
  EXPECT_EQ(choices.Settings().lineStep, 7);
}

// "NULL" (or no entry at all) draws on white whatever paper was loaded last; any other entry
// draws on its paper, which every copy of the choices shares.
TEST(SketchChoices, PaperIsWhiteForNullAndSharedByEveryCopy) {
  const auto paper = std::make_shared<const Raster24>(3, 2);
  SketchChoices choices;
  for (int entry : {SketchChoices::kNoTextureEntry, -1}) {
    choices.SetTexture(entry, paper);
    EXPECT_EQ(choices.Texture(), nullptr) << entry;
    EXPECT_EQ(choices.Conversion().Background().texture, nullptr) << entry;
  }

  choices.SetTexture(2, paper);
  choices.SetLayout(TextureLayout::Stretch);
  const SketchChoices workerCopy = choices;
  const ConversionChoices conversion = workerCopy.Conversion();
  EXPECT_EQ(conversion.texture.get(), paper.get());
  EXPECT_EQ(conversion.Background().texture, paper.get());
  EXPECT_EQ(conversion.Background().layout, TextureLayout::Stretch);
}

}  // namespace
}  // namespace vellumine
