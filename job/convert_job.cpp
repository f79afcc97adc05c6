#include "job/convert_job.h"

#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "engine/convert.h"
#include "engine/sketch_row_stream.h"
#include "formats/bmp.h"
#include "formats/jpeg.h"
#include "formats/picture_error.h"
#include "job/row_pipeline.h"

namespace vellumine {
namespace {

std::string RunStreaming(const ConvertJob& job, const Raster24* texture,
                         const std::string& outputPath) {
  JpegRowReader reader(job.photo);
  const SketchBackground background{texture, job.layout};
  SketchRowStream stream(job.settings, reader.Width(), reader.Height(), background);
  const int sketchWidth = reader.Width() + 1, sketchHeight = reader.Height() + 1;
  if (job.type == PictureFileType::Jpeg) {
    JpegRowWriter writer(outputPath, sketchWidth, sketchHeight);
    StreamRows(reader, stream, writer);
  } else {
    BmpRowWriter writer(outputPath, sketchWidth, sketchHeight);
    StreamRows(reader, stream, writer);
  }
  return outputPath;
}

ConvertedPictures ConvertInMemory(const ConvertJob& job, const Raster24* texture,
                                  Raster24 photograph) {
  ConvertedPictures pictures;
  pictures.photograph = std::move(photograph);
  const Raster24& photo = pictures.photograph;
  pictures.sketch = Convert(photo, job.settings, SketchBackground{texture, job.layout});
  pictures.path =
      WritePicture(job.output, pictures.sketch, job.type, photo.Width(), photo.Height());
  return pictures;
}

// Refuses an output name that names a folder ("dir/", ".", "..", "dir/.."): the save rule would
// otherwise make a hidden file of it, such as "dir/.bmp" or "..bmp".
void RefuseFolderName(const std::string& output) {
  const std::size_t slash = output.rfind('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(output)
                                    : std::string_view(output).substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    ThrowPictureFileError(PictureFileError::Access::Write, output,
                          "names a folder, not a file to write");
}

// Whether `a` and `b` are the same file, whatever the spelling of the names (the same device and
// inode, so hard and symbolic links count too).
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The refusals every job makes before it reads anything; returns the path the sketch goes to.
// Each file is looked up once: the output, the photograph and the texture.
std::string CheckedOutputPath(const ConvertJob& job) {
  RefuseFolderName(job.output);
  const std::string outputPath = PathWithSaveExtension(job.output, job.type);
  struct stat output, photo, texture;
  const bool outputExists = stat(outputPath.c_str(), &output) == 0;
  const bool photoExists = stat(job.photo.c_str(), &photo) == 0;
  const auto refuseOver = [&](const char* what) {
    ThrowPictureFileError(PictureFileError::Access::Write, outputPath,
                          std::string("is the ") + what + " itself; choose another output name");
  };
  if (outputExists && photoExists && SameFile(output, photo)) refuseOver("photograph");
  if (outputExists && job.texture && stat(job.texture->c_str(), &texture) == 0 &&
      SameFile(output, texture))
    refuseOver("texture");
  // The sketch's size is checked from the photograph's header before decoding, where reading
  // the photograph twice is harmless (a regular file, not a pipe).
  if (photoExists && S_ISREG(photo.st_mode)) CheckSketchWritable(job.photo, outputPath, job.type);
  return outputPath;
}

// The job's texture: the picture handed over, else the file read, else none.
std::shared_ptr<const Raster24> JobTexture(const ConvertJob& job,
                                           std::shared_ptr<const Raster24> texturePicture) {
  if (texturePicture) return texturePicture;
  if (job.texture) return std::make_shared<const Raster24>(ReadPictureByName(*job.texture));
  return nullptr;
}

}  // namespace

bool CanStream(const ConvertJob& job) {
  return PassesJpegOpenTest(job.photo) && HasFastPath(job.settings) &&
         (job.type == PictureFileType::Jpeg || job.type == PictureFileType::Bitmap);
}

std::string RunConvertJob(const ConvertJob& job, PipelineChoice pipeline,
                          std::shared_ptr<const Raster24> texturePicture) {
  const std::string outputPath = CheckedOutputPath(job);
  const std::shared_ptr<const Raster24> texture = JobTexture(job, std::move(texturePicture));

  const bool stream =
      pipeline == PipelineChoice::Streaming || (pipeline == PipelineChoice::Best && CanStream(job));
  if (stream) {
    if (!CanStream(job)) throw std::invalid_argument("this job cannot be streamed");
    return RunStreaming(job, texture.get(), outputPath);
  }

  return ConvertInMemory(job, texture.get(), ReadPictureByName(job.photo)).path;
}

ConvertedPictures RunConvertJobKeepingPictures(const ConvertJob& job,
                                               std::shared_ptr<const Raster24> texturePicture) {
  CheckedOutputPath(job);
  const std::shared_ptr<const Raster24> texture = JobTexture(job, std::move(texturePicture));
  return ConvertInMemory(job, texture.get(), ReadPictureByName(job.photo));
}

}  // namespace vellumine
