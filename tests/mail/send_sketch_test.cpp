/*
 * Tests SendSketch and MailAnimation with the mail composer replaced by a recorder. The fixture's
 * Recorder hands out a ComposerOpener that appends each call's parent, centring widget and path to
 * `opened`, so a test checks what would have been opened without showing anything. Message and
 * error boxes are collected in `boxes`. The cases are: a sketch written over an older sketch.jpg,
 * an empty sketch, two unwritable folders, and the GIF hand-off of MailAnimation, which is given
 * the folder both with and without a trailing slash.
 */
#include "mail/send_sketch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "formats/jpeg.h"
#include "tests/platform/widget_test_util.h"

namespace vellumine {
namespace {

using widget_test::RecordedBoxes;

// The composers a command opened, instead of showing them.
struct Opened {
  QWidget* owner;
  QWidget* centreOn;
  QString path;
};

class SendSketchTest : public ::testing::Test {
 protected:
  // Each call of the returned opener adds one entry. The lambda captures `this`, so it must not
  // outlive the fixture.
  ComposerOpener Recorder() {
    return [this](QWidget* parent, QWidget* centreOn, const QString& path) {
      opened.push_back({parent, centreOn, path});
    };
  }
  // The folder path has no trailing slash, so each test chooses whether to add one.
  std::string Folder() const { return folder.path().toStdString(); }

  QTemporaryDir folder;
  QWidget owner;
  RecordedBoxes boxes;
  std::vector<Opened> opened;
};

// Gives an empty array when the file cannot be opened, so a missing file never equals a non-empty
// reference.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A sketch-like picture: white paper with grey strokes.
Raster24 Sketch(int width, int height) {
  // Only pixels where (x + 2y) % 7 == 0, or the middle column, get the stroke colour (60, 80,
  // 100); the rest keep what the Raster24 constructor gave. At width 37, column 18 is stroked on
  // every row, and pixel (3, 2) is stroked because 3 + 4 = 7.
  Raster24 sketch(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x + 2 * y) % 7 == 0 || x == width / 2)
        for (int c = 0; c < 3; ++c) sketch.Row(y)[3 * x + c] = std::uint8_t(60 + 20 * c);
  return sketch;
}

TEST_F(SendSketchTest, WritesSketchJpgAtQuality20AndOpensTheComposerWithIt) {
  const QString target = folder.filePath("sketch.jpg");
  QFile old(target);
  // An older sketch.jpg with other bytes, so the test also shows that the hand-off overwrites it.
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older hand-off");
  old.close();
  const Raster24 sketch = Sketch(37, 23);

  // The trailing slash must still give the same target path.
  ASSERT_TRUE(SendSketch(sketch, Folder() + "/", &owner, Recorder()));

  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].owner, &owner);
  EXPECT_EQ(opened[0].centreOn, &owner);
  EXPECT_EQ(opened[0].path, target);
  EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty());
  const QByteArray written = FileBytes(target);
  WriteJpeg(folder.filePath("reference.jpg").toStdString(), sketch);
  // Equal bytes mean SendSketch encodes the raster exactly as WriteJpeg does.
  EXPECT_EQ(written, FileBytes(folder.filePath("reference.jpg"))) << "the sketch encoding";
  // Baseline, and libjpeg's luminance table scaled for quality 20: its DC step 16 * 250 %.
  EXPECT_TRUE(written.contains(QByteArray("\xFF\xC0", 2)));
  // Offset 5 skips the two-byte marker, the two-byte length and the table's precision and id byte,
  // which lands on the table's first value.
  const qsizetype table = written.indexOf(QByteArray("\xFF\xDB", 2));
  ASSERT_GE(table, 0);
  EXPECT_EQ(std::uint8_t(written[table + 5]), 40);

  const Raster24 decoded = ReadJpeg(target.toStdString());
  ASSERT_EQ(decoded.Width(), 37);
  ASSERT_EQ(decoded.Height(), 23);
  long difference = 0;
  for (int y = 0; y < 23; ++y)
    for (int i = 0; i < 37 * 3; ++i) difference += std::abs(decoded.Row(y)[i] - sketch.Row(y)[i]);
  // The mean absolute difference over all 37 * 23 * 3 = 2553 channel samples must stay under 40.
  EXPECT_LT(difference / (37 * 23 * 3), 40) << "a lossy copy of the sketch, not another picture";
}

TEST_F(SendSketchTest, EmptySketchSaysSoWritesNothingAndOpensNoComposer) {
  // The folder is given without a trailing slash here.
  EXPECT_FALSE(SendSketch(Raster24(), Folder(), &owner, Recorder()));
  EXPECT_EQ(boxes.messages, std::vector<QString>{"There is no sketch to save."});
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(QFile::exists(folder.filePath("sketch.jpg")));
}

TEST_F(SendSketchTest, UnwritableFolderShowsTheErrorAndOpensNoComposer) {
  // The tests may run as root, for whom permissions do not stop a write: a folder that is a
  // file, and one that does not exist, stop everyone.
  QFile notAFolder(folder.filePath("plain file"));
  ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  notAFolder.close();
  for (const std::string& unwritable : {Folder() + "/plain file", Folder() + "/missing/"}) {
    // Cleared on each pass so that the size check sees only this folder's error. `opened` is never
    // cleared, so it must stay empty across both folders.
    boxes.errors.clear();
    EXPECT_FALSE(SendSketch(Sketch(8, 8), unwritable, &owner, Recorder()));
    ASSERT_EQ(boxes.errors.size(), 1u) << unwritable;
    EXPECT_TRUE(boxes.errors[0].startsWith("cannot write")) << boxes.errors[0].toStdString();
    EXPECT_TRUE(boxes.errors[0].contains("sketch.jpg"));
    EXPECT_TRUE(opened.empty());
  }
}

TEST_F(SendSketchTest, MailAnimationAttachesSketchGifOfTheFolderCentredOnTheMainWindow) {
  QWidget mainWindow;
  MailAnimation(Folder(), &owner, &mainWindow, Recorder());
  MailAnimation(Folder() + "/", &owner, &mainWindow, Recorder());
  ASSERT_EQ(opened.size(), 2u);
  for (const Opened& o : opened) {
    EXPECT_EQ(o.owner, &owner);
    EXPECT_EQ(o.centreOn, &mainWindow);
    EXPECT_EQ(o.path, folder.filePath("sketch.gif"));
  }
  EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty());
}

}  // namespace
}  // namespace vellumine
