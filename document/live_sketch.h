#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/convert.h"
#include "engine/raster24.h"
#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"

namespace vellumine {

// Draws sketches of a photograph on a thread of its own while the choices change, so that the
// sketch can follow a slider. Requests that wait replace each other, and a conversion overtaken
// by a new request is abandoned between bands of rows, so the newest choices are drawn next.
// One exception keeps the view moving during a drag faster than a conversion: when no sketch has
// been handed over for kPatience, the conversion under way is finished (a few steps behind) and
// the newest request is drawn after it. The last request is always drawn. Each finished sketch
// goes to `finished` on the worker thread, with the number of its request (1, 2, ... in the
// order Request returned them).
//
// The photograph is read, not copied: it must stay unchanged until Stop() has returned or its
// sketch has been handed over. Qt-free; Request, Stop and Recycle are called from one thread.
class LiveSketch {
 public:
  using Finished = std::function<void(std::uint64_t request, Raster24 sketch)>;
  static constexpr std::chrono::milliseconds kPatience{25};

  explicit LiveSketch(Finished finished);
  ~LiveSketch();  // abandons what is being drawn
  LiveSketch(const LiveSketch&) = delete;
  LiveSketch& operator=(const LiveSketch&) = delete;

  // Asks for the sketch of `source` with `settings` on `texture` (shared, never copied; null for
  // white). Returns the number of the request.
  std::uint64_t Request(const Raster24& source, const SketchSettings& settings,
                        std::shared_ptr<const Raster24> texture, TextureLayout layout);
  // Drops the waiting request and abandons the one being drawn; returns once the worker no
  // longer reads any photograph. Sketches of requests made before are not handed over.
  void Stop();
  // A raster the next sketch may be drawn into (its pixel block reused when the size fits).
  void Recycle(Raster24 spare);

 private:
  struct Job {
    std::uint64_t request = 0;
    const Raster24* source = nullptr;
    SketchSettings settings;
    std::shared_ptr<const Raster24> texture;
    TextureLayout layout = TextureLayout::Tile;
  };
  void Work();

  const Finished finished_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Job> waiting_;
  bool drawing_ = false;
  bool stop_ = false;
  std::uint64_t requests_ = 0;
  std::uint64_t stoppedBefore_ = 0;
  // When the last sketch was handed over, or the worker last sat idle.
  std::chrono::steady_clock::time_point
      lastHanded_;  // sketches of requests up to this one are not handed over
  Raster24 spare_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

}  // namespace vellumine
