#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/pixel_rect.h"
#include "engine/raster24.h"

namespace vellumine {

// One recorded frame as stored: a table of compressed 64 x 64 tiles, each shared with the
// frames before it while it is unchanged (defined in frame_store.cpp; never changed once made).
struct FrameRecord;

// The recorded frames as they were at one moment. Copies share the frames; nothing changes them,
// so a snapshot may be read from any thread while the store it came from takes captures,
// deletions and clears.
class FrameSnapshot {
 public:
  int Count() const { return int(frames_.size()); }
  bool Empty() const { return frames_.empty(); }
  // The size of frame `index` (std::out_of_range outside 0 .. Count() - 1).
  int Width(int index) const;
  int Height(int index) const;
  // Frame `index`, rebuilt from its tiles: the cost is that of one frame, wherever it lies.
  // std::out_of_range outside 0 .. Count() - 1; std::runtime_error for a frame that was lost
  // because its capture could not be packed (out of memory).
  Raster24 Frame(int index) const;
  // The same, rebuilt into `frame`, whose memory is used again when it has the frame's size (as
  // for pictures rebuilt one after another): fresh memory costs more to fill than the rebuild.
  // After an error `frame` holds undefined pixels.
  void Frame(int index, Raster24& frame) const;
  // Calls visit(index, frame) for every frame in order, each rebuilt from the one before by
  // its changed tiles only. `frame` is valid only during the call. Errors as for Frame.
  void ForEachFrame(const std::function<void(int, const Raster24&)>& visit) const;

 private:
  friend class FrameStore;
  const FrameRecord& At(int index) const;

  std::vector<std::shared_ptr<const FrameRecord>> frames_;
};

// The recorded frames of an animation, kept so that memory grows with what changed rather than
// with the picture: a frame shares every tile that did not change with the frame before, and a
// tile changed in a small part keeps only that part over its previous version. Every frame
// rebuilds exactly as it was appended, whatever is removed around it.
//
// A capture only copies the pixels it is told changed; a worker thread of the store compares
// them with the frame before, finds the tiles that really changed and compresses them, one
// capture at a time in order (a large one on two threads), so that the caller is not held up. The
// copies waiting for it are bounded (kPendingLimit by default): past that, Append waits for room.
// Everything that reads frames waits for the waiting copies to be packed. A store is used from one
// thread; a Snapshot taken there may be read from any other.
class FrameStore {
 public:
  // Bytes of copies that may wait for the worker before Append waits for room (one copy larger
  // than this is always taken when nothing waits).
  static constexpr std::size_t kPendingLimit = std::size_t(64) << 20;
  // The largest freed copy block kept for the next captures (which keep at most the pending
  // limit's bytes of them): a larger one is cut down to this, keeping its pages in place.
  static constexpr std::size_t kSpareLimit = std::size_t(32) << 20;

  // `pendingLimit`: the bytes of copies that may wait for the worker (kPendingLimit).
  explicit FrameStore(std::size_t pendingLimit = kPendingLimit) : pendingLimit_(pendingLimit) {}
  ~FrameStore();  // abandons the copies still waiting
  FrameStore(const FrameStore&) = delete;
  FrameStore& operator=(const FrameStore&) = delete;

  // Appends a copy of `frame` (any size, the empty raster included).
  void Append(const Raster24& frame);
  // The same, for a frame that the caller knows to equal the last frame appended (and not
  // removed) outside `changed`, clipped to the frame: only that rectangle is copied. A frame of
  // another size than the last, or the first, is copied whole. A wrong promise records wrong
  // frames.
  void Append(const Raster24& frame, const PixelRect& changed);
  // Removes frame `index` (0 .. Count() - 1; others are refused with std::out_of_range); every
  // other frame stays as it was.
  void Remove(int index);
  void Clear();

  int Count() const { return int(sizes_.size()); }
  bool Empty() const { return sizes_.empty(); }
  int Width(int index) const { return SizeAt(index).width; }
  int Height(int index) const { return SizeAt(index).height; }
  // Frame `index`, rebuilt (errors as FrameSnapshot::Frame).
  Raster24 Frame(int index) const;
  void Frame(int index, Raster24& frame) const;  // into `frame`, as FrameSnapshot::Frame
  // Whether there is a last frame and it is width x height (a capture of another size is copied
  // whole, whatever it is told changed).
  bool LastHasSize(int width, int height) const;
  // The last frame, rebuilt; the empty raster when there is none.
  Raster24 Last() const { return Empty() ? Raster24() : Frame(Count() - 1); }
  // Calls visit(index, frame) for every frame in order, as FrameSnapshot::ForEachFrame.
  void ForEachFrame(const std::function<void(int, const Raster24&)>& visit) const;
  // The frames as they are now, once the waiting copies are packed; costs a pointer per frame.
  FrameSnapshot Snapshot() const;

  // Bytes held for the frames: the compressed tiles and their tables, and the copies waiting to
  // be packed (not the blocks kept for the next copies: freed ones, at most the pending limit, and
  // the one Prepare made ready).
  std::size_t MemoryBytes() const;
  // Waits until the worker has packed every copy appended so far.
  void WaitUntilPacked() const;
  // Has the worker make memory ready, in the background, for copying a width x height frame, so
  // that the next capture copies into pages already in place: the first touch of fresh memory
  // costs more than the copy itself. The block is held, uncounted by MemoryBytes, until a capture
  // takes it; nothing is done when a kept block is already large enough.
  void Prepare(int width, int height);

 private:
  struct Size {
    int width = 0, height = 0;
  };
  // A block of copied pixels: the first `size` bytes of `capacity`. Large blocks are mapped on
  // their own, backed by huge pages where the system offers them.
  struct PlainBytes {
    std::uint8_t* data = nullptr;
    std::size_t size = 0, capacity = 0;
    PlainBytes() = default;
    explicit PlainBytes(std::size_t bytes);
    PlainBytes(PlainBytes&&) noexcept;
    PlainBytes& operator=(PlainBytes&&) noexcept;
    ~PlainBytes();
  };
  // A frame waiting for the worker: its size, and the pixels of `box` (rows one after another).
  // With `whole`, the box is the whole frame and nothing comes from the frame before.
  struct Capture {
    int width = 0, height = 0;
    PixelRect box;
    bool whole = true;
    PlainBytes pixels;
  };

  const Size& SizeAt(int index) const;
  // Waits until the copies waiting for the worker leave room for `bytes` more, then returns a
  // block for them: the smallest block freed by the worker that is large enough (its pages are
  // already mapped), else a new one.
  PlainBytes TakeRoom(std::size_t bytes);
  void Queue(Capture capture);
  void WakeWorker();  // after the queue or the block wanted changed; starts the worker if need be
  // Drops the copies waiting for the worker and stops the one it is packing, if any.
  void CancelPacking();
  void PackInOrder();  // the worker's loop
  // On the worker, with `lock` held on entry and return: makes the block Prepare asked for.
  void MakeBlockReady(std::unique_lock<std::mutex>& lock);

  std::vector<Size> sizes_;  // of every frame, the waiting ones included; the owner's thread only
  const std::size_t pendingLimit_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::shared_ptr<const FrameRecord>> frames_;  // packed so far, in order
  std::deque<Capture> queue_;                               // waiting for the worker, in order
  std::size_t pendingBytes_ = 0;                            // copied bytes queued or being packed
  std::vector<PlainBytes> spares_;                          // freed blocks kept for the next copies
  std::size_t spareBytes_ = 0;                              // their capacity
  std::size_t wantedBlock_ = 0;  // bytes of a block that Prepare asked for, not yet made
  bool busy_ = false;            // the worker is packing a capture taken from the queue
  bool stop_ = false;
  std::atomic<bool> cancel_{false};  // the capture being packed is no longer wanted
  // A frame was lost: the next capture is copied whole, since the last frame it would build on
  // is gone.
  std::atomic<bool> lost_{false};
  std::thread worker_;
};

}  // namespace vellumine
