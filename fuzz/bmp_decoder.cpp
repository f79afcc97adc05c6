// The bitmap decoder on any bytes. A file is refused with a reason, or decodes to a picture whose
// size is the one its header declares and within the limits; written again with our writers
// (whole and row by row, which give the same bytes) and decoded, it gives the same pixels.

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  if (std::int64_t(picture.Width()) * picture.Height() <= kRoundTripPixels) CheckRoundTrip(picture);
  return 0;
}
