#include "formats/gif.h"

#include <gif_lib.h>

#include <array>
#include <cstring>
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

// One row of a frame of the GIF's width encoded over the row the frame before showed:
// `row` gets ShownIndex of each pixel's web index. Returns whether any is opaque white.
// Branch-free, so that it is vectorised (AVX2 where the processor has it).
VELLUMINE_AVX2_CLONES bool EncodeRow(const std::uint8_t* __restrict from,
                                     std::uint8_t* __restrict row, int width) {
  unsigned opaqueWhite = 0;
  for (int x = 0; x < width; ++x) {
    const unsigned b = from[3 * x], g = from[3 * x + 1], r = from[3 * x + 2];
    const unsigned index = 36 * FastWebLevel(r) + 6 * FastWebLevel(g) + FastWebLevel(b);
    const unsigned replaces = (index == kWhiteIndex) & (row[x] < kWhiteIndex);
    row[x] = std::uint8_t(index + replaces);
    opaqueWhite |= replaces;
  }
  return opaqueWhite != 0;
}

// Encodes `frame` scaled to width x height over `shown`, the indices the frame before was
// written with (all kWhiteIndex before the first), which become this frame's. An empty frame
// shows white. Returns whether any index is opaque white.
bool EncodeFrame(const Raster24& frame, std::uint8_t* shown, int width, int height) {
  const std::size_t size = std::size_t(width) * std::size_t(height);
  if (frame.Empty()) {
    bool opaqueWhite = false;
    for (std::size_t i = 0; i < size; ++i) {
      shown[i] = ShownIndex(kWhiteIndex, shown[i]);
      opaqueWhite = opaqueWhite || shown[i] == kOpaqueWhiteIndex;
    }
    return opaqueWhite;
  }
  const bool sameWidth = frame.Width() == width;
  const std::vector<std::size_t> columns =
      sameWidth ? std::vector<std::size_t>() : SourceColumns(frame.Width(), width);
  std::vector<std::uint8_t> scaled(sameWidth ? 0 : 3 * std::size_t(width));
  bool opaqueWhite = false;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = frame.Row(int(std::int64_t(y) * frame.Height() / height));
    if (!sameWidth) {
      for (int x = 0; x < width; ++x)
        std::memcpy(&scaled[3 * std::size_t(x)], from + columns[std::size_t(x)], 3);
      from = scaled.data();
    }
    opaqueWhite |= EncodeRow(from, shown + std::size_t(y) * std::size_t(width), width);
  }
  return opaqueWhite;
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
  GifFileType* gif = writer_->gif;
  if (frames_ == 0) {
    static const std::uint8_t kLoopForever[3] = {0x01, 0x00, 0x00};
    writer_->Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    writer_->Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"));
    writer_->Check(EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever));
    writer_->Check(EGifPutExtensionTrailer(gif));
  }
  const std::uint8_t control[4] = {kTransparentFlag, kDelayHundredths, 0, kWhiteIndex};
  writer_->Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control));
  writer_->Check(EGifPutImageDesc(gif, 0, 0, width_, height_, false, &WebColourMap(opaqueWhite)));
  for (int y = 0; y < height_; ++y) {
    // giflib takes the row as writable but only reads it.
    writer_->Check(EGifPutLine(
        gif, const_cast<std::uint8_t*>(indices + std::size_t(y) * std::size_t(width_)), width_));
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

void WriteAnimatedGif(const std::string& path, const GifFrames& frames, int width, int height,
                      const GifProgress& progress) {
  if (frames.count <= 0) throw GifError(kNoGifFrameMessage);
  AnimatedGif gif(path, width, height);
  if (width == 0 || height == 0) throw GifError(kZeroGifSizeMessage);
  // The indices of the frame last written, encoded over by the next (white before the first).
  std::vector<std::uint8_t> shown(std::size_t(width) * std::size_t(height), kWhiteIndex);
  frames.forEach([&](int index, const Raster24& frame) {
    const bool opaqueWhite = EncodeFrame(frame, shown.data(), width, height);
    gif.AddEncodedFrame(shown.data(), opaqueWhite);
    if (progress) progress(index + 1, frames.count);
  });
  gif.Commit();
}

}  // namespace vellumine
