#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/raster24.h"
#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"
#include "job/convert_job.h"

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
  // Pictures read although incomplete (the photograph, the texture).
  std::vector<PictureWarning> warnings;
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

// What a run does at a picture that fails: end there, or name it and go on with the next.
enum class BatchOnFailure { Stop, KeepGoing };

struct BatchResult {
  BatchOutcome outcome = BatchOutcome::Finished;
  std::size_t written = 0;              // sketches written by this run
  std::string lastOutput;               // the last path written, empty when none
  std::optional<BatchFailure> failure;  // set when the outcome is Failed
  std::vector<BatchFailure> failures;   // every picture that failed, in list order
};

struct BatchCallbacks {
  // Required: the settings for entry `index`, asked once per picture when its drawing starts
  // (in list order, on the run's thread). The picture after one that fails may have been asked
  // for and started already; its sketch is then taken away again.
  std::function<BatchPictureSettings(std::size_t index)> settingsFor;
  // Optional: called after each sketch is written, in list order, on the run's thread; the next
  // picture but one is started when it returns.
  std::function<void(const BatchPictureDone&)> pictureDone;
  // Optional, for a run that keeps going: called for each picture that fails, in list order
  // with pictureDone, on the run's thread.
  std::function<void(const BatchFailure&)> pictureFailed;
};

enum class BatchPictures { Discard, Keep };

// True when `path` names an existing folder (following symbolic links); false for "".
bool IsExistingFolder(const std::string& path);

// The names a run of `sources` into `outFolder` would write now, in list order: each entry's
// BatchOutputPath, the names of the entries before it counting as taken. Writes nothing.
std::vector<std::string> PlanBatchOutputs(const std::vector<std::string>& sources,
                                          const std::string& outFolder);

// A batch conversion of a list of pictures into an out folder, run from the calling thread (the
// worker's). Each entry is opened, converted and written under the name that BatchOutputPath
// gives when its sketch is finished: the finished file is linked in under that name only if
// nothing has it, else under the next, so no existing file is ever replaced (even one made by
// another program during the run) and no name is held by an empty file while a picture is drawn.
// Two pictures are drawn side by side, each on a thread of its own (decoding and encoding a large
// JPEG cannot be split, so this is what keeps both cores busy); settings are asked, names taken
// and results delivered in list order. With BatchOnFailure::Stop the run ends at the first
// picture that fails (the sketches written before stay, nothing is left at that picture's name or
// at any later one's); with KeepGoing it names the picture and goes on. When Stop was called it
// ends once the pictures being drawn are finished and delivered. No Qt: it touches nothing but
// files.
class BatchRun {
 public:
  BatchRun(std::vector<std::string> sources, std::string outFolder, BatchCallbacks callbacks,
           BatchPictures pictures = BatchPictures::Discard,
           BatchOnFailure onFailure = BatchOnFailure::Stop);

  BatchResult Run();
  // Asks the run to start no further picture and end once those being drawn are delivered. Any
  // thread; safe in a signal handler.
  void Stop() noexcept { stop_.store(true, std::memory_order_relaxed); }
  bool StopRequested() const noexcept { return stop_.load(std::memory_order_relaxed); }

 private:
  struct Started;

  // Lets the pictures take their names in list order: picture i waits until every picture
  // before it has taken its name or failed.
  class PlacementTurns {
   public:
    void WaitFor(std::size_t index);
    void Done(std::size_t index);

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
  };

  // Asks entry `index`'s settings and starts its work on a thread of its own.
  Started Start(std::size_t index);
  void Abandon(Started& started);

  std::vector<std::string> sources_;
  std::string outFolder_;
  BatchCallbacks callbacks_;
  BatchPictures pictures_;
  BatchOnFailure onFailure_;
  PlacementTurns turns_;
  std::atomic<bool> stop_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace vellumine
