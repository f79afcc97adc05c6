/*
 * Writes a 24-bit picture as an enhanced metafile of exactly three records: a 108-byte header, one
 * stretch-DIB record carrying the info header and the pixel rows, and an end-of-file record. All
 * sizes are computed in 64 bits first and rejected if the file would not fit the 32-bit size
 * fields. The fixed records are then filled in stack buffers, and everything is streamed through
 * an AtomicFile: the rows go bottom row first, in chunks of about a megabyte, and the file is
 * committed at the end.
 */
#include "formats/emf.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/atomic_file.h"
#include "formats/dib_layout.h"
#include "formats/limits.h"
#include "formats/picture_error.h"

namespace vellumine {
namespace {

using dib::PutI32;
using dib::PutU16;
using dib::PutU32;

constexpr std::uint32_t kRecordHeader = 1;
constexpr std::uint32_t kRecordEndOfFile = 14;
constexpr std::uint32_t kRecordStretchDiBits = 81;
constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kVersion = 0x10000;
constexpr std::uint32_t kDibRgbColors = 0;
constexpr std::uint32_t kSourceCopy = 0x00CC0020;
// Must match the records WriteEmf writes: the header, the stretch record and the end-of-file
// record.
constexpr std::uint32_t kRecordCount = 3;
constexpr std::uint16_t kHandleCount = 1;  // handle 0 is reserved for the metafile itself

// EMR_HEADER with both extensions (pixel format fields, then szlMicrometers).
constexpr std::size_t kHeaderSize = 108;
// EMR_STRETCHDIBITS: 80 bytes of fields, then the BITMAPINFOHEADER, then the rows.
constexpr std::size_t kStretchFieldsSize = 80;
// The rows start right after the fixed fields and the info header, so this one value sizes the
// stretch buffer and fills offBitsSrc.
constexpr std::size_t kStretchBitsOffset = kStretchFieldsSize + dib::kInfoHeaderSize;
constexpr std::size_t kEndOfFileSize = 20;
constexpr std::size_t kWriteChunkBytes = std::size_t(1) << 20;

// Every failure is reported as a write error on the target's path.
[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  ThrowPictureFileError(PictureFileError::Access::Write, path, reason);
}

void PutRect(std::uint8_t* p, std::int32_t left, std::int32_t top, std::int32_t right,
             std::int32_t bottom) {
  PutI32(p, left);
  PutI32(p + 4, top);
  PutI32(p + 8, right);
  PutI32(p + 12, bottom);
}

// A length of `pixels` device pixels in hundredths of a millimetre, rounded:
// pixels * 100 * millimetres / devicePixels, as GDI sizes a frame from its reference device.
std::int32_t HundredthsOfMillimetre(int pixels, int millimetres, int devicePixels) {
  // The product is taken in 64 bits and rounded by adding half a device pixel: 96 pixels on the
  // 1920-pixel, 508 mm device give (4876800 + 960) / 1920 = 2540, one inch.
  const std::int64_t scaled = std::int64_t(pixels) * 100 * millimetres;
  return std::int32_t((scaled + devicePixels / 2) / devicePixels);
}

}  // namespace

std::string WriteEmf(const WriteTarget& target, const Raster24& sketch, int frameWidth,
                     int frameHeight) {
  const std::string& path = target.path;
  const int width = sketch.Width(), height = sketch.Height();
  // A 0 x 0 frame passes; only a negative one is refused, with the same reason as an empty sketch.
  if (sketch.Empty() || frameWidth < 0 || frameHeight < 0) Fail(path, "the picture is empty");
  if (const auto problem = WrittenPictureSizeProblem(width, height)) Fail(path, *problem);
  const std::uint64_t rowBytes = dib::RowBytes24(width);
  const std::uint64_t bitsBytes = rowBytes * std::uint64_t(height);
  const std::uint64_t stretchSize = kStretchBitsOffset + bitsBytes;
  const std::uint64_t totalSize = kHeaderSize + stretchSize + kEndOfFileSize;
  // The check comes before the sizes are narrowed to 32 bits for the header, stretch and bits
  // fields below.
  if (totalSize > UINT32_MAX) Fail(path, "picture too large for a metafile");

  // Bounds are inclusive device coordinates; the frame is the source picture's size in
  // hundredths of a millimetre on the reference device (right = width * 100 * mm / pixels).
  std::uint8_t header[kHeaderSize] = {};
  PutU32(header + 0, kRecordHeader);
  PutU32(header + 4, kHeaderSize);
  // Inclusive bounds: a picture 10 pixels wide has right = 9.
  PutRect(header + 8, 0, 0, width - 1, height - 1);
  PutRect(header + 24, 0, 0,
          HundredthsOfMillimetre(frameWidth, kEmfDeviceWidthMillimetres, kEmfDeviceWidthPixels),
          HundredthsOfMillimetre(frameHeight, kEmfDeviceHeightMillimetres, kEmfDeviceHeightPixels));
  PutU32(header + 40, kSignature);
  PutU32(header + 44, kVersion);
  PutU32(header + 48, std::uint32_t(totalSize));
  PutU32(header + 52, kRecordCount);
  PutU16(header + 56, kHandleCount);
  // 58: reserved; 60, 64: no description; 68: no palette entries.
  PutI32(header + 72, kEmfDeviceWidthPixels);
  PutI32(header + 76, kEmfDeviceHeightPixels);
  PutI32(header + 80, kEmfDeviceWidthMillimetres);
  PutI32(header + 84, kEmfDeviceHeightMillimetres);
  // 88, 92, 96: no pixel format, not OpenGL.
  PutI32(header + 100, kEmfDeviceWidthMillimetres * 1000);
  PutI32(header + 104, kEmfDeviceHeightMillimetres * 1000);

  std::uint8_t stretch[kStretchBitsOffset] = {};
  PutU32(stretch + 0, kRecordStretchDiBits);
  PutU32(stretch + 4, std::uint32_t(stretchSize));
  PutRect(stretch + 8, 0, 0, width - 1, height - 1);
  PutI32(stretch + 24, 0);  // xDest
  PutI32(stretch + 28, 0);  // yDest
  PutI32(stretch + 32, 0);  // xSrc
  PutI32(stretch + 36, 0);  // ySrc
  PutI32(stretch + 40, width);
  PutI32(stretch + 44, height);
  PutU32(stretch + 48, kStretchFieldsSize);  // offBmiSrc
  PutU32(stretch + 52, dib::kInfoHeaderSize);
  PutU32(stretch + 56, kStretchBitsOffset);  // offBitsSrc
  PutU32(stretch + 60, std::uint32_t(bitsBytes));
  PutU32(stretch + 64, kDibRgbColors);
  PutU32(stretch + 68, kSourceCopy);
  PutI32(stretch + 72, width);  // cxDest
  PutI32(stretch + 76, height);
  dib::PutInfoHeader24(stretch + kStretchFieldsSize, width, height, std::uint32_t(bitsBytes));

  std::uint8_t end[kEndOfFileSize] = {};
  PutU32(end + 0, kRecordEndOfFile);
  PutU32(end + 4, kEndOfFileSize);
  PutU32(end + 8, 0);                // nPalEntries
  // With no palette entries, the palette offset points straight at nSizeLast, the field after the
  // 16 bytes before it.
  PutU32(end + 12, 16);              // offPalEntries
  PutU32(end + 16, kEndOfFileSize);  // nSizeLast

  AtomicFile file(target);
  file.Reserve(totalSize);
  file.Write(header, sizeof header);
  file.Write(stretch, sizeof stretch);
  // Rows per chunk are 1 MiB / rowBytes, kept between 1 and height: with 3000-byte rows that is
  // 349 rows, and a row longer than 1 MiB goes alone.
  const int chunkRows = int(std::clamp<std::uint64_t>(kWriteChunkBytes / rowBytes, 1, height));
  std::vector<std::uint8_t> chunk(std::size_t(rowBytes) * std::size_t(chunkRows));
  // A positive DIB height means bottom-up, so rows go from height - 1 to 0. The inner loop moves
  // `row`, and the last chunk may be short, hence `used`.
  for (int row = height - 1; row >= 0;) {  // bottom-up
    std::size_t used = 0;
    for (int n = 0; n < chunkRows && row >= 0; ++n, --row, used += rowBytes)
      dib::PackRow24(sketch.Row(row), width, chunk.data() + used);
    file.Write(chunk.data(), used);
  }
  file.Write(end, sizeof end);
  // Until this call, the target keeps its existing contents; a throw before it leaves the target
  // untouched.
  return file.Commit();
}

}  // namespace vellumine
