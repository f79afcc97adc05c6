#include "freehand/frame_store.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vellumine {
namespace {

// zstd's default level: on the differences of large brush strokes it packs about a quarter
// tighter than level 1 at about the same speed (bench/frame_store_memory).
constexpr int kCompressionLevel = 3;

// Packs `size` bytes, streaming through a small buffer: a whole-frame output bound (as large
// as the frame) would stay allocated between captures. Returns false, leaving `packed` empty,
// as soon as `cancel` is set.
bool Compress(const std::uint8_t* data, std::size_t size, const std::atomic<bool>& cancel,
              std::vector<std::uint8_t>& packed) {
  static thread_local const std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> context(
      ZSTD_createCCtx(), ZSTD_freeCCtx);
  if (!context) throw std::bad_alloc();
  ZSTD_CCtx* cctx = context.get();
  ZSTD_CCtx_reset(cctx, ZSTD_reset_session_only);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kCompressionLevel);
  ZSTD_CCtx_setPledgedSrcSize(cctx, size);
  packed.clear();
  std::uint8_t chunk[1 << 16];
  ZSTD_inBuffer in{data, size, 0};
  for (std::size_t remaining = 1; remaining != 0;) {
    if (cancel.load(std::memory_order_relaxed)) {
      packed = {};
      return false;
    }
    ZSTD_outBuffer out{chunk, sizeof chunk, 0};
    remaining = ZSTD_compressStream2(cctx, &out, &in, ZSTD_e_end);
    if (ZSTD_isError(remaining)) throw std::runtime_error(ZSTD_getErrorName(remaining));
    packed.insert(packed.end(), chunk, chunk + out.pos);
  }
  packed.shrink_to_fit();
  return true;
}

void Decompress(const std::vector<std::uint8_t>& packed, std::uint8_t* data, std::size_t size) {
  const std::size_t read = ZSTD_decompress(data, size, packed.data(), packed.size());
  if (ZSTD_isError(read) || read != size)
    throw std::runtime_error("a recorded frame could not be unpacked");
}

// A buffer of `size` bytes for a difference being unpacked, kept between calls.
std::uint8_t* ChangeBuffer(std::size_t size) {
  static thread_local std::vector<std::uint8_t> buffer;
  if (buffer.size() < size) buffer.resize(size);
  return buffer.data();
}

// Offset of the first byte in [0, size) where a and b differ, or size.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (i < size && a[i] == b[i]) ++i;
  return i;
}

// One past the offset of the last byte in [from, size) where a and b differ, or from.
std::size_t LastDifferenceEnd(const std::uint8_t* a, const std::uint8_t* b, std::size_t from,
                              std::size_t size) {
  std::size_t end = size;
  for (; end >= from + 8; end -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + end - 8, 8);
    std::memcpy(&y, b + end - 8, 8);
    if (x != y) break;
  }
  while (end > from && a[end - 1] == b[end - 1]) --end;
  return end;
}

}  // namespace

FrameStore::~FrameStore() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
    cancel_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

const FrameStore::Entry& FrameStore::At(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("no recorded frame of that number");
  return *entries_[std::size_t(index)];
}

std::unique_ptr<FrameStore::Entry> FrameStore::MakeKey(const Raster24& frame) {
  auto entry = std::make_unique<Entry>();
  entry->width = frame.Width();
  entry->height = frame.Height();
  entry->key = true;
  if (!frame.Empty()) {
    entry->plain = TakeRoom(frame.ByteCount());
    std::memcpy(entry->plain.data.get(), frame.Data(), frame.ByteCount());
  }
  return entry;
}

std::unique_ptr<FrameStore::Entry> FrameStore::MakeDifference(const Raster24& before,
                                                              const Raster24& after,
                                                              const FrameBox& within,
                                                              Raster24* advance) {
  auto entry = std::make_unique<Entry>();
  entry->width = after.Width();
  entry->height = after.Height();
  const std::size_t lo = std::size_t(within.left) * Raster24::kBytesPerPixel;
  const std::size_t hi = std::size_t(within.right) * Raster24::kBytesPerPixel;
  // The bounding box of the differing pixels, in bytes [leftByte, rightByte) of rows top..bottom.
  int top = -1, bottom = -1;
  std::size_t leftByte = hi, rightByte = lo;
  for (int y = within.top; y < within.bottom; ++y) {
    const std::uint8_t* a = before.Row(y);
    const std::uint8_t* b = after.Row(y);
    // Only the parts of the row outside the box found so far can widen it.
    bool differs = false;
    const std::size_t first = lo + FirstDifference(a + lo, b + lo, leftByte - lo);
    if (first < leftByte) leftByte = first, differs = true;
    const std::size_t from = std::max(rightByte, leftByte);
    const std::size_t end = LastDifferenceEnd(a, b, from, hi);
    if (end > from) rightByte = end, differs = true;
    if (!differs && rightByte > leftByte)
      differs = std::memcmp(a + leftByte, b + leftByte, rightByte - leftByte) != 0;
    if (differs) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  if (top < 0) return entry;
  const int left = int(leftByte / Raster24::kBytesPerPixel);
  const int right = int((rightByte + Raster24::kBytesPerPixel - 1) / Raster24::kBytesPerPixel);
  entry->left = left;
  entry->top = top;
  entry->boxWidth = right - left;
  entry->boxHeight = bottom - top + 1;
  const std::size_t boxStride = std::size_t(entry->boxWidth) * Raster24::kBytesPerPixel;
  entry->plain = TakeRoom(boxStride * std::size_t(entry->boxHeight));
  for (int y = 0; y < entry->boxHeight; ++y) {
    const std::uint8_t* a = before.Row(top + y) + std::size_t(left) * Raster24::kBytesPerPixel;
    const std::uint8_t* b = after.Row(top + y) + std::size_t(left) * Raster24::kBytesPerPixel;
    std::uint8_t* out = entry->plain.data.get() + std::size_t(y) * boxStride;
    for (std::size_t i = 0; i < boxStride; ++i) out[i] = a[i] ^ b[i];
    if (advance != nullptr)
      std::memcpy(advance->Row(top + y) + std::size_t(left) * Raster24::kBytesPerPixel, b,
                  boxStride);
  }
  return entry;
}

Raster24 FrameStore::Unpack(const Entry& key) {
  Raster24 frame = Raster24::WithUndefinedPixels(key.width, key.height);
  if (frame.Empty()) return frame;
  if (key.plain.size != 0)
    std::memcpy(frame.Data(), key.plain.data.get(), frame.ByteCount());
  else
    Decompress(key.packed, frame.Data(), frame.ByteCount());
  return frame;
}

void FrameStore::ApplyDifference(const Entry& difference, Raster24& frame) {
  if (difference.boxWidth == 0) return;
  const std::size_t boxStride = std::size_t(difference.boxWidth) * Raster24::kBytesPerPixel;
  const std::size_t changeBytes = boxStride * std::size_t(difference.boxHeight);
  const std::uint8_t* change = difference.plain.data.get();
  if (difference.plain.size == 0) {
    std::uint8_t* buffer = ChangeBuffer(changeBytes);
    Decompress(difference.packed, buffer, changeBytes);
    change = buffer;
  }
  for (int y = 0; y < difference.boxHeight; ++y) {
    std::uint8_t* row =
        frame.Row(difference.top + y) + std::size_t(difference.left) * Raster24::kBytesPerPixel;
    const std::uint8_t* in = change + std::size_t(y) * boxStride;
    for (std::size_t i = 0; i < boxStride; ++i) row[i] ^= in[i];
  }
}

FrameStore::PlainBytes FrameStore::TakeRoom(std::size_t bytes) {
  PlainBytes block;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [&] { return pendingBytes_ == 0 || pendingBytes_ + bytes <= pendingLimit_; });
    if (spare_.capacity >= bytes) block = std::move(spare_);
    spare_ = {};
  }
  if (block.capacity < bytes) {
    block = {};  // freed before the new one is taken
    block.data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    block.capacity = bytes;
  }
  block.size = bytes;
  return block;
}

void FrameStore::QueuePacking(Entry& entry) {
  if (entry.plain.size == 0) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&entry);
    pendingBytes_ += entry.plain.size;
  }
  changed_.notify_all();
  if (!worker_.joinable()) worker_ = std::thread([this] { PackInOrder(); });
}

void FrameStore::PackInOrder() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    Entry* entry = queue_.front();
    queue_.pop_front();
    busy_ = true;
    cancel_ = false;
    lock.unlock();
    // The owner leaves a queued entry alone until it is packed or cancelled.
    std::vector<std::uint8_t> packed;
    bool done = false;
    try {
      done = Compress(entry->plain.data.get(), entry->plain.size, cancel_, packed);
    } catch (const std::exception&) {
      // Out of memory or a compressor failure: the entry keeps its plain copy.
    }
    lock.lock();
    pendingBytes_ -= entry->plain.size;
    PlainBytes freed;
    if (done) {
      entry->packed = std::move(packed);
      freed = std::move(entry->plain);
      entry->plain = {};
      if (freed.capacity <= kSpareLimit && freed.capacity > spare_.capacity)
        std::swap(freed, spare_);
    }
    busy_ = false;
    changed_.notify_all();
    lock.unlock();
    freed = {};
    lock.lock();
  }
}

void FrameStore::WaitUntilPacked() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void FrameStore::CancelPacking() {
  std::unique_lock lock(mutex_);
  for (const Entry* entry : queue_) pendingBytes_ -= entry->plain.size;
  queue_.clear();
  cancel_ = true;
  changed_.wait(lock, [this] { return !busy_; });
}

void FrameStore::Append(const Raster24& frame) {
  Append(frame, FrameBox{0, 0, frame.Width(), frame.Height()});
}

void FrameStore::Append(const Raster24& frame, const FrameBox& changed) {
  const bool sameSize =
      !entries_.empty() && frame.Width() == last_.Width() && frame.Height() == last_.Height();
  if (sameSize) {
    const FrameBox within{
        std::clamp(changed.left, 0, frame.Width()), std::clamp(changed.top, 0, frame.Height()),
        std::clamp(changed.right, 0, frame.Width()), std::clamp(changed.bottom, 0, frame.Height())};
    // An empty box gives an empty difference.
    const FrameBox box =
        within.right > within.left && within.bottom > within.top ? within : FrameBox{0, 0, 0, 0};
    // Only the differing box is copied over the last frame: the rest is equal already. Room is
    // made first, so that the last frame never moves on without its entry.
    entries_.reserve(entries_.size() + 1);
    entries_.push_back(MakeDifference(last_, frame, box, &last_));
    QueuePacking(*entries_.back());
    return;
  }
  entries_.push_back(MakeKey(frame));
  try {
    last_ = frame;
  } catch (...) {
    entries_.pop_back();
    throw;
  }
  QueuePacking(*entries_.back());
}

Raster24 FrameStore::Frame(int index) const {
  At(index);
  WaitUntilPacked();
  const int last = Count() - 1;
  const auto at = [this](int i) -> const Entry& { return *entries_[std::size_t(i)]; };
  int key = index;
  while (!at(key).key) --key;
  bool keyAfter = false;
  std::size_t forward = 2 * last_.ByteCount(), backward = last_.ByteCount();
  for (int i = key + 1; i <= index; ++i) forward += at(i).packed.size() + at(i).plain.size;
  for (int i = index + 1; i <= last; ++i) {
    keyAfter = keyAfter || at(i).key;
    backward += at(i).packed.size() + at(i).plain.size;
  }
  if (!keyAfter && backward < forward) {
    // XOR differences undo themselves: walk back from the last frame.
    Raster24 frame = last_;
    for (int i = last; i > index; --i) ApplyDifference(at(i), frame);
    return frame;
  }
  Raster24 frame = Unpack(at(key));
  for (int i = key + 1; i <= index; ++i) ApplyDifference(at(i), frame);
  return frame;
}

void FrameStore::ForEachFrame(const std::function<void(int, const Raster24&)>& visit) const {
  WaitUntilPacked();
  Raster24 frame;
  for (int i = 0; i < Count(); ++i) {
    const Entry& entry = *entries_[std::size_t(i)];
    if (entry.key)
      frame = Unpack(entry);
    else
      ApplyDifference(entry, frame);
    visit(i, frame);
  }
}

void FrameStore::Remove(int index) {
  At(index);
  WaitUntilPacked();
  const int last = Count() - 1;
  const auto at = [this](int i) -> Entry& { return *entries_[std::size_t(i)]; };
  if (index < last && !at(index + 1).key) {
    // The next frame becomes a keyframe, or a difference from the frame before the removed one.
    std::unique_ptr<Entry> rebased;
    if (at(index).key) {
      Raster24 next = Unpack(at(index));
      ApplyDifference(at(index + 1), next);
      rebased = MakeKey(next);
    } else {
      const Raster24 before = Frame(index - 1);
      Raster24 next = before;
      ApplyDifference(at(index), next);
      ApplyDifference(at(index + 1), next);
      rebased = MakeDifference(before, next, {0, 0, next.Width(), next.Height()});
    }
    entries_[std::size_t(index + 1)] = std::move(rebased);
    QueuePacking(at(index + 1));
  }
  if (index == last) {
    if (index == 0) {
      last_ = Raster24();
    } else if (!at(index).key) {
      ApplyDifference(at(index), last_);
    } else {
      last_ = Frame(index - 1);
    }
  }
  entries_.erase(entries_.begin() + index);
}

void FrameStore::Clear() {
  CancelPacking();
  entries_.clear();
  last_ = Raster24();
  std::lock_guard lock(mutex_);
  spare_ = {};
}

std::size_t FrameStore::MemoryBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t bytes = last_.ByteCount() + spare_.capacity;
  for (const auto& entry : entries_)
    bytes += entry->packed.capacity() + entry->plain.capacity + sizeof(Entry);
  return bytes;
}

}  // namespace vellumine
