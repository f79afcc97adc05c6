// The fast Convert against the reference loops on real photographs, through the file readers.
#include <gtest/gtest.h>

#include "engine/convert.h"
#include "formats/picture_files.h"
#include "tests/case_names.h"
#include "tests/cli/cli_test_util.h"

namespace vellumine {
namespace {

// The parameter is a fixture file name, so each instance converts a different photograph over the
// same grid of settings.
class RealPhotos : public ::testing::TestWithParam<const char*> {};

TEST_P(RealPhotos, FastConvertEqualsTheReference) {
  const Raster24 photo = *ReadPicture(testing::Fixture(GetParam()));
  const Raster24 texture = *ReadPicture(testing::Fixture("camera-palette.bmp"));
  // Every combination of 4 tools, 4 line widths, 3 precisions and 2 texture choices is tried,
  // which is 96 comparisons per photograph.
  for (DrawingTool tool :
       {DrawingTool::Pen, DrawingTool::Pencil, DrawingTool::Pastel, DrawingTool::Eraser})
    for (int line : {1, 2, 5, 15})
      for (int precision : {0, 170, 200})
        for (bool textured : {false, true}) {
          const SketchSettings settings =
              SettingsFromControls(precision, line, tool, SketchMode::Automatic);
          // Odd line widths 1, 5 and 15 tile the texture and width 2 stretches it; without a
          // texture the layout is passed along with a null texture.
          const SketchBackground background{
              textured ? &texture : nullptr,
              line % 2 ? TextureLayout::Tile : TextureLayout::Stretch};
          // ASSERT stops at the first mismatch, and the message gives the tool as its number along
          // with the line, precision and texture flag.
          ASSERT_TRUE(Convert(photo, settings, background) ==
                      ConvertReference(photo, settings, background))
              << int(tool) << " line " << line << " precision " << precision << " textured "
              << textured;
        }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealPhotos,
                         ::testing::Values("chelsea.jpg", "coffee.bmp", "camera-gray.jpg"),
                         [](const auto& row) { return testing::CaseNameOfPath(row.param); });

}  // namespace
}  // namespace vellumine
