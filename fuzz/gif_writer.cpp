// The animated GIF writer on random small animations. The input is: the GIF's width and height
// (a byte each, 0 to 47), the frame count (a byte, 0 to 5), 16 colours of 3 bytes (blue, green,
// red), then for each frame its width and height (a byte each, 0 to 47) and one byte per pixel:
// below 128 white, else one of the 16 colours; missing bytes read as 0.
// Properties: with no frame the writer fails with its message and leaves an existing file as it
// was, and so with a zero width or height; otherwise giflib's own reader gives back every frame,
// each of the GIF's size at (0, 0) with the web palette as its local table, pixel by pixel the
// index computed here from the rules: each frame scaled by nearest sampling (an empty frame is
// white), each pixel mapped to the web level of each channel (0-47, 48-98, 99-149, 150-200,
// 201-251, 252-255), white (215) written as 216 where the frame before showed another colour, and
// entry 216 of the frame's table white exactly when the frame uses it; every frame has a 30
// hundredths delay, disposal 0 and the transparent index 215; the first frame carries the
// NETSCAPE2.0 loop. A width of 1, 9, 17, ... is written on two threads, any other on one.

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "formats/gif.h"
#include "fuzz/fuzz_support.h"

namespace vellumine::fuzz {
namespace {

constexpr int kMaxSide = 48;
constexpr int kMaxFrames = 6;
constexpr int kColours = 16;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// The web level of a channel value, from the ranges: the number of thresholds it reaches.
int LevelFromRanges(int value) {
  int level = 0;
  for (int threshold : {48, 99, 150, 201, 252}) level += value >= threshold;
  return level;
}

int ExpectedIndex(const std::uint8_t* bgr) {
  return 36 * LevelFromRanges(bgr[2]) + 6 * LevelFromRanges(bgr[1]) + LevelFromRanges(bgr[0]);
}

// The indices of `frame` shown over `shown` (the indices of the frame before, 215 before the
// first), which become them.
void ShowExpected(const Raster24& frame, std::vector<int>& shown, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int index = 215;
      if (frame.Width() != 0 && frame.Height() != 0)
        index =
            ExpectedIndex(frame.Row(y * frame.Height() / height) + 3 * (x * frame.Width() / width));
      int& at = shown[std::size_t(y) * width + x];
      at = index == 215 && at != 215 && at != 216 ? 216 : index;
    }
}

bool HasLoopExtension(const SavedImage& image) {
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = image.ExtensionBlocks[i];
    const ExtensionBlock& next = image.ExtensionBlocks[i + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 &&
        next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0)
      return true;
  }
  return false;
}

void CheckWebPalette(const ColorMapObject* map, bool opaqueWhite) {
  FUZZ_CHECK(map != nullptr && map->ColorCount == 256, "a frame lacks its 256-entry local table");
  for (int i = 0; i < 217; ++i) {
    const GifColorType& c = map->Colors[i];
    const int level = i == 216 ? (opaqueWhite ? 5 : 0) : -1;
    const bool right =
        level >= 0
            ? c.Red == 51 * level && c.Green == 51 * level && c.Blue == 51 * level
            : c.Red == 51 * (i / 36) && c.Green == 51 * (i / 6 % 6) && c.Blue == 51 * (i % 6);
    FUZZ_CHECK(right, "palette entry " + std::to_string(i) + " is wrong");
  }
}

long FilesIn(const std::filesystem::path& folder) {
  using std::filesystem::directory_iterator;
  return std::distance(directory_iterator(folder), directory_iterator());
}

// Writes `frames` through WriteAnimatedGif over an existing file and checks that a failure with
// `message` leaves it as it was.
void ExpectFailureKeepsFile(const std::string& path, const GifFrames& frames, int width, int height,
                            const char* message) {
  const std::uint8_t before[] = {'k', 'e', 'p', 't'};
  WriteFile(path, before, sizeof before);
  bool failed = false;
  try {
    WriteAnimatedGif(path, frames, width, height);
  } catch (const GifError& error) {
    failed = true;
    FUZZ_CHECK(std::string(error.what()) == message, std::string("wrong message: ") + error.what());
  }
  FUZZ_CHECK(failed, std::string("no failure for: ") + message);
  FUZZ_CHECK(ReadFile(path) == std::vector<std::uint8_t>(before, before + sizeof before),
             "a failed write changed the existing file");
  FUZZ_CHECK(FilesIn(std::filesystem::path(path).parent_path()) == 1,
             "a failed write left a file behind");
}

// One width in eight (1, 9, 17, ...) is written on two threads, the others on one: both writers
// meet every check, and most inputs stay clear of the cost of starting threads, which under the
// sanitizers is many times that of a whole single-threaded input.
int WriterThreads(int width) {
  return width % 8 == 1 ? 2 : 1;
}

}  // namespace
}  // namespace vellumine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumine;
  using namespace vellumine::fuzz;
  Input input(data, size);
  const int width = input.Byte() % kMaxSide, height = input.Byte() % kMaxSide;
  const int count = input.Byte() % kMaxFrames;
  std::uint8_t colours[kColours][3];
  for (auto& colour : colours)
    for (std::uint8_t& channel : colour) channel = input.Byte();
  std::vector<Raster24> rasters;
  for (int n = 0; n < count; ++n) {
    const int frameWidth = input.Byte() % kMaxSide, frameHeight = input.Byte() % kMaxSide;
    Raster24 frame(frameWidth, frameHeight);
    for (int y = 0; y < frameHeight; ++y)
      for (int x = 0; x < frameWidth; ++x) {
        const std::uint8_t pick = input.Byte();
        if (pick >= 128) std::memcpy(frame.Row(y) + 3 * x, colours[pick % kColours], 3);
      }
    rasters.push_back(std::move(frame));
  }
  GifFrames frames{count, [&](const GifFrameVisitor& visit) {
                     for (int n = 0; n < count; ++n) visit(n, rasters[std::size_t(n)]);
                   }};

  // Each run in a folder of its own, so that a leftover temporary file shows.
  const std::string folder = ScratchPath("gif");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/animation.gif";
  if (count == 0) {
    ExpectFailureKeepsFile(path, frames, width, height, kNoGifFrameMessage);
    return 0;
  }
  if (width == 0 || height == 0) {
    ExpectFailureKeepsFile(path, frames, width, height, kZeroGifSizeMessage);
    return 0;
  }

  int lastProgress = 0;
  WriteAnimatedGif(
      path, frames, width, height,
      [&](int done, int total) {
        FUZZ_CHECK(done == lastProgress + 1 && total == count, "progress out of order");
        lastProgress = done;
      },
      WriterThreads(width));
  FUZZ_CHECK(lastProgress == count, "progress did not reach the last frame");
  FUZZ_CHECK(FilesIn(folder) == 1, "the write left a temporary file behind");

  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  FUZZ_CHECK(gif != nullptr, "giflib cannot open the GIF");
  FUZZ_CHECK(DGifSlurp(gif) == GIF_OK, "giflib cannot read the GIF");
  FUZZ_CHECK(gif->SWidth == width && gif->SHeight == height, "wrong screen size");
  FUZZ_CHECK(gif->ImageCount == count, "wrong frame count");
  FUZZ_CHECK(HasLoopExtension(gif->SavedImages[0]), "the first frame lacks the NETSCAPE2.0 loop");

  std::vector<int> shown(std::size_t(width) * std::size_t(height), 215);
  for (int n = 0; n < count; ++n) {
    const std::string frame = "frame " + std::to_string(n) + ": ";
    const SavedImage& image = gif->SavedImages[n];
    FUZZ_CHECK(image.ImageDesc.Left == 0 && image.ImageDesc.Top == 0 &&
                   image.ImageDesc.Width == width && image.ImageDesc.Height == height &&
                   !image.ImageDesc.Interlace,
               frame + "wrong image descriptor");
    ShowExpected(rasters[std::size_t(n)], shown, width, height);
    CheckWebPalette(image.ImageDesc.ColorMap,
                    std::find(shown.begin(), shown.end(), 216) != shown.end());
    for (int i = 0; i < width * height; ++i)
      FUZZ_CHECK(image.RasterBits[i] == shown[std::size_t(i)],
                 frame + "wrong index at pixel " + std::to_string(i));
    GraphicsControlBlock control;
    FUZZ_CHECK(DGifSavedExtensionToGCB(gif, n, &control) == GIF_OK,
               frame + "no graphic control extension");
    FUZZ_CHECK(control.DelayTime == 30 && control.DisposalMode == DISPOSAL_UNSPECIFIED &&
                   !control.UserInputFlag && control.TransparentColor == 215,
               frame + "wrong graphic control extension");
  }
  DGifCloseFile(gif, &error);
  return 0;
}
