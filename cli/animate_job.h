#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"
#include "job/convert_job.h"

namespace vellumine {

inline constexpr int kMinAnimateFrames = 1;
inline constexpr int kMaxAnimateFrames = 100;
inline constexpr int kMaxGifSize = 10;

// The sketch of a photograph growing over `frames` frames, written as an animated GIF.
struct AnimateJob {
  std::string photo;
  std::string output;  // ".gif" is appended when it does not end so
  int frames = 10;
  int gifSize = kMaxGifSize;          // tenths of the sketch size, 1 to 10
  int precision = kDefaultPrecision;  // of the last frame
  SketchSettings settings;            // line step, tool and mode; the threshold comes per frame
  std::optional<std::string> texture;
  TextureLayout layout = TextureLayout::Tile;
};

// OUTPUT with ".gif" appended unless it already ends with ".gif" (in any case).
std::string GifOutputPath(const std::string& output);

// Frame i (1 .. frames) is the Convert of the photograph at precision precision * i / frames
// with the job's other settings; the frames go through WriteAnimatedGif at (W + 1) * gifSize / 10
// by (H + 1) * gifSize / 10. Frames are made one at a time. The output passes the checks every
// job makes (CheckJobOutput) before anything is read. Returns the path written; failures are
// PictureFileError or GifError, and leave no file. An incomplete photograph or texture is added
// to `warnings`, when given.
std::string RunAnimateJob(const AnimateJob& job, std::vector<PictureWarning>* warnings = nullptr);

}  // namespace vellumine
