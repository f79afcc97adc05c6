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
#include "formats/atomic_file.h"
#include "formats/picture_error.h"
#include "formats/picture_files.h"

namespace {

// Printed whole on standard output for --help, and after each option problem on standard error
// through Usage.
const char* const kBatchUsage =
    "usage: vellumine-batch [sketch options] --out FOLDER SOURCE_FOLDER...\n"
    "\n"
    "Lists every .jpg and .bmp picture (any letter case) under each SOURCE_FOLDER and its\n"
    "sub-folders, in the order given, and writes one sketch per picture into FOLDER, named after\n"
    "the picture. A JPEG picture gives a JPEG sketch, any other a bitmap. No file is ever\n"
    "replaced: when the name is taken, the picture's number in the list goes before the\n"
    "extension (beach3.jpg), then -1, -2, ... (beach3-1.jpg). The run stops at the first picture\n"
    "that cannot be converted (unless --keep-going); the sketches written before it stay.\n"
    "\n"
    "sketch options, as for vellumine-convert (see vellumine-convert --help):\n"
    "  --precision N  --line N  --tool T  --mode M  --texture FILE  --stretch\n"
    "  --out FOLDER     the existing folder the sketches go to\n"
    "  --keep-going     name a picture that fails and go on with the next; at the end\n"
    "                   \"N of M written, K failed:\" and the pictures that failed\n"
    "  --dry-run        print \"SOURCE -> OUTPUT\" for the names the run would write now, and\n"
    "                   write nothing\n"
    "  --help           show this text\n"
    "\n"
    "Prints \"SOURCE -> OUTPUT\" for every sketch written. A folder that cannot be read is\n"
    "named and left out. Ctrl+C (or SIGTERM, SIGHUP) ends the run once the pictures being drawn\n"
    "are written; a second one ends it at once, leaving no file behind. Exit status: 0 all\n"
    "written, 1 a picture failed, a folder could not be read or FOLDER is not an existing\n"
    "folder, 2 bad options.\n";

// Apart from 0, kFailure covers a picture, folder or texture that fails, and kUsageFailure covers
// every problem reported through Usage.
constexpr int kFailure = 1, kUsageFailure = 2;

// Set only while run.Run() is in progress, so the signal handler can ask the run to stop.
vellumine::BatchRun* runningBatch = nullptr;
// The first signal caught, or 0 for none. It is read after Run returns so the process can end by
// that same signal.
volatile sig_atomic_t stopSignal = 0;

// The first signal lets the pictures being drawn be finished; a second ends the run at once
// (a picture being read from a slow disk would otherwise hold it up). Async-signal-safe.
void StopAfterThisPicture(int signalNumber) {
  // A second signal removes the temporary files, restores the default action and re-raises, so the
  // process ends as that signal would.
  if (stopSignal != 0) {
    vellumine::AtomicFile::RemoveTemporariesNow();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);  // delivered, with the default action, when this handler returns
    return;
  }
  // The first signal is only recorded and passed on. The run carries on until the pictures being
  // drawn are written.
  stopSignal = signalNumber;
  if (runningBatch != nullptr) runningBatch->Stop();
}

// The line is left open: pictureFailed ends it with "\n", and the Failed outcome with "; stopped
// after ...". The picture is added only when the failing file differs from it, such as an output
// being written.
void PrintFailure(const vellumine::BatchFailure& failure) {
  std::fprintf(stderr, "vellumine-batch: %s: %s", failure.file.c_str(), failure.reason.c_str());
  if (failure.file != failure.source)
    std::fprintf(stderr, " (converting %s)", failure.source.c_str());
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
  bool keepGoing = false, dryRun = false;
  std::vector<std::string> sourceFolders;
  try {
    // The callback handles the three batch-only options. Returning false for any other makes
    // ParseSketchOptions throw "unknown option". Every non-option argument comes back as a source
    // folder.
    sourceFolders = ParseSketchOptions(
        arguments, request, [&](const std::string& option, const auto& value, const auto& noValue) {
          if (option == "--out") {
            outFolder = value();
          } else if (option == "--keep-going") {
            noValue();
            keepGoing = true;
          } else if (option == "--dry-run") {
            noValue();
            dryRun = true;
          } else {
            return false;
          }
          return true;
        });
  } catch (const UsageError& error) {
    return Usage(error.what());
  }
  // Checked before the other requirements, so "--help" alone succeeds.
  if (request.help) {
    std::fputs(kBatchUsage, stdout);
    return 0;
  }
  // These options parse as for the converter but have no meaning for a batch, so they are refused
  // as usage errors.
  if (request.type) return Usage("--type does not apply: each sketch takes its picture's type");
  if (request.animate)
    return Usage("--animate does not apply: the batch writes one sketch per picture");
  if (!outFolder) return Usage("--out FOLDER is required");
  if (sourceFolders.empty()) return Usage("at least one SOURCE_FOLDER is required");
  // Checked before any listing. The exit status is 1, not 2, because the options themselves were
  // valid.
  if (!IsExistingFolder(*outFolder)) {
    std::fprintf(stderr, "vellumine-batch: %s: not an existing folder\n", outFolder->c_str());
    return kFailure;
  }

  SourceList list;
  bool folderUnread = false;  // the run goes on, and the exit status says so
  for (const std::string& folder : sourceFolders) {
    // A source folder that does not exist is named and skipped; the listing goes on with the next
    // one.
    if (!IsExistingFolder(folder)) {
      std::fprintf(stderr, "vellumine-batch: %s: not an existing folder, nothing listed\n",
                   folder.c_str());
      continue;
    }
    // findall adds pictures to `list` and returns the folders it could not read. Each is printed,
    // and listing continues.
    for (const UnreadableFolder& unreadable : findall(folder, list)) {
      std::fprintf(stderr, "vellumine-batch: %s\n", UnreadableFolderText(unreadable).c_str());
      folderUnread = true;
    }
  }

  if (dryRun) {
    // Names are planned against the out folder as it is now. Each output is paired with the entry
    // at the same index. The dry run returns before the texture is read, so a bad texture goes
    // unnoticed here.
    const std::vector<std::string> outputs = PlanBatchOutputs(list.Entries(), *outFolder);
    for (std::size_t i = 0; i < outputs.size(); ++i)
      std::printf("%s -> %s\n", list.Entries()[i].c_str(), outputs[i].c_str());
    if (list.Empty()) std::fputs("vellumine-batch: no pictures found\n", stderr);
    return folderUnread ? kFailure : 0;
  }

  // The count is shown only when standard error is a terminal. "\r\033[K" returns to the start of
  // the line and erases it, so each count overwrites the last one and clearProgress removes it
  // before any other message.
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
  // The texture is read once for the whole run; every picture shares it.
  if (request.texture && !list.Empty()) {
    try {
      PictureReadNotes notes;
      look.texturePicture =
          std::make_shared<const Raster24>(ReadPictureByName(*request.texture, &notes));
      if (notes.incomplete)
        PrintWarnings("vellumine-batch", {{*request.texture, kIncompletePictureWarning}});
    } catch (const PictureFileError& error) {
      std::fprintf(stderr, "vellumine-batch: %s: %s; nothing converted\n", error.Path().c_str(),
                   error.Reason().c_str());
      return kFailure;
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "vellumine-batch: %s: not enough memory; nothing converted\n",
                   request.texture->c_str());
      return kFailure;
    }
  }
  BatchCallbacks callbacks;
  // Every picture gets a copy of `look`, and so shares the one texture picture.
  callbacks.settingsFor = [&](std::size_t) { return look; };
  // Flushing stdout lets a pipe see each line as its sketch is written. The count then shows index
  // + 1, e.g. "5 of N" after the picture at index 4.
  callbacks.pictureDone = [&](const BatchPictureDone& done) {
    clearProgress();
    PrintWarnings("vellumine-batch", done.warnings);
    std::printf("%s -> %s\n", done.source.c_str(), done.output.c_str());
    std::fflush(stdout);
    progress(done.index + 1);
  };
  callbacks.pictureFailed = [&](const BatchFailure& failure) {
    clearProgress();
    PrintFailure(failure);
    std::fputs("\n", stderr);
    progress(failure.index + 1);
  };
  // With --keep-going the run goes on past failures; otherwise it stops at the first one.
  BatchRun run(list.Entries(), *outFolder, callbacks, BatchPictures::Discard,
               keepGoing ? BatchOnFailure::KeepGoing : BatchOnFailure::Stop);

  // Ctrl+C and kill end the run once the pictures being drawn are written, with no file
  // half-written.
  runningBatch = &run;
  struct sigaction action = {};
  action.sa_handler = StopAfterThisPicture;
  action.sa_flags = SA_RESTART;  // the picture being read or written goes on undisturbed
  // An empty mask blocks no other signal while the handler runs.
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signalNumber, &action, nullptr);
  progress(0);
  const BatchResult result = run.Run();
  clearProgress();
  // Cleared after the run, so a later signal is only recorded.
  runningBatch = nullptr;

  // A run that kept going lists what failed.
  const auto listFailures = [&] {
    // Only a run that kept going lists its failures here. Without --keep-going, the single failure
    // is printed from result.failure below.
    if (result.failures.empty() || !keepGoing) return;
    std::fprintf(stderr, "vellumine-batch: %zu of %zu written, %zu failed:\n", result.written,
                 list.Size(), result.failures.size());
    for (const BatchFailure& failure : result.failures)
      std::fprintf(stderr, "%s\n", failure.source.c_str());
  };
  switch (result.outcome) {
    case BatchOutcome::Finished:
      // Finding no pictures is still exit 0, unless a folder could not be read.
      if (list.Empty()) std::fputs("vellumine-batch: no pictures found\n", stderr);
      listFailures();
      return result.failures.empty() && !folderUnread ? 0 : kFailure;
    case BatchOutcome::Stopped:
      std::fprintf(stderr, "vellumine-batch: stopped after %zu of %zu pictures\n", result.written,
                   list.Size());
      listFailures();
      // Ended by a signal: end as that signal would have, so that a calling script stops too.
      if (stopSignal != 0) {
        // The default action is restored before raising. The return below runs only if the signal
        // does not end the process.
        signal(stopSignal, SIG_DFL);
        raise(stopSignal);
      }
      return kFailure;
    case BatchOutcome::Failed:
      // Falls through to print result.failure, which this outcome relies on being set.
      break;
  }
  PrintFailure(*result.failure);
  std::fprintf(stderr, "; stopped after %zu of %zu pictures\n", result.written, list.Size());
  return kFailure;
}
