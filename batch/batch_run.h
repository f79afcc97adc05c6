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
  std::size_t count = 0;  // entries in the list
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

  // Leaves out the entries before `first` (converted by an earlier run); indices and numbered
  // names stay those of the whole list. Before Run.
  void StartWith(std::size_t first) {
    first_ = first;
    turns_.StartAt(first);
  }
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
    // The entries before `first` are not drawn by this run: their turns count as taken.
    void StartAt(std::size_t first);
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
  std::size_t first_ = 0;
  std::atomic<bool> stop_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

// What a run shares with the thread that shows its pictures (the batch window's): the settings
// the next pictures are drawn with, and a hand-over that holds the run until each picture handed
// over is shown, so that besides the picture on the screen only the pictures being drawn are in
// memory. The run's callbacks come from HandOverCallbacks; the other members are the receiver's.
class BatchHandOver {
 public:
  explicit BatchHandOver(BatchPictureSettings settings) : settings_(std::move(settings)) {}

  // The settings for the pictures started from now on.
  void SetSettings(BatchPictureSettings settings);
  BatchPictureSettings Settings() const;
  // The picture handed over longest ago is shown (or dropped): the run may go on.
  void Shown();
  // Nothing more will be shown, or not soon: the run no longer waits, now or later (it still
  // delivers).
  void ReceiverGone();
  // True while the run's thread waits in HandOver for pictures to be shown: until then it starts
  // no further picture.
  bool RunWaits() const;

  // On the run's thread: counts the picture as handed over, calls `deliver` (which passes it to
  // the receiver, for instance by posting it to the receiver's thread) and waits until the
  // receiver has called Shown as often as pictures were handed over, or ReceiverGone.
  void HandOver(const BatchPictureDone& done,
                const std::function<void(const BatchPictureDone&)>& deliver);

 private:
  mutable std::mutex mutex_;
  std::condition_variable shown_;
  BatchPictureSettings settings_;  // guarded by mutex_
  int unshown_ = 0;                // guarded by mutex_: handed over, not shown yet
  bool runWaits_ = false;          // guarded by mutex_
  bool receiverGone_ = false;      // guarded by mutex_
};

// A run's callbacks through `handOver`: each picture's settings are the hand-over's at the time
// it starts; each picture done goes to `deliver` and the run waits until it is shown.
BatchCallbacks HandOverCallbacks(std::shared_ptr<BatchHandOver> handOver,
                                 std::function<void(const BatchPictureDone&)> deliver);

}  // namespace vellumine
