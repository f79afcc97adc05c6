// The JPEG readers on any bytes. The whole-picture reader and the row reader (one row at a time)
// accept the same files and give the same size and pixels, or refuse with the same reason. An
// accepted picture is within the size limits; written with our encoders (whole and row by row,
// which give the same bytes) it reads back at the same size.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/jpeg.h"
#include "formats/limits.h"
#include "formats/picture_error.h"
#include "fuzz/fuzz_support.h"

namespace vellumine::fuzz {
namespace {

// Larger pictures are only opened (header and size checks), to keep each run short: libjpeg
// fills in a cut file, so a few bytes can declare and decode a quarter of a billion pixels.
constexpr std::int64_t kDecodedPixels = std::int64_t(1) << 20;
constexpr std::int64_t kRoundTripPixels = std::int64_t(1) << 18;

struct Outcome {
  std::optional<Raster24> picture;
  std::string refusal;
};

Outcome ReadByRows(const std::string& path) {
  Outcome outcome;
  try {
    JpegRowReader reader(path);
    Raster24 picture = Raster24::WithUndefinedPixels(reader.Width(), reader.Height());
    for (int y = 0; y < picture.Height(); ++y) {
      FUZZ_CHECK(reader.RowsRead() == y, "the row reader lost count of its rows");
      reader.ReadRow(picture.Row(y));
    }
    outcome.picture = std::move(picture);
  } catch (const PictureFileError& refused) {
    FUZZ_CHECK(refused.Path() == path, "a refusal names another file");
    outcome.refusal = refused.Reason();
  }
  return outcome;
}

Outcome ReadWhole(const std::string& path) {
  Outcome outcome;
  try {
    outcome.picture = ReadJpeg(path);
  } catch (const PictureFileError& refused) {
    FUZZ_CHECK(refused.Path() == path, "a refusal names another file");
    outcome.refusal = refused.Reason();
  }
  return outcome;
}

void CheckRoundTrip(const Raster24& picture) {
  const std::string whole = ScratchPath("whole.jpg"), rows = ScratchPath("rows.jpg");
  WriteJpeg(whole, picture);
  WriteByRows<JpegRowWriter>(rows, picture);
  FUZZ_CHECK(ReadFile(whole) == ReadFile(rows),
             "the row writer's file differs from the whole writer's");
  const Raster24 again = ReadJpeg(whole);
  FUZZ_CHECK(again.Width() == picture.Width() && again.Height() == picture.Height(),
             "the written picture reads back at another size");
}

}  // namespace
}  // namespace vellumine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumine;
  using namespace vellumine::fuzz;
  const std::string path = ScratchPath("photo.jpg");
  WriteFile(path, data, size);

  try {
    const JpegRowReader header(path);
    FUZZ_CHECK(!PictureSizeProblem(header.Width(), header.Height()),
               "a picture outside the size limits was opened");
    if (std::int64_t(header.Width()) * header.Height() > kDecodedPixels) return 0;
  } catch (const PictureFileError&) {
    // Refused at the header: both readers must refuse it alike, checked below.
  }

  const Outcome byRows = ReadByRows(path);
  const Outcome whole = ReadWhole(path);
  FUZZ_CHECK(byRows.picture.has_value() == whole.picture.has_value(),
             "one reader accepts what the other refuses (" + byRows.refusal + whole.refusal + ")");
  if (!whole.picture) {
    FUZZ_CHECK(byRows.refusal == whole.refusal,
               "the readers refuse with different reasons: rows \"" + byRows.refusal +
                   "\", whole \"" + whole.refusal + "\"");
    FUZZ_CHECK(!whole.refusal.empty(), "a refusal without a reason");
    return 0;
  }
  FUZZ_CHECK(*byRows.picture == *whole.picture, "the readers give different pixels");
  if (std::int64_t(whole.picture->Width()) * whole.picture->Height() <= kRoundTripPixels)
    CheckRoundTrip(*whole.picture);
  return 0;
}
