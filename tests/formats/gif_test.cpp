#include "formats/gif.h"

#include <dlfcn.h>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "formats/picture_error.h"
#include "tests/formats/test_files.h"

// giflib's EGifPutLine, failing on demand as giflib does when it runs out of memory: the
// countdown reaches 0 at the line that fails (a negative countdown never fails).
namespace {
std::atomic<int> linesUntilOutOfMemory{-1};
}  // namespace

extern "C" int EGifPutLine(GifFileType* gif, GifPixelType* line, int length) {
  using PutLine = int (*)(GifFileType*, GifPixelType*, int);
  static const auto real = reinterpret_cast<PutLine>(dlsym(RTLD_NEXT, "EGifPutLine"));
  int left = linesUntilOutOfMemory.load();
  while (left >= 0 && !linesUntilOutOfMemory.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) {
    gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
    return GIF_ERROR;
  }
  return real(gif, line, length);
}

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
  std::vector<bool> opaqueWhite;  // per frame: whether entry 216 of its table is white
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
    // Entry 216 is black, or white in a frame that writes white over a drawn pixel.
    parsed.opaqueWhite.push_back(at + 3 * 216 < file.size() && file[at + 3 * 216] == 255);
    for (int i = 0; i < 256; ++i) {
      const int r = i < 216 ? i / 36 : 0, g = i < 216 ? i / 6 % 6 : 0, b = i < 216 ? i % 6 : 0;
      if (i == 216 && parsed.opaqueWhite.back())
        expectBytes({255, 255, 255}, "opaque white");
      else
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
// The first frame draws a line; the second keeps part of it, erases the rest (opaque white, its
// table's entry 216 white), and colours the bottom-left corner, which stays opaque: the
// transparent index is white's in both frames.
TEST(AnimatedGif, EachFrameShowsItsPictureAndErasedPixelsAreOpaqueWhite) {
  Raster24 first(5, 4), second(5, 4);
  Set(first, 1, 1, 0, 0, 0);  // a black line across row 1
  Set(first, 2, 1, 0, 0, 0);
  Set(first, 3, 1, 250, 250, 250);  // grey 250: level 4
  Set(second, 1, 1, 0, 0, 0);       // (2, 1) and (3, 1) erased
  Set(second, 0, 3, 252, 10, 120);  // the bottom-left corner
  Set(second, 4, 0, 60, 160, 210);
  Set(second, 3, 2, 253, 254, 252);  // near-white is white: over white it stays see-through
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
  EXPECT_EQ(parsed.transparentIndices, (std::vector<int>{215, 215}));
  EXPECT_EQ(parsed.opaqueWhite, (std::vector<bool>{false, true}));

  const std::uint8_t W = 215, O = 216, K = 0, G = 36 * 4 + 6 * 4 + 4, C = 36 * 5 + 2,
                     B = 36 * 1 + 6 * 3 + 4;
  const std::vector<std::vector<std::uint8_t>> expected = {
      {W, W, W, W, W, /**/ W, K, K, G, W, /**/ W, W, W, W, W, /**/ W, W, W, W, W},
      {W, W, W, W, B, /**/ W, K, O, O, W, /**/ W, W, W, W, W, /**/ C, W, W, W, W}};
  EXPECT_EQ(DecodeIndices(path), expected);
}

// Strokes that only add to a white sheet give the file the writer gave before white could be
// opaque: strokes-without-erasing.gif was written then from these three frames.
TEST(AnimatedGif, StrokesWithoutErasingGiveTheEarlierFile) {
  std::vector<Raster24> frames;
  Raster24 sheet(12, 9);
  const auto square = [&](int left, int top, int size, std::uint8_t red, std::uint8_t green,
                          std::uint8_t blue) {
    for (int y = top; y < top + size; ++y)
      for (int x = left; x < left + size; ++x) Set(sheet, x, y, red, green, blue);
    frames.push_back(sheet);
  };
  square(1, 1, 4, 0, 0, 0);
  square(3, 3, 5, 200, 30, 0);
  square(8, 0, 3, 250, 250, 250);
  TempDir dir;
  WriteAnimatedGif(dir.File("strokes.gif"), FramesOf(frames), 12, 9);
  EXPECT_TRUE(ReadBytes(dir.File("strokes.gif")) ==
              ReadBytes(formats_test::FixturePath("strokes-without-erasing.gif")));
}

// Frames of different pictures and sizes, and empty ones: each GIF frame shows only its own
// picture, whatever the frames before showed; white where the frame before showed a drawn pixel
// is opaque, white over white (and an empty picture over white) see-through.
TEST(AnimatedGif, AnotherPictureOrAnEmptyOneReplacesTheFrameBefore) {
  Raster24 photo(4, 2), other(2, 1);
  for (int x = 0; x < 4; ++x) Set(photo, x, 0, 0, 0, 0);  // top row black
  Set(other, 1, 0, 0, 0, 255);                            // right half blue
  const std::uint8_t W = 215, O = 216, K = 0, U = 5;
  const struct {
    const char* name;
    std::vector<Raster24> frames;
    std::vector<std::vector<std::uint8_t>> indices;  // 4 x 2 each
    std::vector<bool> opaqueWhite;
  } cases[] = {
      {"another photograph",
       {photo, other},
       {{K, K, K, K, W, W, W, W}, {O, O, U, U, W, W, U, U}},
       {false, true}},
      {"an empty picture",
       {photo, Raster24()},
       {{K, K, K, K, W, W, W, W}, {O, O, O, O, W, W, W, W}},
       {false, true}},
      {"white after opaque white",
       {photo, Raster24(4, 2), Raster24(4, 2)},
       {{K, K, K, K, W, W, W, W}, {O, O, O, O, W, W, W, W}, {W, W, W, W, W, W, W, W}},
       {false, true, false}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteAnimatedGif(dir.File("a.gif"), FramesOf(c.frames), 4, 2);
    EXPECT_EQ(DecodeIndices(dir.File("a.gif")), c.indices) << c.name;
    EXPECT_EQ(ParseBlocks(ReadBytes(dir.File("a.gif"))).opaqueWhite, c.opaqueWhite) << c.name;
  }
}

// A sketch on paper: no pixel is white, so nothing is see-through, whatever the corner's colour.
TEST(AnimatedGif, APaperTextureStaysOpaque) {
  Raster24 paper(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) Set(paper, x, y, 230, 220, 190);
  TempDir dir;
  WriteAnimatedGif(dir.File("paper.gif"), FramesOf({paper, paper}), 6, 5);
  const ParsedGif parsed = ParseBlocks(ReadBytes(dir.File("paper.gif")));
  EXPECT_EQ(parsed.transparentIndices, (std::vector<int>{215, 215}));
  for (const auto& frame : DecodeIndices(dir.File("paper.gif")))
    for (std::uint8_t index : frame) EXPECT_EQ(index, WebPaletteIndex(230, 220, 190));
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

// `frame` scaled to width x height the plain way: each pixel takes the frame's pixel at column
// x * frameWidth / width, row y * frameHeight / height; an empty frame gives white.
Raster24 ScaledByNearestPixel(const Raster24& frame, int width, int height) {
  Raster24 scaled(width, height);
  if (frame.Empty()) return scaled;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      std::memcpy(scaled.Row(y) + 3 * x,
                  frame.Row(y * frame.Height() / height) + 3 * (x * frame.Width() / width), 3);
  return scaled;
}

// WriteAnimatedGif encodes each frame as it scales it, over the indices of the frame before; it
// must give the file of scaling each frame and adding it with AddGifFrame. Random frames of
// several sizes (the sketch changing size between frames, an empty one), with white, near-white
// and level-edge values, written at full size, reduced, enlarged and stretched.
TEST(AnimatedGif, EncodingWhileScalingGivesTheFileOfThePlainWay) {
  std::mt19937 random(3);
  const std::uint8_t values[] = {0, 47, 48, 200, 201, 251, 252, 254, 255, 255, 255, 255};
  std::vector<Raster24> frames;
  for (int i = 0; i < 6; ++i) {
    Raster24 frame(i == 2 ? 17 : 23, i == 2 ? 9 : 13);
    if (i == 4) frame = Raster24();
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x)
        Set(frame, x, y, values[random() % 12], values[random() % 12], values[random() % 12]);
    frames.push_back(frame);
  }
  const struct {
    int width, height;
  } sizes[] = {{23, 13}, {11, 6}, {40, 29}, {23, 30}, {1, 1}, {67, 3}};
  for (const auto& size : sizes) {
    TempDir dir;
    WriteAnimatedGif(dir.File("fast.gif"), FramesOf(frames), size.width, size.height);
    AnimatedGif reference(dir.File("reference.gif"), size.width, size.height);
    for (const Raster24& frame : frames)
      reference.AddGifFrame(ScaledByNearestPixel(frame, size.width, size.height));
    reference.Commit();
    EXPECT_TRUE(ReadBytes(dir.File("fast.gif")) == ReadBytes(dir.File("reference.gif")))
        << size.width << "x" << size.height;
  }
}

// giflib failing for another cause than a write (out of memory) puts no file in place: a new
// name stays free, an existing file keeps its bytes, and no temporary file is left.
TEST(AnimatedGif, AGiflibFailureThatIsNotAWriteErrorPutsNothingInPlace) {
  const Raster24 frame = formats_test::PatternPicture(40, 30);
  for (int failingLine : {0, 29, 45}) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "line " << failingLine);
      TempDir dir;
      if (existing) formats_test::WriteBytes(dir.File("a.gif"), {1, 2, 3});
      linesUntilOutOfMemory = failingLine;
      try {
        AnimatedGif gif(dir.File("a.gif"), 40, 30);
        gif.AddGifFrame(frame);
        gif.AddGifFrame(frame);
        gif.Commit();
        ADD_FAILURE() << "no failure";
      } catch (const PictureFileError& error) {
        EXPECT_EQ(error.Reason(), LowerFirstLetter(GifErrorString(E_GIF_ERR_NOT_ENOUGH_MEM)));
      }
      linesUntilOutOfMemory = -1;
      if (existing) {
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.gif"});
        EXPECT_EQ(ReadBytes(dir.File("a.gif")), (Bytes{1, 2, 3}));
      } else {
        EXPECT_TRUE(dir.Entries().empty());
      }
    }
  }
}

// The blocks made for a frame apart from the file are the bytes giflib writes for it, on planes
// that take the LZW encoder through its corners: noise over every index (the code table filled
// and started again often, 12-bit codes), two indices, runs, one index throughout (long strings),
// a single pixel, one long row, and many small sizes (the data ending anywhere in a sub-block). A
// zero size is refused.
TEST(AnimatedGif, FrameBlocksAreTheBytesGiflibWrites) {
  std::mt19937 random(5);
  struct Plane {
    std::string name;
    int width, height;
    std::vector<std::uint8_t> indices;
  };
  const auto make = [&](std::string name, int width, int height, unsigned symbols,
                        unsigned longestRun) {
    Plane plane{std::move(name), width, height, {}};
    while (plane.indices.size() < std::size_t(width) * std::size_t(height)) {
      const std::uint8_t index = std::uint8_t(symbols == 1 ? kWhiteIndex : random() % symbols);
      plane.indices.insert(plane.indices.end(), 1 + random() % longestRun, index);
    }
    plane.indices.resize(std::size_t(width) * std::size_t(height));
    return plane;
  };
  std::vector<Plane> planes = {make("noise over every index", 301, 207, 217, 1),
                               make("two indices", 640, 480, 2, 1),
                               make("runs", 500, 400, 217, 300),
                               make("one index", 1000, 900, 1, 1),
                               make("a single pixel", 1, 1, 217, 1),
                               make("one long row", 65535, 1, 5, 40),
                               make("a column", 1, 3000, 217, 1)};
  for (int i = 0; i < 40; ++i)
    planes.push_back(make("small", 1 + int(random() % 40), 1 + int(random() % 40), 217, 4));
  for (const Plane& plane : planes) {
    SCOPED_TRACE(::testing::Message() << plane.name << " " << plane.width << "x" << plane.height);
    const bool opaqueWhite =
        std::count(plane.indices.begin(), plane.indices.end(), kOpaqueWhiteIndex) > 0;
    TempDir dir;
    AnimatedGif byGiflib(dir.File("giflib.gif"), plane.width, plane.height);
    AnimatedGif byBlocks(dir.File("blocks.gif"), plane.width, plane.height);
    for (const bool first : {true, false}) {
      byGiflib.AddEncodedFrame(plane.indices.data(), opaqueWhite);
      byBlocks.AddFrameBlocks(AnimatedGif::FrameBlocks(plane.indices.data(), plane.width,
                                                       plane.height, opaqueWhite, first));
    }
    byGiflib.Commit();
    byBlocks.Commit();
    EXPECT_TRUE(ReadBytes(dir.File("blocks.gif")) == ReadBytes(dir.File("giflib.gif")));
  }
  for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}})
    EXPECT_THROW(AnimatedGif::FrameBlocks(nullptr, width, height, false, true), GifError);
}

// Frames encoded side by side give the single-threaded writer's file byte for byte, for any
// number of threads and frames (fewer frames than threads, many more), with erasing, another
// picture size and empty frames among them, the frames given in order or made on the workers
// (each made once); progress counts every frame in order.
TEST(AnimatedGif, FramesEncodedSideBySideGiveTheSameFile) {
  std::mt19937 random(11);
  std::vector<Raster24> frames;
  Raster24 sheet(31, 23);
  for (int i = 0; i < 9; ++i) {
    if (i == 5) frames.push_back(Raster24());
    if (i == 6) sheet = Raster24(12, 40);
    for (int n = 0; n < 6; ++n) {
      const int x0 = int(random() % unsigned(sheet.Width())),
                y0 = int(random() % unsigned(sheet.Height()));
      const std::uint8_t grey = random() % 3 == 0 ? 255 : std::uint8_t(random());
      for (int y = y0; y < std::min(sheet.Height(), y0 + 6); ++y)
        for (int x = x0; x < std::min(sheet.Width(), x0 + 8); ++x)
          Set(sheet, x, y, grey, std::uint8_t(grey / 2), 255);
    }
    frames.push_back(sheet);
  }
  for (const int count : {1, 2, 5, int(frames.size())}) {
    const std::vector<Raster24> some(frames.begin(), frames.begin() + count);
    TempDir dir;
    WriteAnimatedGif(dir.File("one.gif"), FramesOf(some), 29, 25, {}, 1);
    for (const bool onWorkers : {false, true})
      for (const int threads : {2, 3, 8}) {
        SCOPED_TRACE(::testing::Message() << count << " frames on " << threads << " threads"
                                          << (onWorkers ? ", made on the workers" : ""));
        std::atomic<int> made{0};
        GifFrames given = FramesOf(some);
        if (onWorkers)
          given.frame = [&](int index, Raster24& picture) {
            ++made;
            picture = some[std::size_t(index)];
          };
        int done = 0;
        WriteAnimatedGif(
            dir.File("side.gif"), given, 29, 25,
            [&](int n, int total) {
              EXPECT_EQ(n, ++done);
              EXPECT_EQ(total, count);
            },
            threads);
        EXPECT_EQ(done, count);
        if (onWorkers && count > 1) {
          EXPECT_EQ(made, count);
        }
        EXPECT_TRUE(ReadBytes(dir.File("side.gif")) == ReadBytes(dir.File("one.gif")));
      }
  }
}

// What the progress report or the frames throw ends the writing side by side, the frames given
// in order or made on the workers: the workers stop, the error reaches the caller, and no file
// is left.
TEST(AnimatedGif, AFailureOfTheCallerEndsTheWritingSideBySide) {
  const std::vector<Raster24> frames(6, formats_test::PatternPicture(50, 40));
  for (const int failAt : {1, 3, 6}) {
    SCOPED_TRACE(::testing::Message() << "failing at frame " << failAt);
    TempDir dir;
    GifFrames onWorkers = FramesOf(frames);
    onWorkers.frame = [&](int index, Raster24& picture) { picture = frames[std::size_t(index)]; };
    for (const GifFrames& given : {FramesOf(frames), onWorkers}) {
      EXPECT_THROW(WriteAnimatedGif(
                       dir.File("a.gif"), given, 50, 40,
                       [failAt](int done, int) {
                         if (done == failAt) throw std::runtime_error("cancelled");
                       },
                       3),
                   std::runtime_error);
      EXPECT_TRUE(dir.Entries().empty());
    }
    const GifFrames failing{6, [&](const GifFrameVisitor& visit) {
                              for (int i = 0; i < 6; ++i) {
                                if (i == failAt - 1) throw std::runtime_error("unreadable");
                                visit(i, frames[std::size_t(i)]);
                              }
                            }};
    EXPECT_THROW(WriteAnimatedGif(dir.File("a.gif"), failing, 50, 40, {}, 3), std::runtime_error);
    EXPECT_TRUE(dir.Entries().empty());
    GifFrames failingOnWorkers = FramesOf(frames);
    failingOnWorkers.frame = [&](int index, Raster24& picture) {
      if (index == failAt - 1) throw std::runtime_error("unreadable");
      picture = frames[std::size_t(index)];
    };
    EXPECT_THROW(WriteAnimatedGif(dir.File("a.gif"), failingOnWorkers, 50, 40, {}, 3),
                 std::runtime_error);
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST(AnimatedGif, UnwritableFolderIsAFileError) {
  const Raster24 frame(3, 3);
  EXPECT_THROW(WriteAnimatedGif("/nonexistent-folder/x.gif", FramesOf({frame}), 3, 3),
               PictureFileError);
}

}  // namespace
}  // namespace vellumine
