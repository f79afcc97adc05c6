#include "cli/convert_job.h"

#include "cli/row_pipeline.h"
#include "engine/convert.h"
#include "engine/sketch_row_stream.h"
#include "formats/bmp.h"
#include "formats/jpeg.h"

namespace vellumine {
namespace {

std::string RunStreaming(const ConvertJob& job, const std::optional<Raster24>& texture,
                         const std::string& outputPath) {
  JpegRowReader reader(job.photo);
  const SketchBackground background{texture ? &*texture : nullptr, job.layout};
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

ConvertedPictures ConvertInMemory(const ConvertJob& job, const std::optional<Raster24>& texture,
                                  Raster24 photograph) {
  ConvertedPictures pictures;
  pictures.photograph = std::move(photograph);
  const Raster24& photo = pictures.photograph;
  pictures.sketch =
      Convert(photo, job.settings, SketchBackground{texture ? &*texture : nullptr, job.layout});
  pictures.path =
      WritePicture(job.output, pictures.sketch, job.type, photo.Width(), photo.Height());
  return pictures;
}

}  // namespace

bool CanStream(const ConvertJob& job) {
  return PassesJpegOpenTest(job.photo) && HasFastPath(job.settings) &&
         (job.type == PictureFileType::Jpeg || job.type == PictureFileType::Bitmap);
}

std::string RunConvertJob(const ConvertJob& job, PipelineChoice pipeline) {
  std::optional<Raster24> texture;
  if (job.texture) texture = ReadPictureByName(*job.texture);
  const std::string outputPath = PathWithSaveExtension(job.output, job.type);
  CheckSketchWritable(job.photo, outputPath, job.type);

  const bool stream =
      pipeline == PipelineChoice::Streaming || (pipeline == PipelineChoice::Best && CanStream(job));
  if (stream) {
    if (!CanStream(job)) throw std::invalid_argument("this job cannot be streamed");
    return RunStreaming(job, texture, outputPath);
  }

  return ConvertInMemory(job, texture, ReadPictureByName(job.photo)).path;
}

ConvertedPictures RunConvertJobKeepingPictures(const ConvertJob& job,
                                               std::optional<Raster24> photograph) {
  std::optional<Raster24> texture;
  if (job.texture) texture = ReadPictureByName(*job.texture);
  if (!photograph) photograph = ReadPictureByName(job.photo);
  return ConvertInMemory(job, texture, std::move(*photograph));
}

}  // namespace vellumine
