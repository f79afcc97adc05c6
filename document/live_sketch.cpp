/*
 * A single worker thread waits on changed_ for a job in waiting_ and takes it under mutex_. It
 * then converts the job without the lock, with cancel_ as the abandon flag. Afterwards it either
 * hands the sketch to finished_ or keeps it as the spare raster for the next job. Request, Stop
 * and the destructor steer the worker only through the fields guarded by mutex_ and through
 * cancel_.
 */
#include "document/live_sketch.h"

#include <utility>

namespace vellumine {

LiveSketch::LiveSketch(Finished finished)
    : finished_(std::move(finished)), worker_([this] { Work(); }) {}

LiveSketch::~LiveSketch() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    waiting_.reset();
    // Cancelling lets a conversion under way return between bands, so join does not wait for the
    // whole sketch.
    cancel_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

std::uint64_t LiveSketch::Request(const Raster24& source, const SketchSettings& settings,
                                  std::shared_ptr<const Raster24> texture, TextureLayout layout) {
  Job job{0, &source, settings, std::move(texture), layout};
  std::uint64_t request = 0;
  {
    const std::lock_guard lock(mutex_);
    request = job.request = ++requests_;
    waiting_ = std::move(job);
    // The sketch being drawn, if any, is overtaken; it is finished only when the view has
    // waited long enough for a sketch.
    if (std::chrono::steady_clock::now() - lastHanded_ < kPatience) cancel_ = true;
  }
  changed_.notify_all();
  return request;
}

void LiveSketch::Stop() {
  std::unique_lock lock(mutex_);
  waiting_.reset();
  // No request numbered up to this one is handed over, because the worker compares job.request
  // with stoppedBefore_.
  stoppedBefore_ = requests_;
  cancel_ = true;
  // The worker clears drawing_ and notifies changed_ once the conversion has returned.
  changed_.wait(lock, [this] { return !drawing_; });
}

void LiveSketch::Recycle(Raster24 spare) {
  const std::lock_guard lock(mutex_);
  spare_ = std::move(spare);
}

void LiveSketch::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Stamped when the worker is about to go idle, so patience counts from the end of the last
    // job.
    if (!waiting_) lastHanded_ = std::chrono::steady_clock::now();
    changed_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
    if (stop_) return;
    Job job = std::move(*waiting_);
    waiting_.reset();
    drawing_ = true;
    cancel_ = false;
    // The spare may be empty; the conversion gives it the size it needs.
    Raster24 sketch = std::move(spare_);
    lock.unlock();
    bool drawn = false;
    try {
      ConvertOptions options;
      options.cancel = &cancel_;
      Convert(*job.source, job.settings, SketchBackground{job.texture.get(), job.layout}, sketch,
              options);
      drawn = true;
    } catch (...) {
      // Abandoned, or it failed: the next request is drawn afresh; nothing is shown.
    }
    lock.lock();
    drawing_ = false;
    const bool wanted = drawn && job.request > stoppedBefore_ && !stop_;
    changed_.notify_all();
    if (wanted) {
      lastHanded_ = std::chrono::steady_clock::now();
      lock.unlock();
      // Called without the lock, so finished_ may call Request or Recycle without deadlock.
      finished_(job.request, std::move(sketch));
      lock.lock();
    } else if (spare_.Empty()) {
      // A sketch that is not handed over becomes the spare only when no raster was recycled in the
      // meantime; otherwise it is freed here.
      spare_ = std::move(sketch);
    }
  }
}

}  // namespace vellumine
