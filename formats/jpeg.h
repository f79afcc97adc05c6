#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/raster24.h"
#include "formats/atomic_file.h"
#include "formats/limits.h"
#include "formats/picture_notes.h"

namespace vellumine {

// Decodes a JPEG file at full size with libjpeg's default settings into 24-bit colour: a
// greyscale file gives grey pixels (blue = green = red); CMYK and YCCK files are converted to
// colour as Adobe writes them (inverted values: red = C * K / 255). Data that ends early
// decodes as libjpeg fills it in (the missing part grey) and is noted in `notes`, when given.
// Only a regular file is read (see OpenPictureFile). Every failure is a
// PictureFileError(Read, path, reason).
Raster24 ReadJpeg(const std::string& path, PictureReadNotes* notes = nullptr);

// The size a JPEG file's header declares; only the header is read. Errors as ReadJpeg's.
PictureSize ReadJpegSize(const std::string& path);

// Decodes a JPEG file row by row, top to bottom, holding only libjpeg's own buffers. The pixels
// are those ReadJpeg gives. Errors are PictureFileError(Read, path, reason).
//
// Memory: a sequential (baseline) file streams in memory proportional to its width. A
// progressive or other multi-scan file makes libjpeg keep every DCT coefficient of the picture
// until the last scan: 2 bytes a sample, so about 3 bytes a pixel for colour subsampled 4:2:0,
// 6 for colour at full resolution, 2 for grey. Such a file needing more than `memoryLimit`
// bytes is refused when the reader is made, before any row, with "progressive JPEG too large
// to read row by row: W x H"; the default admits any 4:2:0 colour picture within the size
// limits (250 million pixels need 750 MB).
inline constexpr std::uint64_t kJpegRowReaderMemoryLimit = std::uint64_t(1) << 30;
inline constexpr std::uint64_t kNoMemoryLimit = 0;

class JpegRowReader {
 public:
  // Opens the file, reads its header and prepares the decoder; the size limits and
  // `memoryLimit` (kNoMemoryLimit: none) are checked here.
  explicit JpegRowReader(const std::string& path,
                         std::uint64_t memoryLimit = kJpegRowReaderMemoryLimit);
  ~JpegRowReader();
  JpegRowReader(JpegRowReader&&) noexcept;
  JpegRowReader& operator=(JpegRowReader&&) noexcept;

  int Width() const;
  int Height() const;
  // Rows read so far.
  int RowsRead() const;
  // Whether the data has ended before the rows read so far were complete (they are filled in
  // grey, as libjpeg does).
  bool Incomplete() const;
  // Decodes the next row into 3 * Width bytes of blue, green, red.
  void ReadRow(std::uint8_t* bgr);
  // Decodes the next `count` rows (std::logic_error past the last row).
  void ReadRows(std::uint8_t* const* rows, int count);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The largest width and height a JPEG file can be written with (libjpeg's limit).
inline constexpr std::int64_t kMaxJpegSide = 65500;

// Raises the error the JPEG writers give for a picture of width x height they cannot write
// because a side exceeds kMaxJpegSide: PictureFileError(Write, path, "picture too large: W x H").
// Lets callers refuse such a sketch before decoding its photograph.
void CheckJpegWritableSize(const std::string& path, std::int64_t width, std::int64_t height);

// Writes a baseline JPEG of quality 20 (libjpeg's tables for quality 20, forced baseline),
// colour (YCbCr), not progressive, otherwise libjpeg's defaults, through a temporary file
// put in place as `target` says (renamed over its path). Returns the name written. An empty
// picture gives "the picture is empty".
std::string WriteJpeg(const WriteTarget& target, const Raster24& picture);

// Writes the same file as WriteJpeg from rows handed over top to bottom. Finish commits the
// file; destroying the writer before Finish leaves any existing target as it was.
class JpegRowWriter {
 public:
  JpegRowWriter(const WriteTarget& target, int width, int height);
  ~JpegRowWriter();
  JpegRowWriter(JpegRowWriter&&) noexcept;
  JpegRowWriter& operator=(JpegRowWriter&&) noexcept;

  // The next row from the top: 3 * width bytes, blue, green, red.
  void WriteRow(const std::uint8_t* bgr);
  // The next `count` rows at once.
  void WriteRows(const std::uint8_t* const* rows, int count);
  // Requires every row written (std::logic_error otherwise). Returns the name written.
  std::string Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vellumine
