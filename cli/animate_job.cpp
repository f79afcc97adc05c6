/*
 * Turns one photograph into an animated GIF of its sketch, growing frame by frame. RunAnimateJob
 * checks the output first, reads the optional texture and the photo, then hands WriteAnimatedGif a
 * frame count and a visitor that converts each frame only when the writer walks them. Read notes
 * become warnings once the GIF is written.
 */
#include "cli/animate_job.h"

#include <algorithm>
#include <cctype>

#include "engine/convert.h"
#include "formats/gif.h"
#include "formats/picture_files.h"
#include "job/output_checks.h"

namespace vellumine {

std::string GifOutputPath(const std::string& output) {
  // A name shorter than four characters compares an empty ending, so "a" becomes "a.gif", while
  // "out.GIF" is kept as it is.
  std::string end = output.size() >= 4 ? output.substr(output.size() - 4) : "";
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return end == ".gif" ? output : output + ".gif";
}

std::string RunAnimateJob(const AnimateJob& job, std::vector<PictureWarning>* warnings) {
  const std::string path = GifOutputPath(job.output);
  CheckJobOutput(job.output, path, job.photo, job.texture);
  std::optional<Raster24> texture;
  PictureReadNotes textureNotes, photoNotes;
  if (job.texture) texture = ReadPictureByName(*job.texture, &textureNotes);
  const Raster24 source = ReadPictureByName(job.photo, &photoNotes);
  const SketchBackground background{texture ? &*texture : nullptr, job.layout};
  const GifFrames frames{job.frames, [&](const GifFrameVisitor& visit) {
                           for (int i = 1; i <= job.frames; ++i) {
                             SketchSettings settings = job.settings;
                             // Integer steps from kMaxPrecision - precision / frames down to
                             // kMaxPrecision - precision; with precision 170 and 10 frames, frame
                             // 1 takes kMaxPrecision - 17 and frame 10 kMaxPrecision - 170.
                             settings.differenceThreshold =
                                 kMaxPrecision - job.precision * i / job.frames;
                             visit(i - 1, Convert(source, settings, background));
                           }
                         }};
  // The sketch is one pixel wider and taller than the photograph.
  WriteAnimatedGif(path, frames, GifSide(source.Width() + 1, job.gifSize, kMaxGifSize),
                   GifSide(source.Height() + 1, job.gifSize, kMaxGifSize));
  // A null list drops the notes of incomplete reads.
  if (warnings != nullptr) {
    if (textureNotes.incomplete) warnings->push_back({*job.texture, kIncompletePictureWarning});
    if (photoNotes.incomplete) warnings->push_back({job.photo, kIncompletePictureWarning});
  }
  return path;
}

}  // namespace vellumine
