#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/simd_clones.h"
#include "formats/atomic_file.h"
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

int AppendToBuffer(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::vector<std::uint8_t>*>(gif->UserData)
      ->insert(static_cast<std::vector<std::uint8_t>*>(gif->UserData)->end(), data, data + size);
  return size;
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
  std::vector<std::uint8_t> blocks;
  int error = 0;
  GifFileType* gif = EGifOpen(&blocks, AppendToBuffer, &error);
  if (gif == nullptr) throw std::bad_alloc();
  // The same blocks as in a file of their own, less its header, screen and trailer.
  EGifSetGifVersion(gif, true);
  std::size_t start = 0;
  if (EGifPutScreenDesc(gif, width, height, kColourResolution, 0, nullptr) == GIF_OK) {
    start = blocks.size();
    if (PutFrameBlocks(gif, indices, width, height, opaqueWhite, first) == GIF_OK) {
      const std::size_t end = blocks.size();
      if (EGifCloseFile(gif, &error) == GIF_ERROR) throw std::bad_alloc();
      return std::vector<std::uint8_t>(blocks.begin() + std::ptrdiff_t(start),
                                       blocks.begin() + std::ptrdiff_t(end));
    }
  }
  error = gif->Error;
  EGifCloseFile(gif, nullptr);
  const char* text = GifErrorString(error);
  throw GifError(text != nullptr ? text : "GIF error");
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

// WriteAnimatedGif with frames LZW-encoded on `workers` threads. The calling thread rebuilds
// and maps the frames in order, each into a plane of indices over the plane of the frame before;
// workers turn planes into frame blocks; the calling thread writes the blocks in order and
// reports progress. A plane is reused once its frame is encoded and the next frame is mapped, so
// at most workers + 1 planes exist.
void WriteInParallel(AnimatedGif& gif, const GifFrames& frames, int width, int height,
                     const GifProgress& progress, int workers) {
  const std::size_t planeSize = std::size_t(width) * std::size_t(height);
  struct Plane {
    std::unique_ptr<std::uint8_t[]> indices;
    int users = 0;  // its encoding, and the mapping of the next frame over it
  };
  struct Job {
    int index;
    Plane* plane;
    bool opaqueWhite;
  };
  std::vector<std::unique_ptr<Plane>> planes;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> jobs;
  std::map<int, std::vector<std::uint8_t>> encoded;  // waiting for their turn to be written
  bool stop = false;
  std::exception_ptr failure;

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || !jobs.empty(); });
      if (stop) return;
      const Job job = jobs.front();
      jobs.pop_front();
      lock.unlock();
      std::vector<std::uint8_t> blocks;
      std::exception_ptr error;
      try {
        blocks = AnimatedGif::FrameBlocks(job.plane->indices.get(), width, height, job.opaqueWhite,
                                          job.index == 0);
      } catch (const GifError& gifError) {
        // Told as the writer tells a giflib failure on the file.
        error = std::make_exception_ptr(PictureFileError(
            PictureFileError::Access::Write, gif.Target(), LowerFirstLetter(gifError.what())));
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error) {
        if (!failure) failure = error;
        stop = true;
      } else {
        encoded.emplace(job.index, std::move(blocks));
      }
      --job.plane->users;
      changed.notify_all();
    }
  };
  // Stops and joins the workers however the writing ends.
  struct Workers {
    std::vector<std::thread> threads;
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    ~Workers() {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      changed.notify_all();
      for (std::thread& thread : threads) thread.join();
    }
  } running{{}, mutex, changed, stop};
  for (int i = 0; i < workers; ++i) running.threads.emplace_back(work);

  int written = 0;
  // Writes the frames encoded next in order; waits (with `lock` held) until `ready` or until
  // there is something to write. Rethrows a worker's failure.
  const auto writeWhileWaiting = [&](std::unique_lock<std::mutex>& lock,
                                     const std::function<bool()>& ready) {
    for (;;) {
      if (failure) std::rethrow_exception(failure);
      auto next = encoded.find(written);
      if (next != encoded.end()) {
        const std::vector<std::uint8_t> blocks = std::move(next->second);
        encoded.erase(next);
        lock.unlock();
        gif.AddFrameBlocks(blocks);
        ++written;
        if (progress) progress(written, frames.count);
        lock.lock();
        continue;
      }
      if (ready()) return;
      changed.wait(lock);
    }
  };

  Plane* previous = nullptr;
  frames.forEach([&](int index, const Raster24& frame) {
    Plane* plane = nullptr;
    {
      std::unique_lock lock(mutex);
      writeWhileWaiting(lock, [&] {
        for (const auto& p : planes)
          if (p->users == 0) plane = p.get();
        return plane != nullptr || int(planes.size()) <= workers;
      });
      if (plane == nullptr) {
        planes.push_back(std::make_unique<Plane>());
        plane = planes.back().get();
        lock.unlock();
        plane->indices = std::make_unique_for_overwrite<std::uint8_t[]>(planeSize);
        lock.lock();
      }
      plane->users = 2;
    }
    const bool opaqueWhite =
        EncodeFrame(frame, previous != nullptr ? previous->indices.get() : nullptr,
                    plane->indices.get(), width, height);
    {
      std::lock_guard lock(mutex);
      if (previous != nullptr) --previous->users;
      previous = plane;
      jobs.push_back({index, plane, opaqueWhite});
    }
    changed.notify_all();
  });
  std::unique_lock lock(mutex);
  writeWhileWaiting(lock, [&] { return written == frames.count; });
}

}  // namespace

void WriteAnimatedGif(const std::string& path, const GifFrames& frames, int width, int height,
                      const GifProgress& progress, int threads) {
  if (frames.count <= 0) throw GifError(kNoGifFrameMessage);
  AnimatedGif gif(path, width, height);
  if (width == 0 || height == 0) throw GifError(kZeroGifSizeMessage);
  if (threads == 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  if (threads > 1 && frames.count > 1) {
    WriteInParallel(gif, frames, width, height, progress, threads);
  } else {
    // The indices of the frame last written, encoded over in place by the next.
    std::vector<std::uint8_t> shown(std::size_t(width) * std::size_t(height));
    bool first = true;
    frames.forEach([&](int index, const Raster24& frame) {
      const bool opaqueWhite =
          EncodeFrame(frame, first ? nullptr : shown.data(), shown.data(), width, height);
      first = false;
      gif.AddEncodedFrame(shown.data(), opaqueWhite);
      if (progress) progress(index + 1, frames.count);
    });
  }
  gif.Commit();
}

}  // namespace vellumine
