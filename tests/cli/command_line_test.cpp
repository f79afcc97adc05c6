/*
 * Checks how command-line words become a ConvertRequest: the defaults, each option in both its
 * separate-value and --name=value forms, the word lists that must throw UsageError, and how the
 * output type follows the output name's extension. Every test goes through Parse, so the arguments
 * are a plain vector as a caller would build it.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace vellumine {
namespace {

// Takes the vector by value so that each test can pass a braced list of words straight in.
ConvertRequest Parse(std::vector<std::string> arguments) {
  return ParseCommandLine(arguments);
}

TEST(CommandLine, DefaultsAreTheWindowsOwn) {
  const ConvertRequest request = Parse({"in.jpg", "out.jpg"});
  EXPECT_EQ(request.photo, "in.jpg");
  EXPECT_EQ(request.output, "out.jpg");
  const SketchSettings settings = request.Settings();
  EXPECT_EQ(settings.differenceThreshold, 30);
  EXPECT_EQ(settings.lineStep, 1);
  EXPECT_EQ(settings.samplingScale, 1);
  EXPECT_EQ(settings.tool, DrawingTool::Pencil);
  EXPECT_EQ(settings.mode, SketchMode::Automatic);
  EXPECT_FALSE(request.texture);
  EXPECT_EQ(request.layout, TextureLayout::Tile);
  EXPECT_FALSE(request.type);
}

TEST(CommandLine, EveryOptionInBothSpellings) {
  const ConvertRequest request =
      Parse({"--precision", "200", "--line=15", "--tool", "pastel", "--mode=freehand", "--texture",
             "paper.bmp", "--stretch", "--type=metafile", "a b.bmp", "out"});
  // A precision of 200, the highest accepted, yields a difference threshold of 0, against 30 by
  // default.
  EXPECT_EQ(request.Settings().differenceThreshold, 0);
  EXPECT_EQ(request.line, 15);
  EXPECT_EQ(request.tool, DrawingTool::Pastel);
  EXPECT_EQ(request.mode, SketchMode::Freehand);
  EXPECT_EQ(request.texture, "paper.bmp");
  EXPECT_EQ(request.layout, TextureLayout::Stretch);
  EXPECT_EQ(request.type, PictureFileType::Metafile);
  EXPECT_EQ(request.photo, "a b.bmp");
  // A lone "--" ends the options, so a photo name that starts with a dash is still taken as the
  // photo.
  EXPECT_EQ(Parse({"--", "-dash.jpg", "out"}).photo, "-dash.jpg");
  // --help is recognised even when it comes after a positional name.
  EXPECT_TRUE(Parse({"x", "--help"}).help);
}

struct BadCase {
  const char* name;
  std::vector<std::string> arguments;
  // Lets googletest print the case's name instead of its raw bytes when a case fails.
  friend void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsAUsageError) {
  EXPECT_THROW(Parse(GetParam().arguments), UsageError);
}

// The last argument turns each case's name into the test name, so the names must stay unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadCase{"NoArguments", {}}, BadCase{"OnlyPhoto", {"only.jpg"}},
                      BadCase{"ThreeNames", {"a.jpg", "b.jpg", "c.jpg"}},
                      BadCase{"PrecisionAbove200", {"--precision", "201", "a.jpg", "b.jpg"}},
                      BadCase{"PrecisionNegative", {"--precision", "-1", "a.jpg", "b.jpg"}},
                      BadCase{"PrecisionNotANumber", {"--precision", "12x", "a.jpg", "b.jpg"}},
                      BadCase{"LineZero", {"--line", "0", "a.jpg", "b.jpg"}},
                      BadCase{"LineAbove15", {"--line", "16", "a.jpg", "b.jpg"}},
                      BadCase{"LineEmpty", {"--line=", "a.jpg", "b.jpg"}},
                      BadCase{"UnknownTool", {"--tool", "crayon", "a.jpg", "b.jpg"}},
                      BadCase{"ModeCapitalised", {"--mode", "Automatic", "a.jpg", "b.jpg"}},
                      BadCase{"UnknownType", {"--type", "png", "a.jpg", "b.jpg"}},
                      BadCase{"StretchWithValue", {"--stretch=yes", "a.jpg", "b.jpg"}},
                      BadCase{"TextureEmpty", {"--texture", "", "a.jpg", "b.jpg"}},
                      BadCase{"UnknownOption", {"--colour", "a.jpg", "b.jpg"}},
                      BadCase{"LineWithoutValue", {"a.jpg", "b.jpg", "--line"}},
                      BadCase{"PhotoEmpty", {"", "b.jpg"}},
                      BadCase{"GifSizeZero", {"--animate", "3", "--gif-size", "0", "a.jpg", "b"}},
                      BadCase{"GifSizeAbove10", {"--animate=3", "--gif-size=11", "a.jpg", "b"}},
                      BadCase{"GifSizeWithoutAnimate", {"--gif-size", "5", "a.jpg", "b.jpg"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CommandLine, OutputTypeFollowsTheExtension) {
  const std::pair<const char*, PictureFileType> cases[] = {
      {"s.jpg", PictureFileType::Jpeg},       {"s.JPEG", PictureFileType::Jpeg},
      {"s.Jpg", PictureFileType::Jpeg},       {"s.bmp", PictureFileType::Bitmap},
      {"s.WMF", PictureFileType::Metafile},   {"s.png", PictureFileType::Bitmap},
      {"s", PictureFileType::Bitmap},         {"x.jpg/s", PictureFileType::Bitmap},
      {"s.jpg.emf", PictureFileType::Bitmap},
  };
  // Only the ending of the last path part counts, in any case: "x.jpg/s" has none and "s.jpg.emf"
  // ends in an unknown one, so both fall back to Bitmap, as do "s" and "s.png".
  for (const auto& [name, type] : cases) EXPECT_EQ(OutputTypeFromName(name), type) << name;
}

}  // namespace
}  // namespace vellumine
