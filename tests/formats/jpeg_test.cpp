/*
 * Tests the JPEG reader, row reader, writer and row writer against libjpeg used directly.
 * ReferenceDecode is the plain libjpeg decode that ReadJpeg must match byte for byte.
 * HeaderSegments walks the marker segments so that WithFrameSize and WithFrameKind can rewrite the
 * start-of-frame segment of the chelsea fixture into oversized, empty or unsupported files. Each
 * bad file is fed to both ReadJpeg and JpegRowReader, which must give the same reason. The
 * encoding tests check that WriteJpeg output reads back close to its source, uses libjpeg's
 * quality-20 baseline tables and matches JpegRowWriter byte for byte, and that refused or
 * abandoned writers leave the temporary directory empty.
 */
#include "formats/jpeg.h"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

#include "formats/picture_error.h"
#include "tests/case_names.h"
#include "tests/formats/test_files.h"

namespace vellumine {
namespace {

using formats_test::Bytes;
using formats_test::FixturePath;
using formats_test::ReadBytes;
using formats_test::TempDir;
using formats_test::WriteBytes;

// The straightforward decode: libjpeg's stdio source and its default output (RGB, or grey
// widened here), turned into blue, green, red.
Raster24 ReferenceDecode(const std::string& path) {
  // With libjpeg's standard error manager, a decoding error ends the process rather than throwing,
  // so this helper is only given files expected to decode.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  Raster24 picture(int(cinfo.output_width), int(cinfo.output_height));
  // Holds one decoded scanline of output_components samples a pixel; a 512-wide grey file needs
  // 512 bytes, an RGB one 1536.
  std::vector<JSAMPLE> row(cinfo.output_width * cinfo.output_components);
  for (int y = 0; y < picture.Height(); ++y) {
    JSAMPROW rows[1] = {row.data()};
    // One scanline a call, so the row buffer is reused for every y in order.
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < picture.Width(); ++x) {
      std::uint8_t* p = picture.Row(y) + 3 * x;
      // Greyscale repeats its single sample in all three channels. Otherwise libjpeg's red, green,
      // blue order is reversed, so row[3x] (red) lands in p[2].
      if (cinfo.output_components == 1) {
        p[0] = p[1] = p[2] = row[x];
      } else {
        p[0] = row[3 * x + 2];
        p[1] = row[3 * x + 1];
        p[2] = row[3 * x];
      }
    }
  }
  // The decompressor is finished and destroyed before the stdio file it reads from is closed.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return picture;
}

// One marker segment: the marker byte that follows 0xFF, and where that 0xFF sits in the file.
struct Segment {
  std::uint8_t marker;
  std::size_t offset;  // of the 0xFF
};

// The marker segments of a JPEG file from SOI up to the first SOS.
std::vector<Segment> HeaderSegments(const Bytes& file) {
  std::vector<Segment> segments;
  // Starts past the two-byte SOI. Each step needs the 0xFF, the marker and a two-byte length,
  // hence the 4-byte check. A byte other than 0xFF also stops the walk.
  std::size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    segments.push_back({file[at + 1], at});
    // SOS is recorded, but its length covers only the scan header, and entropy-coded data follows,
    // so the walk ends there.
    if (file[at + 1] == 0xDA) break;
    // The big-endian length counts itself but not the marker: a segment at 2 with length 16 puts
    // the next marker at 20.
    at += 2 + std::size_t(file[at + 2] << 8 | file[at + 3]);
  }
  return segments;
}

// Start-of-frame markers are 0xC0 to 0xCF, minus 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC
// (arithmetic conditioning).
bool IsStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::uint8_t FrameMarker(const Bytes& file) {
  for (const Segment& s : HeaderSegments(file))
    if (IsStartOfFrame(s.marker)) return s.marker;
  // 0 means no start of frame came before the first SOS.
  return 0;
}

// The file with the size in its start-of-frame segment replaced.
Bytes WithFrameSize(Bytes file, int width, int height) {
  for (const Segment& s : HeaderSegments(file))
    if (IsStartOfFrame(s.marker)) {
      // SOF layout after the 0xFF: marker, two length bytes, precision at +4, then big-endian
      // height at +5 and width at +7. A width of 65535 becomes FF FF.
      file[s.offset + 5] = std::uint8_t(height >> 8);
      file[s.offset + 6] = std::uint8_t(height);
      file[s.offset + 7] = std::uint8_t(width >> 8);
      file[s.offset + 8] = std::uint8_t(width);
      return file;
    }
  throw std::runtime_error("no start of frame");
}

// The file with its start of frame turned into marker `marker` (0xC0 baseline, 0xC1 extended,
// 0xC3 lossless, ...) with `precision` bits a sample.
Bytes WithFrameKind(Bytes file, std::uint8_t marker, int precision) {
  for (const Segment& s : HeaderSegments(file))
    if (IsStartOfFrame(s.marker)) {
      // Only the marker and the precision change, so the header still parses up to the frame and
      // the decoder sees a different kind of JPEG.
      file[s.offset + 1] = marker;
      file[s.offset + 4] = std::uint8_t(precision);
      return file;
    }
  throw std::runtime_error("no start of frame");
}

// Gives the refusal reason from ReadJpeg, checking on the way that it is a read error naming this
// path; "decoded" when nothing is thrown.
std::string ReadReason(const std::string& path) {
  try {
    ReadJpeg(path);
  } catch (const PictureFileError& error) {
    EXPECT_EQ(error.AccessType(), PictureFileError::Access::Read);
    EXPECT_EQ(error.Path(), path);
    return error.Reason();
  }
  return "decoded";
}

// ---- Decoding

class JpegFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(JpegFixture, DecodesAsLibjpegDoesByDefault) {
  const std::string path = FixturePath(GetParam());
  const Raster24 picture = ReadJpeg(path);
  // Exact equality: ReadJpeg must use libjpeg's default output and only reorder channels.
  EXPECT_TRUE(picture == ReferenceDecode(path));
}

TEST_P(JpegFixture, RowReaderGivesTheSameRows) {
  const std::string path = FixturePath(GetParam());
  const Raster24 whole = ReadJpeg(path);
  // The row reader must report the same size before any row is read.
  JpegRowReader reader(path);
  ASSERT_EQ(reader.Width(), whole.Width());
  ASSERT_EQ(reader.Height(), whole.Height());
  // One raster row: Stride bytes.
  std::vector<std::uint8_t> row(whole.Stride());
  for (int y = 0; y < whole.Height(); ++y) {
    reader.ReadRow(row.data());
    ASSERT_EQ(std::memcmp(row.data(), whole.Row(y), row.size()), 0) << "row " << y;
  }
  EXPECT_EQ(reader.RowsRead(), whole.Height());
  // After Height rows, one more ReadRow is a logic error, not a read failure.
  EXPECT_THROW(reader.ReadRow(row.data()), std::logic_error);
}

// Runs every decoding test on a colour and a greyscale fixture.
INSTANTIATE_TEST_SUITE_P(Fixtures, JpegFixture, ::testing::Values("chelsea.jpg", "camera-gray.jpg"),
                         [](const auto& row) { return testing::CaseNameOfPath(row.param); });

// A progressive colour JPEG, 4:2:0, written with libjpeg's own progression.
void WriteProgressiveJpeg(const std::string& path, const Raster24& picture) {
  // The input colour space is the extended BGR one, so the raster's rows go to libjpeg unchanged.
  // It is set before jpeg_set_defaults, whose choices depend on it, and the progression is set
  // after.
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(picture.Width());
  cinfo.image_height = JDIMENSION(picture.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < picture.Height(); ++y) {
    // libjpeg's scanline type is non-const, while the raster row is const.
    JSAMPROW row = const_cast<JSAMPROW>(picture.Row(y));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

// A progressive file keeps all its coefficients: 2 bytes a sample, here 64 x 64 luma blocks and
// 32 x 32 blocks of each chroma component of 64 samples each.
TEST(JpegRowReader, ProgressiveFileNeedsItsCoefficientsInMemoryAndIsRefusedAboveTheLimit) {
  TempDir dir;
  const std::string progressive = dir.File("progressive.jpg");
  const Raster24 picture = formats_test::PatternPicture(512, 512);
  WriteProgressiveJpeg(progressive, picture);
  // 512 / 8 = 64 luma blocks a side; 4:2:0 chroma is 256 samples, 32 blocks a side. (4096 + 2 *
  // 1024) * 64 * 2 = 786,432 bytes.
  constexpr std::uint64_t kCoefficientBytes = (64 * 64 + 2 * 32 * 32) * 64 * 2;  // 768 KB
  // Reads every row, so a limit met only during decoding is caught as well as one met on opening.
  const auto reasonOf = [&](std::uint64_t limit) -> std::string {
    try {
      JpegRowReader reader(progressive, limit);
      std::vector<std::uint8_t> row(picture.Stride());
      for (int y = 0; y < reader.Height(); ++y) reader.ReadRow(row.data());
      return "read";
    } catch (const PictureFileError& error) {
      return error.Reason();
    }
  };
  // One byte under the coefficients is refused; with 256 KB more it reads; a limit of 1 is
  // refused; the default limit reads.
  EXPECT_EQ(reasonOf(kCoefficientBytes - 1),
            "progressive JPEG too large to read row by row: 512 x 512");
  // libjpeg's own small buffers count too: less than 256 KB at this width.
  EXPECT_EQ(reasonOf(kCoefficientBytes + (256 << 10)), "read");
  EXPECT_EQ(reasonOf(1), "progressive JPEG too large to read row by row: 512 x 512");
  EXPECT_EQ(reasonOf(kJpegRowReaderMemoryLimit), "read");
  // ReadJpeg holds the whole picture anyway and sets no limit.
  EXPECT_TRUE(ReadJpeg(progressive) == ReferenceDecode(progressive));

  // A sequential file needs nothing of the picture's size: any limit will do.
  const std::string sequential = dir.File("sequential.jpg");
  // WriteJpeg output is sequential, so even a 1-byte limit must let every row be read without
  // throwing.
  WriteJpeg(sequential, picture);
  JpegRowReader reader(sequential, 1);
  std::vector<std::uint8_t> row(picture.Stride());
  for (int y = 0; y < reader.Height(); ++y) reader.ReadRow(row.data());
}

TEST(JpegWritableSize, SidesUpTo65500AndTheWritersRaiseTheSameError) {
  TempDir dir;
  const std::string path = dir.File("wide.jpg");
  // 65500 a side is the largest accepted. Each 65501 case is checked twice: CheckJpegWritableSize
  // and the JpegRowWriter constructor must throw the same message.
  EXPECT_NO_THROW(CheckJpegWritableSize(path, 65500, 65500));
  for (const auto& [width, height] : {std::pair{65501, 3}, std::pair{3, 65501}}) {
    // The message is "cannot write " + path + ": picture too large: W x H".
    const std::string expected = "cannot write " + path +
                                 ": picture too large: " + std::to_string(width) + " x " +
                                 std::to_string(height);
    try {
      CheckJpegWritableSize(path, width, height);
      ADD_FAILURE() << width << " x " << height << " passed";
    } catch (const PictureFileError& error) {
      EXPECT_EQ(std::string(error.what()), expected);
      EXPECT_EQ(error.AccessType(), PictureFileError::Access::Write);
    }
    try {
      JpegRowWriter writer(path, width, height);
      ADD_FAILURE() << width << " x " << height << " written";
    } catch (const PictureFileError& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
}

TEST(JpegRead, GreyscaleFileGivesGreyPixels) {
  const Raster24 picture = ReadJpeg(FixturePath("camera-gray.jpg"));
  // The greyscale fixture is 512 x 512.
  ASSERT_EQ(picture.Width(), 512);
  ASSERT_EQ(picture.Height(), 512);
  bool varied = false;
  for (std::size_t i = 0; i < picture.ByteCount(); i += 3) {
    ASSERT_EQ(picture.Data()[i], picture.Data()[i + 1]);
    ASSERT_EQ(picture.Data()[i], picture.Data()[i + 2]);
    // Checks that the picture is not flat, so the channel-equality checks are not met by a single
    // grey.
    varied = varied || picture.Data()[i] != picture.Data()[0];
  }
  EXPECT_TRUE(varied);
}

TEST(JpegRead, DataEndingEarlyDecodesWhatIsThere) {
  TempDir dir;
  const Bytes whole = ReadBytes(FixturePath("chelsea.jpg"));
  const std::string path = dir.File("cut.jpg");
  // Keeps the first 60% of the bytes: the header survives and the scan data stops part way.
  WriteBytes(path, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 6 / 10)));
  const Raster24 full = ReadJpeg(FixturePath("chelsea.jpg"));
  Raster24 cut;
  ASSERT_NO_THROW(cut = ReadJpeg(path));
  ASSERT_EQ(cut.Width(), full.Width());
  ASSERT_EQ(cut.Height(), full.Height());
  // The first 16 rows are decoded from data still present and must match the whole file exactly;
  // the last row must differ.
  for (int y = 0; y < 16; ++y)
    EXPECT_EQ(std::memcmp(cut.Row(y), full.Row(y), full.Stride()), 0) << "row " << y;
  EXPECT_NE(std::memcmp(cut.Row(full.Height() - 1), full.Row(full.Height() - 1), full.Stride()), 0);
}

// A damaged-file case: make writes the file into the test's own directory and returns its path;
// reason is what both readers must report.
struct BadJpegCase {
  std::string name;
  std::function<std::string(const TempDir&)> make;  // returns the path to read
  std::string reason;
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const BadJpegCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Put(const TempDir& dir, const Bytes& bytes) {
  // Every case writes the same name, since each test gets a fresh TempDir.
  const std::string path = dir.File("bad.jpg");
  WriteBytes(path, bytes);
  return path;
}

const Bytes& Chelsea() {
  // Read once; callers copy it, since WithFrameSize and WithFrameKind take the file by value.
  static const Bytes bytes = ReadBytes(FixturePath("chelsea.jpg"));
  return bytes;
}

// WithFrameSize takes width then height. 20000 x 20000 is refused for its 400,000,000 pixels
// though each side is in range; 65535 a side is refused too.
std::vector<BadJpegCase> BadJpegCases() {
  return {
      {"MissingFile", [](const TempDir& d) { return d.File("missing.jpg"); },
       "no such file or directory"},
      {"Directory", [](const TempDir& d) { return d.Path(); }, "is a directory"},
      {"EmptyFile", [](const TempDir& d) { return Put(d, {}); }, "empty file"},
      {"BitmapBytes", [](const TempDir& d) { return Put(d, ReadBytes(FixturePath("coffee.bmp"))); },
       "not a JPEG file"},
      {"CutInHeader",
       [](const TempDir& d) { return Put(d, Bytes(Chelsea().begin(), Chelsea().begin() + 100)); },
       "truncated file"},
      {"LargestSides",
       [](const TempDir& d) { return Put(d, WithFrameSize(Chelsea(), 65535, 65535)); },
       "picture too large: 65535 x 65535"},
      {"TooManyPixels",
       [](const TempDir& d) { return Put(d, WithFrameSize(Chelsea(), 20000, 20000)); },
       "picture too large: 20000 x 20000"},
      {"ZeroHeight", [](const TempDir& d) { return Put(d, WithFrameSize(Chelsea(), 451, 0)); },
       "empty picture"},
      // Kinds of JPEG that libjpeg does not decode are named in words.
      {"TwelveBit", [](const TempDir& d) { return Put(d, WithFrameKind(Chelsea(), 0xC1, 12)); },
       "12-bit JPEG is not supported"},
      {"Lossless", [](const TempDir& d) { return Put(d, WithFrameKind(Chelsea(), 0xC3, 8)); },
       "lossless JPEG is not supported"},
      {"LosslessArithmetic",
       [](const TempDir& d) { return Put(d, WithFrameKind(Chelsea(), 0xCB, 8)); },
       "lossless JPEG is not supported"},
      {"Hierarchical", [](const TempDir& d) { return Put(d, WithFrameKind(Chelsea(), 0xC5, 8)); },
       "hierarchical JPEG is not supported"},
  };
}

class JpegRefuses : public ::testing::TestWithParam<BadJpegCase> {};

// The same reason must come from ReadJpeg and from the JpegRowReader constructor, so the row
// reader has to refuse on opening, not on its first row.
TEST_P(JpegRefuses, WithTheReason) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  EXPECT_EQ(ReadReason(path), GetParam().reason);
  try {
    JpegRowReader reader(path);
    FAIL() << "opened";
  } catch (const PictureFileError& error) {
    EXPECT_EQ(error.Reason(), GetParam().reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Damaged, JpegRefuses, ::testing::ValuesIn(BadJpegCases()),
                         [](const auto& p) { return p.param.name; });

TEST(JpegRead, MessageNamesThePath) {
  TempDir dir;
  const std::string path = dir.File("none.jpg");
  try {
    ReadJpeg(path);
    FAIL();
  } catch (const PictureFileError& error) {
    // what() is "cannot read ", the path, ": " and the reason.
    EXPECT_STREQ(error.what(), ("cannot read " + path + ": no such file or directory").c_str());
  }
}

// Writes a 16 x 16 four-component JPEG of one colour, stored as CMYK or YCCK.
void WriteInkJpeg(const std::string& path, J_COLOR_SPACE stored, const std::uint8_t ink[4]) {
  // The input is always four CMYK samples; jpeg_set_colorspace picks whether the file stores CMYK
  // or YCCK. Quality 100 keeps the flat colour close to the input.
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = 16;
  cinfo.image_height = 16;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, stored);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(16 * 4);
  // Every pixel is the same four inks, and the one row buffer is written 16 times.
  for (int x = 0; x < 16; ++x) std::memcpy(&row[4 * x], ink, 4);
  for (int y = 0; y < 16; ++y) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

class JpegInks : public ::testing::TestWithParam<J_COLOR_SPACE> {};

// Inverted inks as Adobe stores them: red = C * K / 255, green = M * K / 255, blue = Y * K / 255.
TEST_P(JpegInks, AreConvertedToColour) {
  TempDir dir;
  const std::string path = dir.File("ink.jpg");
  // With K = 128: red 200 * 128 / 255 ≈ 100, green 100 * 128 / 255 ≈ 50, blue 255 * 128 / 255 =
  // 128. Red is p[2] in blue-green-red order.
  const std::uint8_t ink[4] = {200, 100, 255, 128};
  WriteInkJpeg(path, GetParam(), ink);
  const Raster24 picture = ReadJpeg(path);
  ASSERT_EQ(picture.Width(), 16);
  // The centre pixel (8, 8), away from block edges.
  const std::uint8_t* p = picture.Row(8) + 3 * 8;
  EXPECT_NEAR(p[2], 100, 3);  // 200 * 128 / 255 = 100.4
  EXPECT_NEAR(p[1], 50, 3);   // 100 * 128 / 255 = 50.2
  EXPECT_NEAR(p[0], 128, 3);  // 255 * 128 / 255
  JpegRowReader reader(path);
  std::vector<std::uint8_t> row(16 * 3);
  reader.ReadRow(row.data());
  // The row reader's first row must equal ReadJpeg's exactly for both stored colour spaces.
  EXPECT_EQ(std::memcmp(row.data(), picture.Row(0), row.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(ColourSpaces, JpegInks, ::testing::Values(JCS_CMYK, JCS_YCCK),
                         [](const auto& row) { return row.param == JCS_CMYK ? "Cmyk" : "Ycck"; });

// ---- Encoding

// Four flat quadrants: red, green, blue, grey.
Raster24 Quadrants(int width, int height) {
  // Colours are blue, green, red triples, so {30, 40, 220} is red.
  Raster24 picture(width, height);
  const std::uint8_t colours[4][3] = {{30, 40, 220}, {40, 200, 50}, {210, 60, 20}, {128, 128, 128}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      std::memcpy(picture.Row(y) + 3 * x, colours[(y >= height / 2) * 2 + (x >= width / 2)], 3);
  return picture;
}

TEST(JpegWrite, ReadsBackCloseToThePicture) {
  TempDir dir;
  const Raster24 quadrants = Quadrants(64, 48);
  WriteJpeg(dir.File("q.jpg"), quadrants);
  const Raster24 back = ReadJpeg(dir.File("q.jpg"));
  ASSERT_EQ(back.Width(), 64);
  ASSERT_EQ(back.Height(), 48);
  // Quadrant centres of 64 x 48, eight pixels in from every edge, where compression does not blend
  // neighbouring colours.
  for (const auto& [x, y] :
       {std::pair{8, 8}, std::pair{56, 8}, std::pair{8, 40}, std::pair{56, 40}})
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(back.Row(y)[3 * x + c], quadrants.Row(y)[3 * x + c], 12)
          << x << "," << y << " channel " << c;

  const Raster24 pattern = formats_test::PatternPicture(120, 80);
  WriteJpeg(dir.File("p.jpg"), pattern);
  const Raster24 patternBack = ReadJpeg(dir.File("p.jpg"));
  long error = 0;
  for (std::size_t i = 0; i < pattern.ByteCount(); ++i)
    error += std::abs(int(pattern.Data()[i]) - int(patternBack.Data()[i]));
  // The busier pattern is judged by its mean absolute error a byte, under 12.
  EXPECT_LT(double(error) / double(pattern.ByteCount()), 12.0);
}

TEST(JpegWrite, UsesQuality20BaselineTablesInColourAndIsNotProgressive) {
  TempDir dir;
  const std::string path = dir.File("q20.jpg");
  // The fixture is decoded and written again, so the header checked is the writer's own.
  WriteJpeg(path, ReadJpeg(FixturePath("chelsea.jpg")));

  // The tables libjpeg itself builds for quality 20 with baseline forced.
  jpeg_compress_struct expected;
  jpeg_error_mgr expectedErrors;
  expected.err = jpeg_std_error(&expectedErrors);
  jpeg_create_compress(&expected);
  // The colour space is set before jpeg_set_defaults, which picks components and tables from it;
  // quality 20 with baseline forced is the table set WriteJpeg must match.
  expected.in_color_space = JCS_RGB;
  expected.input_components = 3;
  jpeg_set_defaults(&expected);
  jpeg_set_quality(&expected, 20, TRUE);

  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  jpeg_decompress_struct written;
  jpeg_error_mgr writtenErrors;
  written.err = jpeg_std_error(&writtenErrors);
  jpeg_create_decompress(&written);
  jpeg_stdio_src(&written, file);
  jpeg_read_header(&written, TRUE);
  EXPECT_EQ(written.num_components, 3);
  EXPECT_EQ(written.jpeg_color_space, JCS_YCbCr);
  EXPECT_FALSE(written.progressive_mode);
  // Table 0 is luma and table 1 chroma. Each entry must equal libjpeg's and fit in 8 bits, as
  // baseline requires.
  for (int t = 0; t < 2; ++t) {
    ASSERT_NE(written.quant_tbl_ptrs[t], nullptr);
    for (int i = 0; i < DCTSIZE2; ++i) {
      ASSERT_EQ(written.quant_tbl_ptrs[t]->quantval[i], expected.quant_tbl_ptrs[t]->quantval[i])
          << "table " << t << " entry " << i;
      ASSERT_LE(written.quant_tbl_ptrs[t]->quantval[i], 255);
    }
  }
  jpeg_destroy_decompress(&written);
  jpeg_destroy_compress(&expected);
  std::fclose(file);
  // SOF0 confirms baseline, neither progressive nor extended.
  EXPECT_EQ(FrameMarker(ReadBytes(path)), 0xC0);  // SOF0: baseline
}

TEST(JpegRowWriter, WritesTheSameBytesAsWriteJpeg) {
  TempDir dir;
  const Raster24 picture = ReadJpeg(FixturePath("chelsea.jpg"));
  WriteJpeg(dir.File("whole.jpg"), picture);
  JpegRowWriter writer(dir.File("rows.jpg"), picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) writer.WriteRow(picture.Row(y));
  writer.Finish();
  // Row-by-row writing must give the very same bytes as writing the whole picture.
  EXPECT_EQ(ReadBytes(dir.File("rows.jpg")), ReadBytes(dir.File("whole.jpg")));
}

TEST(JpegRowWriter, RefusesWrongRowCountsAndLeavesNothingWhenAbandoned) {
  TempDir dir;
  const Raster24 picture = formats_test::PatternPicture(10, 2);
  {
    JpegRowWriter writer(dir.File("a.jpg"), 10, 2);
    writer.WriteRow(picture.Row(0));
    // Finish after one of two rows is a logic error; the writer stays usable and takes the second
    // row.
    EXPECT_THROW(writer.Finish(), std::logic_error);
    writer.WriteRow(picture.Row(1));
    // A third row for a two-row picture is refused.
    EXPECT_THROW(writer.WriteRow(picture.Row(1)), std::logic_error);
  }
  // The writer goes out of scope unfinished and must leave no file behind.
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(JpegWrite, EmptyPictureIsRefused) {
  TempDir dir;
  try {
    WriteJpeg(dir.File("e.jpg"), Raster24(0, 4));
    FAIL();
  } catch (const PictureFileError& error) {
    // The writer's wording is "the picture is empty", while the reader's is "empty picture".
    EXPECT_EQ(error.Reason(), "the picture is empty");
    EXPECT_EQ(error.AccessType(), PictureFileError::Access::Write);
  }
  // A zero height is refused at construction, and no file is created by either attempt.
  EXPECT_THROW(JpegRowWriter(dir.File("e.jpg"), 4, 0), PictureFileError);
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace vellumine
