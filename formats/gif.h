#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/raster24.h"

namespace vellumine {

// The animated GIF's failures that are not file errors; what() is the text shown to the user:
// kNoGifFrameMessage when there is no frame, kZeroGifSizeMessage for a width or height of 0.
class GifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
inline constexpr const char* kNoGifFrameMessage = "There are no frames to save.";
inline constexpr const char* kZeroGifSizeMessage = "The GIF size is 0.";

// The 216-colour web palette: index 36 r + 6 g + b (r, g, b from 0 to 5) holds red 51 r,
// green 51 g, blue 51 b. A channel value v takes the level (v + 3) / 51, so 0-47 give 0,
// 48-98 give 1, ..., 201-251 give 4 and 252-255 give 5.
inline constexpr int kWebLevels = 6;
inline constexpr int kWebLevelStep = 51;
constexpr int WebLevel(int value) {
  return (value + 3) / kWebLevelStep;
}
constexpr std::uint8_t WebPaletteIndex(int red, int green, int blue) {
  return std::uint8_t(36 * WebLevel(red) + 6 * WebLevel(green) + WebLevel(blue));
}

// One side of the GIF at size position `position` of `maximum` (0 to 10 of 10 in the frames
// window): side * position / maximum, the product formed first, truncated.
constexpr int GifSide(int sketchSide, int position, int maximum = 10) {
  return int(std::int64_t(sketchSide) * position / maximum);
}

// How each frame shows its picture over the frame before (disposal 0 leaves the frame before in
// place): web index 215 (white) is the transparent index of every frame, used where the frame
// before showed white too, and in the first frame; where white replaces a drawn pixel the frame
// holds kOpaqueWhiteIndex instead, whose entry in that frame's local table is white (it is black
// in frames that need no opaque white).
inline constexpr std::uint8_t kWhiteIndex = WebPaletteIndex(255, 255, 255);
inline constexpr std::uint8_t kOpaqueWhiteIndex = kWhiteIndex + 1;

// A looping GIF89a being written to `path` (through a temporary file that Commit renames over
// it, so a failure leaves no file and an existing one untouched). Every frame is width x height
// at (0, 0) with a 256-entry local table (the web palette, then 40 black, entry 216 white where
// the frame uses it), LZW code size 8, a graphic control extension (delay 30 hundredths,
// disposal 0, transparent index 215) and, on the first frame only, a NETSCAPE2.0 block with loop
// count 0 before it. Failures throw GifError or PictureFileError.
class AnimatedGif {
 public:
  AnimatedGif(const std::string& path, int width, int height);
  ~AnimatedGif();
  AnimatedGif(const AnimatedGif&) = delete;
  AnimatedGif& operator=(const AnimatedGif&) = delete;

  // Appends `raster` (width x height) as the next frame, shown as it is: each pixel mapped to its
  // web palette index without dithering, white written as kOpaqueWhiteIndex where the frame added
  // before did not show white. The plain way, kept as the reference of WriteAnimatedGif: it
  // holds the indices of the frame before. A zero width or height fails with kZeroGifSizeMessage.
  void AddGifFrame(const Raster24& raster);
  // Appends a frame already encoded by the rule above: width * height indices (0 to 216), row
  // after row, LZW-encoded by giflib. `opaqueWhite`: whether any of them is kOpaqueWhiteIndex.
  void AddEncodedFrame(const std::uint8_t* indices, bool opaqueWhite);
  // The blocks AddEncodedFrame writes for a frame (after the looping block when `first`), byte
  // for byte, made apart from any file by an LZW encoder of our own (several times faster than
  // giflib's), so that frames can be encoded side by side. AddFrameBlocks writes such blocks as
  // the next frame. A zero width or height fails with kZeroGifSizeMessage.
  static std::vector<std::uint8_t> FrameBlocks(const std::uint8_t* indices, int width, int height,
                                               bool opaqueWhite, bool first);
  void AddFrameBlocks(const std::vector<std::uint8_t>& blocks);
  // Ends the file and puts it in place; with no frame added fails with kNoGifFrameMessage.
  void Commit();
  int FrameCount() const { return frames_; }
  const std::string& Target() const;

 private:
  struct Writer;
  std::unique_ptr<Writer> writer_;
  std::vector<std::uint8_t> previous_;  // AddGifFrame's indices of the frame before
  int width_, height_;
  int frames_ = 0;
};

// The frames of an animation in order: forEach calls its argument with each frame (valid only
// during the call), so that they can be rebuilt one at a time. `frame`, where given, makes frame
// `index` on its own into `picture` (which holds the last frame made on that thread, or is empty,
// so that its memory can be reused) and may be called from several threads at once: the frames
// are then made side by side.
using GifFrameVisitor = std::function<void(int index, const Raster24& frame)>;
using GifFrameMaker = std::function<void(int index, Raster24& picture)>;
struct GifFrames {
  GifFrames(int frameCount, std::function<void(const GifFrameVisitor&)> visitInOrder,
            GifFrameMaker makeOne = {})
      : count(frameCount), forEach(std::move(visitInOrder)), frame(std::move(makeOne)) {}
  int count = 0;
  std::function<void(const GifFrameVisitor&)> forEach;
  GifFrameMaker frame;
};
// Called after each frame is written with the number done and the total.
using GifProgress = std::function<void(int done, int total)>;

// Writes the frames as an animated GIF of width x height in which each frame shows its picture:
// scaled to fit exactly (nearest pixel, column x * frameWidth / width, row y * frameHeight /
// height; an empty picture shows white), then added as AddGifFrame does. No frame:
// kNoGifFrameMessage; a zero size with frames: kZeroGifSizeMessage; in every failure no file is
// left and an existing one is untouched. With `threads` above 1 (0: one per core) the frames are
// encoded side by side (made and mapped too when frames.frame is given, on `threads` workers,
// each holding one frame's picture), at most threads + 1 frames of indices held at a time, and
// written in order: the file is the same byte for byte. `progress` and `frames.forEach` are
// called on the calling thread only; what they or frames.frame throw ends the writing and
// reaches the caller.
void WriteAnimatedGif(const std::string& path, const GifFrames& frames, int width, int height,
                      const GifProgress& progress = {}, int threads = 0);

}  // namespace vellumine
