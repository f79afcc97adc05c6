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

}  // namespace

bool CanStream(const ConvertJob& job) {
  return PassesJpegOpenTest(job.photo) && HasFastPath(job.settings) &&
         (job.type == PictureFileType::Jpeg || job.type == PictureFileType::Bitmap);
}

std::string RunConvertJob(const ConvertJob& job, PipelineChoice pipeline) {
  std::optional<Raster24> texture;
  if (job.texture) texture = ReadPictureByName(*job.texture);
  const std::string outputPath = PathWithSaveExtension(job.output, job.type);

  const bool stream =
      pipeline == PipelineChoice::Streaming || (pipeline == PipelineChoice::Best && CanStream(job));
  if (stream) {
    if (!CanStream(job)) throw std::invalid_argument("this job cannot be streamed");
    return RunStreaming(job, texture, outputPath);
  }

  const Raster24 source = ReadPictureByName(job.photo);
  const Raster24 sketch =
      Convert(source, job.settings, SketchBackground{texture ? &*texture : nullptr, job.layout});
  return WritePicture(job.output, sketch, job.type, source.Width(), source.Height());
}

}  // namespace vellumine
