// The fast Convert and the row stream against ConvertReference, bit for bit.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "engine/sketch_row_stream.h"

namespace vellumine {
namespace {

// The four tools that have a fast path in Automatic mode. Brush is left out because it always
// falls back to the reference (see OtherSettingsFallBackToTheReference).
constexpr DrawingTool kFastTools[] = {DrawingTool::Pen, DrawingTool::Pencil, DrawingTool::Pastel,
                                      DrawingTool::Eraser};
// SupportedLevels keeps each of these whose enum value is not above BestSimdLevel(), so the list
// must run from the weakest level to the strongest.
constexpr SimdLevel kAllLevels[] = {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512};
// T for the precisions 200, 170 and 0 of the controls.
constexpr int kControlThresholds[] = {0, 30, 200};

// Uniform noise: every strength and count. Faint: a gradient with noise of a few levels, so that
// strengths lie around the usual thresholds. Photo: smooth gradients, mild noise, hard-edged
// shapes and clipped black and white areas. Dots: single black pixels on white and white ones
// on black, whose samples all differ by 765 (D = 6120, the largest darkness sum).
enum class PictureKind { Noise, Faint, Photo, Dots };

// Gives test-name text. The last case breaks out to the shared return, so every path returns a
// name.
const char* KindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Noise:
      return "Noise";
    case PictureKind::Faint:
      return "Faint";
    case PictureKind::Photo:
      return "Photo";
    case PictureKind::Dots:
      break;
  }
  return "Dots";
}

// Test-name text for a tool. Eraser leaves the switch and uses the shared return at the end.
const char* ToolName(DrawingTool tool) {
  switch (tool) {
    case DrawingTool::Pen:
      return "Pen";
    case DrawingTool::Pencil:
      return "Pencil";
    case DrawingTool::Pastel:
      return "Pastel";
    case DrawingTool::Brush:
      return "Brush";
    case DrawingTool::Eraser:
      break;
  }
  return "Eraser";
}

// A threshold in a test name: "30", "minus765".
std::string ThresholdName(int threshold) {
  // Negates in 64 bits because -INT_MIN does not fit in an int. INT_MIN gives "minus2147483648",
  // and no '-' reaches a gtest parameter name.
  return threshold < 0 ? "minus" + std::to_string(-std::int64_t(threshold))
                       : std::to_string(threshold);
}

// A zero width means no texture. For example, 5, 3 and Tile give "Texture5x3Tiled".
std::string TextureName(int width, int height, TextureLayout layout) {
  if (width == 0) return "White";
  return "Texture" + std::to_string(width) + "x" + std::to_string(height) +
         (layout == TextureLayout::Tile ? "Tiled" : "Stretched");
}

// The picture formulas overshoot the byte range: Photo adds noise and 20 per channel, and shapes
// add noise to colours near 0 or 255.
std::uint8_t Clip(int v) {
  return std::uint8_t(std::clamp(v, 0, 255));
}

// Deterministic for a given seed, so each failing case reproduces. The random draws happen in a
// fixed order: shape colour first, then per pixel and channel.
Raster24 MakePicture(int width, int height, PictureKind kind, unsigned seed) {
  std::mt19937 random(seed);
  // Every byte is written by the loops below, so the pixels need no initial value.
  Raster24 picture = Raster24::WithUndefinedPixels(width, height);
  std::uniform_int_distribution<int> byte(0, 255), faint(0, 12), mild(-6, 6);
  const int shapeColour[3] = {byte(random), byte(random), byte(random)};
  // A disc centred a third of the way across and halfway down. Its radius is at least 2, so even
  // tiny pictures get one.
  const int cx = width / 3, cy = height / 2, radius = std::max(2, std::min(width, height) / 3);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.Row(y);
    for (int x = 0; x < width; ++x) {
      for (int k = 0; k < 3; ++k) {
        int v = 0;
        switch (kind) {
          case PictureKind::Noise:
            v = byte(random);
            break;
          case PictureKind::Faint:
            // Values stay within 100..151 (gradient 0..39 plus noise 0..12), so neighbouring
            // samples differ by only a few levels.
            v = 100 + (x + 2 * y) % 40 + faint(random);
            break;
          case PictureKind::Dots: {
            // Pixels where (7x + 13y) mod 17 is 0 are dots. At (0, 0) in the top half, dot and top
            // agree, so the value is 0: a black dot on white.
            const bool dot = (x * 7 + y * 13) % 17 == 0;
            v = (y < height / 2) != dot ? 255 : 0;
            break;
          }
          case PictureKind::Photo: {
            // A horizontal and vertical ramp, shifted by 20 per channel, plus noise of up to ±6.
            v = 40 + 150 * x / std::max(1, width) + 60 * y / std::max(1, height) + 20 * k +
                mild(random);
            const int dx = x - cx, dy = y - cy;
            // Inside the disc, the ramp is replaced by the random shape colour, which gives hard
            // edges.
            if (dx * dx + dy * dy < radius * radius) v = shapeColour[k] + mild(random);
            if (x > 2 * width / 3 && y < height / 3) v = 255;  // blown-out highlight
            // Bottom-right corner: alternating 0/255 stripes, so clipped black and white sit next
            // to each other.
            if (x > 2 * width / 3 && y > 2 * height / 3) v = (x / 3 + y / 5) % 2 ? 0 : 255;
            break;
          }
        }
        row[3 * x + k] = Clip(v);
      }
    }
  }
  return picture;
}

// The levels this processor can run. Scalar is always kept, so the comparisons below never run
// empty.
std::vector<SimdLevel> SupportedLevels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : kAllLevels)
    if (level <= BestSimdLevel()) levels.push_back(level);
  return levels;
}

// Text for failure messages. Enums are printed as integers.
std::string Describe(const SketchSettings& s, const SketchBackground& background) {
  std::ostringstream text;
  text << "tool " << int(s.tool) << " mode " << int(s.mode) << " L " << s.lineStep << " T "
       << s.differenceThreshold << " scale " << s.samplingScale;
  if (background.HasTexture())
    text << " texture " << background.texture->Width() << "x" << background.texture->Height()
         << (background.layout == TextureLayout::Tile ? " tiled" : " stretched");
  return text.str();
}

// Compares Convert at every supported level with the given thread counts against the reference.
void ExpectFastEqualsReference(const Raster24& source, const SketchSettings& settings,
                               const SketchBackground& background,
                               std::initializer_list<int> threadCounts) {
  // The reference is computed once per call and shared by every level and thread count.
  const Raster24 reference = ConvertReference(source, settings, background);
  for (SimdLevel level : SupportedLevels())
    for (int threads : threadCounts) {
      const Raster24 fast = Convert(source, settings, background, {threads, level});
      // A fatal failure here leaves only this helper. The caller's loops go on to the next tool,
      // step and threshold.
      ASSERT_TRUE(fast == reference)
          << Describe(settings, background) << " level " << int(level) << " threads " << threads
          << " picture " << source.Width() << "x" << source.Height();
    }
}

// Size and content of one generated source picture.
struct PictureCase {
  int width, height;
  PictureKind kind;
};

// gtest prints a parameter with this operator when a case fails.
std::ostream& operator<<(std::ostream& out, const PictureCase& c) {
  return out << c.width << "x" << c.height << " kind " << int(c.kind);
}

class FastConvertPictures : public testing::TestWithParam<PictureCase> {};

// Every fast tool, every line step and the controls' thresholds. The widths put the kernel's
// column count around the vector widths 16 and 32 for the various L; the taller pictures span
// several bands of rows, so the thread counts split them differently.
TEST_P(FastConvertPictures, MatchesReferenceForEveryToolStepAndThreshold) {
  const PictureCase& c = GetParam();
  // The seed comes from the size, so each size gets its own picture but the same one on every run.
  const Raster24 source =
      MakePicture(c.width, c.height, c.kind, unsigned(c.width * 1000 + c.height));
  for (DrawingTool tool : kFastTools)
    for (int step = kMinLineStep; step <= kMaxLineStep; ++step)
      for (int threshold : kControlThresholds) {
        // The braces give T, L, sampling scale 1, tool and mode, in the order the other settings
        // in this file use.
        const SketchSettings settings{threshold, step, 1, tool, SketchMode::Automatic};
        // An empty background draws on white. Thread counts 1, 2 and 3 split the rows into
        // different bands.
        ExpectFastEqualsReference(source, settings, {}, {1, 2, 3});
      }
}

// The cases include sizes below one kernel (1x1 to 5x5) and empty pictures (0x6, 6x0), as well as
// widths on each side of 16, 32 and 64 columns.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FastConvertPictures,
    testing::Values(PictureCase{1, 1, PictureKind::Noise}, PictureCase{3, 3, PictureKind::Noise},
                    PictureCase{4, 4, PictureKind::Noise}, PictureCase{5, 5, PictureKind::Noise},
                    PictureCase{7, 13, PictureKind::Noise}, PictureCase{0, 6, PictureKind::Noise},
                    PictureCase{6, 0, PictureKind::Noise}, PictureCase{19, 9, PictureKind::Faint},
                    PictureCase{20, 9, PictureKind::Noise}, PictureCase{21, 9, PictureKind::Faint},
                    PictureCase{36, 8, PictureKind::Noise}, PictureCase{37, 29, PictureKind::Faint},
                    PictureCase{38, 8, PictureKind::Photo}, PictureCase{51, 10, PictureKind::Faint},
                    PictureCase{67, 9, PictureKind::Noise}, PictureCase{68, 9, PictureKind::Faint},
                    PictureCase{69, 9, PictureKind::Photo},
                    PictureCase{129, 67, PictureKind::Photo},
                    PictureCase{61, 131, PictureKind::Faint},
                    PictureCase{97, 200, PictureKind::Noise},
                    PictureCase{333, 211, PictureKind::Photo}),
    [](const testing::TestParamInfo<PictureCase>& param) {
      // For example, "37x29_Faint".
      return std::to_string(param.param.width) + "x" + std::to_string(param.param.height) + "_" +
             KindName(param.param.kind);
    });

// The fast path takes line steps beyond the controls' largest, up to kMaxFastLineStep.
TEST(FastConvertPictures, MatchesReferenceForLineStepsBeyondTheControls) {
  // If kMaxFastLineStep changes, compilation stops here until the step list below includes the new
  // largest step.
  static_assert(kMaxFastLineStep == 64, "test the new largest step below");
  // 16 is just past the controls' range, 31 is odd, and 64 is the largest fast step.
  for (int step : {16, 31, 64}) {
    // Wide enough for a few vectors of kernel columns, tall enough for several bands.
    const int width = 3 * step + 70, height = 3 * step + 2 * step + 9;
    for (PictureKind kind : {PictureKind::Noise, PictureKind::Photo}) {
      // The seed is the step, so each step gets its own pair of pictures.
      const Raster24 source = MakePicture(width, height, kind, unsigned(step));
      for (DrawingTool tool : kFastTools)
        for (int threshold : kControlThresholds) {
          const SketchSettings settings{threshold, step, 1, tool, SketchMode::Automatic};
          ExpectFastEqualsReference(source, settings, {}, {1, 2});
        }
    }
  }
}

// Thresholds outside the controls' range, around the limits of the strength (765) and the
// darkness sum (6120), and textures smaller and larger than the sketch, tiled and stretched.
struct BackgroundCase {
  // Any int, including values far outside what the precision control can produce.
  int threshold;
  // Width 0 leaves the texture default-constructed.
  int textureWidth, textureHeight;  // 0: white
  TextureLayout layout;
};

std::ostream& operator<<(std::ostream& out, const BackgroundCase& c) {
  return out << "T " << c.threshold << " texture " << c.textureWidth << "x" << c.textureHeight
             << " layout " << int(c.layout);
}

class FastConvertThresholdsAndTextures : public testing::TestWithParam<BackgroundCase> {};

TEST_P(FastConvertThresholdsAndTextures, MatchesReference) {
  const BackgroundCase& c = GetParam();
  // Stays empty when no texture is asked for. The background below still points at it.
  Raster24 texture;
  if (c.textureWidth > 0)
    texture = MakePicture(c.textureWidth, c.textureHeight, PictureKind::Noise, 7);
  // Holds the address of the local texture, which lives until the end of this test, past every
  // conversion.
  const SketchBackground background{&texture, c.layout};
  // Dots reaches the largest darkness sum, Noise covers every strength, and Photo covers mixed
  // areas.
  const PictureCase pictures[] = {
      {70, 41, PictureKind::Noise}, {53, 70, PictureKind::Photo}, {40, 37, PictureKind::Dots}};
  for (const PictureCase& p : pictures) {
    const Raster24 source = MakePicture(p.width, p.height, p.kind, 11);
    for (DrawingTool tool : kFastTools)
      for (int step : {1, 2, 3, 7}) {
        // Steps 1, 2, 3 and 7 keep the case count low while covering odd and even L.
        const SketchSettings settings{c.threshold, step, 1, tool, SketchMode::Automatic};
        ExpectFastEqualsReference(source, settings, background, {1, 2});
      }
  }
}

// Thresholds sit on each side of ±765 and 6120, plus the int extremes. Textures are smaller than
// the sketch (5x3), narrow but taller (17x90, 23x91), and larger (200x150).
INSTANTIATE_TEST_SUITE_P(Cases, FastConvertThresholdsAndTextures,
                         testing::Values(BackgroundCase{INT_MIN, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{-100000, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{-767, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{-766, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{-765, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{-300, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{-1, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{1, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{764, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{765, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{2000, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{6119, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{6120, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{6121, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{INT_MAX, 0, 0, TextureLayout::Tile},
                                         BackgroundCase{30, 5, 3, TextureLayout::Tile},
                                         BackgroundCase{30, 17, 90, TextureLayout::Tile},
                                         BackgroundCase{0, 200, 150, TextureLayout::Tile},
                                         BackgroundCase{30, 5, 3, TextureLayout::Stretch},
                                         BackgroundCase{30, 23, 91, TextureLayout::Stretch},
                                         BackgroundCase{-20, 200, 150, TextureLayout::Stretch}),
                         [](const testing::TestParamInfo<BackgroundCase>& param) {
                           // For example, "Tminus765_White" or "T30_Texture5x3Tiled".
                           const BackgroundCase& c = param.param;
                           return "T" + ThresholdName(c.threshold) + "_" +
                                  TextureName(c.textureWidth, c.textureHeight, c.layout);
                         });

// Guards the tests above against pictures that exercise too little: on the generated pictures
// each tool's test goes both ways, and the Pencil's darkening reaches saturation (but on the
// faint one).
TEST(FastConvertPictures, TestPicturesDrawAndLeavePixels) {
  // Large enough for the Photo shapes and gradients to cover many pixels.
  constexpr int kSize = 60;
  // Share of the sketch pixels whose blue byte satisfies `test`.
  auto share = [](const Raster24& picture, const SketchSettings& settings, auto test) {
    const Raster24 sketch = ConvertReference(picture, settings, {});
    int hits = 0;
    // Looks at the first byte of every pixel, the blue one in this file's byte order.
    for (std::size_t i = 0; i < sketch.ByteCount(); i += 3) hits += test(sketch.Data()[i]);
    // Divides by the pixel count. A 60 x 60 source gives a 61 x 61 sketch.
    return double(hits) / (sketch.Width() * sketch.Height());
  };
  auto black = [](std::uint8_t v) { return v == 0; };
  auto darkened = [](std::uint8_t v) { return v < 255; };
  for (PictureKind kind : {PictureKind::Noise, PictureKind::Faint, PictureKind::Photo}) {
    const Raster24 picture = MakePicture(kSize, kSize, kind, 3);
    // Pen at T 30 and L 1 must make some pixels black but leave at least a tenth non-black.
    const double pen = share(picture, {30, 1, 1, DrawingTool::Pen, SketchMode::Automatic}, black);
    EXPECT_GT(pen, 0.02) << int(kind);
    EXPECT_LT(pen, 0.9) << int(kind);
    // Pencil at T 200, the highest threshold the controls give, must still darken between 2% and
    // 90% of the pixels.
    const double pencil =
        share(picture, {200, 1, 1, DrawingTool::Pencil, SketchMode::Automatic}, darkened);
    EXPECT_GT(pencil, 0.02) << int(kind);
    EXPECT_LT(pencil, 0.9) << int(kind);
    // The faint picture's small strengths are not expected to drive the Pencil to black.
    if (kind != PictureKind::Faint) {
      EXPECT_GT(share(picture, {30, 1, 1, DrawingTool::Pencil, SketchMode::Automatic}, black), 0)
          << int(kind);
    }
  }
}

// Each of these settings has no fast path, yet Convert must still return the reference sketch.
TEST(FastConvert, OtherSettingsFallBackToTheReference) {
  const Raster24 source = MakePicture(45, 38, PictureKind::Photo, 5);
  // Brush in both modes, Freehand with fast tools, sampling scale 2, and a step one past
  // kMaxFastLineStep.
  const SketchSettings others[] = {
      {30, 3, 1, DrawingTool::Brush, SketchMode::Automatic},
      {30, 3, 1, DrawingTool::Brush, SketchMode::Freehand},
      {30, 3, 1, DrawingTool::Pen, SketchMode::Freehand},
      {30, 3, 1, DrawingTool::Eraser, SketchMode::Freehand},
      {30, 2, 2, DrawingTool::Pencil, SketchMode::Automatic},
      {30, kMaxFastLineStep + 1, 1, DrawingTool::Pen, SketchMode::Automatic},
  };
  for (const SketchSettings& settings : others) {
    EXPECT_FALSE(HasFastPath(settings)) << Describe(settings, {});
    EXPECT_TRUE(Convert(source, settings, {}) == ConvertReference(source, settings, {}))
        << Describe(settings, {});
  }
  // Eraser takes the fast path in Automatic mode, so only Freehand sends it to the reference.
  EXPECT_TRUE(HasFastPath({30, 3, 1, DrawingTool::Eraser, SketchMode::Automatic}));
  // L 0 has no fast path and no reference either: Convert refuses it.
  EXPECT_FALSE(HasFastPath({30, 0, 1, DrawingTool::Pen, SketchMode::Automatic}));
  EXPECT_THROW(Convert(source, {30, 0, 1, DrawingTool::Pen, SketchMode::Automatic}, {}),
               std::invalid_argument);
}

TEST(FastConvert, ReusesARightSizedSketchAndReplacesAWrongSizedOne) {
  const Raster24 source = MakePicture(150, 140, PictureKind::Photo, 9);
  const SketchSettings settings{30, 1, 1, DrawingTool::Pencil, SketchMode::Automatic};
  const Raster24 reference = ConvertReference(source, settings, {});

  // 151 x 141 is the right size for a 150 x 140 source, since the sketch is one pixel larger each
  // way.
  Raster24 sketch = Raster24::WithUndefinedPixels(151, 141);
  std::memset(sketch.Data(), 0x5A, sketch.ByteCount());  // stale pixels must all be overwritten
  const std::uint8_t* before = sketch.Data();
  Convert(source, settings, {}, sketch);
  // The unchanged data pointer shows the existing buffer was written in place, not reallocated.
  EXPECT_EQ(sketch.Data(), before);
  EXPECT_TRUE(sketch == reference);

  // One row too few, so Convert must replace it with a correctly sized sketch.
  Raster24 wrong(151, 140);
  Convert(source, settings, {}, wrong);
  EXPECT_TRUE(wrong == reference);

  // The source itself as the sketch: computed aside, then moved in.
  Raster24 inPlace = source;
  // Source and sketch are the same object, so the output cannot be written over the input while
  // the input is still being read.
  Convert(inPlace, settings, {}, inPlace);
  EXPECT_TRUE(inPlace == reference);
}

TEST(FastConvert, ACancelFlagThatIsSetAbandonsTheConversion) {
  const Raster24 source = MakePicture(150, 140, PictureKind::Photo, 4);
  // Pen takes the fast path and Brush the reference, so the cancel flag is checked on both.
  const SketchSettings fast{30, 2, 1, DrawingTool::Pen, SketchMode::Automatic};
  const SketchSettings slow{30, 2, 1, DrawingTool::Brush, SketchMode::Automatic};
  for (const SketchSettings& settings : {fast, slow}) {
    // A separate flag per setting, so the second loop pass starts uncancelled.
    std::atomic<bool> cancel{false};
    ConvertOptions options;
    options.cancel = &cancel;
    Raster24 sketch;
    // With the flag clear, the conversion completes and matches the reference.
    Convert(source, settings, {}, sketch, options);
    EXPECT_TRUE(sketch == ConvertReference(source, settings, {})) << Describe(settings, {});
    // Set before the call, so the conversion is abandoned and throws ConvertCancelled instead of
    // returning.
    cancel = true;
    EXPECT_THROW(Convert(source, settings, {}, sketch, options), ConvertCancelled)
        << Describe(settings, {});
  }
}

TEST(FastConvert, UnsupportedSimdLevelIsRefused) {
  // Avx512 is the highest level listed, so on such a processor no level is left to refuse.
  if (BestSimdLevel() == SimdLevel::Avx512) GTEST_SKIP() << "this processor has every level";
  const Raster24 source = MakePicture(20, 20, PictureKind::Noise, 1);
  // The options are one thread and the unsupported level.
  EXPECT_THROW(Convert(source, {}, {}, {1, SimdLevel::Avx512}), std::invalid_argument);
  // The row stream checks the level when it is constructed.
  EXPECT_THROW(SketchRowStream({}, 20, 20, {}, SimdLevel::Avx512), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// SketchRowStream

struct StreamCase {
  int width, height;
  SketchSettings settings;
  // Zero width means no texture. Tiling is the default layout.
  int textureWidth = 0, textureHeight = 0;
  TextureLayout layout = TextureLayout::Tile;
};

std::ostream& operator<<(std::ostream& out, const StreamCase& c) {
  return out << c.width << "x" << c.height << " " << Describe(c.settings, {}) << " texture "
             << c.textureWidth << "x" << c.textureHeight;
}

class SketchRowStreamCases : public testing::TestWithParam<StreamCase> {};

// Pushes the rows one by one, takes each sketch row as soon as it is ready, and checks both the
// rows and the moment they come out: row y of the kernel's range right after source row y + L,
// the rows outside it at once, everything after the last source row.
TEST_P(SketchRowStreamCases, RowsEqualTheReferenceAndComeOutAsSoonAsFinal) {
  const StreamCase& c = GetParam();
  const Raster24 source = MakePicture(c.width, c.height, PictureKind::Photo, 21);
  Raster24 texture;
  if (c.textureWidth > 0)
    texture = MakePicture(c.textureWidth, c.textureHeight, PictureKind::Noise, 4);
  const SketchBackground background{&texture, c.layout};
  const Raster24 reference = ConvertReference(source, c.settings, background);
  const int step = c.settings.lineStep, height = c.height;
  // The kernel draws only when the tool is not Eraser and both sides are at least 3L + 2. For L =
  // 1, 40 x 3 is too short, so every row is final from the start.
  const bool drawn =
      c.settings.tool != DrawingTool::Eraser && c.width >= 3 * step + 2 && height >= 3 * step + 2;

  for (SimdLevel level : SupportedLevels()) {
    SketchRowStream stream(c.settings, c.width, height, background, level);
    // The sketch is one pixel wider and taller than the source.
    ASSERT_EQ(stream.SketchWidth(), c.width + 1);
    ASSERT_EQ(stream.SketchHeight(), height + 1);
    int taken = 0;
    // Takes every row that is ready and compares it with the reference. The ASSERT leaves only
    // this lambda.
    auto drain = [&] {
      while (const std::uint8_t* row = stream.NextSketchRow()) {
        ASSERT_LT(taken, reference.Height());
        EXPECT_EQ(std::memcmp(row, reference.Row(taken), reference.Stride()), 0)
            << "sketch row " << taken << " level " << int(level);
        ++taken;
      }
    };
    drain();
    // Before any push, the first 2L rows (rows 0..3 for L = 2) are already final. Without a
    // kernel, all rows are.
    EXPECT_EQ(taken, drawn ? 2 * step : height + 1);
    for (int y = 0; y < height; ++y) {
      stream.PushSourceRow(source.Row(y));
      drain();
      const int pushed = y + 1;
      // After y + 1 pushes, rows up to pushed − L − 1 are out. Once all but the last source row
      // are in, the remaining rows come out too. For L = 1 and height 75: 73 pushes give 72 rows,
      // 74 pushes give all 76.
      const int expected =
          !drawn || pushed >= height - 1 ? height + 1 : std::max(2 * step, pushed - step);
      EXPECT_EQ(taken, expected) << "after source row " << y;
    }
    // After Finish nothing is pending, and any further push is misuse.
    stream.Finish();
    EXPECT_EQ(taken, height + 1);
    EXPECT_EQ(stream.NextSketchRow(), nullptr);
    EXPECT_THROW(stream.PushSourceRow(source.Row(0)), std::logic_error);
  }
}

// Includes negative T with L 15, textures with Eraser and stretched, a picture too short for the
// kernel, and empty widths or heights.
INSTANTIATE_TEST_SUITE_P(
    Cases, SketchRowStreamCases,
    testing::Values(
        StreamCase{97, 75, {30, 1, 1, DrawingTool::Pen, SketchMode::Automatic}},
        StreamCase{97, 75, {0, 3, 1, DrawingTool::Pencil, SketchMode::Automatic}},
        StreamCase{97, 75, {30, 2, 1, DrawingTool::Pastel, SketchMode::Automatic}},
        StreamCase{97, 75, {-3, 15, 1, DrawingTool::Pastel, SketchMode::Automatic}},
        StreamCase{97, 75, {30, 3, 1, DrawingTool::Eraser, SketchMode::Automatic}, 9, 7},
        StreamCase{40, 33, {30, 1, 1, DrawingTool::Pencil, SketchMode::Automatic}, 9, 7},
        StreamCase{40,
                   33,
                   {30, 4, 1, DrawingTool::Pen, SketchMode::Automatic},
                   60,
                   50,
                   TextureLayout::Stretch},
        StreamCase{40, 3, {30, 1, 1, DrawingTool::Pen, SketchMode::Automatic}},
        StreamCase{0, 4, {30, 1, 1, DrawingTool::Pen, SketchMode::Automatic}},
        StreamCase{5, 0, {30, 1, 1, DrawingTool::Pencil, SketchMode::Automatic}}),
    [](const testing::TestParamInfo<StreamCase>& param) {
      // For example, "97x75_Pen_L1_T30_White".
      const StreamCase& c = param.param;
      return std::to_string(c.width) + "x" + std::to_string(c.height) + "_" +
             ToolName(c.settings.tool) + "_L" + std::to_string(c.settings.lineStep) + "_T" +
             ThresholdName(c.settings.differenceThreshold) + "_" +
             TextureName(c.textureWidth, c.textureHeight, c.layout);
    });

TEST(SketchRowStream, RefusesSettingsWithoutAFastPathAndMisuse) {
  // The constructor refuses Brush, Freehand mode, sampling scale 2 and a negative width.
  EXPECT_THROW(SketchRowStream({30, 3, 1, DrawingTool::Brush, SketchMode::Automatic}, 10, 10),
               std::invalid_argument);
  EXPECT_THROW(SketchRowStream({30, 3, 1, DrawingTool::Pen, SketchMode::Freehand}, 10, 10),
               std::invalid_argument);
  EXPECT_THROW(SketchRowStream({30, 3, 2, DrawingTool::Pen, SketchMode::Automatic}, 10, 10),
               std::invalid_argument);
  EXPECT_THROW(SketchRowStream({}, -1, 10), std::invalid_argument);

  // With L = 2 the stream keeps 5 source rows. Sketch row 4, the first drawn, samples source
  // rows 2 .. 6; pushing row 7 would overwrite row 2 while row 4 has not been taken.
  const Raster24 source = MakePicture(30, 30, PictureKind::Noise, 2);
  // 2L + 1 = 5 source rows are kept in a ring.
  SketchRowStream stream({30, 2, 1, DrawingTool::Pen, SketchMode::Automatic}, 30, 30);
  // Pushes rows 0..6. That completes sketch row 4, which has not been taken yet.
  for (int y = 0; y < 7; ++y) stream.PushSourceRow(source.Row(y));
  EXPECT_THROW(stream.PushSourceRow(source.Row(7)), std::logic_error);
  const Raster24 reference =
      ConvertReference(source, {30, 2, 1, DrawingTool::Pen, SketchMode::Automatic}, {});
  // Rows 0..3 are the border. Row 4 is the first drawn row.
  for (int y = 0; y < 5; ++y) {
    const std::uint8_t* row = stream.NextSketchRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::memcmp(row, reference.Row(y), reference.Stride()), 0) << y;
  }
  EXPECT_EQ(stream.NextSketchRow(), nullptr);
  // Once row 4 is taken, the ring slot for row 2 is free, so row 7 is accepted.
  EXPECT_NO_THROW(stream.PushSourceRow(source.Row(7)));
  EXPECT_THROW(stream.Finish(), std::logic_error);  // rows 8 .. 29 are missing
}

}  // namespace
}  // namespace vellumine
