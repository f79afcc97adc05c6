#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <initializer_list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/simd_clones.h"
#include "formats/atomic_file.h"
#include "formats/gif_lzw.h"
#include "formats/picture_error.h"

namespace vellumine {
namespace {

constexpr int kPaletteEntries = 256;
constexpr int kColourResolution = 8;  // written as 7 in the screen descriptor
constexpr int kDelayHundredths = 30;
constexpr int kMaxGifSide = 65535;
constexpr std::uint8_t kTransparentFlag = 0x01;  // disposal 0, no user input, transparent

// The local colour table of a frame: the web palette in index order, then black; with
// `opaqueWhite`, entry kOpaqueWhiteIndex is white.
const ColorMapObject& WebColourMap(bool opaqueWhite) {
  using MapPointer = std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)>;
  const auto make = [](bool withWhite) {
    std::array<GifColorType, kPaletteEntries> colours{};
    for (int r = 0; r < kWebLevels; ++r)
      for (int g = 0; g < kWebLevels; ++g)
        for (int b = 0; b < kWebLevels; ++b)
          colours[std::size_t(36 * r + 6 * g + b)] = {GifByteType(kWebLevelStep * r),
                                                      GifByteType(kWebLevelStep * g),
                                                      GifByteType(kWebLevelStep * b)};
    if (withWhite) colours[kOpaqueWhiteIndex] = {255, 255, 255};
    return MapPointer(GifMakeMapObject(kPaletteEntries, colours.data()), GifFreeMapObject);
  };
  static const MapPointer plain = make(false), withWhite = make(true);
  const MapPointer& map = opaqueWhite ? withWhite : plain;
  if (!map) throw std::bad_alloc();
  return *map;
}

// The palette index's share of each channel value: 36, 6 and 1 times its web level.
struct WebTables {
  std::array<std::uint8_t, 256> red, green, blue;
};
constexpr WebTables MakeWebTables() {
  WebTables tables{};
  for (int v = 0; v < 256; ++v) {
    tables.red[std::size_t(v)] = std::uint8_t(36 * WebLevel(v));
    tables.green[std::size_t(v)] = std::uint8_t(6 * WebLevel(v));
    tables.blue[std::size_t(v)] = std::uint8_t(WebLevel(v));
  }
  return tables;
}
constexpr WebTables kWebTables = MakeWebTables();

std::uint8_t WebIndex(const std::uint8_t* bgr) {
  return std::uint8_t(kWebTables.blue[bgr[0]] + kWebTables.green[bgr[1]] + kWebTables.red[bgr[2]]);
}

// The index a pixel of web index `index` is written with, when the frame before showed
// `previous` there (an index written by this rule): white over a drawn pixel is opaque white.
constexpr std::uint8_t ShownIndex(std::uint8_t index, std::uint8_t previous) {
  return index == kWhiteIndex && previous < kWhiteIndex ? kOpaqueWhiteIndex : index;
}

// The source column of each target column (times 3: a byte offset), nearest pixel.
std::vector<std::size_t> SourceColumns(int frameWidth, int width) {
  std::vector<std::size_t> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    columns[std::size_t(x)] = 3 * std::size_t(std::int64_t(x) * frameWidth / width);
  return columns;
}

// WebLevel without a division, as vector units can compute it: (v + 3) * 1286 >> 16.
constexpr unsigned FastWebLevel(unsigned value) {
  return ((value + 3) * 1286) >> 16;
}
constexpr bool FastWebLevelIsExact() {
  for (int v = 0; v < 256; ++v)
    if (FastWebLevel(unsigned(v)) != unsigned(WebLevel(v))) return false;
  return true;
}
static_assert(FastWebLevelIsExact());

// One row of a frame of the GIF's width encoded over the row the frame before was written with:
// `row` gets ShownIndex of each pixel's web index over `previous` (which may be `row` itself).
// Returns whether any is opaque white. Branch-free, so that it is vectorised (AVX2 where the
// processor has it).
VELLUMINE_AVX2_CLONES bool EncodeRow(const std::uint8_t* __restrict from,
                                     const std::uint8_t* previous, std::uint8_t* row, int width) {
  unsigned opaqueWhite = 0;
  for (int x = 0; x < width; ++x) {
    const unsigned b = from[3 * x], g = from[3 * x + 1], r = from[3 * x + 2];
    const unsigned index = 36 * FastWebLevel(r) + 6 * FastWebLevel(g) + FastWebLevel(b);
    const unsigned replaces = (index == kWhiteIndex) & (previous[x] < kWhiteIndex);
    row[x] = std::uint8_t(index + replaces);
    opaqueWhite |= replaces;
  }
  return opaqueWhite != 0;
}

// Encodes `frame` scaled to width x height into `shown` over `previous`, the indices the frame
// before was written with (nullptr before the first: all white; it may be `shown` itself). An
// empty frame shows white. Returns whether any index is opaque white.
bool EncodeFrame(const Raster24& frame, const std::uint8_t* previous, std::uint8_t* shown,
                 int width, int height) {
  static const std::vector<std::uint8_t> whiteRow(kMaxGifSide, kWhiteIndex);
  static const Raster24 whitePixel(1, 1);
  const Raster24& picture = frame.Empty() ? whitePixel : frame;
  const bool sameWidth = picture.Width() == width;
  const std::vector<std::size_t> columns =
      sameWidth ? std::vector<std::size_t>() : SourceColumns(picture.Width(), width);
  std::vector<std::uint8_t> scaled(sameWidth ? 0 : 3 * std::size_t(width));
  bool opaqueWhite = false;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = picture.Row(int(std::int64_t(y) * picture.Height() / height));
    if (!sameWidth) {
      for (int x = 0; x < width; ++x)
        std::memcpy(&scaled[3 * std::size_t(x)], from + columns[std::size_t(x)], 3);
      from = scaled.data();
    }
    const std::size_t at = std::size_t(y) * std::size_t(width);
    opaqueWhite |=
        EncodeRow(from, previous != nullptr ? previous + at : whiteRow.data(), shown + at, width);
  }
  return opaqueWhite;
}

// Writes the blocks of one frame through `gif`: on the first frame the NETSCAPE2.0 looping
// block, then the graphic control extension, the image descriptor with the local table and the
// LZW data. GIF_ERROR as soon as giflib fails.
int PutFrameBlocks(GifFileType* gif, const std::uint8_t* indices, int width, int height,
                   bool opaqueWhite, bool first) {
  if (first) {
    static const std::uint8_t kLoopForever[3] = {0x01, 0x00, 0x00};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
      return GIF_ERROR;
  }
  const std::uint8_t control[4] = {kTransparentFlag, kDelayHundredths, 0, kWhiteIndex};
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, width, height, false, &WebColourMap(opaqueWhite)) == GIF_ERROR)
    return GIF_ERROR;
  for (int y = 0; y < height; ++y) {
    // giflib takes the row as writable but only reads it.
    auto* row = const_cast<std::uint8_t*>(indices + std::size_t(y) * std::size_t(width));
    if (EGifPutLine(gif, row, width) == GIF_ERROR) return GIF_ERROR;
  }
  return GIF_OK;
}

}  // namespace

struct AnimatedGif::Writer {
  AtomicFile file;
  GifFileType* gif = nullptr;
  int writeError = 0;  // the errno value of the first write that failed

  explicit Writer(const std::string& path) : file(path) {}
  ~Writer() {
    if (gif != nullptr) EGifCloseFile(gif, nullptr);  // the temporary file is removed after
  }
  // A giflib failure: the file's own error when a write failed, else giflib's text. Nothing is
  // put in place: the temporary file goes with the writer.
  [[noreturn]] void Fail(int gifError) {
    if (gif != nullptr) EGifCloseFile(gif, nullptr);
    gif = nullptr;
    const char* gifText = GifErrorString(gifError);
    ThrowPictureFileError(PictureFileError::Access::Write, file.Target(),
                          writeError != 0 ? ErrnoReason(writeError)
                          : gifText       ? LowerFirstLetter(gifText)
                                          : std::string("GIF error"));
  }
  void Check(int result) {
    if (result == GIF_ERROR) Fail(gif->Error);
  }
  // giflib's output function: the bytes go to the temporary file, the first failure is kept.
  static int Put(GifFileType* gif, const GifByteType* data, int size) {
    auto* writer = static_cast<Writer*>(gif->UserData);
    if (writer->writeError == 0)
      writer->writeError = writer->file.TryWrite(data, std::size_t(size));
    return writer->writeError == 0 ? size : 0;
  }
};

AnimatedGif::AnimatedGif(const std::string& path, int width, int height)
    : width_(width), height_(height) {
  if (width < 0 || height < 0 || width > kMaxGifSide || height > kMaxGifSide)
    ThrowPictureFileError(PictureFileError::Access::Write, path,
                          "a GIF side must lie between 0 and 65535 pixels");
  writer_ = std::make_unique<Writer>(path);
  int error = 0;
  writer_->gif = EGifOpen(writer_.get(), Writer::Put, &error);
  if (writer_->gif == nullptr) writer_->Fail(error);
  EGifSetGifVersion(writer_->gif, true);
  writer_->Check(EGifPutScreenDesc(writer_->gif, width, height, kColourResolution, 0, nullptr));
}

AnimatedGif::~AnimatedGif() = default;

const std::string& AnimatedGif::Target() const {
  return writer_->file.Target();
}

void AnimatedGif::AddGifFrame(const Raster24& raster) {
  if (width_ == 0 || height_ == 0) throw GifError(kZeroGifSizeMessage);
  if (raster.Width() != width_ || raster.Height() != height_)
    throw std::invalid_argument("a GIF frame must have the GIF's size");
  const std::size_t size = std::size_t(width_) * std::size_t(height_);
  if (previous_.empty()) previous_.assign(size, kWhiteIndex);
  std::vector<std::uint8_t> indices(size);
  bool opaqueWhite = false;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* pixel = raster.Row(y);
    for (int x = 0; x < width_; ++x, pixel += Raster24::kBytesPerPixel) {
      const std::size_t at = std::size_t(y) * std::size_t(width_) + std::size_t(x);
      indices[at] = ShownIndex(WebIndex(pixel), previous_[at]);
      opaqueWhite = opaqueWhite || indices[at] == kOpaqueWhiteIndex;
    }
  }
  AddEncodedFrame(indices.data(), opaqueWhite);
  previous_ = std::move(indices);
}

void AnimatedGif::AddEncodedFrame(const std::uint8_t* indices, bool opaqueWhite) {
  if (width_ == 0 || height_ == 0) throw GifError(kZeroGifSizeMessage);
  writer_->Check(PutFrameBlocks(writer_->gif, indices, width_, height_, opaqueWhite, frames_ == 0));
  ++frames_;
}

std::vector<std::uint8_t> AnimatedGif::FrameBlocks(const std::uint8_t* indices, int width,
                                                   int height, bool opaqueWhite, bool first) {
  if (width <= 0 || height <= 0) throw GifError(kZeroGifSizeMessage);
  // The bytes giflib writes for these blocks (AddEncodedFrame), put together here.
  std::vector<std::uint8_t> blocks;
  blocks.reserve(1024 + std::size_t(width) * std::size_t(height) / 4);
  const auto put = [&blocks](std::initializer_list<int> bytes) {
    for (const int byte : bytes) blocks.push_back(std::uint8_t(byte));
  };
  if (first)  // loop forever
    put({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  put({0x21, 0xF9, 4, kTransparentFlag, kDelayHundredths, 0, kWhiteIndex, 0});
  // The image descriptor at (0, 0) with a local table of 256 entries.
  put({0x2C, 0, 0, 0, 0, width & 0xFF, width >> 8, height & 0xFF, height >> 8,
       0x80 | (kColourResolution - 1)});
  const ColorMapObject& colours = WebColourMap(opaqueWhite);
  for (int i = 0; i < kPaletteEntries; ++i)
    put({colours.Colors[i].Red, colours.Colors[i].Green, colours.Colors[i].Blue});
  AppendGifLzw(indices, std::size_t(width) * std::size_t(height), blocks);
  return blocks;
}

void AnimatedGif::AddFrameBlocks(const std::vector<std::uint8_t>& blocks) {
  if (width_ == 0 || height_ == 0) throw GifError(kZeroGifSizeMessage);
  // giflib writes nothing between frames: the blocks go straight to its output.
  if (Writer::Put(writer_->gif, blocks.data(), int(blocks.size())) != int(blocks.size()))
    writer_->Fail(E_GIF_ERR_WRITE_FAILED);
  ++frames_;
}

void AnimatedGif::Commit() {
  if (frames_ == 0) throw GifError(kNoGifFrameMessage);
  int error = 0;
  GifFileType* gif = writer_->gif;
  writer_->gif = nullptr;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) writer_->Fail(error);
  writer_->file.Commit();
}

namespace {

// Turns `indices`, a frame's web indices, into the indices it is written with over `previous`,
// those of the frame before: white over a drawn pixel becomes opaque white. Returns whether any
// does. Both indices keep "drawn" (below kWhiteIndex) as it was, so the frame before may be
// taken before or after its own turn. Branch-free, so that it is vectorised.
VELLUMINE_AVX2_CLONES bool ShowOver(std::uint8_t* __restrict indices,
                                    const std::uint8_t* __restrict previous, std::size_t size) {
  unsigned opaqueWhite = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned replaces = (indices[i] == kWhiteIndex) & (previous[i] < kWhiteIndex);
    indices[i] = std::uint8_t(indices[i] + replaces);
    opaqueWhite |= replaces;
  }
  return opaqueWhite != 0;
}

// WriteAnimatedGif with frames encoded on `workers` threads, in three steps per frame: mapping
// its picture to web indices in a plane of its own (on a worker from frames.frame, else on the
// calling thread from frames.forEach); showing it over the plane of the frame before (in frame
// order, the only step that waits for another frame); LZW-encoding it into the frame's blocks.
// The calling thread writes the blocks in order and reports progress. A plane is reused once
// its frame is encoded and the next frame is shown over it, so at most workers + 1 planes
// exist; a frame is taken at most 2 * workers frames ahead of the file.
class SideBySideWriter {
 public:
  SideBySideWriter(AnimatedGif& gif, const GifFrames& frames, int width, int height,
                   const GifProgress& progress, int workers)
      : gif_(gif),
        frames_(frames),
        width_(width),
        height_(height),
        progress_(progress),
        workers_(workers),
        onWorkers_(bool(frames.frame)) {}

  // Stops and joins the workers however the writing ends.
  ~SideBySideWriter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Write() {
    for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
    std::unique_lock lock(mutex_);
    if (!onWorkers_) {
      lock.unlock();
      frames_.forEach([this](int index, const Raster24& frame) {
        std::unique_lock visitLock(mutex_);
        Plane* plane = nullptr;
        WriteWhileWaiting(visitLock, [&] { return (plane = TakePlane(index)) != nullptr; });
        visitLock.unlock();
        Allocate(*plane);
        EncodeFrame(frame, nullptr, plane->indices.get(), width_, height_);
        visitLock.lock();
        mapped_.push_back(plane);
        changed_.notify_all();
      });
      lock.lock();
    }
    WriteWhileWaiting(lock, [&] { return written_ == frames_.count; });
  }

 private:
  struct Plane {
    std::unique_ptr<std::uint8_t[]> indices;
    int frame = -1;        // whose indices it holds
    bool encoded = false;  // the frame's blocks are made
  };

  // Whether nothing needs `plane` any more: its frame is encoded and the next one shown over it.
  bool Reusable(const Plane& plane) const {
    return plane.encoded && (shown_ > plane.frame + 1 || plane.frame == frames_.count - 1);
  }

  // A plane for frame `index`: one that nothing needs any more, or a new one whose memory its
  // user takes (Allocate); nullptr while every plane is in use and no other may be made.
  Plane* TakePlane(int index) {
    Plane* plane = nullptr;
    for (const auto& p : planes_)
      if (Reusable(*p)) plane = p.get();
    if (plane == nullptr) {
      if (int(planes_.size()) > workers_) return nullptr;
      planes_.push_back(std::make_unique<Plane>());
      plane = planes_.back().get();
    }
    plane->frame = index;
    plane->encoded = false;
    return plane;
  }
  // Gives a new plane its memory, without the lock: only its user touches it until it is shown.
  void Allocate(Plane& plane) const {
    if (!plane.indices) plane.indices = std::make_unique_for_overwrite<std::uint8_t[]>(PlaneSize());
  }

  std::size_t PlaneSize() const { return std::size_t(width_) * std::size_t(height_); }

  // Writes the frames encoded next in order; waits (with `lock` held) until `ready` or until
  // there is something to write. Rethrows a worker's failure.
  void WriteWhileWaiting(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready) {
    for (;;) {
      if (failure_) std::rethrow_exception(failure_);
      auto next = encoded_.find(written_);
      if (next != encoded_.end()) {
        const std::vector<std::uint8_t> blocks = std::move(next->second);
        encoded_.erase(next);
        lock.unlock();
        gif_.AddFrameBlocks(blocks);
        lock.lock();
        ++written_;
        changed_.notify_all();  // a frame further on may be taken
        lock.unlock();
        if (progress_) progress_(written_, frames_.count);
        lock.lock();
        continue;
      }
      if (ready()) return;
      changed_.wait(lock);
    }
  }

  // The next frame for this worker, its plane taken, or nullptr when the worker is to end.
  Plane* NextFrame(std::unique_lock<std::mutex>& lock) {
    for (;;) {
      if (stop_) return nullptr;
      if (onWorkers_) {
        if (taken_ == frames_.count) return nullptr;
        if (taken_ < written_ + 2 * workers_)
          if (Plane* plane = TakePlane(taken_)) {
            ++taken_;
            return plane;
          }
      } else if (!mapped_.empty()) {
        Plane* plane = mapped_.front();
        mapped_.pop_front();
        return plane;
      }
      changed_.wait(lock);
    }
  }

  void Work() {
    Raster24 picture;  // the last frame this worker made (frames.frame)
    std::unique_lock lock(mutex_);
    while (Plane* plane = NextFrame(lock)) {
      const int index = plane->frame;
      lock.unlock();
      try {
        Allocate(*plane);
        if (onWorkers_) {
          frames_.frame(index, picture);
          EncodeFrame(picture, nullptr, plane->indices.get(), width_, height_);
        }
        lock.lock();
        changed_.wait(lock, [&] { return stop_ || shown_ == index; });
        if (stop_) return;
        const Plane* previous = nullptr;
        for (const auto& p : planes_)
          if (index > 0 && p->frame == index - 1) previous = p.get();
        lock.unlock();
        const bool opaqueWhite =
            previous != nullptr &&
            ShowOver(plane->indices.get(), previous->indices.get(), PlaneSize());
        lock.lock();
        ++shown_;
        changed_.notify_all();
        lock.unlock();
        std::vector<std::uint8_t> blocks = AnimatedGif::FrameBlocks(
            plane->indices.get(), width_, height_, opaqueWhite, index == 0);
        lock.lock();
        encoded_.emplace(index, std::move(blocks));
        plane->encoded = true;
      } catch (...) {
        if (!lock.owns_lock()) lock.lock();
        if (!failure_) failure_ = std::current_exception();
        stop_ = true;
      }
      changed_.notify_all();
    }
  }

  AnimatedGif& gif_;
  const GifFrames& frames_;
  const int width_, height_;
  const GifProgress& progress_;
  const int workers_;
  const bool onWorkers_;  // frames are taken from frames.frame on the workers

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Plane>> planes_;
  std::deque<Plane*> mapped_;  // planes mapped by the calling thread, in frame order
  int taken_ = 0;              // frames taken by the workers (frames.frame)
  int shown_ = 0;              // frames shown over the frame before, in order
  int written_ = 0;
  std::map<int, std::vector<std::uint8_t>> encoded_;  // waiting for their turn to be written
  bool stop_ = false;
  std::exception_ptr failure_;
};

}  // namespace

void WriteAnimatedGif(const std::string& path, const GifFrames& frames, int width, int height,
                      const GifProgress& progress, int threads) {
  if (frames.count <= 0) throw GifError(kNoGifFrameMessage);
  AnimatedGif gif(path, width, height);
  if (width == 0 || height == 0) throw GifError(kZeroGifSizeMessage);
  if (threads == 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  if (threads > 1 && frames.count > 1) {
    SideBySideWriter(gif, frames, width, height, progress, threads).Write();
  } else {
    // The indices of the frame last written, encoded over in place by the next.
    std::vector<std::uint8_t> shown(std::size_t(width) * std::size_t(height));
    bool first = true;
    frames.forEach([&](int index, const Raster24& frame) {
      const bool opaqueWhite =
          EncodeFrame(frame, first ? nullptr : shown.data(), shown.data(), width, height);
      gif.AddFrameBlocks(AnimatedGif::FrameBlocks(shown.data(), width, height, opaqueWhite, first));
      first = false;
      if (progress) progress(index + 1, frames.count);
    });
  }
  gif.Commit();
}

}  // namespace vellumine
