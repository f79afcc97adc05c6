/*
 * Tests the BMP decoder, the path-based reader and the two writers. Each valid variant from the
 * builder is decoded and compared twice: as letters, for a readable failure, and as whole rasters.
 * Damaged files are mostly valid recipes with one field changed, and each must fail with a
 * BmpFormatError carrying an exact message. ReadBmp must wrap format and system errors in a
 * PictureFileError that names the path. Fixture tests compare real files with other decodes, and
 * the writer tests check header bytes and that BmpRowWriter produces the same bytes as WriteBmp.
 */
#include "formats/bmp.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

#include "formats/jpeg.h"
#include "formats/picture_error.h"
#include "tests/formats/bmp_builder.h"
#include "tests/formats/test_files.h"

namespace vellumine {
namespace {

using formats_test::BuildBmp;
using formats_test::Bytes;
using formats_test::kPalettePicture;
using formats_test::kVariantPalette;
using formats_test::LetterPicture;
using formats_test::Letters;
using formats_test::Rows;
using formats_test::TestBitmapRecipe;

// ---- Pictures that decode

using DecodeCase = formats_test::BmpVariant;

class BmpDecodes : public ::testing::TestWithParam<DecodeCase> {};

// The letter comparison shows '?' for any colour that has no letter; the raster comparison then
// checks every byte of the picture.
TEST_P(BmpDecodes, ToTheExpectedPixels) {
  const DecodeCase& c = GetParam();
  const Raster24 decoded = DecodeBmp(c.file.data(), c.file.size());
  EXPECT_EQ(Letters(decoded), c.expected);
  EXPECT_TRUE(decoded == LetterPicture(c.expected));
}

// gtest builds each test's name from the variant name, so the variant names must be unique and
// valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Variants, BmpDecodes, ::testing::ValuesIn(formats_test::BmpVariants()),
                         [](const auto& p) { return p.param.name; });

// Bit fields are scaled to 0..255 as round(v * 255 / max).
TEST(BmpBitFields, ScaleEachFieldToFullRangeRounded) {
  // A 40-byte header with compression 3 makes BuildBmp write the masks after the header. Four
  // 2-byte pixels make one 8-byte row, so the row needs no padding.
  TestBitmapRecipe s;
  s.width = 4;
  s.height = 1;
  s.bitsPerPixel = 16;
  s.compression = 3;
  s.masks = {0xF800, 0x07E0, 0x001F};
  // red 1 of 31, green 32 of 63, blue 16 of 31; then 0 and the maxima; then 30, 1, 15.
  const std::uint16_t pixels[4] = {std::uint16_t(1 << 11 | 32 << 5 | 16), 0, 0xFFFF,
                                   std::uint16_t(30 << 11 | 1 << 5 | 15)};
  // Each pixel is stored low byte first.
  for (std::uint16_t p : pixels) {
    s.pixels.push_back(std::uint8_t(p));
    s.pixels.push_back(std::uint8_t(p >> 8));
  }
  const Bytes file = BuildBmp(s);
  const Raster24 r = DecodeBmp(file.data(), file.size());
  // Raster pixels are blue, green, red, so p[2] is red. Halves round up: 129.5 gives 130.
  const std::uint8_t* p = r.Row(0);
  // 1*255/31 = 8.2, 32*255/63 = 129.5, 16*255/31 = 131.6
  EXPECT_EQ((std::array<int, 3>{p[2], p[1], p[0]}), (std::array<int, 3>{8, 130, 132}));
  // Pixel 0 is all zero. Pixel 0xFFFF fills every field to its maximum, which must scale to
  // exactly 255.
  EXPECT_EQ((std::array<int, 3>{p[5], p[4], p[3]}), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ((std::array<int, 3>{p[8], p[7], p[6]}), (std::array<int, 3>{255, 255, 255}));
  // 30*255/31 = 246.8, 1*255/63 = 4.05, 15*255/31 = 123.4
  EXPECT_EQ((std::array<int, 3>{p[11], p[10], p[9]}), (std::array<int, 3>{247, 4, 123}));
}

// ---- Pictures that are refused

struct DamagedCase {
  // Also serves as the gtest name of the case.
  std::string name;
  Bytes file;
  // The exact what() text the decoder must give.
  std::string reason;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

// A 5 x 3 picture with 15-byte rows padded to 16: 48 pixel bytes after 54 header bytes, so 102
// bytes in all.
TestBitmapRecipe Valid24() {
  TestBitmapRecipe s;
  s.bitsPerPixel = 24;
  s.pixels = formats_test::EncodeBgr(kPalettePicture, 3, false);
  return s;
}

// Six 4-byte palette entries follow the 40-byte header, so the pixels start at byte 78. Each row
// is 5 index bytes padded to 8.
TestBitmapRecipe Valid8() {
  TestBitmapRecipe s;
  s.bitsPerPixel = 8;
  s.palette = kVariantPalette;
  s.colorsUsed = 6;
  s.pixels = formats_test::EncodeIndexed(kPalettePicture, kVariantPalette, 8, false);
  return s;
}

// Keeps Valid8's size and palette and replaces the pixel bytes with the given RLE stream.
TestBitmapRecipe Rle8(Bytes stream) {
  TestBitmapRecipe s = Valid8();
  s.compression = 1;
  s.pixels = std::move(stream);
  return s;
}

std::vector<DamagedCase> DamagedCases() {
  std::vector<DamagedCase> cases;
  const auto add = [&](std::string name, Bytes file, std::string reason) {
    cases.push_back({std::move(name), std::move(file), std::move(reason)});
  };
  const auto addSpec = [&](std::string name, const TestBitmapRecipe& spec, std::string reason) {
    add(std::move(name), BuildBmp(spec), std::move(reason));
  };
  // Takes the recipe by value, so each case changes only its own copy.
  const auto with = [](TestBitmapRecipe s, auto change) {
    change(s);
    return s;
  };
  const Bytes valid = BuildBmp(Valid24());

  add("EmptyFile", {}, "empty file");
  add("MagicOnly", {'B', 'M'}, "truncated file");
  add("NotBitmap", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      "not a BMP file");
  // Twelve bytes end inside the 14-byte file header.
  add("CutInFileHeader", Bytes(valid.begin(), valid.begin() + 12), "truncated file");
  // Thirty bytes end inside the info header, which runs to byte 54.
  add("CutInInfoHeader", Bytes(valid.begin(), valid.begin() + 30), "truncated file");
  add("CutInPixels", Bytes(valid.begin(), valid.end() - 1), "truncated file");
  {
    // The pixel data starts after five colours: the palette is cut there, and the picture's
    // sixth colour is no longer in it.
    TestBitmapRecipe s = Valid8();
    // A 12-byte header has 3-byte palette entries, so five entries put the pixels at byte 41 and
    // leave a palette of five. Row 2, the bottom row and the first stored, holds B, which is index
    // 5.
    s.headerSize = 12;
    s.palette = "YKWRG";
    addSpec("IndexPastAPaletteCutByThePixelData", s, "bad palette index 5 in row 2");
    // With no palette, the pixel data starts right after the header.
    s.palette.clear();
    addSpec("NoRoomForThePalette", s, "palette missing");
  }
  {
    Bytes cut = BuildBmp(Valid8());
    // 54 + 12 bytes keeps three of the six palette entries.
    cut.resize(54 + 3 * 4);  // the palette itself is cut
    add("CutInPalette", cut, "truncated file");
  }
  // 20 lies inside the 54 bytes of headers.
  addSpec("PixelOffsetInsideHeaders",
          with(Valid24(), [](TestBitmapRecipe& s) { s.pixelOffset = 20; }),
          "pixel data offset 20 inside the headers");
  // 5000 lies far past the end of the 102-byte file.
  addSpec("PixelOffsetPastEnd", with(Valid24(), [](TestBitmapRecipe& s) { s.pixelOffset = 5000; }),
          "truncated file");
  // Only the size field changes; the header written is still the 40-byte layout.
  addSpec("HeaderSizeUnknown",
          with(Valid24(), [](TestBitmapRecipe& s) { s.headerSizeField = 200; }),
          "unsupported header size 200");
  // A 124-byte header would end at byte 138, but the file is only 54 + 20 = 74 bytes long.
  addSpec(
      "HeaderSizeLongerThanFile",
      with(Valid24(), [](TestBitmapRecipe& s) { s.headerSizeField = 124, s.pixels.resize(20); }),
      "truncated file");
  addSpec("BitDepth7", with(Valid24(), [](TestBitmapRecipe& s) { s.bitsPerPixel = 7; }),
          "unsupported bit depth 7");
  // A 12-byte header with 16 bits per pixel must be refused with this message.
  addSpec("BitDepth16InCoreHeader",
          with(Valid24(), [](TestBitmapRecipe& s) { s.headerSize = 12, s.bitsPerPixel = 16; }),
          "unsupported bit depth 16");
  // Kinds of bitmap this decoder does not read are named in words.
  for (const std::uint32_t compression : {4u, 5u})
    addSpec("HoldsAJpegOrPng" + std::to_string(compression),
            with(Valid24(),
                 [&](TestBitmapRecipe& s) { s.compression = compression, s.bitsPerPixel = 0; }),
            "a bitmap holding a JPEG or PNG picture is not supported");
  // Compression 3 under a 64-byte header must give the Huffman message, not the bit-field one.
  addSpec("Os2V2Huffman",
          with(Valid24(),
               [](TestBitmapRecipe& s) {
                 s.headerSize = 64, s.compression = 3, s.bitsPerPixel = 1, s.palette = "KW";
               }),
          "a Huffman-coded OS/2 bitmap is not supported");
  // Under a 64-byte header, compression 4 must be reported as 24-bit RLE rather than JPEG.
  addSpec("Os2V2Rle24",
          with(Valid24(), [](TestBitmapRecipe& s) { s.headerSize = 64, s.compression = 4; }),
          "a 24-bit RLE OS/2 bitmap is not supported");
  // Compression 6 decodes under a 40-byte header (Bpp32AlphaBitFields) but must be refused under
  // this one.
  addSpec("Os2V2AlphaBitFields",
          with(Valid24(), [](TestBitmapRecipe& s) { s.headerSize = 64, s.compression = 6; }),
          "unsupported compression 6");
  addSpec("CompressionUnknown", with(Valid24(), [](TestBitmapRecipe& s) { s.compression = 9; }),
          "unsupported compression 9");
  // The pixel bytes are unchanged; only the pairing of compression and depth is wrong.
  addSpec("Rle8At4Bits",
          with(Valid8(), [](TestBitmapRecipe& s) { s.compression = 1, s.bitsPerPixel = 4; }),
          "RLE8 compression needs 8 bits per pixel, not 4");
  addSpec("Rle4At8Bits", with(Valid8(), [](TestBitmapRecipe& s) { s.compression = 2; }),
          "RLE4 compression needs 4 bits per pixel, not 8");
  // With a 40-byte header, BuildBmp writes these masks after the header.
  addSpec("BitFieldsAt24Bits",
          with(Valid24(),
               [](TestBitmapRecipe& s) {
                 s.compression = 3, s.masks = {0xFF0000, 0xFF00, 0xFF};
               }),
          "bit-field compression needs 16 or 32 bits per pixel, not 24");
  addSpec("TwoPlanes", with(Valid24(), [](TestBitmapRecipe& s) { s.planes = 2; }),
          "bad plane count 2");
  addSpec("ZeroWidth", with(Valid24(), [](TestBitmapRecipe& s) { s.width = 0; }), "empty picture");
  addSpec("ZeroHeight", with(Valid24(), [](TestBitmapRecipe& s) { s.height = 0; }),
          "empty picture");
  // Unlike a negative height, which means top-down, a negative width must be refused.
  addSpec("NegativeWidth", with(Valid24(), [](TestBitmapRecipe& s) { s.width = -5; }),
          "negative width -5");
  // The two sizes are refused with the same message format.
  addSpec("Huge", with(Valid24(), [](TestBitmapRecipe& s) { s.width = 70000, s.height = 70000; }),
          "picture too large: 70000 x 70000");
  addSpec("TooManyPixels",
          with(Valid24(), [](TestBitmapRecipe& s) { s.width = 20000, s.height = 20000; }),
          "picture too large: 20000 x 20000");
  // The height's magnitude, 2147483648, does not fit an int32 and must still be printed in full.
  addSpec("MostNegativeHeight", with(Valid24(), [](TestBitmapRecipe& s) { s.height = INT32_MIN; }),
          "picture too large: 5 x 2147483648");
  // Rows are 8 bytes apart, so byte 12 is the fifth pixel of the second stored row, picture row 1.
  addSpec("PaletteIndexOutOfRange8",
          with(Valid8(), [](TestBitmapRecipe& s) { s.pixels[4 + 8] = 40; }),
          "bad palette index 40 in row 1");
  {
    TestBitmapRecipe s = Valid8();
    s.bitsPerPixel = 4;
    s.pixels = formats_test::EncodeIndexed(kPalettePicture, kVariantPalette, 4, false);
    // At 4 bits each row is 3 bytes padded to 4, and byte 1 holds the bottom row's third and
    // fourth pixels.
    s.pixels[1] = 0x09;  // bottom row, third pixel: index 0 is fine, index 9 is not
    addSpec("PaletteIndexOutOfRange4", s, "bad palette index 9 in row 2");
  }
  {
    TestBitmapRecipe s = Valid8();
    s.bitsPerPixel = 1;
    s.palette = "K";
    s.colorsUsed = 1;
    // At 1 bit each row is one byte padded to 4, so byte 8 starts the third stored row, the top
    // one. 0x08 sets the fifth bit from the top.
    s.pixels = formats_test::EncodeIndexed({"KKKKK", "KKKKK", "KKKKK"}, "K", 1, false);
    s.pixels[8] = 0x08;  // top row, fifth pixel is index 1 of a one-colour palette
    addSpec("PaletteIndexOutOfRange1", s, "bad palette index 1 in row 0");
  }
  // The stream holds only the end-of-bitmap marker, so it is the negative height alone that must
  // be refused.
  addSpec("TopDownRle", with(Rle8({0, 1}), [](TestBitmapRecipe& s) { s.height = -3; }),
          "top-down RLE bitmap");
  // Three end-of-line codes step past all three rows, and the run of one pixel after them has no
  // row to go to.
  addSpec("RleRunPastLastRow", Rle8({0, 0, 0, 0, 0, 0, 1, 1, 0, 1}), "RLE data past the last row");
  // The fourth end-of-line code steps past the last row.
  addSpec("RleEndOfLinePastLastRow", Rle8({0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
          "RLE data past the last row");
  // From the bottom row, a delta three rows up leaves the 3-row picture.
  addSpec("RleDeltaAboveTop", Rle8({0, 2, 0, 3, 0, 1}), "RLE delta outside the picture in row 2");
  // A run of two pixels reaches x 2, and a delta of 4 to the right would reach x 6, past a width
  // of 5.
  addSpec("RleDeltaPastRowEnd", Rle8({2, 1, 0, 2, 4, 0, 0, 1}),
          "RLE delta outside the picture in row 2");
  // An end of line moves to row 1, and the run then repeats index 7, outside the six-colour
  // palette.
  addSpec("RleBadIndex", Rle8({0, 0, 2, 7, 0, 1}), "bad palette index 7 in row 1");
  // The absolute run is 1, 6, 1 with a pad byte; index 6 is one past the palette.
  addSpec("RleAbsoluteBadIndex", Rle8({0, 3, 1, 6, 1, 0, 0, 1}), "bad palette index 6 in row 2");
  // A run and an end of line, but no end-of-bitmap marker before the data runs out.
  addSpec("RleEndsWithoutEndOfBitmap", Rle8({5, 1, 0, 0}), "truncated file");
  // The absolute run promises 5 indexes but only 3 follow.
  addSpec("RleAbsoluteRunCut", Rle8({0, 5, 1, 1, 1}), "truncated file");
  // The delta needs two bytes after its code and gets one.
  addSpec("RleDeltaCut", Rle8({0, 2, 1}), "truncated file");
  {
    TestBitmapRecipe s = Valid8();
    s.bitsPerPixel = 4;
    s.compression = 2;
    s.pixels = {3, 0x16, 0, 1};  // the run alternates 1, 6, 1: index 6 is beyond the palette
    addSpec("Rle4BadIndex", s, "bad palette index 6 in row 2");
  }
  // 16-bit rows of 10 bytes padded to 12: 36 zero bytes for 5 x 3 pixels.
  const auto fields = [](std::vector<std::uint32_t> masks) {
    TestBitmapRecipe s;
    s.bitsPerPixel = 16;
    s.compression = 3;
    s.masks = std::move(masks);
    s.pixels.assign(3 * 12, 0);
    return s;
  };
  // 0xF800 covers bits 11 to 15 and 0x0FE0 covers bits 5 to 11, so both hold bit 11.
  addSpec("MasksOverlap", fields({0xF800, 0x0FE0, 0x001F}), "overlapping colour masks");
  // Bit 0 of 0xF801 is apart from its bits 11 to 15.
  addSpec("MaskWithGap", fields({0xF801, 0x07E0, 0x001E}), "colour mask with a gap");
  addSpec("MaskEmpty", fields({0xF800, 0, 0x001F}), "empty colour mask");
  // Compression 3 with a 40-byte header and no masks after it.
  addSpec("MasksMissingAfterInfoHeader", fields({}), "colour masks missing");
  {
    TestBitmapRecipe s = fields({0, 0, 0});
    s.headerSize = 52;  // the masks' place inside the header holds zeros
    addSpec("MasksMissingInV2Header", s, "colour masks missing");
  }
  // 0x1F0000 covers bits 16 to 20, above a 16-bit pixel.
  addSpec("MaskWiderThanPixel", fields({0x1F0000, 0x07E0, 0x001F}),
          "colour mask wider than 16 bits");
  {
    TestBitmapRecipe s = fields({0xF800, 0x07E0, 0x001F});
    Bytes file = BuildBmp(s);
    // Keeps 8 of the 12 mask bytes that follow the 54 bytes of headers.
    file.resize(54 + 8);  // the masks after the info header are cut
    add("MasksCut", file, "truncated file");
  }
  return cases;
}

class BmpRefuses : public ::testing::TestWithParam<DamagedCase> {};

// Any other exception type escapes the catch, and gtest counts it as a failure too.
TEST_P(BmpRefuses, WithTheReason) {
  const DamagedCase& c = GetParam();
  try {
    DecodeBmp(c.file.data(), c.file.size());
    FAIL() << "decoded";
  } catch (const BmpFormatError& error) {
    EXPECT_EQ(std::string(error.what()), c.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Damaged, BmpRefuses, ::testing::ValuesIn(DamagedCases()),
                         [](const auto& p) { return p.param.name; });

// A 24-bit file one byte short, so the reason comes from the decoder.
TEST(BmpRead, WrapsFormatAndSystemErrorsWithThePath) {
  formats_test::TempDir dir;
  const std::string cut = dir.File("cut.bmp");
  Bytes file = BuildBmp(Valid24());
  file.pop_back();
  formats_test::WriteBytes(cut, file);
  // Returns "read" when no exception is thrown, so a read that succeeds shows up as a wrong
  // reason.
  const auto reasonOf = [](const std::string& path) -> std::string {
    try {
      ReadBmp(path);
    } catch (const PictureFileError& error) {
      EXPECT_EQ(error.Path(), path);
      EXPECT_EQ(error.AccessType(), PictureFileError::Access::Read);
      // what() must be the path and the reason joined in this fixed form.
      EXPECT_EQ(std::string(error.what()), "cannot read " + path + ": " + error.Reason());
      return error.Reason();
    }
    return "read";
  };
  EXPECT_EQ(reasonOf(cut), "truncated file");
  // Missing files and directories give system-error reasons in words.
  EXPECT_EQ(reasonOf(dir.File("missing.bmp")), "no such file or directory");
  EXPECT_EQ(reasonOf(dir.Path()), "is a directory");
}

// ---- Fixtures

// The RLE8 fixture is the greyscale JPEG fixture's picture with a palette of grey levels: the
// two decodes differ only by the JPEG's loss and the palette's quantisation.
TEST(BmpFixtures, Rle8PaletteFixtureIsTheGreyCameraPicture) {
  const Raster24 bmp = ReadBmp(formats_test::FixturePath("camera-palette.bmp"));
  const Raster24 jpeg = ReadJpeg(formats_test::FixturePath("camera-gray.jpg"));
  ASSERT_EQ(bmp.Width(), 512);
  ASSERT_EQ(bmp.Height(), 512);
  std::set<int> levels;
  long difference = 0;
  // Steps one pixel (3 bytes) at a time; each grey pixel is compared with the JPEG raster's byte
  // at the same index.
  for (std::size_t i = 0; i < bmp.ByteCount(); i += 3) {
    const std::uint8_t* p = bmp.Data() + i;
    ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "colour pixel at byte " << i;
    levels.insert(p[0]);
    difference += std::abs(int(p[0]) - int(jpeg.Data()[i]));
  }
  // More than 32 distinct grey levels, so the palette is more than a coarse one.
  EXPECT_GT(levels.size(), 32u);
  // The mean absolute difference per pixel must stay below 6 levels.
  EXPECT_LT(double(difference) / (512.0 * 512.0), 6.0);
}

// ImageMagick encodes each row of an RLE8 file padded to a multiple of 4 pixels, so every row's
// runs of this 7-pixel-wide file reach one pixel past its end.
TEST(BmpFixtures, Rle8RowsRunningPastAnOddWidthDecodeAsTheirSourcePicture) {
  const std::string rlePath = formats_test::FixturePath("odd-width-rle8.bmp");
  const Bytes file = formats_test::ReadBytes(rlePath);
  // Offset 30 is the compression field; 1 is RLE8.
  ASSERT_EQ(formats_test::U32At(file, 30), 1u);  // BI_RLE8
  const Raster24 rle = ReadBmp(rlePath);
  const Raster24 plain = ReadBmp(formats_test::FixturePath("odd-width-24bit.bmp"));
  ASSERT_EQ(rle.Width(), 7);
  ASSERT_EQ(rle.Height(), 5);
  // The RLE decode must equal the 24-bit file of the same picture byte for byte.
  EXPECT_TRUE(rle == plain);
  // Corners drawn in the source: red top left, black top right, green bottom right.
  const auto rgb = [&](int x, int y) {
    const std::uint8_t* p = rle.Row(y) + 3 * x;
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(6, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(6, 4), (std::array<int, 3>{0, 128, 0}));
}

TEST(BmpFixtures, Uncompressed24BitFixtureRowsMatchTheFileBottomUp) {
  const std::string path = formats_test::FixturePath("coffee.bmp");
  const Bytes file = formats_test::ReadBytes(path);
  const Raster24 picture = ReadBmp(path);
  ASSERT_EQ(picture.Width(), 600);
  ASSERT_EQ(picture.Height(), 400);
  // Offset 10 holds the start of the pixel data.
  const std::size_t offset = formats_test::U32At(file, 10);
  const std::size_t rowBytes = 600 * 3;  // already a multiple of 4
  // The file stores the bottom row first, so picture row r is file row 399 - r.
  for (int row : {0, 1, 200, 399})
    EXPECT_EQ(
        std::memcmp(picture.Row(row), file.data() + offset + (399 - row) * rowBytes, rowBytes), 0)
        << "row " << row;
}

// ---- Writing

TEST(BmpWrite, WritesA24BitBottomUpFileThatReadsBackEqual) {
  formats_test::TempDir dir;
  const std::string path = dir.File("out.bmp");
  // Rows are padded to 24 bytes, so the file is 54 + 120 = 174 bytes.
  const Raster24 picture = formats_test::PatternPicture(7, 5);  // 21 bytes a row: 3 of padding
  WriteBmp(path, picture);
  const Bytes file = formats_test::ReadBytes(path);
  ASSERT_EQ(file.size(), 54u + 24 * 5);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(formats_test::U32At(file, 2), file.size());
  EXPECT_EQ(formats_test::U32At(file, 10), 54u);
  EXPECT_EQ(formats_test::U32At(file, 14), 40u);
  EXPECT_EQ(formats_test::U32At(file, 18), 7u);
  EXPECT_EQ(formats_test::U32At(file, 22), 5u);  // positive: bottom-up
  EXPECT_EQ(formats_test::U16At(file, 28), 24u);
  EXPECT_EQ(formats_test::U32At(file, 30), 0u);  // BI_RGB
  EXPECT_EQ(formats_test::U32At(file, 34), 24u * 5);
  // 3780 pixels per metre is about 96 per inch.
  EXPECT_EQ(formats_test::U32At(file, 38), 3780u);
  // The first row in the file is the bottom one, and padding is zero.
  EXPECT_EQ(std::memcmp(file.data() + 54, picture.Row(4), 21), 0);
  // Bytes 21 and 23 of the first row are padding after its 21 pixel bytes.
  EXPECT_EQ(file[54 + 21], 0);
  EXPECT_EQ(file[54 + 23], 0);
  EXPECT_TRUE(ReadBmp(path) == picture);
}

class BmpRowWriterMatches : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(BmpRowWriterMatches, WriteBmpByteForByte) {
  const auto [width, height] = GetParam();
  formats_test::TempDir dir;
  const Raster24 picture = formats_test::PatternPicture(width, height, 7);
  WriteBmp(dir.File("whole.bmp"), picture);
  // Rows are handed over top first; the output must still match WriteBmp's bottom-up file.
  BmpRowWriter writer(dir.File("rows.bmp"), width, height);
  for (int y = 0; y < height; ++y) writer.WriteRow(picture.Row(y));
  writer.Finish();
  EXPECT_EQ(formats_test::ReadBytes(dir.File("rows.bmp")),
            formats_test::ReadBytes(dir.File("whole.bmp")));
  // No other file is left in the directory beside the two written.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"rows.bmp", "whole.bmp"}));
}

// Small pictures fit one buffer of rows; 1000 x 800 needs several, the last one partial.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpRowWriterMatches,
                         ::testing::Values(std::pair{1, 1}, std::pair{7, 5}, std::pair{1000, 800}),
                         [](const auto& row) {
                           // Names such as "7x5".
                           return std::to_string(row.param.first) + "x" +
                                  std::to_string(row.param.second);
                         });

// Finish after one of two rows throws logic_error, and so does a third row. Neither failure stops
// the writer: the second row and a later Finish still produce a file that reads back equal.
TEST(BmpRowWriter, RefusesWrongRowCounts) {
  formats_test::TempDir dir;
  const Raster24 picture = formats_test::PatternPicture(4, 2);
  BmpRowWriter writer(dir.File("a.bmp"), 4, 2);
  writer.WriteRow(picture.Row(0));
  EXPECT_THROW(writer.Finish(), std::logic_error);
  writer.WriteRow(picture.Row(1));
  EXPECT_THROW(writer.WriteRow(picture.Row(1)), std::logic_error);
  writer.Finish();
  EXPECT_TRUE(ReadBmp(dir.File("a.bmp")) == picture);
}

TEST(BmpWrite, EmptyPictureIsRefused) {
  formats_test::TempDir dir;
  const std::string path = dir.File("empty.bmp");
  try {
    // A default Raster24 has no pixels.
    WriteBmp(path, Raster24());
    FAIL() << "written";
  } catch (const PictureFileError& error) {
    EXPECT_EQ(error.Reason(), "the picture is empty");
    EXPECT_EQ(error.AccessType(), PictureFileError::Access::Write);
  }
  // A zero width is refused when the writer is constructed.
  EXPECT_THROW(BmpRowWriter(path, 0, 3), PictureFileError);
  // Neither refusal leaves a file behind.
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace vellumine
