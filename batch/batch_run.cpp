#include "batch/batch_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <exception>
#include <future>
#include <new>

#include "batch/batch_naming.h"
#include "formats/picture_error.h"
#include "job/convert_job.h"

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

// How many pictures are drawn side by side. Decoding a large JPEG takes longer than drawing and
// writing its sketch, and neither decoding nor encoding can be split, so one picture at a time
// leaves a core idle for most of the picture; two keep both busy. Each picture kept holds its
// photograph and its sketch, so no more than this are ever in hand besides the one shown.
constexpr std::size_t kSideBySide = 2;

// The reason a picture failed, from what its work threw.
BatchFailure FailureOf(std::exception_ptr thrown, std::size_t index, const std::string& source) {
  BatchFailure failure{index, source, source, {}};
  try {
    std::rethrow_exception(thrown);
  } catch (const PictureFileError& error) {
    failure.file = error.Path();
    failure.reason = error.Reason();
  } catch (const std::bad_alloc&) {
    failure.reason = "not enough memory";
  } catch (const std::exception& error) {
    failure.reason = error.what();
  } catch (...) {
    failure.reason = "unknown error";
  }
  return failure;
}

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

// One picture started: its name claimed and its work going on a thread of its own.
struct BatchRun::Started {
  std::string claimed;  // empty when the picture failed before its name was claimed
  std::future<BatchPictureDone> work;
  std::exception_ptr failedToStart;
};

BatchRun::Started BatchRun::Start(std::size_t index) {
  Started started;
  try {
    const std::string& source = sources_[index];
    const BatchPictureSettings look = callbacks_.settingsFor(index);
    started.claimed = ClaimOutputPath(source, outFolder_, index);
    const ConvertJob job{source,       started.claimed, look.settings,
                         look.texture, look.layout,     BatchOutputType(source)};
    BatchPictureDone done{index, sources_.size(), source, {}, nullptr, nullptr};
    const bool keep = pictures_ == BatchPictures::Keep;
    started.work = std::async(std::launch::async, [job, done, keep, look]() mutable {
      if (keep) {
        ConvertedPictures converted = RunConvertJobKeepingPictures(job, look.texturePicture);
        done.output = std::move(converted.path);
        done.photograph = std::make_shared<Raster24>(std::move(converted.photograph));
        done.sketch = std::make_shared<Raster24>(std::move(converted.sketch));
      } else {
        done.output = RunConvertJob(job, PipelineChoice::Best, look.texturePicture);
      }
      return done;
    });
  } catch (...) {
    started.failedToStart = std::current_exception();
  }
  return started;
}

// Waits for a picture that will not be delivered (one that failed, or one after it) and takes its
// sketch, or its empty claim, away.
void BatchRun::Abandon(Started& started) {
  if (started.work.valid()) started.work.wait();
  if (!started.claimed.empty()) unlink(started.claimed.c_str());
}

BatchResult BatchRun::Run() {
  BatchResult result;
  const std::size_t count = sources_.size();
  // The pictures started and not yet delivered, in list order; the front one is entry i's.
  std::deque<Started> going;
  std::size_t next = first_;  // the first entry not started
  for (std::size_t i = first_; i < count; ++i) {
    // After a stop no further picture is started; the pictures already being drawn are finished
    // and delivered, so nothing drawn is thrown away.
    if (!StopRequested())
      for (; next < std::min(i + kSideBySide, count); ++next) going.push_back(Start(next));
    if (going.empty()) {
      result.outcome = BatchOutcome::Stopped;
      return result;
    }
    Started mine = std::move(going.front());
    going.pop_front();
    std::exception_ptr failed = mine.failedToStart;
    BatchPictureDone done;
    if (!failed) {
      try {
        done = mine.work.get();
      } catch (...) {
        failed = std::current_exception();
      }
    }
    if (failed) {
      Abandon(mine);
      for (Started& later : going) Abandon(later);
      result.outcome = BatchOutcome::Failed;
      result.failure = FailureOf(failed, i, sources_[i]);
      return result;
    }
    ++result.written;
    result.lastOutput = done.output;
    if (callbacks_.pictureDone) callbacks_.pictureDone(done);
  }
  return result;
}

void BatchHandOver::SetSettings(BatchPictureSettings settings) {
  const std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

BatchPictureSettings BatchHandOver::Settings() const {
  const std::lock_guard lock(mutex_);
  return settings_;
}

void BatchHandOver::Shown() {
  {
    const std::lock_guard lock(mutex_);
    if (unshown_ > 0) --unshown_;
  }
  shown_.notify_all();
}

void BatchHandOver::ReceiverGone() {
  {
    const std::lock_guard lock(mutex_);
    receiverGone_ = true;
  }
  shown_.notify_all();
}

void BatchHandOver::HandOver(const BatchPictureDone& done,
                             const std::function<void(const BatchPictureDone&)>& deliver) {
  {
    // Counted before it is delivered: the receiver may show it before `deliver` returns.
    const std::lock_guard lock(mutex_);
    ++unshown_;
  }
  deliver(done);
  std::unique_lock lock(mutex_);
  shown_.wait(lock, [this] { return unshown_ == 0 || receiverGone_; });
}

BatchCallbacks HandOverCallbacks(std::shared_ptr<BatchHandOver> handOver,
                                 std::function<void(const BatchPictureDone&)> deliver) {
  BatchCallbacks callbacks;
  callbacks.settingsFor = [handOver](std::size_t) { return handOver->Settings(); };
  callbacks.pictureDone = [handOver, deliver = std::move(deliver)](const BatchPictureDone& done) {
    handOver->HandOver(done, deliver);
  };
  return callbacks;
}

}  // namespace vellumine
