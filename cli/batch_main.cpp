// vellumine-batch: converts every JPEG and bitmap picture under folders into an out folder, as the
// batch window does, for scripts and servers.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/picture_search.h"
#include "cli/command_line.h"

namespace {

const char* const kBatchUsage =
    "usage: vellumine-batch [sketch options] --out FOLDER SOURCE_FOLDER...\n"
    "\n"
    "Lists every .jpg and .bmp picture (any letter case) under each SOURCE_FOLDER and its\n"
    "sub-folders, in the order given, and writes one sketch per picture into FOLDER, named after\n"
    "the picture. A JPEG picture gives a JPEG sketch, any other a bitmap. No file is ever\n"
    "replaced: when the name is taken, the picture's number in the list goes before the\n"
    "extension (beach3.jpg), then -1, -2, ... (beach3-1.jpg). The run stops at the first picture\n"
    "that cannot be converted; the sketches written before it stay.\n"
    "\n"
    "sketch options, as for vellumine-convert (see vellumine-convert --help):\n"
    "  --precision N  --line N  --tool T  --mode M  --texture FILE  --stretch\n"
    "  --out FOLDER     the existing folder the sketches go to\n"
    "  --help           show this text\n"
    "\n"
    "Prints \"SOURCE -> OUTPUT\" for every sketch written. A folder that cannot be read is\n"
    "named and left out. Exit status: 0 all written, 1 a picture failed, a folder could not be\n"
    "read or FOLDER is not an existing folder, 2 bad options.\n";

constexpr int kFailure = 1, kUsageFailure = 2;

vellumine::BatchRun* runningBatch = nullptr;
volatile sig_atomic_t stopSignal = 0;

void StopAfterThisPicture(int signal) {
  stopSignal = signal;
  if (runningBatch != nullptr) runningBatch->Stop();
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "vellumine-batch: %s\n\n%s", problem.c_str(), kBatchUsage);
  return kUsageFailure;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vellumine;
  const std::vector<std::string> arguments(argv + 1, argv + argc);

  ConvertRequest request;
  std::optional<std::string> outFolder;
  std::vector<std::string> sourceFolders;
  try {
    sourceFolders =
        ParseSketchOptions(arguments, request, [&](const std::string& option, const auto& value) {
          if (option != "--out") return false;
          outFolder = value();
          return true;
        });
  } catch (const UsageError& error) {
    return Usage(error.what());
  }
  if (request.help) {
    std::fputs(kBatchUsage, stdout);
    return 0;
  }
  if (request.type) return Usage("--type does not apply: each sketch takes its picture's type");
  if (request.animate)
    return Usage("--animate does not apply: the batch writes one sketch per picture");
  if (!outFolder) return Usage("--out FOLDER is required");
  if (sourceFolders.empty()) return Usage("at least one SOURCE_FOLDER is required");
  if (!IsExistingFolder(*outFolder)) {
    std::fprintf(stderr, "vellumine-batch: %s: not an existing folder\n", outFolder->c_str());
    return kFailure;
  }

  SourceList list;
  bool folderUnread = false;  // the run goes on, and the exit status says so
  for (const std::string& folder : sourceFolders) {
    if (!IsExistingFolder(folder)) {
      std::fprintf(stderr, "vellumine-batch: %s: not an existing folder, nothing listed\n",
                   folder.c_str());
      continue;
    }
    for (const UnreadableFolder& unreadable : findall(folder, list)) {
      std::fprintf(stderr, "vellumine-batch: %s\n", UnreadableFolderText(unreadable).c_str());
      folderUnread = true;
    }
  }

  const bool showProgress = isatty(STDERR_FILENO) == 1;
  const auto progress = [&](std::size_t done) {
    if (showProgress) std::fprintf(stderr, "\r\033[K%zu of %zu", done, list.Size());
  };
  const auto clearProgress = [&] {
    if (showProgress) std::fputs("\r\033[K", stderr);
  };

  BatchPictureSettings look;
  look.settings = request.Settings();
  look.texture = request.texture;
  look.layout = request.layout;
  BatchCallbacks callbacks;
  callbacks.settingsFor = [&](std::size_t) { return look; };
  callbacks.pictureDone = [&](const BatchPictureDone& done) {
    clearProgress();
    std::printf("%s -> %s\n", done.source.c_str(), done.output.c_str());
    std::fflush(stdout);
    progress(done.index + 1);
  };
  BatchRun run(list.Entries(), *outFolder, callbacks);

  // Ctrl+C and kill end the run once the pictures being drawn are written, with no file
  // half-written.
  runningBatch = &run;
  struct sigaction action = {};
  action.sa_handler = StopAfterThisPicture;
  action.sa_flags = SA_RESTART;  // the picture being read or written goes on undisturbed
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  progress(0);
  const BatchResult result = run.Run();
  clearProgress();
  runningBatch = nullptr;

  switch (result.outcome) {
    case BatchOutcome::Finished:
      if (list.Empty()) std::fputs("vellumine-batch: no pictures found\n", stderr);
      return folderUnread ? kFailure : 0;
    case BatchOutcome::Stopped:
      std::fprintf(stderr, "vellumine-batch: stopped after %zu of %zu pictures\n", result.written,
                   list.Size());
      // Ended by a signal: end as that signal would have, so that a calling script stops too.
      if (stopSignal != 0) {
        signal(stopSignal, SIG_DFL);
        raise(stopSignal);
      }
      return kFailure;
    case BatchOutcome::Failed:
      break;
  }
  const BatchFailure& failure = *result.failure;
  std::fprintf(stderr, "vellumine-batch: %s: %s", failure.file.c_str(), failure.reason.c_str());
  if (failure.file != failure.source)
    std::fprintf(stderr, " (converting %s)", failure.source.c_str());
  std::fprintf(stderr, "; stopped after %zu of %zu pictures\n", result.written, list.Size());
  return kFailure;
}
