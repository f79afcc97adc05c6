// vellumine-convert: the command-line converter, for scripts and servers.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/animate_job.h"
#include "cli/command_line.h"
#include "formats/picture_error.h"
#include "job/convert_job.h"

int main(int argc, char** argv) {
  using namespace vellumine;
  constexpr int kFileFailure = 1, kUsageFailure = 2;
  const std::vector<std::string> arguments(argv + 1, argv + argc);

  ConvertRequest request;
  try {
    request = ParseCommandLine(arguments);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "vellumine-convert: %s\n\n%s", error.what(), kUsage);
    return kUsageFailure;
  }
  if (request.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  // The type comes from --type when given, else from OUTPUT's name. For example, "out.jpeg"
  // without --type gives Jpeg.
  const ConvertJob job{
      request.photo,   request.output, request.Settings(),
      request.texture, request.layout, request.type.value_or(OutputTypeFromName(request.output))};
  std::vector<PictureWarning> warnings;
  try {
    if (request.animate)
      RunAnimateJob({request.photo, request.output, *request.animate, request.gifSize.value_or(10),
                     request.precision, request.Settings(), request.texture, request.layout},
                    &warnings);
    else
      RunConvertJob(job, PipelineChoice::Best, nullptr, &warnings);
  } catch (const PictureFileError& error) {
    std::fprintf(stderr, "vellumine-convert: %s: %s\n", error.Path().c_str(),
                 error.Reason().c_str());
    return kFileFailure;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vellumine-convert: %s: not enough memory\n", request.photo.c_str());
    return kFileFailure;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vellumine-convert: %s: %s\n", request.photo.c_str(), error.what());
    return kFileFailure;
  }
  // Warnings are printed only after a run succeeds; a failing run has already returned.
  PrintWarnings("vellumine-convert", warnings);
  return 0;
}
