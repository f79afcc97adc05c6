#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
class FrameStore {
 public:
  FrameStore() = default;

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

  // Bytes held for the frames: the packed differences and keyframes plus the last frame.
  std::size_t MemoryBytes() const;

 private:
  // A frame as stored. A keyframe packs all its pixels; a difference packs the XOR with the
  // frame before over the rectangle (left, top, boxWidth, boxHeight), empty when none changed.
  struct Entry {
    int width = 0, height = 0;
    bool key = false;
    int left = 0, top = 0, boxWidth = 0, boxHeight = 0;
    std::vector<std::uint8_t> packed;
  };

  const Entry& At(int index) const;
  static Entry MakeKey(const Raster24& frame);
  // The difference of two frames of one size that are equal outside `within`.
  static Entry MakeDifference(const Raster24& before, const Raster24& after,
                              const FrameBox& within);
  static Raster24 Unpack(const Entry& key);
  // XORs a difference into `frame`: turns the frame before into this one, and back.
  static void ApplyDifference(const Entry& difference, Raster24& frame);

  std::vector<Entry> entries_;
  Raster24 last_;
};

}  // namespace vellumine
