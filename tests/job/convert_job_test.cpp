/*
 * Checks the photo-to-sketch conversion job end to end. A parameterised suite runs each streamable
 * job once through the streaming pipeline and once in memory, changing only the output name, and
 * requires byte-identical files. A plain test pins which jobs CanStream accepts by changing one
 * field at a time. A table of broken inputs checks that both the Best and InMemory pipelines throw
 * a PictureFileError naming the offending file and leave nothing new in the output folder.
 */
#include "job/convert_job.h"

#include <gtest/gtest.h>

#include "formats/picture_error.h"
#include "tests/case_names.h"
#include "tests/cli/cli_test_util.h"

namespace vellumine {
namespace {

using testing::Fixture;
using testing::ReadWholeFile;
using testing::TemporaryFolder;

// One row of the streaming suite: the drawing controls, an optional texture fixture with its
// layout, and the output type.
struct StreamCase {
  DrawingTool tool;
  int line;
  int precision;
  const char* texture;  // a fixture name, or null
  TextureLayout layout;
  PictureFileType type;
  // Lets gtest print a failing row by its fields; the enums go out as their numbers.
  friend void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << "tool " << int(c.tool) << " line " << c.line << " precision " << c.precision
         << " texture " << (c.texture ? c.texture : "none") << " layout " << int(c.layout)
         << " type " << int(c.type);
  }
};

class StreamingPipeline : public ::testing::TestWithParam<StreamCase> {};

// "Pen_L3_P200_coffee_bmp_Tile_Bitmap"
std::string StreamCaseName(const ::testing::TestParamInfo<StreamCase>& row) {
  const StreamCase& k = row.param;
  // Indexed by int(k.tool), so this table must list the names in DrawingTool's own order, starting
  // from zero, one name per enumerator.
  const char* tools[] = {"Pen", "Pencil", "Pastel", "Brush", "Eraser"};
  const std::string texture = k.texture ? testing::CaseNameOfPath(k.texture) : "NoTexture";
  // Every field goes into the name, because gtest needs each row's name to be unique and made only
  // of letters, digits and underscores.
  return std::string(tools[int(k.tool)]) + "_L" + std::to_string(k.line) + "_P" +
         std::to_string(k.precision) + "_" + texture +
         (k.layout == TextureLayout::Tile ? "_Tile_" : "_Stretch_") +
         (k.type == PictureFileType::Jpeg ? "Jpeg" : "Bitmap");
}

TEST_P(StreamingPipeline, WritesTheSameBytesAsTheWholePicturePath) {
  const StreamCase& k = GetParam();
  TemporaryFolder folder;
  // The output is given without an extension; RunConvertJob returns the real path with .jpg or
  // .bmp added by type, as checked below.
  ConvertJob job{Fixture("chelsea.jpg"),
                 folder / "streamed",
                 SettingsFromControls(k.precision, k.line, k.tool, SketchMode::Automatic),
                 k.texture ? std::optional<std::string>(Fixture(k.texture)) : std::nullopt,
                 k.layout,
                 k.type};
  // Asserted first, so a row that CanStream rejects stops before either run instead of comparing
  // results it was never meant to produce.
  ASSERT_TRUE(CanStream(job));
  const std::string streamed = RunConvertJob(job, PipelineChoice::Streaming);
  // Only the output changes, so both runs read the same photo, settings and texture.
  job.output = folder / "whole";
  const std::string whole = RunConvertJob(job, PipelineChoice::InMemory);
  EXPECT_EQ(streamed, folder / (k.type == PictureFileType::Jpeg ? "streamed.jpg" : "streamed.bmp"));
  const std::string bytes = ReadWholeFile(streamed);
  // Rules out both pipelines agreeing on an empty or near-empty file.
  EXPECT_GT(bytes.size(), 1000u);
  // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print both whole files.
  EXPECT_TRUE(bytes == ReadWholeFile(whole));
}

// The rows mix both output types, both layouts, no texture and three texture fixtures, and line
// widths from 1 to 15; Brush is absent because CanStream rejects it, as the next test checks.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamingPipeline,
    ::testing::Values(StreamCase{DrawingTool::Pencil, 1, 170, nullptr, TextureLayout::Tile,
                                 PictureFileType::Jpeg},
                      StreamCase{DrawingTool::Pencil, 1, 170, nullptr, TextureLayout::Tile,
                                 PictureFileType::Bitmap},
                      StreamCase{DrawingTool::Pen, 3, 200, "coffee.bmp", TextureLayout::Tile,
                                 PictureFileType::Bitmap},
                      StreamCase{DrawingTool::Pastel, 15, 0, "camera-palette.bmp",
                                 TextureLayout::Stretch, PictureFileType::Jpeg},
                      StreamCase{DrawingTool::Eraser, 2, 120, "camera-gray.jpg",
                                 TextureLayout::Tile, PictureFileType::Bitmap},
                      StreamCase{DrawingTool::Pencil, 7, 190, "camera-gray.jpg",
                                 TextureLayout::Stretch, PictureFileType::Bitmap}),
    StreamCaseName);

// Starts from a job CanStream accepts, then changes one field, checks, and puts it back, so each
// false result comes from that change alone: a Metafile output, the Brush tool, Freehand mode, or
// a photo with a .bmp name. The photo's upper-case .JPEG extension is accepted.
TEST(ConvertJob, OnlyLineToolsInAutomaticModeFromJpegToJpegOrBitmapStream) {
  ConvertJob job;
  job.photo = "a.JPEG";
  job.settings = SettingsFromControls(170, 1, DrawingTool::Pen, SketchMode::Automatic);
  EXPECT_TRUE(CanStream(job));
  job.type = PictureFileType::Metafile;
  EXPECT_FALSE(CanStream(job));
  job.type = PictureFileType::Jpeg;
  job.settings.tool = DrawingTool::Brush;
  EXPECT_FALSE(CanStream(job));
  job.settings.tool = DrawingTool::Pen;
  job.settings.mode = SketchMode::Freehand;
  EXPECT_FALSE(CanStream(job));
  job.settings.mode = SketchMode::Automatic;
  job.photo = "a.bmp";
  EXPECT_FALSE(CanStream(job));
}

struct FailureCase {
  const char* name;
  std::string photo, texture, output;
  std::string failingFile;  // which file the error must name
};

// text.jpg has a picture name but text inside; it serves as both a bad photo and a bad texture,
// and it is the only file the folder may hold after every run.
TEST(ConvertJob, FailuresNameTheFileAndLeaveNoOutput) {
  TemporaryFolder folder;
  testing::WriteWholeFile(folder / "text.jpg", "this is not a picture");
  // An empty texture means none. OutputFolderMissing writes into a folder that was never made, so
  // the error must name the output path itself.
  const FailureCase cases[] = {
      {"MissingPhoto", folder / "missing.jpg", "", folder / "out.jpg", folder / "missing.jpg"},
      {"NotAPictureName", Fixture("chelsea.jpg") + ".png", "", folder / "out.bmp",
       Fixture("chelsea.jpg") + ".png"},
      {"NotAJpeg", folder / "text.jpg", "", folder / "out.bmp", folder / "text.jpg"},
      {"BadTexture", Fixture("chelsea.jpg"), folder / "text.jpg", folder / "out.jpg",
       folder / "text.jpg"},
      {"TextureName", Fixture("chelsea.jpg"), folder / "paper.tif", folder / "out.jpg",
       folder / "paper.tif"},
      {"OutputFolderMissing", Fixture("chelsea.jpg"), "", folder / "no/such/out.jpg",
       folder / "no/such/out.jpg"},
  };
  // Every case runs under both Best and InMemory, so each failure must name its file whichever
  // pipeline Best picks.
  for (const FailureCase& k : cases)
    for (PipelineChoice pipeline : {PipelineChoice::Best, PipelineChoice::InMemory}) {
      ConvertJob job{k.photo,
                     k.output,
                     SettingsFromControls(170, 1, DrawingTool::Pencil, SketchMode::Automatic),
                     k.texture.empty() ? std::nullopt : std::optional<std::string>(k.texture),
                     TextureLayout::Tile,
                     PictureFileType::Jpeg};
      // A run that returns is a test failure; an exception of any other type escapes and fails the
      // test.
      try {
        RunConvertJob(job, pipeline);
        ADD_FAILURE() << k.name << " succeeded";
      } catch (const PictureFileError& error) {
        EXPECT_EQ(error.Path(), k.failingFile) << k.name;
        EXPECT_FALSE(error.Reason().empty()) << k.name;
      }
      // Checked after each run, so partial output or a temporary left by either pipeline is caught
      // at once rather than in a later case.
      EXPECT_EQ(folder.EntryCount(), 1) << k.name << ": only text.jpg may remain";
    }
}

}  // namespace
}  // namespace vellumine
