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

#include "engine/raster24.h"

namespace vellumine {

// A rectangle of frame pixels: columns left .. right - 1, rows top .. bottom - 1.
struct FrameBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The recorded frames of an animation, kept so that memory grows with what changed between
// frames rather than with the picture: the first frame, and any frame whose size differs from
// the one before, is kept whole; every other frame as the rectangle that differs from the frame
// before it (XOR of the two, compressed). The last frame is also held uncompressed. Every frame
// reconstructs exactly as it was appended, whatever is removed around it.
//
// Appending only finds and copies what changed; a worker thread of the store compresses the
// copies, one at a time in order, so that a capture does not hold up its caller. The copies
// waiting for it are bounded (kPendingLimit by default): past that, Append waits for room.
// Everything that reads frames (Frame, ForEachFrame, Remove) first waits for the waiting copies to
// be packed. A store is used from one thread at a time (ForEachFrame may run on another thread
// while the owner's thread leaves the store alone); its worker needs no care from the caller.
class FrameStore {
 public:
  // Bytes of uncompressed copies that may wait for the worker before Append waits for room
  // (one copy larger than this is always taken when nothing waits).
  static constexpr std::size_t kPendingLimit = std::size_t(64) << 20;
  // The largest freed block kept for the next copy.
  static constexpr std::size_t kSpareLimit = std::size_t(32) << 20;

  // `pendingLimit`: the bytes of copies that may wait for the worker (kPendingLimit).
  explicit FrameStore(std::size_t pendingLimit = kPendingLimit) : pendingLimit_(pendingLimit) {}
  ~FrameStore();  // abandons the copies still waiting
  FrameStore(const FrameStore&) = delete;
  FrameStore& operator=(const FrameStore&) = delete;

  // Appends a copy of `frame` (any size, the empty raster included).
  void Append(const Raster24& frame);
  // The same, for a frame that the caller knows to equal Last() outside `changed` (clipped to
  // the frame): only that rectangle is compared and copied. A frame of another size than Last(),
  // or the first, is kept whole. A wrong promise records wrong frames.
  void Append(const Raster24& frame, const FrameBox& changed);
  // Removes frame `index` (0 .. Count() - 1; others are refused with std::out_of_range). The
  // frame after it is re-based on the frame before it, so every other frame stays as it was.
  void Remove(int index);
  void Clear();

  int Count() const { return int(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  // Frame `index`, rebuilt (std::out_of_range outside 0 .. Count() - 1).
  Raster24 Frame(int index) const;
  // The last frame, without rebuilding; the empty raster when there is none.
  const Raster24& Last() const { return last_; }
  int Width(int index) const { return At(index).width; }
  int Height(int index) const { return At(index).height; }
  // Calls visit(index, frame) for every frame in order, rebuilding each from the one before:
  // cheaper than Frame(i) for each i. `frame` is valid only during the call.
  void ForEachFrame(const std::function<void(int, const Raster24&)>& visit) const;

  // Bytes held for the frames: the packed differences and keyframes, the copies waiting to be
  // packed, and the last frame.
  std::size_t MemoryBytes() const;
  // Waits until the worker has packed every copy appended so far.
  void WaitUntilPacked() const;

 private:
  // Bytes not yet compressed: the first `size` of a block of `capacity`.
  struct PlainBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0, capacity = 0;
  };
  // A frame as stored. A keyframe holds all its pixels; a difference the XOR with the frame
  // before over the rectangle (left, top, boxWidth, boxHeight), rows packed one after another,
  // empty when none changed. The bytes are `plain` until the worker has compressed them into
  // `packed`; they stay plain if compressing fails.
  struct Entry {
    int width = 0, height = 0;
    bool key = false;
    int left = 0, top = 0, boxWidth = 0, boxHeight = 0;
    std::vector<std::uint8_t> packed;
    PlainBytes plain;
  };

  const Entry& At(int index) const;
  std::unique_ptr<Entry> MakeKey(const Raster24& frame);
  // The difference of two frames of one size that are equal outside `within`. With `advance`
  // (`before` itself), its rows are made equal to `after` on the way, while they are in cache.
  std::unique_ptr<Entry> MakeDifference(const Raster24& before, const Raster24& after,
                                        const FrameBox& within, Raster24* advance = nullptr);
  static Raster24 Unpack(const Entry& key);
  // XORs a difference into `frame`: turns the frame before into this one, and back.
  static void ApplyDifference(const Entry& difference, Raster24& frame);

  // Waits until the copies waiting for the worker leave room for `bytes` more, then returns a
  // block for them: the block the worker last freed when it is large enough (its pages are
  // already mapped, which saves the caller most of the copy's time), else a new one.
  PlainBytes TakeRoom(std::size_t bytes);
  // Hands a plain entry to the worker (starting it the first time).
  void QueuePacking(Entry& entry);
  // Drops the copies waiting for the worker and stops the one it is packing, if any; the
  // entries concerned stay plain.
  void CancelPacking();
  void PackInOrder();  // the worker's loop

  // Entries are kept by pointer: the worker holds the one it packs while more are appended.
  std::vector<std::unique_ptr<Entry>> entries_;
  Raster24 last_;
  const std::size_t pendingLimit_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Entry*> queue_;      // waiting for the worker, in order
  std::size_t pendingBytes_ = 0;  // plain bytes queued or being packed
  PlainBytes spare_;              // a freed block kept for the next copy
  bool busy_ = false;             // the worker is packing an entry taken from the queue
  bool stop_ = false;
  std::atomic<bool> cancel_{false};  // the entry being packed is no longer wanted
  std::thread worker_;
};

}  // namespace vellumine
