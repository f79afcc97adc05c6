#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"
#include "formats/picture_files.h"

namespace vellumine {

// One photograph to sketch and save, as the Convert and Save commands would.
struct ConvertJob {
  std::string photo;
  std::string output;  // the save rule may append the type's extension
  SketchSettings settings;
  std::optional<std::string> texture;
  TextureLayout layout = TextureLayout::Tile;
  PictureFileType type = PictureFileType::Bitmap;
  // When set, the sketch replaces nothing: once finished it is put in place under the name this
  // gives (asked again while that name turns out to be taken); `output` then only names it in
  // errors before that.
  std::function<std::string()> freeOutputName = nullptr;
};

// A file that was read, but not as it should have been; the job goes on.
struct PictureWarning {
  std::string file;
  std::string text;  // kIncompletePictureWarning
  friend bool operator==(const PictureWarning&, const PictureWarning&) = default;
};

enum class PipelineChoice {
  Best,       // streaming where the job allows it, otherwise in memory
  InMemory,   // decode the whole photograph, convert, encode
  Streaming,  // rows flow from the decoder through the engine to the encoder; JPEG to JPEG or
              // bitmap with the line tools in Automatic mode only
};

// Whether the job can run through the streaming pipeline.
bool CanStream(const ConvertJob& job);

// Opens the photograph (and the texture) by the open rules, converts and saves by the save rules.
// Returns the path written. Every failure is a PictureFileError naming the file; nothing is left
// at the output path when it fails. An output that names a folder ("dir/", "..") or is the
// photograph or the texture itself (by device and inode) is refused before anything is read.
// `texturePicture`, when given, is a texture already in memory, used in place of job.texture.
// A photograph or texture read although incomplete is added to `warnings`, when given.
std::string RunConvertJob(const ConvertJob& job, PipelineChoice pipeline = PipelineChoice::Best,
                          std::shared_ptr<const Raster24> texturePicture = nullptr,
                          std::vector<PictureWarning>* warnings = nullptr);

// The whole-picture run of a job, keeping the photograph and its sketch for a caller that shows
// them. `texturePicture` as for RunConvertJob. Fails as RunConvertJob does.
struct ConvertedPictures {
  Raster24 photograph;
  Raster24 sketch;
  std::string path;  // the path written
  std::vector<PictureWarning> warnings;
};
ConvertedPictures RunConvertJobKeepingPictures(
    const ConvertJob& job, std::shared_ptr<const Raster24> texturePicture = nullptr);

}  // namespace vellumine
