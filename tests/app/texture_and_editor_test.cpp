// The "&Texture" tab, textures in Convert and Clear, "&Edit&&Print" and the start-up photograph.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <filesystem>

#include "engine/convert.h"
#include "formats/bmp.h"
#include "formats/picture_files.h"
#include "platform/picture_box.h"
#include "tests/app/main_window_test_util.h"
#include "tests/platform/fake_path.h"

namespace vellumine {
namespace {

using widget_test::FakePath;
using widget_test::FixturePath;
using widget_test::RecordedStarts;

// A small texture with every pixel different, so tiling and stretching show in every pixel.
Raster24 MakeTexture(int width, int height) {
  Raster24 texture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = texture.Row(y) + 3 * x;
      // Channel 0 rises by 20 per column and channel 1 falls by 15 per row, so pixel (2, 1) is 80,
      // 185, 180; at 7 x 5 the channels stay within 40..160 and 140..200, so no value wraps.
      p[0] = std::uint8_t(40 + 20 * x), p[1] = std::uint8_t(200 - 15 * y), p[2] = 180;
    }
  return texture;
}

class TextureTabTest : public widget_test::MainWindowTest {
 protected:
  void SetUp() override {
    AddSamplePicture();
    // The textures go into the folder before Start, and the tests later pick them from the list as
    // "paper", "grain" and "ghost".
    std::filesystem::create_directories(File("texture"));
    WriteBmp(File("texture/Paper.BMP"), paper);
    WriteBmp(File("texture/grain.bmp"), MakeTexture(2, 3));
    WriteBmp(File("texture/ghost.swf"), paper);  // no ghost.bmp: the entry cannot load
    Start();
    // Read after Start from the same sample file the window opened, so Reference converts the
    // photograph the window holds.
    photo = *ReadPicture(File(kSamplePictureName));
  }

  // The user picks `entry` from the list (as a click in the drop-down does).
  void Choose(const QString& entry) {
    QComboBox* list = Find<QComboBox>("suiComboBox1");
    const int index = list->findText(entry);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice; the
    // explicit emit runs the window's handler. It also fires when the index is unchanged, which
    // ChoosingCustomAgainOpensTheDialogAgain relies on.
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
  const Raster24& Preview() { return Find<PictureBox>("Image4")->Picture(); }
  const Raster24& Sketch() { return window->SketchPicture(); }
  // The expected Convert result for fixed controls and the given texture; the comparisons with
  // Button3's sketch hold only while these controls match what the window's controls hold.
  Raster24 Reference(const Raster24* texture, TextureLayout layout) {
    return ConvertReference(
        photo, SettingsFromControls(170, 1, DrawingTool::Pencil, SketchMode::Automatic),
        SketchBackground{texture, layout});
  }

  // Built before SetUp runs, so SetUp can write it out and the tests compare the loaded preview
  // with it pixel for pixel.
  const Raster24 paper = MakeTexture(7, 5);
  Raster24 photo;
};

TEST_F(TextureTabTest, ChosenTextureIsPreviewedAndLaidUnderTheSketch) {
  Choose("paper");
  EXPECT_EQ(Preview(), paper);
  EXPECT_EQ(Find<PictureBox>("Image4")->GetPlacement(), PictureBox::Placement::Centre);

  Click("Button3");
  EXPECT_EQ(Sketch(), Reference(&paper, TextureLayout::Tile));

  // Switching to the second radio button turns the layout to Stretch for the preview and for the
  // following Convert and Clear.
  QTest::mouseClick(Find<QRadioButton>("suiRadioButton2"), Qt::LeftButton);
  EXPECT_EQ(Find<PictureBox>("Image4")->GetPlacement(), PictureBox::Placement::Stretch);
  Click("Button3");
  EXPECT_EQ(Sketch(), Reference(&paper, TextureLayout::Stretch));

  // Clear gives the bare sheet, one pixel wider and taller than the photograph.
  Click("Button4");
  // The layout is still Stretch here, so the expected sheet is the paper stretched over the whole
  // sheet.
  Raster24 sheet(photo.Width() + 1, photo.Height() + 1);
  StretchTexture(paper, sheet);
  EXPECT_EQ(Sketch(), sheet);

  // A batch run's copy of the choices shares the one texture the preview shows.
  const ConversionChoices first = window->CurrentConversion();
  // The choices hold a pointer to the preview's own raster, and a second call returns the same
  // pointer, so no copy is made per call.
  EXPECT_EQ(first.texture.get(), &Preview());
  EXPECT_EQ(window->CurrentConversion().texture, first.texture);

  Choose("NULL");
  EXPECT_TRUE(Preview().Empty());
  EXPECT_EQ(window->CurrentConversion().texture, nullptr);
  Click("Button4");
  // With no texture chosen, Clear leaves the sketch view empty instead of drawing a sheet.
  EXPECT_TRUE(Sketch().Empty());
  Click("Button3");
  EXPECT_EQ(Sketch(), Reference(nullptr, TextureLayout::Tile));
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(TextureTabTest, CustomPictureAndCancellingIt) {
  // Queued before the choice: picking "Custom" opens the dialog, which takes this file as the
  // answer.
  dialogs.answers.push_back(
      PictureDialogAnswer{QString::fromStdString(FixturePath("coffee.bmp")), 4});
  Choose("Custom");
  const Raster24 coffee = *ReadPicture(FixturePath("coffee.bmp"));
  EXPECT_EQ(Preview(), coffee);
  Click("Button3");
  EXPECT_EQ(Sketch(), Reference(&coffee, TextureLayout::Tile));

  // Cancelling goes back to "NULL" and keeps the preview; Convert then lays nothing.
  Choose("grain");
  // An empty answer stands for the user cancelling the dialog.
  dialogs.answers.push_back(std::nullopt);
  Choose("Custom");
  EXPECT_EQ(Find<QComboBox>("suiComboBox1")->currentText(), "NULL");
  // The preview still shows grain's 2 x 3 texture, yet the Convert below lays no texture, since
  // "NULL" is selected.
  EXPECT_EQ(Preview(), MakeTexture(2, 3));
  Click("Button3");
  EXPECT_EQ(Sketch(), Reference(nullptr, TextureLayout::Tile));
  // The open dialog proposed the custom picture chosen before.
  EXPECT_EQ(dialogs.shown.back().fileName.toStdString(), FixturePath("coffee.bmp"));
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(TextureTabTest, ChoosingCustomAgainOpensTheDialogAgain) {
  dialogs.answers.push_back(
      PictureDialogAnswer{QString::fromStdString(FixturePath("coffee.bmp")), 4});
  Choose("Custom");
  dialogs.answers.push_back(
      PictureDialogAnswer{QString::fromStdString(FixturePath("camera-gray.jpg")), 1});
  Choose("Custom");
  EXPECT_EQ(Preview(), *ReadPicture(FixturePath("camera-gray.jpg")));
  EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(TextureTabTest, TextureThatCannotBeLoadedShowsItsErrorAndKeepsThePreview) {
  Choose("paper");
  // The ghost entry fails to load, so the error is shown while the list stays on "ghost".
  Choose("ghost");
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_TRUE(boxes.errors[0].contains("ghost.bmp")) << boxes.errors[0].toStdString();
  EXPECT_EQ(Find<QComboBox>("suiComboBox1")->currentText(), "ghost");
  EXPECT_EQ(Preview(), paper);
  // A later Convert lays what the preview holds.
  Click("Button3");
  EXPECT_EQ(Sketch(), Reference(&paper, TextureLayout::Tile));
}

class EditAndPrintTest : public widget_test::MainWindowTest {
 protected:
  void SetUp() override {
    AddSamplePicture();
    Start();
    // Convert runs first, so each test starts with a sketch to save and edit.
    Click("Button3");
  }
  FakePath path;
  RecordedStarts starts;
};

TEST_F(EditAndPrintTest, AsksToSaveFirstThenStartsTheEditorOnTheSavedFile) {
  path.AddProgram("kolourpaint", "");
  path.AddProgram("xdg-open", "");
  std::filesystem::create_directories(File("my sketches"));
  const std::string saved = File("my sketches/cat sketch");
  // The name has no extension; the saved file and the editor's argument both end in ".bmp".
  dialogs.answers.push_back(PictureDialogAnswer{QString::fromStdString(saved), 2});
  Click("Button6");
  ASSERT_EQ(boxes.messages.size(), 1u);
  EXPECT_EQ(boxes.messages[0], "Please save the sketch ,Then edit it.");
  const QStringList editCommand{"kolourpaint", QString::fromStdString(saved + ".bmp")};
  // Only kolourpaint is started although xdg-open is also on the path.
  EXPECT_EQ(starts.Commands(), std::vector<QStringList>{editCommand});
  EXPECT_TRUE(std::filesystem::exists(saved + ".bmp"));

  // Saved already: no question, the same file again.
  Click("Button6");
  EXPECT_EQ(boxes.messages.size(), 1u);
  EXPECT_EQ(starts.Commands(), (std::vector<QStringList>{editCommand, editCommand}));
}

TEST_F(EditAndPrintTest, CancellingTheSaveEndsSilently) {
  path.AddProgram("gimp", "");
  dialogs.answers.push_back(std::nullopt);
  Click("Button6");
  EXPECT_EQ(boxes.messages, std::vector<QString>{"Please save the sketch ,Then edit it."});
  EXPECT_TRUE(starts.starts.empty());
}

TEST_F(EditAndPrintTest, EmptySketchIsNotSavedAndNothingIsEdited) {
  path.AddProgram("pinta", "");
  // Clear with no texture empties the sketch, so the save that follows is refused.
  Click("Button4");  // Clear: the sketch view is empty
  dialogs.answers.push_back(PictureDialogAnswer{QString::fromStdString(File("g")), 2});
  Click("Button6");
  EXPECT_EQ(boxes.messages, (std::vector<QString>{"Please save the sketch ,Then edit it.",
                                                  "There is no sketch to save."}));
  EXPECT_TRUE(window->RememberedFileName().isEmpty());
  EXPECT_TRUE(starts.starts.empty());
}

TEST_F(EditAndPrintTest, NoEditorAtAllSaysErrorCode) {
  dialogs.answers.push_back(PictureDialogAnswer{QString::fromStdString(File("s.jpg")), 1});
  // No program was added to the fake path, so no editor can start and "ErrorCode" follows the
  // question at once.
  Click("Button6");
  EXPECT_EQ(boxes.messages,
            (std::vector<QString>{"Please save the sketch ,Then edit it.", "ErrorCode"}));
}

// The desktop opener starts, then ends at once with an error (no application for the file).
TEST_F(EditAndPrintTest, OpenerThatFailsSoonAfterItsStartSaysErrorCode) {
  path.AddProgram("xdg-open", "");
  dialogs.answers.push_back(PictureDialogAnswer{QString::fromStdString(File("s.jpg")), 1});
  Click("Button6");
  ASSERT_EQ(starts.starts.size(), 1u);
  EXPECT_EQ(boxes.messages, std::vector<QString>{"Please save the sketch ,Then edit it."});
  // The error appears only when the opener reports its failure, not when it is started.
  starts.starts[0].outcome(true);
  EXPECT_EQ(boxes.messages,
            (std::vector<QString>{"Please save the sketch ,Then edit it.", "ErrorCode"}));
  // An editor that keeps running, or ends well, says nothing.
  Click("Button6");
  ASSERT_EQ(starts.starts.size(), 2u);
  starts.starts[1].outcome(false);
  EXPECT_EQ(boxes.messages.size(), 2u);
}

class StartPhotographTest : public widget_test::MainWindowTest {};

TEST_F(StartPhotographTest, PhotographGivenAtStartReplacesTheSample) {
  AddSamplePicture();
  // Start is given a photograph, which is opened in place of the sample added before.
  TOldForm& form = Start({}, FixturePath("coffee.bmp"));
  EXPECT_EQ(form.SourcePicture(), *ReadPicture(FixturePath("coffee.bmp")));
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(StartPhotographTest, UnreadablePhotographGivenAtStartShowsItsError) {
  TOldForm& form = Start({}, File("missing.jpg"));
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_TRUE(boxes.errors[0].contains("missing.jpg"));
  EXPECT_TRUE(form.SourcePicture().Empty());
  // A failed start-up photograph still leaves the main window shown, with no source picture.
  EXPECT_TRUE(form.isVisible());
}

}  // namespace
}  // namespace vellumine
