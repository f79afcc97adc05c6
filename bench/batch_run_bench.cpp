// The batch run as the batch window drives it: every picture under SOURCE_FOLDER converted into
// OUT_FOLDER keeping the photograph and the sketch, as handed to the window. Prints photographs
// per second. usage: batch_run_bench SOURCE_FOLDER OUT_FOLDER
#include <chrono>
#include <cstdio>

#include "batch/batch_run.h"
#include "batch/picture_search.h"

int main(int argc, char** argv) {
  using namespace vellumine;
  if (argc != 3) {
    std::fputs("usage: batch_run_bench SOURCE_FOLDER OUT_FOLDER\n", stderr);
    return 2;
  }
  SourceList list;
  findall(argv[1], list);
  BatchCallbacks callbacks;
  callbacks.settingsFor = [](std::size_t) {
    BatchPictureSettings look;
    look.settings = SettingsFromControls(kDefaultPrecision, kDefaultLineStep, DrawingTool::Pencil,
                                         SketchMode::Automatic);
    return look;
  };
  const auto start = std::chrono::steady_clock::now();
  const BatchResult result =
      BatchRun(list.Entries(), argv[2], callbacks, BatchPictures::Keep).Run();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu pictures in %.2f s, %.2f photographs/s\n", result.written, seconds,
              double(result.written) / seconds);
  return result.outcome == BatchOutcome::Finished ? 0 : 1;
}
