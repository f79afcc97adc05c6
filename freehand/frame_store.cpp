#include "freehand/frame_store.h"

#include <sys/resource.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace vellumine {

namespace {

// Frames are cut into tiles of kTileSide x kTileSide pixels (smaller at the right and bottom
// edges). A tile that did not change is shared with the frame before; a changed one is stored
// whole, or, when only a small part of it changed, as that part (a patch) over its previous
// version. A patch is at most half a tile, and the patches under a tile add up to at most one
// tile and kMaxPatchDepth layers, so that rebuilding any tile costs at most about twice
// unpacking it whole.
constexpr int kTileSide = 64;
constexpr int kMaxPatchDepth = 8;
// zstd's default level: on large brush strokes it packed about a quarter tighter than level 1 at
// about the same speed (bench/frame_store_memory).
constexpr int kCompressionLevel = 3;
constexpr std::size_t kPixel = Raster24::kBytesPerPixel;
// Frames, and changes, of at least this many pixels are rebuilt, and packed, in two bands at once.
constexpr std::int64_t kTwoBandPixels = std::int64_t(1) << 20;
// The worker's niceness: above the user interface's 0, so that the kernel lets the caller run
// on when a capture wakes the worker.
constexpr int kWorkerNiceness = 5;

}  // namespace

// One version of a tile's pixels. A null tile pointer stands for a white tile.
struct Tile {
  // `packed` holds the whole tile when `whole`; else the rectangle (left, top, width, height)
  // of the tile, laid over `base` (null: white).
  bool whole = true;
  int left = 0, top = 0, width = 0, height = 0;
  std::shared_ptr<const Tile> base;
  int depth = 0;        // patches in this version, this one included
  int patchPixels = 0;  // pixels of those patches
  std::vector<std::uint8_t> packed;
};
using TilePointer = std::shared_ptr<const Tile>;

struct FrameRecord {
  int width = 0, height = 0;
  int across = 0, down = 0;  // tiles
  bool lost = false;         // its capture could not be packed
  // Each row of tiles, shared with the frame before while none of its tiles changed; null for
  // a row of white tiles.
  std::vector<std::shared_ptr<const std::vector<TilePointer>>> rows;

  FrameRecord(int frameWidth, int frameHeight)
      : width(frameWidth),
        height(frameHeight),
        across(frameHeight > 0 ? (frameWidth + kTileSide - 1) / kTileSide : 0),
        down(frameWidth > 0 ? (frameHeight + kTileSide - 1) / kTileSide : 0),
        rows(std::size_t(down)) {}
  const Tile* TileAt(int column, int row) const {
    const auto& tiles = rows[std::size_t(row)];
    return tiles ? (*tiles)[std::size_t(column)].get() : nullptr;
  }
  // Tile (column, row) in frame pixels.
  PixelRect TileBox(int column, int row) const {
    return {column * kTileSide, row * kTileSide, std::min(width, (column + 1) * kTileSide),
            std::min(height, (row + 1) * kTileSide)};
  }
};

namespace {

std::vector<std::uint8_t> Pack(const std::uint8_t* data, std::size_t size) {
  static thread_local const std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> context(
      ZSTD_createCCtx(), ZSTD_freeCCtx);
  static thread_local std::vector<std::uint8_t> out;
  if (!context) throw std::bad_alloc();
  out.resize(ZSTD_compressBound(size));
  const std::size_t packed =
      ZSTD_compressCCtx(context.get(), out.data(), out.size(), data, size, kCompressionLevel);
  if (ZSTD_isError(packed)) throw std::runtime_error(ZSTD_getErrorName(packed));
  return {out.begin(), out.begin() + std::ptrdiff_t(packed)};
}

void Unpack(const std::vector<std::uint8_t>& packed, std::uint8_t* data, std::size_t size) {
  static thread_local const std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> context(
      ZSTD_createDCtx(), ZSTD_freeDCtx);
  if (!context) throw std::bad_alloc();
  const std::size_t read =
      ZSTD_decompressDCtx(context.get(), data, size, packed.data(), packed.size());
  if (ZSTD_isError(read) || read != size)
    throw std::runtime_error("a recorded frame could not be unpacked");
}

// Runs work(from, to) over 0 .. count - 1: with `split`, in two bands at once, the upper one on
// a thread of its own; else in one. What either band throws reaches the caller.
void InTwoBands(int count, bool split, const std::function<void(int, int)>& work) {
  if (!split || count < 2) {
    work(0, count);
    return;
  }
  const int half = count / 2;
  std::exception_ptr failure;
  std::thread upper([&] {
    try {
      work(0, half);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    work(half, count);
  } catch (...) {
    upper.join();
    throw;
  }
  upper.join();
  if (failure) std::rethrow_exception(failure);
}

// Writes the pixels of `tile` (width x height) to `out`, rows `stride` bytes apart.
void RebuildTile(const Tile* tile, std::uint8_t* out, std::size_t stride, int width, int height) {
  const std::size_t rowBytes = std::size_t(width) * kPixel;
  if (tile == nullptr) {
    for (int y = 0; y < height; ++y) std::memset(out + std::size_t(y) * stride, 255, rowBytes);
    return;
  }
  if (!tile->whole) RebuildTile(tile->base.get(), out, stride, width, height);
  const std::size_t partRow = std::size_t(tile->width) * kPixel;
  static thread_local std::uint8_t part[kTileSide * kTileSide * kPixel];
  Unpack(tile->packed, part, partRow * std::size_t(tile->height));
  for (int y = 0; y < tile->height; ++y)
    std::memcpy(out + std::size_t(tile->top + y) * stride + std::size_t(tile->left) * kPixel,
                part + std::size_t(y) * partRow, partRow);
}

void RebuildTileInto(const FrameRecord& record, int column, int row, Raster24& frame) {
  const PixelRect box = record.TileBox(column, row);
  RebuildTile(record.TileAt(column, row), frame.Row(box.top) + std::size_t(box.left) * kPixel,
              frame.Stride(), box.right - box.left, box.bottom - box.top);
}

void ThrowIfLost(const FrameRecord& record) {
  if (record.lost)
    throw std::runtime_error("a recorded frame was lost: there was not enough memory to keep it");
}

// The rectangle of a width x height tile (rows packed) where `before` and `after` differ; empty
// (right == left) when they are equal.
PixelRect Difference(const std::uint8_t* before, const std::uint8_t* after, int width, int height) {
  const std::size_t rowBytes = std::size_t(width) * kPixel;
  PixelRect box{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* a = before + std::size_t(y) * rowBytes;
    const std::uint8_t* b = after + std::size_t(y) * rowBytes;
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    std::size_t first = 0, end = rowBytes;
    while (a[first] == b[first]) ++first;
    while (a[end - 1] == b[end - 1]) --end;
    box.left = std::min(box.left, int(first / kPixel));
    box.right = std::max(box.right, int((end + kPixel - 1) / kPixel));
    box.top = std::min(box.top, y);
    box.bottom = y + 1;
  }
  return box.right > box.left ? box : PixelRect{};
}

// The offset of the first byte in [from, to) that is not 255, or `to`.
std::size_t FirstNotWhite(const std::uint8_t* bytes, std::size_t from, std::size_t to) {
  for (; from + 8 <= to; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + from, 8);
    if (word != ~std::uint64_t(0)) break;
  }
  while (from < to && bytes[from] == 255) ++from;
  return from;
}

// One past the offset of the last byte in [from, to) that is not 255, or `from`.
std::size_t LastNotWhiteEnd(const std::uint8_t* bytes, std::size_t from, std::size_t to) {
  for (; to >= from + 8; to -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + to - 8, 8);
    if (word != ~std::uint64_t(0)) break;
  }
  while (to > from && bytes[to - 1] == 255) --to;
  return to;
}

bool AllWhite(const std::uint8_t* pixels, std::size_t size) {
  return FirstNotWhite(pixels, 0, size) == size;
}

// The smallest box holding every pixel of `frame` that is not white; empty for a white frame.
PixelRect NotWhiteBox(const Raster24& frame) {
  const std::size_t stride = frame.Stride();
  int top = 0, bottom = frame.Height();
  while (top < bottom && AllWhite(frame.Row(top), stride)) ++top;
  while (bottom > top && AllWhite(frame.Row(bottom - 1), stride)) --bottom;
  if (top == bottom) return {};
  // Only the parts of a row outside the columns found so far can widen them.
  std::size_t left = stride, right = 0;
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* row = frame.Row(y);
    left = FirstNotWhite(row, 0, left);
    right = LastNotWhiteEnd(row, std::max(left, right), stride);
  }
  return {int(left / kPixel), top, int((right + kPixel - 1) / kPixel), bottom};
}

// The version of a tile (width x height, `before` its pixels as `previous` holds them) whose
// pixels are `after`.
TilePointer NextTile(const TilePointer& previous, const std::uint8_t* before,
                     const std::uint8_t* after, int width, int height) {
  const PixelRect changed = Difference(before, after, width, height);
  if (changed.right == changed.left) return previous;
  const std::size_t tileBytes = std::size_t(width) * std::size_t(height) * kPixel;
  if (AllWhite(after, tileBytes)) return nullptr;
  auto tile = std::make_shared<Tile>();
  const int changedWidth = changed.right - changed.left,
            changedHeight = changed.bottom - changed.top;
  const int pixels = changedWidth * changedHeight;
  const int basePixels = previous ? previous->patchPixels : 0;
  const int baseDepth = previous ? previous->depth : 0;
  if (2 * pixels <= width * height && basePixels + pixels <= width * height &&
      baseDepth < kMaxPatchDepth) {
    tile->whole = false;
    tile->left = changed.left;
    tile->top = changed.top;
    tile->width = changedWidth;
    tile->height = changedHeight;
    tile->base = previous;
    tile->depth = baseDepth + 1;
    tile->patchPixels = basePixels + pixels;
    std::uint8_t part[kTileSide * kTileSide * kPixel];
    const std::size_t partRow = std::size_t(changedWidth) * kPixel;
    for (int y = 0; y < changedHeight; ++y)
      std::memcpy(
          part + std::size_t(y) * partRow,
          after + (std::size_t(changed.top + y) * std::size_t(width) + std::size_t(changed.left)) *
                      kPixel,
          partRow);
    tile->packed = Pack(part, partRow * std::size_t(changedHeight));
  } else {
    tile->width = width;
    tile->height = height;
    tile->packed = Pack(after, tileBytes);
  }
  return tile;
}

// The frame a capture makes, built on `before` (the frame before it; null for a whole capture,
// which builds on white). Returns null when `cancel` is set on the way.
std::shared_ptr<FrameRecord> BuildFrame(int width, int height, const PixelRect& box,
                                        const std::uint8_t* pixels, const FrameRecord* before,
                                        const std::atomic<bool>& cancel) {
  auto record = std::make_shared<FrameRecord>(width, height);
  if (before != nullptr) record->rows = before->rows;
  if (box.Empty()) return record;
  const std::size_t boxRow = std::size_t(box.Width()) * kPixel;
  const auto buildRow = [&](int row) {
    std::uint8_t old[kTileSide * kTileSide * kPixel], now[kTileSide * kTileSide * kPixel];
    auto& shared = record->rows[std::size_t(row)];
    auto tiles = shared ? std::make_shared<std::vector<TilePointer>>(*shared)
                        : std::make_shared<std::vector<TilePointer>>(std::size_t(record->across));
    for (int column = box.left / kTileSide; column * kTileSide < box.right; ++column) {
      const PixelRect tileBox = record->TileBox(column, row);
      const int tileWidth = tileBox.right - tileBox.left, tileHeight = tileBox.bottom - tileBox.top;
      const std::size_t tileRow = std::size_t(tileWidth) * kPixel;
      TilePointer& tile = (*tiles)[std::size_t(column)];
      RebuildTile(tile.get(), old, tileRow, tileWidth, tileHeight);
      std::memcpy(now, old, tileRow * std::size_t(tileHeight));
      // The part of the tile inside the box comes from the copy.
      const PixelRect part = box.Intersected(tileBox);
      for (int y = part.top; y < part.bottom; ++y)
        std::memcpy(
            now + std::size_t(y - tileBox.top) * tileRow +
                std::size_t(part.left - tileBox.left) * kPixel,
            pixels + std::size_t(y - box.top) * boxRow + std::size_t(part.left - box.left) * kPixel,
            std::size_t(part.Width()) * kPixel);
      tile = NextTile(tile, old, now, tileWidth, tileHeight);
    }
    // A row is shared with the frame before when none of its tiles changed.
    if (shared ? *tiles != *shared
               : std::any_of(tiles->begin(), tiles->end(), [](const auto& t) { return t; }))
      shared = std::move(tiles);
  };
  const int firstRow = box.top / kTileSide;
  InTwoBands((box.bottom - 1) / kTileSide + 1 - firstRow,
             std::int64_t(box.right - box.left) * (box.bottom - box.top) >= kTwoBandPixels,
             [&](int from, int to) {
               for (int row = firstRow + from;
                    row < firstRow + to && !cancel.load(std::memory_order_relaxed); ++row)
                 buildRow(row);
             });
  return cancel.load(std::memory_order_relaxed) ? nullptr : record;
}

}  // namespace

// ---- FrameSnapshot ---------------------------------------------------------------------------

const FrameRecord& FrameSnapshot::At(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("no recorded frame of that number");
  return *frames_[std::size_t(index)];
}

int FrameSnapshot::Width(int index) const {
  return At(index).width;
}

int FrameSnapshot::Height(int index) const {
  return At(index).height;
}

Raster24 FrameSnapshot::Frame(int index) const {
  Raster24 frame;
  Frame(index, frame);
  return frame;
}

void FrameSnapshot::Frame(int index, Raster24& frame) const {
  const FrameRecord& record = At(index);
  ThrowIfLost(record);
  if (frame.Width() != record.width || frame.Height() != record.height)
    frame = Raster24::WithUndefinedPixels(record.width, record.height);
  InTwoBands(record.down, std::int64_t(record.width) * record.height >= kTwoBandPixels,
             [&record, &frame](int from, int to) {
               for (int row = from; row < to; ++row)
                 for (int column = 0; column < record.across; ++column)
                   RebuildTileInto(record, column, row, frame);
             });
}

void FrameSnapshot::ForEachFrame(const std::function<void(int, const Raster24&)>& visit) const {
  Raster24 frame;
  const FrameRecord* previous = nullptr;
  for (int i = 0; i < Count(); ++i) {
    const FrameRecord& record = *frames_[std::size_t(i)];
    ThrowIfLost(record);
    if (previous == nullptr || previous->width != record.width ||
        previous->height != record.height) {
      frame = Frame(i);
    } else {
      for (int row = 0; row < record.down; ++row) {
        if (record.rows[std::size_t(row)] == previous->rows[std::size_t(row)]) continue;
        for (int column = 0; column < record.across; ++column)
          if (record.TileAt(column, row) != previous->TileAt(column, row))
            RebuildTileInto(record, column, row, frame);
      }
    }
    previous = &record;
    visit(i, frame);
  }
}

// ---- FrameStore ------------------------------------------------------------------------------

FrameStore::PlainBytes::PlainBytes(std::size_t bytes)
    : data(AllocatePixels(bytes)), size(bytes), capacity(bytes) {}

FrameStore::PlainBytes::PlainBytes(PlainBytes&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      size(std::exchange(other.size, 0)),
      capacity(std::exchange(other.capacity, 0)) {}

FrameStore::PlainBytes& FrameStore::PlainBytes::operator=(PlainBytes&& other) noexcept {
  if (this != &other) {
    ReleasePixels(data, capacity);
    data = std::exchange(other.data, nullptr);
    size = std::exchange(other.size, 0);
    capacity = std::exchange(other.capacity, 0);
  }
  return *this;
}

FrameStore::PlainBytes::~PlainBytes() {
  ReleasePixels(data, capacity);
}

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

bool FrameStore::LastHasSize(int width, int height) const {
  return !sizes_.empty() && sizes_.back().width == width && sizes_.back().height == height;
}

const FrameStore::Size& FrameStore::SizeAt(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("no recorded frame of that number");
  return sizes_[std::size_t(index)];
}

FrameStore::PlainBytes FrameStore::TakeRoom(std::size_t bytes) {
  PlainBytes block;
  std::vector<PlainBytes> dropped;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [&] { return pendingBytes_ == 0 || pendingBytes_ + bytes <= pendingLimit_; });
    auto best = spares_.end();
    for (auto spare = spares_.begin(); spare != spares_.end(); ++spare)
      if (spare->capacity >= bytes && (best == spares_.end() || spare->capacity < best->capacity))
        best = spare;
    if (best != spares_.end()) {
      block = std::move(*best);
      spares_.erase(best);
    } else {
      dropped.swap(spares_);  // all too small: freed below, before the new block is taken
    }
    spareBytes_ = 0;
    for (const PlainBytes& spare : spares_) spareBytes_ += spare.capacity;
  }
  dropped.clear();
  if (block.capacity < bytes) {
    block = {};  // freed before the new one is taken
    block = PlainBytes(bytes);
  }
  block.size = bytes;
  return block;
}

void FrameStore::Queue(Capture capture) {
  {
    std::lock_guard lock(mutex_);
    pendingBytes_ += capture.pixels.size;
    queue_.push_back(std::move(capture));
  }
  WakeWorker();
}

void FrameStore::WakeWorker() {
  changed_.notify_all();
  if (!worker_.joinable()) worker_ = std::thread([this] { PackInOrder(); });
}

void FrameStore::Prepare(int width, int height) {
  const std::size_t bytes =
      std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)) * kPixel;
  if (bytes == 0) return;
  {
    std::lock_guard lock(mutex_);
    wantedBlock_ = bytes;
  }
  WakeWorker();
}

void FrameStore::MakeBlockReady(std::unique_lock<std::mutex>& lock) {
  const std::size_t bytes = std::exchange(wantedBlock_, 0);
  if (std::any_of(spares_.begin(), spares_.end(),
                  [bytes](const PlainBytes& spare) { return spare.capacity >= bytes; }))
    return;
  lock.unlock();
  PlainBytes block;
  try {
    block = PlainBytes(bytes);
    // A write to every small page maps them all now (fewer faults where huge pages back them).
    for (std::size_t at = 0; at < bytes; at += 4096) block.data[at] = 0;
  } catch (const std::bad_alloc&) {
    // No memory to spare now: the capture takes its own block.
  }
  lock.lock();
  if (block.data != nullptr) {
    spareBytes_ += block.capacity;
    spares_.push_back(std::move(block));
  }
}

void FrameStore::PackInOrder() {
  // The packing, and the band it starts, give way to the thread that captures (the user
  // interface's): woken by a capture, it does not take the processor from the caller.
  setpriority(PRIO_PROCESS, id_t(gettid()), kWorkerNiceness);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !queue_.empty() || wantedBlock_ != 0; });
    if (stop_) return;
    if (queue_.empty()) {
      MakeBlockReady(lock);
      continue;
    }
    Capture capture = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    cancel_ = false;
    const std::shared_ptr<const FrameRecord> before =
        capture.whole || frames_.empty() ? nullptr : frames_.back();
    lock.unlock();
    // The frames packed so far are only appended to here, so `before` stays the last one.
    std::shared_ptr<FrameRecord> made;
    try {
      if (capture.whole || (before && !before->lost))
        made = BuildFrame(capture.width, capture.height, capture.box, capture.pixels.data,
                          before.get(), cancel_);
    } catch (const std::exception&) {
      // Out of memory: the frame is lost, and so is every capture built on it.
    }
    if (made == nullptr && !cancel_) {
      made = std::make_shared<FrameRecord>(0, 0);
      made->width = capture.width;
      made->height = capture.height;
      made->lost = true;
      lost_ = true;
    }
    const std::size_t copied = capture.pixels.size;
    capture.pixels.capacity =
        ShrinkPixels(capture.pixels.data, capture.pixels.capacity, kSpareLimit);
    capture.pixels.size = std::min(copied, capture.pixels.capacity);
    lock.lock();
    pendingBytes_ -= copied;
    if (!cancel_) frames_.push_back(std::move(made));
    if (capture.pixels.capacity <= kSpareLimit &&
        spareBytes_ + capture.pixels.capacity <= pendingLimit_) {
      spareBytes_ += capture.pixels.capacity;
      spares_.push_back(std::move(capture.pixels));
    }
    busy_ = false;
    changed_.notify_all();
    lock.unlock();
    capture = {};  // its block freed outside the lock
    lock.lock();
  }
}

void FrameStore::WaitUntilPacked() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void FrameStore::CancelPacking() {
  std::unique_lock lock(mutex_);
  for (const Capture& capture : queue_) pendingBytes_ -= capture.pixels.size;
  queue_.clear();
  cancel_ = true;
  changed_.wait(lock, [this] { return !busy_; });
}

void FrameStore::Append(const Raster24& frame) {
  Append(frame, PixelRect::AtSize(0, 0, frame.Width(), frame.Height()));
}

void FrameStore::Append(const Raster24& frame, const PixelRect& changed) {
  Capture capture;
  capture.width = frame.Width();
  capture.height = frame.Height();
  const bool afterLoss = lost_.exchange(false);
  capture.whole = afterLoss || !LastHasSize(frame.Width(), frame.Height());
  if (capture.whole) {
    // Built on white: only what is not white is copied.
    capture.box = NotWhiteBox(frame);
  } else {
    capture.box = changed.ClippedTo(frame.Width(), frame.Height());
  }
  const std::size_t boxRow = std::size_t(capture.box.Width()) * kPixel;
  const std::size_t bytes = boxRow * std::size_t(capture.box.Height());
  sizes_.reserve(sizes_.size() + 1);
  if (bytes != 0) {
    capture.pixels = TakeRoom(bytes);
    for (int y = capture.box.top; y < capture.box.bottom; ++y)
      std::memcpy(capture.pixels.data + std::size_t(y - capture.box.top) * boxRow,
                  frame.Row(y) + std::size_t(capture.box.left) * kPixel, boxRow);
  }
  Queue(std::move(capture));
  sizes_.push_back({frame.Width(), frame.Height()});
}

Raster24 FrameStore::Frame(int index) const {
  Raster24 frame;
  Frame(index, frame);
  return frame;
}

void FrameStore::Frame(int index, Raster24& frame) const {
  SizeAt(index);
  Snapshot().Frame(index, frame);
}

void FrameStore::ForEachFrame(const std::function<void(int, const Raster24&)>& visit) const {
  Snapshot().ForEachFrame(visit);
}

FrameSnapshot FrameStore::Snapshot() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
  FrameSnapshot snapshot;
  snapshot.frames_ = frames_;
  return snapshot;
}

void FrameStore::Remove(int index) {
  SizeAt(index);
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
    frames_.erase(frames_.begin() + index);
  }
  sizes_.erase(sizes_.begin() + index);
}

void FrameStore::Clear() {
  CancelPacking();
  sizes_.clear();
  std::vector<std::shared_ptr<const FrameRecord>> dropped;
  std::vector<PlainBytes> droppedBlocks;
  std::lock_guard lock(mutex_);
  dropped.swap(frames_);
  droppedBlocks.swap(spares_);
  spareBytes_ = 0;
}

std::size_t FrameStore::MemoryBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t bytes = pendingBytes_;
  std::unordered_set<const Tile*> counted;
  std::unordered_set<const void*> countedRows;
  for (const auto& record : frames_) {
    bytes += sizeof(FrameRecord) + record->rows.capacity() * sizeof(record->rows[0]);
    for (const auto& row : record->rows) {
      if (!row || !countedRows.insert(row.get()).second) continue;
      bytes += sizeof(*row) + row->capacity() * sizeof(TilePointer);
      for (const TilePointer& tile : *row)
        for (const Tile* t = tile.get(); t != nullptr && counted.insert(t).second;
             t = t->base.get())
          bytes += sizeof(Tile) + t->packed.capacity();
    }
  }
  return bytes;
}

}  // namespace vellumine
