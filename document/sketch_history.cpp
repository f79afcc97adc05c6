/*
 * Undo and redo for the sketch. A step holds one of three things: the whole sketch before a change
 * as zstd-packed square tiles, only the tiles a freehand stroke changed, or the conversion choices
 * that can redraw the sketch. Steps are recorded before a whole change (RecordWhole, RecordLive),
 * or as plain tile copies gathered during a stroke (BeforeDrawing) and packed at EndStroke when
 * they differ. Applying a step turns it into its reverse, so one routine serves undo and redo by
 * moving steps between two deques. bytes_ tracks the steps' size, and the oldest steps are dropped
 * to keep within kMaxSteps and kMaxBytes.
 */
#include "document/sketch_history.h"

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace vellumine {
namespace {

// The fastest level: a Convert packs the whole sketch it replaces before it draws, and a level
// that packs tighter would make every Convert of a large photograph wait noticeably longer.
constexpr int kCompressionLevel = 1;
constexpr int kSide = SketchHistory::kTileSide;

std::size_t RowBytes(const PixelRect& box) {
  return std::size_t(box.Width()) * Raster24::kBytesPerPixel;
}

std::size_t Bytes(const PixelRect& box) {
  return RowBytes(box) * std::size_t(box.Height());
}

// Tiles on the right and bottom edges are cut at the sketch's size. Worked example: with a side of
// 256, a 600-wide sketch has columns 0..256, 256..512 and 512..600.
PixelRect TileAt(int column, int row, int width, int height) {
  return {column * kSide, row * kSide, std::min(width, (column + 1) * kSide),
          std::min(height, (row + 1) * kSide)};
}

std::vector<std::uint8_t> CopyOut(const Raster24& sketch, const PixelRect& box) {
  // The rows are copied one at a time because a tile row is only a slice of a sketch row; the
  // result holds the tile's pixels with no gaps, Bytes(box) long.
  std::vector<std::uint8_t> plain(Bytes(box));
  for (int y = box.top; y < box.bottom; ++y)
    std::memcpy(plain.data() + std::size_t(y - box.top) * RowBytes(box),
                sketch.Row(y) + std::size_t(box.left) * Raster24::kBytesPerPixel, RowBytes(box));
  return plain;
}

void CopyIn(const std::uint8_t* plain, const PixelRect& box, Raster24& sketch) {
  for (int y = box.top; y < box.bottom; ++y)
    std::memcpy(sketch.Row(y) + std::size_t(box.left) * Raster24::kBytesPerPixel,
                plain + std::size_t(y - box.top) * RowBytes(box), RowBytes(box));
}

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& plain) {
  // Each thread makes one compression context and reuses it; OnEveryCore packs on several threads
  // at once, and a zstd context must not be shared between threads.
  static thread_local const std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> context(
      ZSTD_createCCtx(), ZSTD_freeCCtx);
  if (!context) throw std::bad_alloc();
  // Room of the compress bound lets any input be packed in a single call.
  std::vector<std::uint8_t> packed(ZSTD_compressBound(plain.size()));
  const std::size_t size = ZSTD_compressCCtx(context.get(), packed.data(), packed.size(),
                                             plain.data(), plain.size(), kCompressionLevel);
  if (ZSTD_isError(size)) throw std::runtime_error(ZSTD_getErrorName(size));
  packed.resize(size);
  // Steps can be kept for a long time, so the unused part of the bound is given back.
  packed.shrink_to_fit();
  return packed;
}

std::vector<std::uint8_t> Unpack(const std::vector<std::uint8_t>& packed, std::size_t size) {
  static thread_local const std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> context(
      ZSTD_createDCtx(), ZSTD_freeDCtx);
  if (!context) throw std::bad_alloc();
  std::vector<std::uint8_t> plain(size);
  const std::size_t read =
      ZSTD_decompressDCtx(context.get(), plain.data(), size, packed.data(), packed.size());
  // A length other than the tile's is refused, like a zstd error, so CopyIn never reads past the
  // buffer.
  if (ZSTD_isError(read) || read != size)
    throw std::runtime_error("A step of the sketch history could not be unpacked.");
  return plain;
}

int TilesAcross(int pixels) {
  return (pixels + kSide - 1) / kSide;
}

// Runs work(i) for i in 0 .. count - 1 on every core: packing a whole 24-megapixel sketch takes
// a few hundred milliseconds on one. Each i is run once; the first error is raised afterwards.
void OnEveryCore(int count, const std::function<void(int)>& work) {
  // Worked example: 8 cores and 3 tiles give 3 threads; a reported concurrency of 0 gives 1.
  const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, count));
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  const auto run = [&] {
    try {
      // next is atomic, so each index is taken by exactly one thread.
      for (int i = next++; i < count; i = next++) work(i);
    } catch (...) {
      const std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      // Setting next to count makes the other threads stop taking indices.
      next = count;
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (int i = 1; i < threads; ++i) {
      try {
        helpers.emplace_back(run);
      } catch (const std::system_error&) {
        break;  // fewer threads: the others share the work
      }
    }
    // The calling thread works as well; the jthreads join at the closing brace, before failure is
    // read.
    run();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::size_t SketchHistory::Step::Bytes() const {
  std::size_t bytes = sizeof(Step);
  if (recipe && recipe->texture) bytes += recipe->texture->ByteCount();
  for (const PackedTile& tile : tiles) bytes += sizeof(PackedTile) + tile.bytes.size();
  return bytes;
}

SketchHistory::Step SketchHistory::WholeStep(const PictureDocument& document) const {
  const Raster24& sketch = document.Sketch();
  // With a recipe no tiles are packed, because Apply redraws the sketch from the recipe instead.
  Step step{true, document.SketchShown(), sketch.Width(), sketch.Height(), {}, drawn_};
  if (drawn_) return step;
  const int across = TilesAcross(step.width);
  // An empty sketch gives zero tiles.
  step.tiles.resize(std::size_t(across) * std::size_t(TilesAcross(step.height)));
  OnEveryCore(int(step.tiles.size()), [&](int i) {
    PackedTile& tile = step.tiles[std::size_t(i)];
    tile.column = i % across;
    tile.row = i / across;
    tile.bytes = Pack(CopyOut(sketch, TileAt(tile.column, tile.row, step.width, step.height)));
  });
  return step;
}

PixelRect SketchHistory::Apply(Step& step, PictureDocument& document) {
  Raster24& sketch = document.KeptSketch();
  if (!step.whole) {
    // Only whole steps change the sketch's size; Clear() goes with a new photograph.
    if (!document.SketchShown() || sketch.Width() != step.width || sketch.Height() != step.height)
      throw std::logic_error("The sketch history does not match the sketch.");
    PixelRect changed;
    for (PackedTile& tile : step.tiles) {
      const PixelRect box = TileAt(tile.column, tile.row, step.width, step.height);
      // The present tile is packed before the stored tile is written over it, so the step ends up
      // holding what it replaced and can be applied the other way.
      std::vector<std::uint8_t> now = Pack(CopyOut(sketch, box));
      CopyIn(Unpack(tile.bytes, Bytes(box)).data(), box, sketch);
      tile.bytes = std::move(now);
      changed = changed.United(box);
    }
    document.MarkSketchChanged(changed);
    // The step's recipe (for the sketch before the stroke) becomes drawn_, and the present recipe
    // stays in the step for the way back.
    std::swap(step.recipe, drawn_);
    return changed;
  }
  // Taken before the sketch changes; while drawn_ is set it holds only that recipe.
  Step reverse = WholeStep(document);
  if (step.recipe) {
    const ConversionChoices& recipe = *step.recipe;
    const std::string remembered = document.RememberedFileName();
    document.Convert(recipe.settings, SketchBackground{recipe.texture.get(), recipe.layout});
    // The name Convert forgot is put back after the redraw.
    document.SetRememberedFileName(remembered);
  } else if (step.shown) {
    // Resized first, so every tile lands inside the raster; the tiles can be unpacked in parallel
    // because their boxes do not overlap.
    sketch.Resize(step.width, step.height);
    OnEveryCore(int(step.tiles.size()), [&](int i) {
      const PackedTile& tile = step.tiles[std::size_t(i)];
      const PixelRect box = TileAt(tile.column, tile.row, step.width, step.height);
      CopyIn(Unpack(tile.bytes, Bytes(box)).data(), box, sketch);
    });
  }
  // With a recipe, Convert has already shown the sketch.
  if (!step.recipe) document.SetSketchShown(step.shown);
  drawn_ = step.recipe;
  // Covers both the old and the new size. Worked example: going from a 641 x 481 sketch back to an
  // empty view still repaints 641 x 481.
  const PixelRect changed{0, 0, std::max(step.width, reverse.width),
                          std::max(step.height, reverse.height)};
  step = std::move(reverse);
  return changed;
}

void SketchHistory::RecordWhole(PictureDocument& document, const std::function<void()>& change,
                                std::optional<ConversionChoices> drawn) {
  EndStroke(document);
  Step before = WholeStep(document);
  // The step is pushed only after change returns, so a change that throws records nothing.
  change();
  Push(std::move(before));
  drawn_ = std::move(drawn);
}

void SketchHistory::RecordLive(PictureDocument& document, const std::function<void()>& change,
                               std::optional<ConversionChoices> drawn) {
  EndStroke(document);
  // While a live run is open, each later live sketch shares the one step taken before the first,
  // so a single undo goes back past a whole slider drag.
  if (liveOpen_ && !undo_.empty()) {
    change();
    drawn_ = std::move(drawn);
    return;
  }
  RecordWhole(document, change, std::move(drawn));
  liveOpen_ = true;
}

void SketchHistory::BeforeDrawing(const PictureDocument& document, const PixelRect& reach) {
  // A freehand step ends the live run.
  liveOpen_ = false;
  if (!stroke_) stroke_.emplace();
  Stroke& stroke = *stroke_;
  const Raster24& source = document.Source();
  // A whole stroke already has its step, and without a photograph there is nothing to keep.
  if (stroke.whole || source.Empty()) return;
  const Raster24& sketch = document.Sketch();
  // A freehand step draws on a sheet one pixel wider and taller than the photograph: a sketch
  // of another size, or none, is replaced whole by the step.
  if (!document.SketchShown() || sketch.Width() != source.Width() + 1 ||
      sketch.Height() != source.Height() + 1) {
    stroke.whole = true;
    stroke.plainTiles.clear();
    stroke.plainBytes = 0;
    // The whole sketch before the stroke is packed once; the stroke's later steps add nothing to
    // it.
    stroke.step = WholeStep(document);
    return;
  }
  if (stroke.plainTiles.empty())
    stroke.step = {false, true, sketch.Width(), sketch.Height(), {}, {}};
  const PixelRect clipped = reach.ClippedTo(sketch.Width(), sketch.Height());
  if (clipped.Empty()) return;
  // Worked example: with a side of 256, a reach from 250 to 260 across touches columns 0 and 1,
  // because 259 / 256 is 1.
  for (int row = clipped.top / kSide; row <= (clipped.bottom - 1) / kSide; ++row)
    for (int column = clipped.left / kSide; column <= (clipped.right - 1) / kSide; ++column) {
      auto [at, added] = stroke.plainTiles.try_emplace({row, column});
      // A tile copied earlier in the stroke already holds its pixels from before the stroke, so it
      // is not copied again.
      if (!added) continue;
      at->second = CopyOut(sketch, TileAt(column, row, sketch.Width(), sketch.Height()));
      stroke.plainBytes += at->second.size();
    }
}

void SketchHistory::EndStroke(const PictureDocument& document) {
  if (!stroke_) return;
  Stroke stroke = std::move(*stroke_);
  stroke_.reset();
  if (stroke.whole) {
    Push(std::move(stroke.step));
    drawn_.reset();
    return;
  }
  const Raster24& sketch = document.Sketch();
  Step& step = stroke.step;
  // Tiles of another size cannot be put back: the stroke is dropped and the recipe forgotten.
  if (sketch.Width() != step.width || sketch.Height() != step.height) {
    drawn_.reset();
    return;
  }
  for (const auto& [place, plain] : stroke.plainTiles) {
    const PixelRect box = TileAt(place.second, place.first, step.width, step.height);
    // Only tiles whose pixels now differ from the copy are kept, packed from the copy taken before
    // the stroke.
    if (CopyOut(sketch, box) != plain)
      step.tiles.push_back({place.second, place.first, Pack(plain)});
  }
  if (step.tiles.empty()) return;  // nothing changed: the sketch is still what it was
  // The step takes the recipe of the sketch as it was before the stroke; the sketch drawn on now
  // has none.
  step.recipe = std::move(drawn_);
  drawn_.reset();
  Push(std::move(step));
}

std::optional<PixelRect> SketchHistory::Undo(PictureDocument& document) {
  if (document.Busy()) return std::nullopt;
  // An open stroke is closed first, so its step is the first one undone or redone past.
  EndStroke(document);
  return Move(undo_, redo_, document);
}

std::optional<PixelRect> SketchHistory::Redo(PictureDocument& document) {
  if (document.Busy()) return std::nullopt;
  EndStroke(document);
  return Move(redo_, undo_, document);
}

std::optional<PixelRect> SketchHistory::Move(std::deque<Step>& from, std::deque<Step>& to,
                                             PictureDocument& document) {
  if (from.empty()) return std::nullopt;
  liveOpen_ = false;
  Step step = std::move(from.back());
  from.pop_back();
  // Subtracted here and added again after Apply, because the reverse step can differ in size.
  bytes_ -= step.Bytes();
  const PixelRect changed = Apply(step, document);
  bytes_ += step.Bytes();
  to.push_back(std::move(step));
  Trim();
  return changed;
}

void SketchHistory::Push(Step step) {
  // A new step drops every redo step along with its bytes.
  for (const Step& dropped : redo_) bytes_ -= dropped.Bytes();
  redo_.clear();
  bytes_ += step.Bytes();
  undo_.push_back(std::move(step));
  liveOpen_ = false;
  Trim();
}

void SketchHistory::Trim() {
  // The oldest undo steps go first; the loop stops once undo is empty, even if still over the
  // limits.
  while (!undo_.empty() &&
         (undo_.size() + redo_.size() > std::size_t(kMaxSteps) || bytes_ > kMaxBytes)) {
    bytes_ -= undo_.front().Bytes();
    undo_.pop_front();
  }
  // Only redo steps are left to drop: the farthest from the sketch goes first.
  while (!redo_.empty() && bytes_ > kMaxBytes) {
    bytes_ -= redo_.front().Bytes();
    redo_.pop_front();
  }
}

void SketchHistory::Clear() {
  undo_.clear();
  redo_.clear();
  stroke_.reset();
  bytes_ = 0;
  liveOpen_ = false;
  drawn_.reset();
}

std::size_t SketchHistory::MemoryBytes() const {
  std::size_t bytes = bytes_;
  // The open stroke's plain copies count too, although they are not yet part of bytes_.
  if (stroke_) bytes += stroke_->plainBytes + stroke_->step.Bytes();
  return bytes;
}

}  // namespace vellumine
