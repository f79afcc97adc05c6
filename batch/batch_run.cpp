#include "batch/batch_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <future>
#include <new>

#include "batch/batch_naming.h"
#include "job/convert_job.h"
#include "formats/picture_error.h"

namespace vellumine {
namespace {

bool PathTaken(const std::string& path) {
  struct stat status;
  // A dangling symbolic link is taken too. Other errors (a folder that cannot be searched) are
  // left to the claim, which reports them.
  return lstat(path.c_str(), &status) == 0;
}

// Creates the sketch's file empty, failing if anything of that name exists, so that nobody else
// takes the name while the picture is drawn; the job then writes beside it and renames over it.
// Returns the claimed path.
std::string ClaimOutputPath(const std::string& source, const std::string& outFolder,
                            std::size_t index) {
  constexpr int kAttempts = 1000;
  std::string path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    path = BatchOutputPath(source, outFolder, index, PathTaken);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    // Someone made that name since it was found free: look again.
    if (errno != EEXIST) break;
  }
  ThrowPictureFileError(PictureFileError::Access::Write, path, ErrnoReason(errno));
}

// Reads a photograph on a thread of its own, so that the next photographs are decoded while the
// current one is drawn and written.
std::future<Raster24> ReadAhead(const std::string& path) {
  return std::async(std::launch::async, [path] { return ReadPictureByName(path); });
}

// How many photographs are read ahead of the one being drawn. Decoding a large JPEG takes longer
// than drawing and writing its sketch and cannot be split, so two are decoded side by side: with
// one, a core idles while the other decodes.
constexpr std::size_t kReadAhead = 2;

}  // namespace

bool IsExistingFolder(const std::string& path) {
  struct stat status;
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

BatchRun::BatchRun(std::vector<std::string> sources, std::string outFolder,
                   BatchCallbacks callbacks, BatchPictures pictures)
    : sources_(std::move(sources)),
      outFolder_(std::move(outFolder)),
      callbacks_(std::move(callbacks)),
      pictures_(pictures) {}

BatchResult BatchRun::Run() {
  BatchResult result;
  const std::size_t count = sources_.size();
  const bool keep = pictures_ == BatchPictures::Keep;
  // The photographs of the entries after the one being drawn, in order; the front one is
  // entry i's.
  std::deque<std::future<Raster24>> ahead;
  std::size_t requested = 0;  // entries whose reading has started
  const auto readAhead = [&](std::size_t upTo) {
    for (; requested < std::min(upTo, count); ++requested)
      ahead.push_back(ReadAhead(sources_[requested]));
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (StopRequested()) {
      result.outcome = BatchOutcome::Stopped;
      return result;
    }
    const std::string& source = sources_[i];
    BatchPictureDone done{i, count, source, {}, nullptr, nullptr};
    std::string claimed;
    BatchFailure failure{i, source, source, {}};
    bool failed = true;
    try {
      const BatchPictureSettings look = callbacks_.settingsFor(i);
      claimed = ClaimOutputPath(source, outFolder_, i);
      const ConvertJob job{source,       claimed,     look.settings,
                           look.texture, look.layout, BatchOutputType(source)};
      if (keep) {
        readAhead(i + 1 + kReadAhead);
        std::future<Raster24> mine = std::move(ahead.front());
        ahead.pop_front();
        Raster24 photograph = mine.get();
        ConvertedPictures converted =
            RunConvertJobKeepingPictures(job, std::move(photograph), look.texturePicture);
        done.output = std::move(converted.path);
        done.photograph = std::make_shared<Raster24>(std::move(converted.photograph));
        done.sketch = std::make_shared<Raster24>(std::move(converted.sketch));
      } else {
        done.output = RunConvertJob(job, PipelineChoice::Best, look.texturePicture);
      }
      failed = false;
    } catch (const PictureFileError& error) {
      failure.file = error.Path();
      failure.reason = error.Reason();
    } catch (const std::bad_alloc&) {
      failure.reason = "not enough memory";
    } catch (const std::exception& error) {
      failure.reason = error.what();
    }
    if (failed) {
      if (!claimed.empty()) unlink(claimed.c_str());
      result.outcome = BatchOutcome::Failed;
      result.failure = std::move(failure);
      return result;
    }
    ++result.written;
    result.lastOutput = done.output;
    if (callbacks_.pictureDone) callbacks_.pictureDone(done);
  }
  return result;
}

}  // namespace vellumine
