// The bitmap decoder on any bytes. A file is refused with a reason, or decodes to a picture whose
// size is the one its header declares and within the limits; written again with our writers
// (whole and row by row, which give the same bytes) and decoded, it gives the same pixels. An RLE8
// or RLE4 bitmap that decodes gives the pixels of a plain second decoding of the same runs.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/bmp.h"
#include "formats/limits.h"
#include "fuzz/fuzz_support.h"

namespace vellumine::fuzz {
namespace {

// Pictures up to this many pixels are written and read again; larger ones only decoded.
constexpr std::int64_t kRoundTripPixels = std::int64_t(1) << 20;

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;

std::uint32_t Le(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

struct DeclaredSize {
  std::int64_t width, height;
};

// Width and height as the header states them (the core header's are 16 bits unsigned, the
// others' 32 bits signed, a negative height meaning top-down rows).
DeclaredSize HeaderSize(const std::uint8_t* data, std::size_t size) {
  FUZZ_CHECK(size >= kFileHeaderBytes + kCoreHeaderBytes, "a file this short was decoded");
  const std::uint8_t* info = data + kFileHeaderBytes;
  if (Le(info, 4) == kCoreHeaderBytes) return {Le(info + 4, 2), Le(info + 6, 2)};
  FUZZ_CHECK(size >= kFileHeaderBytes + 12, "a file this short was decoded");
  const auto width = std::int32_t(Le(info + 4, 4));
  const auto height = std::int32_t(Le(info + 8, 4));
  return {width, std::llabs(std::int64_t(height))};
}

// A plain second decoding of an RLE8 or RLE4 bitmap, written for clarity rather than speed:
// each run becomes a list of palette indices, which are laid into a grid of indices (rows from
// the bottom, index 0 where nothing is drawn, indices past a row's end dropped), and the grid is
// coloured from the palette. Nothing when the runs are refused: a run or end of line after the
// last row, a delta leaving the picture, an index outside the palette within the row, data ending
// before every row has ended.
std::optional<Raster24> PlainRleDecoding(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* info = data + kFileHeaderBytes;
  const std::uint32_t headerBytes = Le(info, 4);
  const bool rle4 = Le(info + 16, 4) == 2;
  const int bitsPerPixel = rle4 ? 4 : 8;
  const std::int64_t width = std::int32_t(Le(info + 4, 4)), height = std::int32_t(Le(info + 8, 4));
  const std::uint32_t colorsUsed = Le(info + 32, 4);
  const std::uint64_t pixelOffset = Le(data + 10, 4);
  // The palette follows the header, 4 bytes an entry, and stops where the pixel data starts.
  const std::uint64_t paletteStart = kFileHeaderBytes + headerBytes;
  std::uint64_t colours = 1u << bitsPerPixel;
  if (colorsUsed != 0 && colorsUsed < colours) colours = colorsUsed;
  colours = std::min(colours, (pixelOffset - paletteStart) / 4);

  std::vector<int> grid(std::size_t(width * height), 0);
  std::int64_t x = 0, y = 0;
  const auto draw = [&](const std::vector<int>& indices) {
    if (y >= height) return false;
    for (const int index : indices) {
      if (x == width) break;  // the rest of the run lies past the row's end, unread
      if (std::uint64_t(index) >= colours) return false;
      grid[std::size_t(y * width + x++)] = index;
    }
    return true;
  };
  std::size_t pos = std::size_t(pixelOffset);
  for (;;) {
    if (size - pos < 2) {
      if (y < height) return std::nullopt;
      break;
    }
    const unsigned count = data[pos], value = data[pos + 1];
    pos += 2;
    std::vector<int> indices;
    if (count > 0) {  // `count` pixels of one index, or of two alternating nibbles
      for (unsigned i = 0; i < count; ++i)
        indices.push_back(rle4 ? int(i % 2 == 0 ? value >> 4 : value & 15) : int(value));
      if (!draw(indices)) return std::nullopt;
    } else if (value == 0) {  // end of line
      if (y >= height) return std::nullopt;
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta right and up
      if (size - pos < 2 || y >= height) return std::nullopt;
      const unsigned right = data[pos], up = data[pos + 1];
      pos += 2;
      if (x + right > width || y + up >= height) return std::nullopt;
      x += right;
      y += up;
    } else {  // `value` indices, in whole bytes padded to an even count
      std::vector<int> unpacked;
      while (unpacked.size() < value) {
        if (pos >= size) return std::nullopt;
        const std::uint8_t byte = data[pos++];
        if (rle4) {
          unpacked.push_back(byte >> 4);
          unpacked.push_back(byte & 15);
        } else {
          unpacked.push_back(byte);
        }
      }
      if ((pos - std::size_t(pixelOffset)) % 2 != 0) {
        if (pos >= size) return std::nullopt;
        ++pos;
      }
      unpacked.resize(value);
      if (!draw(unpacked)) return std::nullopt;
    }
  }
  Raster24 picture{static_cast<int>(width), static_cast<int>(height)};
  for (std::int64_t row = 0; row < height; ++row)
    for (std::int64_t column = 0; column < width; ++column) {
      const std::uint8_t* entry =
          data + paletteStart + 4 * std::size_t(grid[std::size_t(row * width + column)]);
      std::uint8_t* out = picture.Row(int(height - 1 - row)) + 3 * column;
      std::copy(entry, entry + 3, out);
    }
  return picture;
}

bool IsRleBitmap(const std::uint8_t* data, std::size_t size) {
  if (size < kFileHeaderBytes + 20) return false;
  const std::uint32_t headerBytes = Le(data + kFileHeaderBytes, 4);
  const std::uint32_t compression = Le(data + kFileHeaderBytes + 16, 4);
  return headerBytes >= 40 && (compression == 1 || compression == 2);
}

void CheckRoundTrip(const Raster24& picture) {
  const std::string whole = ScratchPath("whole.bmp"), rows = ScratchPath("rows.bmp");
  WriteBmp(whole, picture);
  WriteByRows<BmpRowWriter>(rows, picture);
  const std::vector<std::uint8_t> written = ReadFile(whole);
  FUZZ_CHECK(written == ReadFile(rows), "the row writer's file differs from the whole writer's");
  const std::size_t rowBytes = (std::size_t(picture.Width()) * 3 + 3) / 4 * 4;
  FUZZ_CHECK(written.size() == 54 + rowBytes * std::size_t(picture.Height()),
             "the written file's size is not headers + padded rows");
  const Raster24 again = DecodeBmp(written.data(), written.size());
  FUZZ_CHECK(again == picture, "writing and decoding again changed the picture");
}

}  // namespace
}  // namespace vellumine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumine;
  using namespace vellumine::fuzz;
  Raster24 picture;
  try {
    picture = DecodeBmp(data, size);
  } catch (const BmpFormatError& refused) {
    FUZZ_CHECK(std::strlen(refused.what()) > 0, "a refusal without a reason");
    return 0;
  }
  const DeclaredSize declared = HeaderSize(data, size);
  FUZZ_CHECK(!PictureSizeProblem(picture.Width(), picture.Height()),
             "a picture outside the size limits was decoded");
  FUZZ_CHECK(picture.Width() == declared.width && picture.Height() == declared.height,
             "decoded " + std::to_string(picture.Width()) + " x " +
                 std::to_string(picture.Height()) + " from a header declaring " +
                 std::to_string(declared.width) + " x " + std::to_string(declared.height));
  const bool small = std::int64_t(picture.Width()) * picture.Height() <= kRoundTripPixels;
  if (small && IsRleBitmap(data, size)) {
    const std::optional<Raster24> plain = PlainRleDecoding(data, size);
    FUZZ_CHECK(plain.has_value(), "decoded runs that a plain decoding refuses");
    FUZZ_CHECK(*plain == picture, "the runs decode to other pixels than a plain decoding gives");
  }
  if (small) CheckRoundTrip(picture);
  return 0;
}
