// The frames window on a real main window: recording, the list, the preview, the size labels,
// and the GIF and mail commands.
#include <gif_lib.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <memory>
#include <vector>

#include "formats/bmp.h"
#include "formats/gif.h"
#include "freehand/frmAnimate.h"
#include "tests/app/main_window_test_util.h"
#include "tests/engine/engine_test_util.h"
#include "tests/platform/contrast.h"

namespace vellumine::widget_test {
namespace {

using testing::Bgr;

// A main window on a 400 x 300 photograph with the frames window wired to it, and the
// composer replaced by a recorder.
class FramesWindowTest : public MainWindowTest {
 protected:
  struct ComposerCall {
    QWidget* owner;
    QWidget* centreOn;
    QString path;
  };

  void SetUp() override {
    WriteBmp(File("photo.bmp"), testing::Filled(400, 300, testing::Grey(128)));
    AddSamplePicture();
    Start();
    window->OpenPicture(File("photo.bmp"));
    ASSERT_TRUE(boxes.errors.empty());
    frames = std::make_unique<TAnimateForm>(AnimateFormSetup{
        window.get(), &dialogs, [this](QWidget* owner, QWidget* centreOn, const QString& path) {
          composerCalls.push_back({owner, centreOn, path});
        }});
    ConnectFramesWindow(*window, *frames);
  }
  void TearDown() override { frames.reset(); }

  template <typename T>
  T* FindInFrames(const char* name) const {
    T* control = frames->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) ADD_FAILURE() << "no control " << name << " in the frames window";
    return control;
  }
  QListWidget* List() const { return FindInFrames<QListWidget>("ListBox1"); }
  QString LabelText(const char* name) const { return FindInFrames<QLabel>(name)->text(); }
  void SetSize(int position) { FindInFrames<QSlider>("TrackBar1")->setValue(position); }

  void TickRecord(bool ticked) {
    window->SetRecordAnimate(ticked);
    window->suiCheckBox1Click();
  }

  // A stroke: a filled square drawn on the sketch, then the button released over the view.
  // Returns the sketch as it was captured.
  Raster24 Stroke(int left, int top, int size, Bgr colour) {
    Raster24& sketch = window->Document().SketchToDrawOn();
    for (int y = top; y < top + size; ++y)
      for (int x = left; x < left + size; ++x) testing::SetPixel(sketch, x, y, colour);
    window->Document().MarkSketchChanged({left, top, left + size, top + size});
    window->Image2MouseUp();
    return window->SketchPicture();
  }

  // Records three strokes of different colours; the middle one erases part of the first.
  std::vector<Raster24> RecordThree() {
    TickRecord(true);
    std::vector<Raster24> copies;
    copies.push_back(Stroke(10, 10, 100, {0, 0, 200}));
    copies.push_back(Stroke(50, 50, 100, testing::Grey(255)));
    copies.push_back(Stroke(300, 200, 60, {200, 30, 0}));
    return copies;
  }

  void ExpectFrames(const std::vector<Raster24>& copies) {
    ASSERT_EQ(frames->Frames().Count(), int(copies.size()));
    ASSERT_EQ(List()->count(), int(copies.size()));
    for (int i = 0; i < int(copies.size()); ++i) {
      EXPECT_TRUE(frames->Frames().Frame(i) == copies[std::size_t(i)]) << "frame " << i;
      EXPECT_EQ(frames->Thumbnail(i), FramePicture(copies[std::size_t(i)], 73, 72))
          << "thumbnail " << i;
      EXPECT_EQ(frames->Preview(i), FramePicture(copies[std::size_t(i)], 193, 153))
          << "preview " << i;
    }
  }

  std::unique_ptr<TAnimateForm> frames;
  std::vector<ComposerCall> composerCalls;
};

TEST_F(FramesWindowTest, HasItsCaptionSizeAndControls) {
  EXPECT_EQ(frames->windowTitle(), QStringLiteral("Animate  Record---- Sketch is a process!  "));
  EXPECT_EQ(frames->size(), QSize(323, 316));
  EXPECT_TRUE(frames->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(frames->isVisible());
  EXPECT_EQ(LabelText("Label4"), QStringLiteral("Animate Gif  size: "));
  EXPECT_EQ(LabelText("Label1") + LabelText("Label2") + LabelText("Label3"), QStringLiteral("0*0"));
  auto* size = FindInFrames<QSlider>("TrackBar1");
  EXPECT_EQ(size->minimum(), 0);
  EXPECT_EQ(size->maximum(), 10);
  EXPECT_EQ(size->value(), 10);
  EXPECT_EQ(FindInFrames<QPushButton>("Button2")->text(), QStringLiteral("&Save Animate"));
  EXPECT_EQ(FindInFrames<QPushButton>("suiButton1")->text(), QStringLiteral("&Mail to"));
  EXPECT_EQ(FindInFrames<QAction>("Deletetheselection1")->text(),
            QStringLiteral("&Delete the selection"));
  // The rows and the preview pictures are made for the list's width and the preview's size.
  EXPECT_EQ(List()->width(), TAnimateForm::kListWidth);
  EXPECT_EQ(FindInFrames<QLabel>("Image1")->size(),
            QSize(TAnimateForm::kPreviewWidth, TAnimateForm::kPreviewHeight));
}

TEST_F(FramesWindowTest, ThreeStrokesGiveThreeFramesWithTheSketchSize) {
  const std::vector<Raster24> copies = RecordThree();
  EXPECT_TRUE(frames->isVisible());
  ExpectFrames(copies);
  EXPECT_EQ(List()->currentRow(), 2);
  EXPECT_EQ(LabelText("Label1"), QStringLiteral("401"));
  EXPECT_EQ(LabelText("Label3"), QStringLiteral("301"));
  // The size follows the sketch view in tenths, truncated.
  const struct {
    int position;
    const char* width;
    const char* height;
  } sizes[] = {{5, "200", "150"}, {0, "0", "0"}, {3, "120", "90"}, {10, "401", "301"}};
  for (const auto& size : sizes) {
    SetSize(size.position);
    EXPECT_EQ(LabelText("Label1"), QString::fromLatin1(size.width)) << size.position;
    EXPECT_EQ(LabelText("Label3"), QString::fromLatin1(size.height)) << size.position;
  }
}

// The 401 x 301 sketch keeps its proportions in the 73 x 72 box: 73 x 55, centred (rows 13 to
// 67 of the row), drawn on white.
TEST_F(FramesWindowTest, RowsShowTheSketchOnWhiteInItsProportionsAndTheirNumber) {
  frames->SetStyle(UiStyle::DeepBlue);  // rows of a colour that tells white from them
  RecordThree();
  List()->setCurrentRow(-1);
  List()->scrollToTop();
  QImage shown(List()->viewport()->size(), QImage::Format_RGB32);
  List()->viewport()->render(&shown);
  // Right of the thumbnails (which end at 93) the rows show their background.
  const QColor background = shown.pixelColor(96, 40);
  ASSERT_NE(background, QColor(Qt::white));
  // Row 1 (0 .. 81): the blue square at the sketch's top left, white sketch pixels white.
  EXPECT_EQ(shown.pixelColor(20 + 2, 13 + 2), QColor(200, 0, 0));
  EXPECT_EQ(shown.pixelColor(20 + 60, 13 + 40), QColor(Qt::white));
  // Above and below the sketch the box shows the row's background: it is not stretched.
  EXPECT_EQ(shown.pixelColor(20 + 60, 11), background);
  EXPECT_EQ(shown.pixelColor(20 + 60, 69), background);
  EXPECT_EQ(shown.pixelColor(20 + 60, 13), QColor(Qt::white));
  EXPECT_EQ(shown.pixelColor(20 + 60, 67), QColor(Qt::white));
  // Row 3 (164 .. 245): the erased part of the first square is white.
  EXPECT_EQ(shown.pixelColor(20 + 15, 164 + 13 + 15), QColor(Qt::white));
  // Left of the thumbnails only the row numbers are drawn.
  bool numberDrawn = false;
  for (int y = 164 + 20; y < 164 + 40; ++y)
    for (int x = 2; x < 20; ++x) numberDrawn = numberDrawn || shown.pixelColor(x, y) != background;
  EXPECT_TRUE(numberDrawn);

  // The preview keeps the proportions too: 193 x 145 in its 193 x 153 box.
  frames->show();
  frames->Timer1Timer();
  EXPECT_EQ(frames->PreviewPicture().size(), QSize(193, 145));
}

// In every style the row numbers reach the contrast of text against their row, plain and
// selected, and a sketch's white shows white, not the list's colour.
class FramesWindowStyleTest : public FramesWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(FramesWindowStyleTest, RowNumbersAreReadableAndWhiteShowsWhite) {
  frames->SetStyle(*UiStyleFromIndex(GetParam()));
  TickRecord(true);
  Stroke(0, 0, 10, {0, 0, 0});
  Stroke(20, 20, 10, {0, 0, 0});
  List()->setCurrentRow(1);
  List()->scrollToTop();
  QImage shown(List()->viewport()->size(), QImage::Format_RGB32);
  List()->viewport()->render(&shown);
  for (int row : {0, 1}) {
    const int top = row * TAnimateForm::kRowHeight;
    const double number = contrast::TextContrast(shown, QRect(0, top + 18, 20, 26));
    EXPECT_GE(number, contrast::kTextContrast) << (row == 0 ? "plain" : "selected") << " row";
    EXPECT_EQ(shown.pixelColor(20 + 60, top + 13 + 40), QColor(Qt::white));
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, FramesWindowStyleTest, ::testing::Range(0, kUiStyleCount),
                         [](const auto& row) { return std::string(kUiStyleNames[row.param]); });

TEST_F(FramesWindowTest, DeletingARowRenumbersTheRestAndKeepsTheirFrames) {
  std::vector<Raster24> copies = RecordThree();
  List()->setCurrentRow(1);
  QTest::keyClick(List(), Qt::Key_Delete);
  copies.erase(copies.begin() + 1);
  ExpectFrames(copies);
  EXPECT_EQ(List()->item(1)->text(), QStringLiteral("3"));  // the row shows its position, 2

  // A right click opens the menu without selecting the row under the pointer; the menu deletes
  // the selected row.
  List()->setCurrentRow(0);
  QTest::mouseClick(List()->viewport(), Qt::RightButton, {}, QPoint(50, 82 + 40));
  EXPECT_EQ(List()->currentRow(), 0);
  FindInFrames<QAction>("Deletetheselection1")->trigger();
  copies.erase(copies.begin());
  ExpectFrames(copies);

  // With nothing selected neither deletes.
  List()->clearSelection();
  QTest::keyClick(List(), Qt::Key_Delete);
  FindInFrames<QAction>("Deletetheselection1")->trigger();
  ExpectFrames(copies);
}

// After the last frame is deleted the next capture differs from the frame now last by more than
// the main window's account of the last stroke: it must still be recorded exactly.
TEST_F(FramesWindowTest, ACaptureAfterDeletingTheLastFrameIsExact) {
  std::vector<Raster24> copies = RecordThree();
  List()->setCurrentRow(2);
  frames->Deletetheselection1Click();
  copies.pop_back();
  copies.push_back(Stroke(200, 20, 30, {0, 150, 0}));
  ExpectFrames(copies);
}

TEST_F(FramesWindowTest, ClearEmptiesTheFramesOnlyWhileRecording) {
  RecordThree();
  frames->show();
  frames->Timer1Timer();
  const QImage shown = frames->PreviewPicture();
  ASSERT_FALSE(shown.isNull());
  Click("Button4");  // "&Clear"
  EXPECT_EQ(frames->Frames().Count(), 0);
  EXPECT_EQ(List()->count(), 0);
  EXPECT_EQ(frames->PreviewPicture(), shown);
  EXPECT_EQ(LabelText("Label1"), QStringLiteral("401"));
  frames->Timer1Timer();  // nothing to play
  EXPECT_EQ(frames->PreviewPicture(), shown);

  const Raster24 kept = Stroke(5, 5, 20, {9, 9, 9});
  TickRecord(false);
  Click("Button4");
  ExpectFrames({kept});
}

TEST_F(FramesWindowTest, ThePreviewPlaysFromTheSecondFrame) {
  TickRecord(true);
  Stroke(0, 0, 10, {0, 0, 0});
  Stroke(20, 20, 10, {0, 0, 0});
  frames->Timer1Timer();
  EXPECT_EQ(frames->PreviewIndex(), 1);
  EXPECT_EQ(frames->PreviewPicture(), frames->Preview(1));
  frames->Timer1Timer();
  EXPECT_EQ(frames->PreviewIndex(), 0);
  EXPECT_EQ(frames->PreviewPicture(), frames->Preview(0));
  // A deletion never leaves the index past the end.
  frames->Timer1Timer();
  List()->setCurrentRow(1);
  frames->Deletetheselection1Click();
  frames->Timer1Timer();
  EXPECT_EQ(frames->PreviewIndex(), 0);
  // A hidden window does not play.
  TickRecord(false);
  Stroke(40, 40, 10, {0, 0, 0});
  frames->Timer1Timer();
  EXPECT_EQ(frames->PreviewIndex(), 0);
}

TEST_F(FramesWindowTest, HidingUnticksRecordAndKeepsPlaceAndFrames) {
  window->move(70, 40);
  const std::vector<Raster24> copies = RecordThree();
  EXPECT_EQ(frames->pos(), window->pos());
  frames->move(300, 200);
  frames->close();
  EXPECT_FALSE(frames->isVisible());
  EXPECT_FALSE(Find<QCheckBox>("suiCheckBox1")->isChecked());
  // No longer recording: a release takes no frame.
  window->Image2MouseUp();
  TickRecord(true);
  EXPECT_TRUE(frames->isVisible());
  EXPECT_EQ(frames->pos(), QPoint(300, 200));
  ExpectFrames(copies);
}

TEST_F(FramesWindowTest, FollowsTheMainWindowsStyle) {
  EXPECT_EQ(frames->Style(), window->CurrentStyle());
  auto* styles = Find<QComboBox>("suiComboBox2");
  for (int index : {2, 4, 0}) {
    styles->setCurrentIndex(index);
    EXPECT_EQ(frames->Style(), *UiStyleFromIndex(index));
  }
}

// The GIF read back by giflib's decoder.
struct DecodedGif {
  int width = 0, height = 0;
  std::vector<std::vector<GifByteType>> frames;  // palette indices, row by row
};

DecodedGif ReadGif(const std::string& path) {
  DecodedGif decoded;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return decoded;
  }
  if (DGifSlurp(gif) != GIF_OK) ADD_FAILURE() << "cannot decode " << path;
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    decoded.frames.emplace_back(image.RasterBits,
                                image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

// The palette indices of the GIF frames that `copies` make at width x height: each frame scaled
// by nearest pixel and mapped; white is 216 where the frame before showed a colour.
std::vector<std::vector<GifByteType>> ExpectedIndices(const std::vector<Raster24>& copies,
                                                      int width, int height) {
  std::vector<GifByteType> shown(std::size_t(width * height), 215);
  std::vector<std::vector<GifByteType>> indices;
  for (const Raster24& frame : copies) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Bgr from =
            testing::PixelAt(frame, x * frame.Width() / width, y * frame.Height() / height);
        const int index = WebPaletteIndex(from.r, from.g, from.b);
        GifByteType& at = shown[std::size_t(y * width + x)];
        at = GifByteType(index == 215 && at < 215 ? 216 : index);
      }
    indices.push_back(shown);
  }
  return indices;
}

TEST_F(FramesWindowTest, SaveAnimateWritesTheFramesAtTheChosenSize) {
  const std::vector<Raster24> copies = RecordThree();
  SetSize(5);
  // The name typed without an extension gets ".gif".
  dialogs.answers.push_back(PictureDialogAnswer{QPath("drawing"), 1});
  frames->SpeedButton2Click();
  ASSERT_TRUE(QFileInfo::exists(QPath("drawing.gif")));
  const DecodedGif gif = ReadGif(File("drawing.gif"));
  EXPECT_EQ(gif.width, 200);
  EXPECT_EQ(gif.height, 150);
  EXPECT_TRUE(gif.frames == ExpectedIndices(copies, 200, 150));
  EXPECT_TRUE(boxes.errors.empty());

  // The dialog proposes the name chosen last; a cancel writes nothing.
  QFile::remove(QPath("drawing.gif"));
  dialogs.answers.push_back(std::nullopt);
  frames->SpeedButton2Click();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].fileName, QPath("drawing.gif"));
  EXPECT_FALSE(QFileInfo::exists(QPath("drawing.gif")));

  // The dialog starts at home the first time, and in the folder chosen last ever after.
  EXPECT_EQ(dialogs.shown[0].initialDir, QDir::homePath());
  EXPECT_EQ(dialogs.shown[1].initialDir + "/", QString::fromStdString(Folder()));
  EXPECT_EQ(RememberedFolders(SettingsPath()).StartFolder(DialogPlace::SaveAnimation, "") + "/",
            Folder());
}

// No frame or a zero size is told in words before any dialog; a file error after it. Every box
// belongs to the frames window, and the file is left alone.
TEST_F(FramesWindowTest, GifFailuresAreToldOnTheFramesWindowAndLeaveTheFileAlone) {
  const struct {
    const char* name;
    int strokes;
    int size;
    std::vector<const char*> buttons;
    std::string path;     // what the save dialog answers; empty: no dialog is expected
    const char* message;  // a message box's words; nullptr: one error box, the file system's
  } cases[] = {
      {"no frame", 0, 10, {"Button2", "suiButton1"}, "", kNoFramesToSave},
      {"zero size", 2, 0, {"Button2", "suiButton1"}, "", kGifSizeIsZero},
      {"missing folder", 2, 10, {"Button2"}, "missing/a.gif", nullptr},
  };
  {
    QFile old(QPath("old.gif"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frames->ClearFrames();
    TickRecord(true);
    for (int i = 0; i < c.strokes; ++i) Stroke(10 * i, 0, 5, {0, 0, 0});
    SetSize(c.size);
    boxes.messages.clear();
    boxes.errors.clear();
    boxes.owners.clear();
    dialogs.shown.clear();
    if (!c.path.empty()) dialogs.answers.push_back(PictureDialogAnswer{QPath(c.path), 1});
    for (const char* button : c.buttons)
      QTest::mouseClick(FindInFrames<QPushButton>(button), Qt::LeftButton);
    EXPECT_TRUE(composerCalls.empty());
    EXPECT_EQ(dialogs.shown.size(), c.path.empty() ? 0u : 1u);
    if (c.message) {
      EXPECT_EQ(boxes.messages,
                std::vector<QString>(c.buttons.size(), QString::fromLatin1(c.message)));
      EXPECT_TRUE(boxes.errors.empty());
    } else {
      EXPECT_TRUE(boxes.messages.empty());
      EXPECT_EQ(boxes.errors.size(), 1u);
    }
    EXPECT_EQ(boxes.owners, std::vector<QWidget*>(c.buttons.size(), frames.get()));
    EXPECT_EQ(frames->Frames().Count(), c.strokes);
    QFile old(QPath("old.gif"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(QString::fromStdString(Folder())).entryList(QDir::Files).filter("gif"),
              QStringList{QStringLiteral("old.gif")});
  }
}

// After another photograph is opened the sketch view is empty: the GIF size follows the last
// recorded frame, and the frames can still be saved.
TEST_F(FramesWindowTest, WithTheSketchViewEmptyTheSizeFollowsTheLastFrame) {
  const std::vector<Raster24> copies = RecordThree();
  WriteBmp(File("small.bmp"), testing::Filled(60, 40, testing::Grey(90)));
  window->OpenPicture(File("small.bmp"));
  ASSERT_TRUE(window->SketchPicture().Empty());
  SetSize(5);
  EXPECT_EQ(LabelText("Label1") + "*" + LabelText("Label3"), QStringLiteral("200*150"));
  dialogs.answers.push_back(PictureDialogAnswer{QPath("after.gif"), 1});
  frames->SpeedButton2Click();
  EXPECT_TRUE(ReadGif(File("after.gif")).frames == ExpectedIndices(copies, 200, 150));
  EXPECT_TRUE(boxes.messages.empty());
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(FramesWindowTest, MailToWritesSketchGifThenOpensTheComposer) {
  std::vector<Raster24> copies = RecordThree();
  for (int time = 0; time < 2; ++time) {
    QTest::mouseClick(FindInFrames<QPushButton>("suiButton1"), Qt::LeftButton);
    ASSERT_EQ(composerCalls.size(), std::size_t(time + 1));
    EXPECT_EQ(composerCalls.back().owner, frames.get());
    EXPECT_EQ(composerCalls.back().centreOn, window.get()) << "centred on the main window";
    EXPECT_EQ(composerCalls.back().path, QPath("sketch.gif"));
    EXPECT_TRUE(ReadGif(File("sketch.gif")).frames == ExpectedIndices(copies, 401, 301));
    // The second time overwrites it with four frames.
    copies.push_back(Stroke(0, 250, 40, {0, 0, 0}));
  }
  EXPECT_TRUE(boxes.errors.empty());
}

TEST(FramePicture, KeepsTheProportionsAndScalesByNearestPixel) {
  const struct {
    int frameWidth, frameHeight, boxWidth, boxHeight, width, height;
  } sizes[] = {{401, 301, 73, 72, 73, 55}, {401, 301, 193, 153, 193, 145},
               {300, 401, 73, 72, 54, 72}, {2, 2, 73, 72, 72, 72},
               {1000, 1, 73, 72, 73, 1},   {1, 1000, 193, 153, 1, 153},
               {0, 5, 73, 72, 0, 0}};
  for (const auto& c : sizes)
    EXPECT_EQ(FittedSize(c.frameWidth, c.frameHeight, c.boxWidth, c.boxHeight),
              QSize(c.width, c.height))
        << c.frameWidth << " x " << c.frameHeight << " in " << c.boxWidth << " x " << c.boxHeight;

  // A 4 x 2 frame: black, white, red, blue on top; grey 254 below. White stays white (opaque).
  Raster24 frame(4, 2);
  const Bgr top[] = {{0, 0, 0}, testing::Grey(255), {0, 0, 255}, {255, 0, 0}};
  for (int x = 0; x < 4; ++x) {
    testing::SetPixel(frame, x, 0, top[x]);
    testing::SetPixel(frame, x, 1, testing::Grey(254));
  }
  const QRgb K = qRgb(0, 0, 0), W = qRgb(255, 255, 255), R = qRgb(255, 0, 0), B = qRgb(0, 0, 255),
             G = qRgb(254, 254, 254);
  const struct {
    int boxWidth, boxHeight;
    std::vector<QRgb> expected;  // row by row
  } cases[] = {
      {4, 9, {K, W, R, B, G, G, G, G}},
      {2, 1, {K, R}},
      {8, 4, {K, K, W, W, R, R, B, B, K, K, W, W, R, R, B, B,
              G, G, G, G, G, G, G, G, G, G, G, G, G, G, G, G}},
  };
  for (const auto& c : cases) {
    const QImage picture = FramePicture(frame, c.boxWidth, c.boxHeight);
    std::vector<QRgb> got;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) got.push_back(picture.pixel(x, y));
    EXPECT_EQ(got, c.expected) << c.boxWidth << " x " << c.boxHeight;
  }
  EXPECT_TRUE(FramePicture(Raster24(), 3, 2).isNull());
}

}  // namespace
}  // namespace vellumine::widget_test
