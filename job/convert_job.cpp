/*
 * Runs one convert job. The output target is checked and the texture loaded before the photograph
 * is read. The photograph then either streams row by row from a JPEG row reader through
 * SketchRowStream into a JPEG or bitmap row writer, or is decoded whole, converted and written.
 * RunConvertJob chooses between the two pipelines, while RunConvertJobKeepingPictures always takes
 * the in-memory path and returns both pictures. A file read although incomplete adds a warning,
 * but only when the caller gave a list to collect them.
 */
#include "job/convert_job.h"

#include <memory>
#include <stdexcept>

#include "engine/convert.h"
#include "engine/sketch_row_stream.h"
#include "formats/bmp.h"
#include "formats/jpeg.h"
#include "formats/picture_error.h"
#include "job/output_checks.h"
#include "job/row_pipeline.h"

namespace vellumine {
namespace {

void NoteIncomplete(std::vector<PictureWarning>* warnings, const std::string& file,
                    bool incomplete) {
  // When the caller passed no list, incomplete reads are silently dropped.
  if (warnings != nullptr && incomplete) warnings->push_back({file, kIncompletePictureWarning});
}

std::string RunStreaming(const ConvertJob& job, const Raster24* texture, const WriteTarget& target,
                         std::vector<PictureWarning>* warnings) {
  JpegRowReader reader(job.photo);
  const SketchBackground background{texture, job.layout};
  SketchRowStream stream(job.settings, reader.Width(), reader.Height(), background);
  // The sketch is one pixel wider and taller than the photograph: a 640 by 480 photograph gives a
  // 641 by 481 sketch, so the writers are sized to match.
  const int sketchWidth = reader.Width() + 1, sketchHeight = reader.Height() + 1;
  std::string written;
  if (job.type == PictureFileType::Jpeg) {
    JpegRowWriter writer(target, sketchWidth, sketchHeight);
    written = StreamRows(reader, stream, writer);
  } else {
    BmpRowWriter writer(target, sketchWidth, sketchHeight);
    written = StreamRows(reader, stream, writer);
  }
  // Incomplete() is only asked once StreamRows has returned, after every row was read; if
  // streaming throws, no warning is recorded.
  NoteIncomplete(warnings, job.photo, reader.Incomplete());
  return written;
}

ConvertedPictures ConvertInMemory(const ConvertJob& job, const Raster24* texture,
                                  const WriteTarget& target,
                                  std::vector<PictureWarning>* warnings) {
  ConvertedPictures pictures;
  PictureReadNotes notes;
  // notes.incomplete is only consulted after the sketch has been written, so a failed write
  // records no warning either.
  pictures.photograph = ReadPictureByName(job.photo, &notes);
  const Raster24& photo = pictures.photograph;
  pictures.sketch = Convert(photo, job.settings, SketchBackground{texture, job.layout});
  pictures.path = WritePicture(target, pictures.sketch, job.type, photo.Width(), photo.Height());
  NoteIncomplete(warnings, job.photo, notes.incomplete);
  return pictures;
}

// The refusals every job makes before it reads anything; returns where the sketch goes.
WriteTarget CheckedTarget(const ConvertJob& job) {
  // Both the name as given and the save-rule path go to the checks, because folder names are
  // judged before the extension is appended.
  const std::string outputPath = PathWithSaveExtension(job.output, job.type);
  CheckJobOutput(job.output, outputPath, job.photo, job.texture);
  // The sketch's size is checked from the photograph's header before decoding.
  CheckSketchWritable(job.photo, outputPath, job.type);
  return {outputPath, job.freeOutputName};
}

// The job's texture: the picture handed over, else the file read, else none.
std::shared_ptr<const Raster24> JobTexture(const ConvertJob& job,
                                           std::shared_ptr<const Raster24> texturePicture,
                                           std::vector<PictureWarning>* warnings) {
  // A texture handed over wins, and job.texture is then never opened, not even to check that it
  // exists.
  if (texturePicture) return texturePicture;
  if (!job.texture) return nullptr;
  PictureReadNotes notes;
  auto texture = std::make_shared<const Raster24>(ReadPictureByName(*job.texture, &notes));
  NoteIncomplete(warnings, *job.texture, notes.incomplete);
  return texture;
}

}  // namespace

bool CanStream(const ConvertJob& job) {
  return PassesJpegOpenTest(job.photo) && HasFastPath(job.settings) &&
         (job.type == PictureFileType::Jpeg || job.type == PictureFileType::Bitmap);
}

std::string RunConvertJob(const ConvertJob& job, PipelineChoice pipeline,
                          std::shared_ptr<const Raster24> texturePicture,
                          std::vector<PictureWarning>* warnings) {
  // The target is checked first, so an output refusal comes before any texture is decoded.
  const WriteTarget target = CheckedTarget(job);
  const std::shared_ptr<const Raster24> texture =
      JobTexture(job, std::move(texturePicture), warnings);

  const bool stream =
      pipeline == PipelineChoice::Streaming || (pipeline == PipelineChoice::Best && CanStream(job));
  if (stream) {
    // Forcing Streaming on a job that cannot stream throws std::invalid_argument rather than a
    // PictureFileError, and only after the texture was already read; Best falls back to memory
    // instead.
    if (!CanStream(job)) throw std::invalid_argument("this job cannot be streamed");
    return RunStreaming(job, texture.get(), target, warnings);
  }
  return ConvertInMemory(job, texture.get(), target, warnings).path;
}

ConvertedPictures RunConvertJobKeepingPictures(const ConvertJob& job,
                                               std::shared_ptr<const Raster24> texturePicture) {
  const WriteTarget target = CheckedTarget(job);
  std::vector<PictureWarning> warnings;
  const std::shared_ptr<const Raster24> texture =
      JobTexture(job, std::move(texturePicture), &warnings);
  // Warnings gather in a local list, and the returned pictures carry them.
  ConvertedPictures pictures = ConvertInMemory(job, texture.get(), target, &warnings);
  pictures.warnings = std::move(warnings);
  return pictures;
}

}  // namespace vellumine
