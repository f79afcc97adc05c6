#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/raster24.h"
#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"

namespace vellumine {

// How one picture of a run is drawn, read by the caller (the window reads its controls on the
// user-interface thread) when the run reaches that picture.
struct BatchPictureSettings {
  SketchSettings settings;
  std::optional<std::string> texture;  // a picture file laid under the sketch
  TextureLayout layout = TextureLayout::Tile;
  // A texture already in memory (the window's chosen one), used in place of `texture`.
  std::shared_ptr<const Raster24> texturePicture;
};

// One sketch written.
struct BatchPictureDone {
  std::size_t index = 0;  // the entry's position in the list; index + 1 pictures are done
  std::size_t count = 0;  // entries in the run
  std::string source;
  std::string output;  // the path written
  // The photograph and its sketch, when the run keeps pictures; shared so that they can be
  // handed to another thread without a copy. The run never looks at them again, so the receiver
  // may move the pixels out.
  std::shared_ptr<Raster24> photograph;
  std::shared_ptr<Raster24> sketch;
};

// The picture that ended a run.
struct BatchFailure {
  std::size_t index = 0;
  std::string source;
  std::string file;    // the file that could not be read or written (the source, the texture or
                       // the output)
  std::string reason;  // short and lower-case: "not a JPEG file", "no space left on device"
};

enum class BatchOutcome { Finished, Stopped, Failed };

struct BatchResult {
  BatchOutcome outcome = BatchOutcome::Finished;
  std::size_t written = 0;              // sketches written by this run
  std::string lastOutput;               // the last path written, empty when none
  std::optional<BatchFailure> failure;  // set when the outcome is Failed
};

struct BatchCallbacks {
  // Required: the settings for entry `index`, asked once per picture when its drawing starts
  // (in list order, on the run's thread). The picture after one that fails may have been asked
  // for and started already; its sketch is then taken away again.
  std::function<BatchPictureSettings(std::size_t index)> settingsFor;
  // Optional: called after each sketch is written, in list order, on the run's thread; the next
  // picture but one is started when it returns.
  std::function<void(const BatchPictureDone&)> pictureDone;
};

enum class BatchPictures { Discard, Keep };

// True when `path` names an existing folder (following symbolic links); false for "".
bool IsExistingFolder(const std::string& path);

// A batch conversion of a list of pictures into an out folder, run from the calling thread (the
// worker's). Each entry is opened, converted and written under the name that BatchOutputPath
// gives; the name is claimed before writing, so no existing file is ever replaced, even one made
// by another program during the run. Two pictures are drawn side by side, each on a thread of its
// own (decoding and encoding a large JPEG cannot be split, so this is what keeps both cores
// busy); names are claimed, settings asked and results delivered in list order. The run ends at
// the first picture that fails (the sketches written before stay, nothing is left at that
// picture's name or at any later one's), or, when Stop was called, once the pictures being
// drawn are finished and delivered. No Qt: it touches nothing but files.
class BatchRun {
 public:
  BatchRun(std::vector<std::string> sources, std::string outFolder, BatchCallbacks callbacks,
           BatchPictures pictures = BatchPictures::Discard);

  BatchResult Run();
  // Asks the run to start no further picture and end once those being drawn are delivered. Any
  // thread; safe in a signal handler.
  void Stop() noexcept { stop_.store(true, std::memory_order_relaxed); }
  bool StopRequested() const noexcept { return stop_.load(std::memory_order_relaxed); }

 private:
  struct Started;

  // Asks entry `index`'s settings, claims its name and starts its work on a thread of its own.
  Started Start(std::size_t index);
  void Abandon(Started& started);

  std::vector<std::string> sources_;
  std::string outFolder_;
  BatchCallbacks callbacks_;
  BatchPictures pictures_;
  std::atomic<bool> stop_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace vellumine
