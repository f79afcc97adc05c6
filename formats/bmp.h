#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/raster24.h"
#include "formats/atomic_file.h"
#include "formats/limits.h"

namespace vellumine {

// A malformed Windows bitmap; what() is the reason alone ("truncated file").
class BmpFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes a whole Windows bitmap file held in memory into 24-bit colour. Accepts the OS/2 1.x
// core header, the OS/2 2.x headers of 16 and 64 bytes and the 40/52/56/108/124-byte info
// headers; 1, 4, 8 bpp with a palette, 16/32 bpp BI_RGB or bit fields, 24 bpp; RLE8 and RLE4;
// bottom-up and top-down rows. Every field is checked; a palette reaching into the pixel data
// is cut where they start; pixels an RLE stream skips take the palette's colour 0. Rows in
// messages count from the top of the picture. Throws BmpFormatError.
Raster24 DecodeBmp(const std::uint8_t* data, std::size_t size);

// Reads and decodes a bitmap file; every failure is a PictureFileError(Read, path, reason).
Raster24 ReadBmp(const std::string& path);

// The size a bitmap file's header declares, read from its first bytes alone; nothing when the
// file cannot be read or does not start like a bitmap (reading it whole reports why).
std::optional<PictureSize> ReadBmpSize(const std::string& path);

// Writes a 24-bit, bottom-up, uncompressed bitmap (40-byte info header, 96 dpi) through a
// temporary file put in place as `target` says (renamed over its path). Returns the name written.
// An empty picture gives "the picture is empty".
std::string WriteBmp(const WriteTarget& target, const Raster24& picture);

// Writes the same file as WriteBmp from rows handed over top to bottom, each placed at its
// bottom-up position, so that only a few rows are held at a time. Finish commits the file;
// destroying the writer before Finish leaves any existing target as it was.
class BmpRowWriter {
 public:
  BmpRowWriter(const WriteTarget& target, int width, int height);
  ~BmpRowWriter();
  BmpRowWriter(BmpRowWriter&&) noexcept;
  BmpRowWriter& operator=(BmpRowWriter&&) noexcept;

  // The next row from the top: 3 * width bytes, blue, green, red.
  void WriteRow(const std::uint8_t* bgr);
  // Requires every row written (std::logic_error otherwise). Returns the name written.
  std::string Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vellumine
