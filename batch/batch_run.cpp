#include "batch/batch_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <exception>
#include <future>
#include <new>
#include <set>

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

std::vector<std::string> PlanBatchOutputs(const std::vector<std::string>& sources,
                                          const std::string& outFolder) {
  std::vector<std::string> outputs;
  std::set<std::string> planned;
  const auto taken = [&](const std::string& path) {
    return planned.contains(path) || PathTaken(path);
  };
  for (std::size_t i = 0; i < sources.size(); ++i) {
    outputs.push_back(BatchOutputPath(sources[i], outFolder, i, taken));
    planned.insert(outputs.back());
  }
  return outputs;
}

BatchRun::BatchRun(std::vector<std::string> sources, std::string outFolder,
                   BatchCallbacks callbacks, BatchPictures pictures, BatchOnFailure onFailure)
    : sources_(std::move(sources)),
      outFolder_(std::move(outFolder)),
      callbacks_(std::move(callbacks)),
      pictures_(pictures),
      onFailure_(onFailure) {}

void BatchRun::PlacementTurns::StartAt(std::size_t first) {
  std::lock_guard lock(mutex_);
  next_ = first;
}

void BatchRun::PlacementTurns::WaitFor(std::size_t index) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return next_ >= index; });
}

void BatchRun::PlacementTurns::Done(std::size_t index) {
  std::lock_guard lock(mutex_);
  next_ = std::max(next_, index + 1);
  changed_.notify_all();
}

// One picture started: its work going on a thread of its own.
struct BatchRun::Started {
  std::future<BatchPictureDone> work;
  std::exception_ptr failedToStart;
};

BatchRun::Started BatchRun::Start(std::size_t index) {
  Started started;
  try {
    const std::string& source = sources_[index];
    const BatchPictureSettings look = callbacks_.settingsFor(index);
    ConvertJob job{source,        BatchOutputPath(source, outFolder_, index, PathTaken),
                   look.settings, look.texture,
                   look.layout,   BatchOutputType(source)};
    // The name is chosen when the sketch is finished, and in list order, so that the numbering
    // does not depend on which of the pictures drawn side by side is done first.
    job.freeOutputName = [this, index, source] {
      turns_.WaitFor(index);
      return BatchOutputPath(source, outFolder_, index, PathTaken);
    };
    BatchPictureDone done{index, sources_.size(), source, {}, nullptr, nullptr, {}};
    const bool keep = pictures_ == BatchPictures::Keep;
    started.work = std::async(std::launch::async, [this, job, done, keep, look]() mutable {
      // Whatever happens, the next picture's turn to take a name comes after this one.
      struct TurnDone {
        PlacementTurns& turns;
        std::size_t index;
        ~TurnDone() { turns.Done(index); }
      } turnDone{turns_, done.index};
      if (keep) {
        ConvertedPictures converted = RunConvertJobKeepingPictures(job, look.texturePicture);
        done.output = std::move(converted.path);
        done.warnings = std::move(converted.warnings);
        done.photograph = std::make_shared<Raster24>(std::move(converted.photograph));
        done.sketch = std::make_shared<Raster24>(std::move(converted.sketch));
      } else {
        done.output = RunConvertJob(job, PipelineChoice::Best, look.texturePicture, &done.warnings);
      }
      return done;
    });
  } catch (...) {
    turns_.Done(index);
    started.failedToStart = std::current_exception();
  }
  return started;
}

// Waits for a picture that will not be delivered (one after a picture that failed) and takes its
// sketch away again.
void BatchRun::Abandon(Started& started) {
  if (!started.work.valid()) return;
  try {
    unlink(started.work.get().output.c_str());
  } catch (...) {
    // It failed as well: nothing of it was put in place.
  }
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
      result.failures.push_back(FailureOf(failed, i, sources_[i]));
      if (onFailure_ == BatchOnFailure::KeepGoing) {
        if (callbacks_.pictureFailed) callbacks_.pictureFailed(result.failures.back());
        continue;
      }
      for (Started& later : going) Abandon(later);
      result.outcome = BatchOutcome::Failed;
      result.failure = result.failures.back();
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
  runWaits_ = true;
  shown_.wait(lock, [this] { return unshown_ == 0 || receiverGone_; });
  runWaits_ = false;
}

bool BatchHandOver::RunWaits() const {
  const std::lock_guard lock(mutex_);
  return runWaits_;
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
