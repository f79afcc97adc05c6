#include "formats/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/picture_error.h"
#include "tests/formats/test_files.h"

namespace vellumine {
namespace {

using formats_test::Bytes;
using formats_test::ReadBytes;
using formats_test::TempDir;

void Set(Raster24& raster, int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::uint8_t* p = raster.Row(y) + 3 * x;
  p[0] = blue, p[1] = green, p[2] = red;
}

GifFrames FramesOf(const std::vector<Raster24>& frames) {
  return {int(frames.size()), [&frames](const GifFrameVisitor& visit) {
            for (std::size_t i = 0; i < frames.size(); ++i) visit(int(i), frames[i]);
          }};
}

// Reads the file's blocks in order and checks every fixed field; returns the LZW data of each
// frame (sub-blocks joined) and each frame's transparent index.
struct ParsedGif {
  int width = 0, height = 0;
  std::vector<int> transparentIndices;
  int frames = 0;
};

ParsedGif ParseBlocks(const Bytes& file) {
  ParsedGif parsed;
  std::size_t at = 0;
  auto byte = [&]() -> int {
    EXPECT_LT(at, file.size());
    return at < file.size() ? file[at++] : -1;
  };
  auto word = [&] {
    const int low = byte();
    return low | byte() << 8;
  };
  auto expectBytes = [&](std::initializer_list<int> bytes, const char* what) {
    for (int b : bytes) EXPECT_EQ(byte(), b) << what << " at offset " << at - 1;
  };
  expectBytes({'G', 'I', 'F', '8', '9', 'a'}, "header");
  parsed.width = word();
  parsed.height = word();
  expectBytes({0x77, 0, 0}, "logical screen descriptor");
  while (at < file.size() && file[at] != 0x3B) {
    if (parsed.frames == 0) {
      expectBytes({0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03,
                   0x01, 0x00, 0x00, 0x00},
                  "looping block");
    }
    expectBytes({0x21, 0xF9, 0x04, 0x01, 0x1E, 0x00}, "graphic control extension");
    parsed.transparentIndices.push_back(byte());
    expectBytes({0x00, 0x2C, 0, 0, 0, 0}, "image descriptor");
    EXPECT_EQ(word(), parsed.width);
    EXPECT_EQ(word(), parsed.height);
    expectBytes({0x87}, "image descriptor flags");
    for (int i = 0; i < 256; ++i) {
      const int r = i < 216 ? i / 36 : 0, g = i < 216 ? i / 6 % 6 : 0, b = i < 216 ? i % 6 : 0;
      expectBytes({51 * r, 51 * g, 51 * b}, "local colour table");
    }
    expectBytes({0x08}, "LZW minimum code size");
    for (int size = byte(); size > 0; size = byte()) at += std::size_t(size);
    ++parsed.frames;
    if (::testing::Test::HasFailure()) return parsed;
  }
  EXPECT_EQ(byte(), 0x3B) << "trailer";
  EXPECT_EQ(at, file.size());
  return parsed;
}

// Palette indices of every frame, decoded by giflib's reader.
std::vector<std::vector<std::uint8_t>> DecodeIndices(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr);
  if (gif == nullptr) return {};
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const std::size_t size = std::size_t(image.ImageDesc.Width) * image.ImageDesc.Height;
    frames.emplace_back(image.RasterBits, image.RasterBits + size);
  }
  DGifCloseFile(gif, &error);
  return frames;
}

TEST(WebPalette, ChannelLevelsFollowTheRoundingRule) {
  const struct {
    int value, level;
  } cases[] = {{0, 0},   {47, 0},  {48, 1},  {98, 1},  {99, 2},  {149, 2}, {150, 3},
               {200, 3}, {201, 4}, {250, 4}, {251, 4}, {252, 5}, {255, 5}};
  for (const auto& c : cases) EXPECT_EQ(WebLevel(c.value), c.level) << c.value;
  EXPECT_EQ(WebPaletteIndex(255, 255, 255), 215);
  EXPECT_EQ(WebPaletteIndex(0, 0, 0), 0);
  EXPECT_EQ(WebPaletteIndex(250, 250, 250), 36 * 4 + 6 * 4 + 4);  // grey 250 shows as 204
  EXPECT_EQ(WebPaletteIndex(252, 0, 100), 36 * 5 + 0 + 2);
  EXPECT_EQ(GifSide(401, 5), 200);
  EXPECT_EQ(GifSide(301, 5), 150);
  EXPECT_EQ(GifSide(301, 0), 0);
}

// Two 5 x 4 frames at full size: every block and field, and the indices a decoder reads back.
// The second frame erases (whitens) a line that the first drew: the GIF keeps the line.
TEST(AnimatedGif, TwoFramesHaveEveryFieldAndKeepEarlierLinesUnderWhite) {
  Raster24 first(5, 4), second(5, 4);
  Set(first, 1, 1, 0, 0, 0);  // a black line across row 1
  Set(first, 2, 1, 0, 0, 0);
  Set(first, 3, 1, 250, 250, 250);  // grey 250: level 4
  Set(second, 0, 3, 252, 10, 120);  // the bottom-left corner: transparent index of frame 2
  Set(second, 4, 0, 60, 160, 210);
  TempDir dir;
  const std::string path = dir.File("two.gif");
  int progressCalls = 0;
  WriteAnimatedGif(path, FramesOf({first, second}), 5, 4, [&](int done, int total) {
    EXPECT_EQ(done, ++progressCalls);
    EXPECT_EQ(total, 2);
  });
  EXPECT_EQ(progressCalls, 2);

  const ParsedGif parsed = ParseBlocks(ReadBytes(path));
  EXPECT_EQ(parsed.width, 5);
  EXPECT_EQ(parsed.height, 4);
  ASSERT_EQ(parsed.frames, 2);
  EXPECT_EQ(parsed.transparentIndices, (std::vector<int>{215, 36 * 5 + 0 + 2}));

  const std::uint8_t W = 215, K = 0, G = 36 * 4 + 6 * 4 + 4, C = 36 * 5 + 2, B = 36 * 1 + 6 * 3 + 4;
  const std::vector<std::vector<std::uint8_t>> expected = {
      {W, W, W, W, W, /**/ W, K, K, G, W, /**/ W, W, W, W, W, /**/ W, W, W, W, W},
      {W, W, W, W, B, /**/ W, K, K, G, W, /**/ W, W, W, W, W, /**/ C, W, W, W, W}};
  EXPECT_EQ(DecodeIndices(path), expected);
}

// Frames scaled to half size by nearest pixel: column x takes frame column x * 9 / 4.
TEST(AnimatedGif, FramesAreScaledByNearestPixel) {
  Raster24 frame(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) Set(frame, x, y, std::uint8_t(25 * x), std::uint8_t(30 * y), 0);
  TempDir dir;
  const std::string path = dir.File("half.gif");
  WriteAnimatedGif(path, FramesOf({frame}), GifSide(9, 5), GifSide(7, 5));
  const auto decoded = DecodeIndices(path);
  ASSERT_EQ(decoded.size(), 1u);
  ASSERT_EQ(decoded[0].size(), 4u * 3u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const int sx = x * 9 / 4, sy = y * 7 / 3;
      EXPECT_EQ(decoded[0][std::size_t(4 * y + x)], WebPaletteIndex(25 * sx, 30 * sy, 0))
          << x << "," << y;
    }
}

// No frame, or a zero size: the stated message, no file left, an existing file untouched.
TEST(AnimatedGif, FailuresLeaveNoFileAndKeepAnExistingOne) {
  const Raster24 frame(3, 3);
  const std::vector<Raster24> one = {frame}, none;
  const struct {
    const std::vector<Raster24>* frames;
    int width, height;
    const char* message;
  } cases[] = {{&none, 3, 3, kNoGifFrameMessage},
               {&none, 0, 0, kNoGifFrameMessage},
               {&one, 0, 0, kZeroGifSizeMessage},
               {&one, 0, 3, kZeroGifSizeMessage},
               {&one, 3, 0, kZeroGifSizeMessage}};
  for (const auto& c : cases) {
    TempDir dir;
    try {
      WriteAnimatedGif(dir.File("new.gif"), FramesOf(*c.frames), c.width, c.height);
      ADD_FAILURE() << "no error for " << c.width << "x" << c.height;
    } catch (const GifError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_TRUE(dir.Entries().empty());
    formats_test::WriteBytes(dir.File("old.gif"), {1, 2, 3});
    EXPECT_THROW(WriteAnimatedGif(dir.File("old.gif"), FramesOf(*c.frames), c.width, c.height),
                 GifError);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"old.gif"});
    EXPECT_EQ(ReadBytes(dir.File("old.gif")), (Bytes{1, 2, 3}));
  }
}

// WriteAnimatedGif keeps its working picture as palette indices; it must give the same file as
// drawing every frame over a white raster and adding that raster. Random frames of several
// sizes (the sketch changing size between frames), with white, near-white and level-edge values,
// written at full size, reduced, enlarged and stretched.
TEST(AnimatedGif, IndexedWorkingPictureGivesTheFileOfTheDrawnRaster) {
  std::mt19937 random(3);
  const std::uint8_t values[] = {0, 47, 48, 200, 201, 251, 252, 254, 255, 255, 255, 255};
  std::vector<Raster24> frames;
  for (int i = 0; i < 4; ++i) {
    Raster24 frame(i == 2 ? 17 : 23, i == 2 ? 9 : 13);
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x)
        Set(frame, x, y, values[random() % 12], values[random() % 12], values[random() % 12]);
    frames.push_back(frame);
  }
  const struct { int width, height; } sizes[] = {{23, 13}, {11, 6}, {40, 29}, {23, 30}, {1, 1}};
  for (const auto& size : sizes) {
    TempDir dir;
    WriteAnimatedGif(dir.File("fast.gif"), FramesOf(frames), size.width, size.height);
    AnimatedGif reference(dir.File("reference.gif"), size.width, size.height);
    Raster24 working(size.width, size.height);
    for (const Raster24& frame : frames) {
      DrawFrameOver(frame, working);
      reference.AddGifFrame(working, true);
    }
    reference.Commit();
    EXPECT_TRUE(ReadBytes(dir.File("fast.gif")) == ReadBytes(dir.File("reference.gif")))
        << size.width << "x" << size.height;
  }
}

TEST(AnimatedGif, UnwritableFolderIsAFileError) {
  const Raster24 frame(3, 3);
  EXPECT_THROW(WriteAnimatedGif("/nonexistent-folder/x.gif", FramesOf({frame}), 3, 3),
               PictureFileError);
}

}  // namespace
}  // namespace vellumine
