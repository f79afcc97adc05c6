/*
 * Tests the layer that picks a picture format from a path: extension tests for opening, extensions
 * appended on saving, the save-dialog index mapping, ReadPicture's dispatch and refusals, its
 * incomplete-JPEG note, WritePicture, and the size limits for read and written pictures.
 * ReadPicture gives an empty optional for a path it does not recognise and throws PictureFileError
 * for a recognised one it cannot read. A sketch is one pixel larger each way than its photograph,
 * so the write limits sit one above the read limits, and CheckSketchWritable applies them from the
 * photograph's header alone.
 */
#include "formats/picture_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "formats/bmp.h"
#include "formats/jpeg.h"
#include "formats/limits.h"
#include "formats/picture_error.h"
#include "tests/case_names.h"
#include "tests/formats/bmp_builder.h"
#include "tests/formats/test_files.h"

namespace vellumine {
namespace {

using formats_test::FixturePath;
using formats_test::TempDir;

// The start-of-scan marker, searched for to find where the scan data begins.
constexpr std::array<std::uint8_t, 2> kStartOfScan = {0xFF, 0xDA};

// A path and whether each open test must accept it.
struct OpenCase {
  const char* path;
  bool jpeg;
  bool bitmap;
  friend void PrintTo(const OpenCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }
};

class OpenTests : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenTests, LookAtTheNamesEndingIgnoringCase) {
  // Only the end of the final path part counts, case-insensitively: "scans.jpg/a.bmp" is a bitmap,
  // "Holiday.bmp/cup.JPG" a JPEG, "photo.jpg/" neither; ".Jpeg" passes, "photo.jpe" and "photojpg"
  // do not.
  EXPECT_EQ(PassesJpegOpenTest(GetParam().path), GetParam().jpeg);
  EXPECT_EQ(PassesBitmapOpenTest(GetParam().path), GetParam().bitmap);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenTests,
    ::testing::Values(OpenCase{"photo.jpg", true, false}, OpenCase{"photo.JPEG", true, false},
                      OpenCase{"photo.Jpeg", true, false}, OpenCase{".Jpeg", true, false},
                      OpenCase{"x.jPg.txt", false, false}, OpenCase{"scans.jpg/a.bmp", false, true},
                      OpenCase{"Holiday.bmp/cup.JPG", true, false},
                      OpenCase{"a.bmp.jpg", true, false}, OpenCase{"photo.jpg/", false, false},
                      OpenCase{"/home/a.BMP", false, true}, OpenCase{"a.bmpx", false, false},
                      OpenCase{"photo.jpe", false, false}, OpenCase{"photojpg", false, false},
                      OpenCase{"image.png", false, false}, OpenCase{"", false, false}),
    [](const auto& row) { return testing::CaseNameOfPath(row.param.path); });

struct SaveCase {
  const char* path;
  PictureFileType type;
  const char* written;
  friend void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << '"' << c.path << "\" as type " << int(c.type);
  }
};

class SaveExtension : public ::testing::TestWithParam<SaveCase> {};

// "a_jpeg_as_Bitmap"
std::string SaveCaseName(const ::testing::TestParamInfo<SaveCase>& row) {
  // Indexed by the enum's integer value, slot 0 unnamed; gives names such as "a_jpeg_as_Bitmap".
  const char* types[] = {"", "Jpeg", "Bitmap", "Metafile"};
  return testing::CaseNameOfPath(row.param.path) + "_as_" + types[int(row.param.type)];
}

TEST_P(SaveExtension, IsAppendedWhenThePathLacksIt) {
  // The type's own extension is appended unless the path already ends in it, in any case. "a.jpeg"
  // becomes "a.jpeg.jpg", since only ".jpg" counts for Jpeg, and "b.emf" becomes "b.emf.wmf".
  EXPECT_EQ(PathWithSaveExtension(GetParam().path, GetParam().type), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SaveExtension,
    ::testing::Values(SaveCase{"a", PictureFileType::Jpeg, "a.jpg"},
                      SaveCase{"a.jpeg", PictureFileType::Jpeg, "a.jpeg.jpg"},
                      SaveCase{"a.JPG", PictureFileType::Jpeg, "a.JPG"},
                      SaveCase{"a.Jpg", PictureFileType::Jpeg, "a.Jpg"},
                      SaveCase{"a.jpg", PictureFileType::Bitmap, "a.jpg.bmp"},
                      SaveCase{"x.bmp/scan", PictureFileType::Bitmap, "x.bmp/scan.bmp"},
                      SaveCase{"a.jpg.bmp", PictureFileType::Jpeg, "a.jpg.bmp.jpg"},
                      SaveCase{"a.Bmp", PictureFileType::Bitmap, "a.Bmp"},
                      SaveCase{"b", PictureFileType::Metafile, "b.wmf"},
                      SaveCase{"b.emf", PictureFileType::Metafile, "b.emf.wmf"},
                      SaveCase{"b.WMF", PictureFileType::Metafile, "b.WMF"}),
    SaveCaseName);

TEST(PictureFileType, FromTheFilterIndex) {
  EXPECT_EQ(PictureFileTypeFromIndex(1), PictureFileType::Jpeg);
  EXPECT_EQ(PictureFileTypeFromIndex(2), PictureFileType::Bitmap);
  // Any index other than 1 or 2, including 0 and negatives, gives Metafile.
  for (int other : {0, 3, 4, -1})
    EXPECT_EQ(PictureFileTypeFromIndex(other), PictureFileType::Metafile);
}

TEST(ReadPicture, ChoosesTheReaderByThePath) {
  TempDir dir;
  const Raster24 jpeg = ReadJpeg(FixturePath("chelsea.jpg"));
  const Raster24 bmp = ReadBmp(FixturePath("coffee.bmp"));
  std::filesystem::copy_file(FixturePath("chelsea.jpg"), dir.File("photo.Jpeg"));
  std::filesystem::copy_file(FixturePath("coffee.bmp"), dir.File("scan.Bmp"));
  // Bitmap bytes under a .png name: the extension, not the content, decides.
  std::filesystem::copy_file(FixturePath("coffee.bmp"), dir.File("scan.png"));

  const auto photo = ReadPicture(dir.File("photo.Jpeg"));
  ASSERT_TRUE(photo.has_value());
  EXPECT_TRUE(*photo == jpeg);
  const auto scan = ReadPicture(dir.File("scan.Bmp"));
  ASSERT_TRUE(scan.has_value());
  EXPECT_TRUE(*scan == bmp);
  // An unrecognised extension yields no value without throwing, whether or not the file exists.
  EXPECT_FALSE(ReadPicture(dir.File("scan.png")).has_value());
  EXPECT_FALSE(ReadPicture(dir.File("missing.png")).has_value());
}

TEST(ReadPicture, BitmapInAFolderNamedLikeAJpegIsReadAsABitmap) {
  TempDir dir;
  // A directory whose name ends in .jpg; only the file's own ending must count.
  std::filesystem::create_directory(dir.File("Holiday.jpg"));
  const std::string path = dir.File("Holiday.jpg/cup.bmp");
  std::filesystem::copy_file(FixturePath("coffee.bmp"), path);
  const auto cup = ReadPicture(path);
  ASSERT_TRUE(cup.has_value());
  EXPECT_TRUE(*cup == ReadBmp(FixturePath("coffee.bmp")));
}

// A named pipe, a folder or a device under a picture's name is refused at once, never waited on
// (a pipe without a writer would hold up the reader for good).
TEST(ReadPicture, RefusesWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  // A FIFO opened for reading without a writer blocks, so the readers must check the file type
  // before opening.
  ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe.bmp").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("folder.jpg"));
  const std::pair<std::string, const char*> cases[] = {
      {dir.File("pipe.jpg"), "not a regular file"},
      {dir.File("pipe.bmp"), "not a regular file"},
      {"/dev/null.jpg", "no such file or directory"},
      {dir.File("folder.jpg"), "is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      ReadPicture(path);
      ADD_FAILURE() << path << " was read";
    } catch (const PictureFileError& error) {
      // The error names the path asked for, and each kind of file has its own reason.
      EXPECT_EQ(error.Path(), path);
      EXPECT_EQ(error.Reason(), reason) << path;
    }
  }
  // A symlink to a character device must be refused too, not read endlessly.
  std::filesystem::create_symlink("/dev/zero", dir.File("device.jpg"));
  EXPECT_THROW(ReadPicture(dir.File("device.jpg")), PictureFileError);
  EXPECT_THROW(ReadJpegSize(dir.File("pipe.jpg")), PictureFileError);
  // The size readers differ on a pipe: ReadJpegSize throws, ReadBmpSize gives no value.
  EXPECT_FALSE(ReadBmpSize(dir.File("pipe.bmp")).has_value());
}

// A JPEG cut inside its scan data is read as libjpeg fills it in, and noted as incomplete; a
// whole file, or a bitmap, is not.
TEST(ReadPicture, NotesAJpegWhoseDataEndsEarly) {
  TempDir dir;
  const formats_test::Bytes whole = formats_test::ReadBytes(FixturePath("chelsea.jpg"));
  // Offset of the first 0xFF 0xDA; the assertion makes sure it was found.
  const std::size_t scan = std::size_t(
      std::search(whole.begin(), whole.end(), kStartOfScan.begin(), kStartOfScan.end()) -
      whole.begin());
  ASSERT_LT(scan, whole.size());
  // Cuts halfway between the start of scan and the end, so the header is whole and the scan data
  // partial.
  formats_test::WriteBytes(
      dir.File("cut.jpg"),
      formats_test::Bytes(whole.begin(), whole.begin() + (scan + whole.size()) / 2));
  PictureReadNotes notes;
  const auto cut = ReadPicture(dir.File("cut.jpg"), &notes);
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(notes.incomplete);
  const Raster24 full = ReadJpeg(FixturePath("chelsea.jpg"));
  EXPECT_EQ(cut->Width(), full.Width());
  EXPECT_EQ(cut->Height(), full.Height());
  // The last row is libjpeg's grey.
  const std::uint8_t* lastRow = cut->Row(cut->Height() - 1);
  EXPECT_TRUE(std::all_of(lastRow, lastRow + 3 * cut->Width(),
                          [&](std::uint8_t v) { return v == lastRow[0]; }));

  // The same notes object is passed again: ReadPicture must clear incomplete on a whole JPEG and
  // on a bitmap.
  for (const char* name : {"chelsea.jpg", "coffee.bmp"}) {
    ASSERT_TRUE(ReadPicture(FixturePath(name), &notes).has_value());
    EXPECT_FALSE(notes.incomplete) << name;
  }
}

TEST(WritePicture, WritesEachTypeUnderItsExtension) {
  TempDir dir;
  const Raster24 sketch = formats_test::PatternPicture(41, 31);

  // WritePicture returns the path actually written, with the extension added as
  // PathWithSaveExtension would.
  const std::string jpeg = WritePicture(dir.File("s"), sketch, PictureFileType::Jpeg, 40, 30);
  EXPECT_EQ(jpeg, dir.File("s.jpg"));
  EXPECT_EQ(ReadJpeg(jpeg).Width(), 41);

  const std::string bmp = WritePicture(dir.File("s.jpg"), sketch, PictureFileType::Bitmap, 40, 30);
  EXPECT_EQ(bmp, dir.File("s.jpg.bmp"));
  EXPECT_TRUE(ReadBmp(bmp) == sketch);

  const std::string wmf = WritePicture(dir.File("s"), sketch, PictureFileType::Metafile, 40, 30);
  EXPECT_EQ(wmf, dir.File("s.wmf"));
  const formats_test::Bytes file = formats_test::ReadBytes(wmf);
  // EMF header fields: record type at 0, right bound at 16, right of the frame at 32 and the
  // signature at 40. The frame is in 0.01 mm: 40 * 2540 / 96 = 1058.3, written as 1058.
  EXPECT_EQ(formats_test::U32At(file, 0), 1u);            // EMR_HEADER
  EXPECT_EQ(formats_test::U32At(file, 40), 0x464D4520u);  // " EMF"
  EXPECT_EQ(formats_test::U32At(file, 32), 1058u);        // the source's 40 px: 40 * 2540 / 96
  EXPECT_EQ(formats_test::U32At(file, 16), 40u);          // the sketch's 41 px, inclusive

  // Only the three written files exist: no temporary or partial files remain.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"s.jpg", "s.jpg.bmp", "s.wmf"}));
}

struct SizeCase {
  std::int64_t width, height;
  // An empty string, not null, marks an accepted size, to match value_or("").
  const char* problem;  // empty when the size is accepted
  friend void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.width << " x " << c.height;
  }
};

class SizeLimits : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeLimits, RefuseEmptyAndOversizedPictures) {
  const auto problem = PictureSizeProblem(GetParam().width, GetParam().height);
  EXPECT_EQ(problem.value_or(""), GetParam().problem);
}

// Sides up to 65535 are accepted. 15811 x 15811 = 249,987,721 pixels is accepted and 25000 x 10001
// = 250,025,000 refused, so the pixel limit lies between them. Zero or negative sides are "empty
// picture".
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeLimits,
    ::testing::Values(SizeCase{1, 1, ""}, SizeCase{65535, 1, ""}, SizeCase{1, 65535, ""},
                      SizeCase{15811, 15811, ""},  // 249,987,721 pixels
                      SizeCase{65536, 1, "picture too large: 65536 x 1"},
                      SizeCase{25000, 10001, "picture too large: 25000 x 10001"},
                      SizeCase{70000, 70000, "picture too large: 70000 x 70000"},
                      SizeCase{0, 5, "empty picture"}, SizeCase{5, -1, "empty picture"}),
    [](const ::testing::TestParamInfo<SizeCase>& param) {
      const auto side = [](std::int64_t v) {
        // gtest case names allow only letters, digits and underscores, so -1 is named "minus1".
        return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v);
      };
      return side(param.param.width) + "x" + side(param.param.height);
    });

// Photographs 65,500 pixels wide or tall are readable, but their sketches are one pixel too
// large for a JPEG file: refused from the header, before anything is decoded.
TEST(SizeLimits, SketchTooLargeForJpegIsRefusedFromThePhotographsHeader) {
  TempDir dir;
  const std::string output = dir.File("sketch.jpg");
  const std::string wideJpeg = dir.File("wide.jpg"), narrowJpeg = dir.File("narrow.jpg");
  WriteJpeg(wideJpeg, Raster24(65500, 2));
  WriteJpeg(narrowJpeg, Raster24(65499, 2));
  // Negative height is a top-down bitmap, 65500 rows; the sketch is 4 x 65501.
  formats_test::TestBitmapRecipe tallBmp;  // the header alone: only it is read
  tallBmp.width = 3;
  tallBmp.height = -65500;
  const std::string tallBitmap = dir.File("tall.bmp");
  formats_test::WriteBytes(tallBitmap, formats_test::BuildBmp(tallBmp));

  const auto reasonOf = [&](const std::string& photo, PictureFileType type) -> std::string {
    try {
      // Only the photograph's header is read; the error names the output path, not the photograph.
      CheckSketchWritable(photo, output, type);
      return "writable";
    } catch (const PictureFileError& error) {
      EXPECT_EQ(error.Path(), output);
      return error.Reason();
    }
  };
  // 65500 x 2 gives a 65501 x 3 sketch, one over the JPEG side limit; 65499 gives exactly 65500.
  EXPECT_EQ(reasonOf(wideJpeg, PictureFileType::Jpeg), "picture too large: 65501 x 3");
  EXPECT_EQ(reasonOf(tallBitmap, PictureFileType::Jpeg), "picture too large: 4 x 65501");
  EXPECT_EQ(reasonOf(narrowJpeg, PictureFileType::Jpeg), "writable");
  // The limit is JPEG's alone: the same sketch as a bitmap passes.
  EXPECT_EQ(reasonOf(wideJpeg, PictureFileType::Bitmap), "writable");
  // A photograph that cannot be found gives no size to check, so nothing is refused here.
  EXPECT_EQ(reasonOf(dir.File("missing.bmp"), PictureFileType::Jpeg), "writable");
}

TEST(SizeLimits, WrittenPicturesMayBeOnePixelLargerEachWay) {
  // The sketch of the largest photograph a decoder accepts must still be writable.
  EXPECT_FALSE(WrittenPictureSizeProblem(65536, 5));
  EXPECT_FALSE(WrittenPictureSizeProblem(15812, 15812));  // the sketch of 15811 x 15811
  EXPECT_EQ(WrittenPictureSizeProblem(65537, 5), "picture too large: 65537 x 5");
  EXPECT_EQ(WrittenPictureSizeProblem(15813, 15812), "picture too large: 15813 x 15812");
  EXPECT_EQ(WrittenPictureSizeProblem(0, 5), "empty picture");
}

}  // namespace
}  // namespace vellumine
