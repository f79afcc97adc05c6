#include "formats/gif.h"

#include <gif_lib.h>

#include <array>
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

// The local colour table of every frame: the web palette in index order, then black.
const ColorMapObject& WebColourMap() {
  static const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map = [] {
    std::array<GifColorType, kPaletteEntries> colours{};
    for (int r = 0; r < kWebLevels; ++r)
      for (int g = 0; g < kWebLevels; ++g)
        for (int b = 0; b < kWebLevels; ++b)
          colours[std::size_t(36 * r + 6 * g + b)] = {GifByteType(kWebLevelStep * r),
                                                      GifByteType(kWebLevelStep * g),
                                                      GifByteType(kWebLevelStep * b)};
    return std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)>(
        GifMakeMapObject(kPaletteEntries, colours.data()), GifFreeMapObject);
  }();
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

constexpr std::uint8_t kWhiteIndex = WebPaletteIndex(255, 255, 255);

void MapRowToWebPalette(const std::uint8_t* bgr, int width, std::uint8_t* indices) {
  for (int x = 0; x < width; ++x, bgr += 3) indices[x] = WebIndex(bgr);
}

bool IsWhite(const std::uint8_t* bgr) {
  return (bgr[0] & bgr[1] & bgr[2]) == 255;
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

// One row of a frame of the working picture's width drawn over its row of indices: each pixel
// that is not white replaces its index. Branch-free, so that it is vectorised (AVX2 where the
// processor has it).
VELLUMINE_AVX2_CLONES void DrawRowIndicesOver(
    const std::uint8_t* __restrict from, std::uint8_t* __restrict to, int width) {
  for (int x = 0; x < width; ++x) {
    const unsigned b = from[3 * x], g = from[3 * x + 1], r = from[3 * x + 2];
    const unsigned index = 36 * FastWebLevel(r) + 6 * FastWebLevel(g) + FastWebLevel(b);
    to[x] = (b & g & r) == 255 ? to[x] : std::uint8_t(index);
  }
}

// DrawFrameOver on a working picture kept as web palette indices (width x height, row after
// row): the drawn pixels are mapped as they are drawn, which gives the indices that mapping the
// drawn raster would, at a third of the memory traffic.
void DrawFrameIndicesOver(const Raster24& frame, std::uint8_t* indices, int width, int height) {
  if (frame.Empty() || width == 0 || height == 0) return;
  const bool sameWidth = frame.Width() == width;
  const std::vector<std::size_t> columns =
      sameWidth ? std::vector<std::size_t>() : SourceColumns(frame.Width(), width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = frame.Row(int(std::int64_t(y) * frame.Height() / height));
    std::uint8_t* to = indices + std::size_t(y) * std::size_t(width);
    if (sameWidth) {
      DrawRowIndicesOver(from, to, width);
    } else {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* pixel = from + columns[std::size_t(x)];
        if (!IsWhite(pixel)) to[x] = WebIndex(pixel);
      }
    }
  }
}

int WriteToFile(GifFileType* gif, const GifByteType* data, int size) {
  auto* file = static_cast<AtomicFile*>(gif->UserData);
  return file->TryWrite(data, std::size_t(size)) == 0 ? size : 0;
}

}  // namespace

struct AnimatedGif::Writer {
  AtomicFile file;
  GifFileType* gif = nullptr;

  explicit Writer(const std::string& path) : file(path) {}
  ~Writer() {
    if (gif != nullptr) EGifCloseFile(gif, nullptr);  // the temporary file is removed after
  }
  // A giflib failure: the file's own error when a write failed, else giflib's text.
  [[noreturn]] void Fail(int gifError) {
    if (gif != nullptr) EGifCloseFile(gif, nullptr);
    gif = nullptr;
    file.Commit();  // throws the write error kept by TryWrite, if that was the cause
    ThrowPictureFileError(PictureFileError::Access::Write, file.Target(),
                          GifErrorString(gifError) ? GifErrorString(gifError) : "GIF error");
  }
  void Check(int result) {
    if (result == GIF_ERROR) Fail(gif->Error);
  }
};

AnimatedGif::AnimatedGif(const std::string& path, int width, int height)
    : width_(width), height_(height) {
  if (width < 0 || height < 0 || width > kMaxGifSide || height > kMaxGifSide)
    ThrowPictureFileError(PictureFileError::Access::Write, path,
                          "a GIF side must lie between 0 and 65535 pixels");
  writer_ = std::make_unique<Writer>(path);
  int error = 0;
  writer_->gif = EGifOpen(&writer_->file, WriteToFile, &error);
  if (writer_->gif == nullptr) writer_->Fail(error);
  EGifSetGifVersion(writer_->gif, true);
  writer_->Check(EGifPutScreenDesc(writer_->gif, width, height, kColourResolution, 0, nullptr));
}

AnimatedGif::~AnimatedGif() = default;

void AnimatedGif::AddGifFrame(const Raster24& raster, bool transparent) {
  if (width_ == 0 || height_ == 0) throw GifError(kZeroGifSizeMessage);
  if (raster.Width() != width_ || raster.Height() != height_)
    throw std::invalid_argument("a GIF frame must have the GIF's size");
  PutFrame(transparent, [&raster, this](int y, std::uint8_t* scratch) {
    MapRowToWebPalette(raster.Row(y), width_, scratch);
    return scratch;
  });
}

void AnimatedGif::AddIndexedFrame(const std::uint8_t* indices, bool transparent) {
  if (width_ == 0 || height_ == 0) throw GifError(kZeroGifSizeMessage);
  PutFrame(transparent, [indices, this](int y, std::uint8_t*) {
    return indices + std::size_t(y) * std::size_t(width_);
  });
}

void AnimatedGif::PutFrame(
    bool transparent, const std::function<const std::uint8_t*(int, std::uint8_t*)>& rowIndices) {
  GifFileType* gif = writer_->gif;
  if (frames_ == 0) {
    static const std::uint8_t kLoopForever[3] = {0x01, 0x00, 0x00};
    writer_->Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    writer_->Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"));
    writer_->Check(EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever));
    writer_->Check(EGifPutExtensionTrailer(gif));
  }
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(width_));
  const std::uint8_t corner = rowIndices(height_ - 1, scratch.data())[0];
  const std::uint8_t control[4] = {std::uint8_t(transparent ? kTransparentFlag : 0),
                                   kDelayHundredths, 0, transparent ? corner : std::uint8_t(0)};
  writer_->Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control));
  writer_->Check(EGifPutImageDesc(gif, 0, 0, width_, height_, false, &WebColourMap()));
  for (int y = 0; y < height_; ++y) {
    // giflib takes the row as writable but only reads it.
    writer_->Check(
        EGifPutLine(gif, const_cast<std::uint8_t*>(rowIndices(y, scratch.data())), width_));
  }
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

void DrawFrameOver(const Raster24& frame, Raster24& target) {
  const int width = target.Width(), height = target.Height();
  if (frame.Empty() || target.Empty()) return;
  const std::vector<std::size_t> columns = SourceColumns(frame.Width(), width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = frame.Row(int(std::int64_t(y) * frame.Height() / height));
    std::uint8_t* to = target.Row(y);
    for (int x = 0; x < width; ++x, to += 3) {
      const std::uint8_t* pixel = from + columns[std::size_t(x)];
      if (!IsWhite(pixel)) to[0] = pixel[0], to[1] = pixel[1], to[2] = pixel[2];
    }
  }
}

void WriteAnimatedGif(const std::string& path, const GifFrames& frames, int width, int height,
                      const GifProgress& progress) {
  if (frames.count <= 0) throw GifError(kNoGifFrameMessage);
  AnimatedGif gif(path, width, height);
  if (width == 0 || height == 0) throw GifError(kZeroGifSizeMessage);
  // The working picture, white at first, kept as palette indices.
  std::vector<std::uint8_t> working(std::size_t(width) * std::size_t(height), kWhiteIndex);
  frames.forEach([&](int index, const Raster24& frame) {
    DrawFrameIndicesOver(frame, working.data(), width, height);
    gif.AddIndexedFrame(working.data(), true);
    if (progress) progress(index + 1, frames.count);
  });
  gif.Commit();
}

}  // namespace vellumine
