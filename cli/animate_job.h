#pragma once

#include <optional>
#include <string>

#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"

namespace vellumine {

inline constexpr int kMinAnimateFrames = 1;
inline constexpr int kMaxAnimateFrames = 100;
inline constexpr int kMaxGifSize = 10;

// The sketch of a photograph growing over `frames` frames, written as an animated GIF.
struct AnimateJob {
  std::string photo;
  std::string output;  // ".gif" is appended when it does not end so
  int frames = 10;
  int gifSize = kMaxGifSize;          // tenths of the sketch size, 0 to 10
  int precision = kDefaultPrecision;  // of the last frame
  SketchSettings settings;            // line step, tool and mode; the threshold comes per frame
  std::optional<std::string> texture;
  TextureLayout layout = TextureLayout::Tile;
};

// OUTPUT with ".gif" appended unless it already ends with ".gif" (in any case).
std::string GifOutputPath(const std::string& output);

// Frame i (1 .. frames) is the Convert of the photograph at precision precision * i / frames
// with the job's other settings; the frames go through WriteAnimatedGif at (W + 1) * gifSize / 10
// by (H + 1) * gifSize / 10. Frames are made one at a time. Returns the path written; failures
// are PictureFileError or GifError, and leave no file.
std::string RunAnimateJob(const AnimateJob& job);

}  // namespace vellumine
