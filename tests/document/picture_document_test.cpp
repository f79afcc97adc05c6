// The picture document without a window: Open, Save, Clear, Convert and what freehand strokes
// and batch results do to it.
#include "document/picture_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/bmp.h"
#include "formats/picture_error.h"
#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

namespace fs = std::filesystem;

// Fixture paths are built from the VELLUMINE_FIXTURES macro.
std::string Fixture(const std::string& name) {
  return std::string(VELLUMINE_FIXTURES) + "/" + name;
}

const SketchSettings kPencil =
    SettingsFromControls(170, 1, DrawingTool::Pencil, SketchMode::Automatic);

class PictureDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process and test name, so runs and tests share no files. Leftovers from an
    // earlier run are removed before the folder is made, and TearDown removes it again.
    folder_ = fs::temp_directory_path() /
              ("picture_document_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string File(const std::string& name) const { return (folder_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the file is complete before it is opened.
    std::ofstream(File(name), std::ios::binary) << bytes;
  }

  fs::path folder_;
  // gtest makes a new fixture for each test, so each test starts with a default document.
  PictureDocument document;
};

TEST_F(PictureDocumentTest, OpenReplacesThePhotographAndEmptiesTheSketch) {
  document.Open(Fixture("coffee.bmp"));
  // Opening through the document gives the same raster as reading the bitmap directly.
  EXPECT_EQ(document.Source(), ReadBmp(Fixture("coffee.bmp")));
  document.Convert(kPencil, {});
  ASSERT_TRUE(document.HasSketch());

  // A second Open empties the sketch drawn from the first photograph; 451 is the width of
  // chelsea.jpg.
  document.Open(Fixture("chelsea.jpg"));
  EXPECT_EQ(document.Source().Width(), 451);
  EXPECT_TRUE(document.Sketch().Empty());
}

// A copied JPEG named without an extension, a text file name and an absent .png all get the name
// error, and the photograph and sketch stay as they were.
TEST_F(PictureDocumentTest, NameNeitherJpegNorBitmapIsRefusedAndChangesNothing) {
  document.Open(Fixture("chelsea.jpg"));
  document.Convert(kPencil, {});
  // A JPEG without an extension: a name, not a file content, decides.
  std::filesystem::copy_file(Fixture("chelsea.jpg"), File("photo"));
  for (const char* name : {"photo", "notes.txt", "absent.png"}) {
    try {
      document.Open(File(name));
      ADD_FAILURE() << name << " opened";
    } catch (const PictureFileError& error) {
      EXPECT_EQ(error.Reason(), "not a JPEG or bitmap file name (.jpg, .jpeg or .bmp)") << name;
    }
    EXPECT_TRUE(document.HasSketch()) << name;
    EXPECT_EQ(document.Source().Width(), 451) << name;
  }
}

// With accepted names, damaged, empty or absent files raise an error after the sketch is emptied,
// yet the 600-wide photograph from coffee.bmp stays. Each round converts again so that the
// emptying can be seen.
TEST_F(PictureDocumentTest, UnreadableFileRaisesItsErrorAfterTheSketchWasEmptied) {
  document.Open(Fixture("coffee.bmp"));
  Write("damaged.jpg", "\xFF\xD8\xFF\xE0 not really a JPEG");
  Write("damaged.bmp", "BM\x10\0\0\0 truncated");
  Write("scans.jpg", "");  // a folder-like name: read as JPEG, and empty
  for (const char* name : {"damaged.jpg", "damaged.bmp", "scans.jpg", "absent.bmp"}) {
    document.Convert(kPencil, {});
    EXPECT_THROW(document.Open(File(name)), PictureFileError) << name;
    EXPECT_TRUE(document.Sketch().Empty()) << name;
    EXPECT_EQ(document.Source().Width(), 600) << name;
  }
}

// The document reports a JPEG cut inside its scan data as incomplete (the window says so), and
// takes the picture's type from the name's ending, not from a folder named like a JPEG.
TEST_F(PictureDocumentTest, OpenNotesAnIncompletePictureAndReadsByTheNamesEnding) {
  std::ifstream in(Fixture("chelsea.jpg"), std::ios::binary);
  const std::string jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t scan = jpeg.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  // The cut falls halfway between the scan marker and the end of the file, inside the scan data.
  Write("cut.jpg", jpeg.substr(0, (scan + jpeg.size()) / 2));
  // The cut JPEG still opens as a 451-wide picture and is flagged incomplete.
  EXPECT_TRUE(document.Open(File("cut.jpg")).incomplete);
  EXPECT_EQ(document.Source().Width(), 451);
  EXPECT_FALSE(document.Open(Fixture("chelsea.jpg")).incomplete);

  // A folder named like a JPEG holds a bitmap: the file's own ending, .bmp, decides how it is
  // read.
  fs::create_directory(File("Holiday.jpg"));
  fs::copy_file(Fixture("coffee.bmp"), File("Holiday.jpg/cup.bmp"));
  EXPECT_FALSE(document.Open(File("Holiday.jpg/cup.bmp")).incomplete);
  EXPECT_EQ(document.Source(), ReadBmp(Fixture("coffee.bmp")));
}

TEST_F(PictureDocumentTest, ConvertDrawsTheReferenceSketchIntoTheKeptRaster) {
  document.Open(Fixture("chelsea.jpg"));
  const Raster24 paper = testing::RandomPicture(7, 5, 3);
  struct Case {
    SketchSettings settings;
    SketchBackground background;
  };
  // Holds the first Convert's pixel block, which every later one is compared with.
  const std::uint8_t* pixels = nullptr;
  for (const Case& c :
       {Case{kPencil, {}},
        Case{SettingsFromControls(120, 3, DrawingTool::Pen, SketchMode::Automatic),
             {&paper, TextureLayout::Tile}},
        Case{SettingsFromControls(190, 2, DrawingTool::Pastel, SketchMode::Automatic),
             {&paper, TextureLayout::Stretch}}}) {
    document.SetRememberedFileName("old.bmp");
    document.Convert(c.settings, c.background);
    EXPECT_TRUE(document.RememberedFileName().empty()) << "Convert forgets the file name";
    // Each case's sketch equals the reference conversion with the same settings and background,
    // textured or not.
    EXPECT_TRUE(document.Sketch() == ConvertReference(document.Source(), c.settings, c.background));
    // Every Convert of the same photograph draws into the same pixel block.
    if (pixels == nullptr) pixels = document.Sketch().Data();
    EXPECT_EQ(document.Sketch().Data(), pixels);
  }
}

// Without a photograph, Convert throws and draws nothing, but the remembered name is forgotten all
// the same.
TEST_F(PictureDocumentTest, ConvertWithoutPhotographFailsAndChangesNothing) {
  document.SetRememberedFileName("kept.bmp");
  EXPECT_THROW(document.Convert(kPencil, {}), std::runtime_error);
  EXPECT_TRUE(document.Sketch().Empty());
  EXPECT_TRUE(document.RememberedFileName().empty());
}

TEST_F(PictureDocumentTest, SaveAppendsTheExtensionAndRemembersThePathWritten) {
  document.Open(Fixture("coffee.bmp"));
  document.Convert(kPencil, {});
  struct Saved {
    const char* chosen;
    PictureFileType type;
    const char* written;
  };
  // The extension rule itself is the formats' (PathWithSaveExtension); here the path it gives is
  // written in the chosen type and remembered.
  for (const Saved& s : {Saved{"cat-sketch", PictureFileType::Bitmap, "cat-sketch.bmp"},
                         Saved{"b.JPG", PictureFileType::Jpeg, "b.JPG"}}) {
    // Save returns the path it wrote: cat-sketch gains .bmp, while b.JPG keeps its upper-case
    // ending.
    EXPECT_EQ(document.Save(File(s.chosen), s.type), File(s.written));
    EXPECT_TRUE(fs::exists(File(s.written))) << s.written;
    EXPECT_EQ(document.RememberedFileName(), File(s.written));
  }
  EXPECT_TRUE(ReadBmp(File("cat-sketch.bmp")) == document.Sketch());
  // The saved JPEG is 601 wide because the sketch is one pixel wider than the 600-wide photograph.
  EXPECT_EQ(ReadPicture(File("b.JPG"))->Width(), 601);

  // A failed write keeps the remembered name and raises the error.
  EXPECT_THROW(document.Save(File("missing/e"), PictureFileType::Bitmap), PictureFileError);
  EXPECT_EQ(document.RememberedFileName(), File("b.JPG"));
}

TEST_F(PictureDocumentTest, EmptySketchIsNotSaved) {
  document.Open(Fixture("coffee.bmp"));
  document.SetRememberedFileName("f.bmp");
  // With no sketch, Save writes nothing, returns an empty path and leaves the remembered name
  // unchanged.
  EXPECT_EQ(document.Save(File("g"), PictureFileType::Bitmap), "");
  EXPECT_FALSE(fs::exists(File("g.bmp")));
  EXPECT_EQ(document.RememberedFileName(), "f.bmp");
}

TEST_F(PictureDocumentTest, ClearEmptiesTheSketchOrLaysAFreshSheet) {
  document.Open(Fixture("coffee.bmp"));
  document.SetRememberedFileName("f.bmp");
  document.Convert(kPencil, {});
  document.SetRememberedFileName("f.bmp");
  // Clear without a texture empties the sketch but keeps the photograph and the remembered name.
  document.Clear(nullptr, TextureLayout::Tile);
  EXPECT_TRUE(document.Sketch().Empty());
  EXPECT_EQ(document.Source().Width(), 600);
  EXPECT_EQ(document.RememberedFileName(), "f.bmp");

  const Raster24 paper = testing::RandomPicture(7, 5, 1);
  for (const TextureLayout layout : {TextureLayout::Tile, TextureLayout::Stretch}) {
    document.Convert(kPencil, {});  // the sheet replaces whatever was drawn
    document.Clear(&paper, layout);
    // The expected sheet is 601 x 401, one pixel larger than the photograph each way, with the
    // texture laid by LayTexture in the same layout.
    Raster24 sheet(601, 401);
    LayTexture(paper, layout, sheet);
    EXPECT_TRUE(document.Sketch() == sheet);
  }
  const Raster24 none;
  // An empty texture empties the sketch, just as no texture does.
  document.Clear(&none, TextureLayout::Tile);
  EXPECT_TRUE(document.Sketch().Empty());
}

// Without a photograph, Clear with a texture gives a 1 x 1 sheet; every type saves it, the
// metafile with the photograph's 0 x 0 frame.
TEST_F(PictureDocumentTest, SheetWithoutPhotographIsSavedInEveryType) {
  const Raster24 paper = testing::RandomPicture(7, 5, 1);
  document.Clear(&paper, TextureLayout::Tile);
  ASSERT_EQ(document.Sketch().Width(), 1);
  // Each type adds its own extension to the same chosen name.
  for (const auto& [type, written] : {std::pair{PictureFileType::Jpeg, "sheet.jpg"},
                                      std::pair{PictureFileType::Bitmap, "sheet.bmp"},
                                      std::pair{PictureFileType::Metafile, "sheet.wmf"}}) {
    EXPECT_EQ(document.Save(File("sheet"), type), File(written));
    EXPECT_TRUE(fs::exists(File(written))) << written;
  }
  EXPECT_TRUE(ReadBmp(File("sheet.bmp")) == document.Sketch());
  std::ifstream metafile(File("sheet.wmf"), std::ios::binary);
  std::int32_t bounds[4] = {}, frame[4] = {};  // after the record's type and size
  // Offset 8 is where the two rectangles of four 32-bit integers begin.
  metafile.seekg(8);
  metafile.read(reinterpret_cast<char*>(bounds), sizeof bounds);
  metafile.read(reinterpret_cast<char*>(frame), sizeof frame);
  EXPECT_EQ(std::vector<std::int32_t>(bounds, bounds + 4), (std::vector<std::int32_t>{0, 0, 0, 0}))
      << "one pixel";
  EXPECT_EQ(std::vector<std::int32_t>(frame, frame + 4), (std::vector<std::int32_t>{0, 0, 0, 0}))
      << "no photograph";
}

TEST_F(PictureDocumentTest, FreehandSheetAndChangesSinceTheLastCapture) {
  document.TakeConversionResult(testing::RandomPicture(9, 6, 2), Raster24(), "");
  document.Clear(nullptr, TextureLayout::Tile);
  document.TakeSketchChanges();

  // An empty sketch becomes a white sheet one pixel larger than the photograph.
  Raster24& sheet = document.SketchToDrawOn();
  // The 9 x 6 photograph gives a 10 x 7 white sheet, and the returned reference is the document's
  // own sketch, not a copy.
  EXPECT_TRUE(sheet == Raster24(10, 7));
  EXPECT_EQ(&document.Sketch(), &sheet);
  // Making the sheet reports the whole sheet as changed.
  EXPECT_EQ(document.TakeSketchChanges(), (PixelRect{0, 0, 10, 7}));

  // Byte 3 of row 2 is the first byte of pixel 1; writing through the reference changes the kept
  // sketch directly.
  sheet.Row(2)[3] = 0;
  document.MarkSketchChanged({1, 1, 3, 3});
  document.MarkSketchChanged({-4, 5, 2, 12});  // clipped to the sketch
  // 1, 1, 3, 3 joined with the clipped 0, 5, 2, 7 gives 0, 1, 3, 7; the take clears the account,
  // so the next take is empty.
  EXPECT_EQ(document.TakeSketchChanges(), (PixelRect{0, 1, 3, 7}));
  EXPECT_TRUE(document.TakeSketchChanges().Empty());

  // A drawn sketch is kept as it is.
  EXPECT_EQ(document.SketchToDrawOn().Row(2)[3], 0);
  // Handing out a sketch that is already drawn marks nothing.
  EXPECT_TRUE(document.TakeSketchChanges().Empty());
}

TEST_F(PictureDocumentTest, BatchResultTakesThePlaceOfPhotographSketchAndName) {
  const Raster24 photo = testing::RandomPicture(5, 4, 4);
  const Raster24 sketch = testing::RandomPicture(6, 5, 5);
  // A batch result replaces the photograph, the sketch and the remembered name in one call.
  document.TakeConversionResult(photo, sketch, "/out/beach.jpg");
  EXPECT_TRUE(document.Source() == photo);
  EXPECT_TRUE(document.Sketch() == sketch);
  EXPECT_EQ(document.RememberedFileName(), "/out/beach.jpg");
  // The whole new 6 x 5 sketch is reported as changed, and the document is not busy until SetBusy
  // is called.
  EXPECT_EQ(document.TakeSketchChanges(), (PixelRect{0, 0, 6, 5}));
  EXPECT_FALSE(document.Busy());
  document.SetBusy(true);
  EXPECT_TRUE(document.Busy());
}

}  // namespace
}  // namespace vellumine
