// The main window's choices: each control changes them, Convert draws with them, and choices set
// at once are shown in the controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "base/profile_file.h"
#include "engine/convert.h"
#include "formats/bmp.h"
#include "platform/picture_box.h"
#include "tests/app/main_window_test_util.h"
#include "tests/engine/engine_test_util.h"

namespace vellumine {

// Lets googletest print SketchChoices in failed comparisons; the paper is printed by its address,
// so equal pixels held in two rasters print differently.
void PrintTo(const SketchChoices& c, std::ostream* out) {
  *out << "precision " << c.Precision() << ", line " << c.LineStep() << ", tool " << int(c.Tool())
       << ", mode " << int(c.Mode()) << ", paper entry " << c.TextureEntry() << " at "
       << c.Texture().get() << ", layout " << int(c.Layout()) << ", live " << c.Live() << ", style "
       << c.StyleEntry();
}

namespace {

// Looks a control up by object name anywhere under the window; a missing one records a non-fatal
// failure naming it and yields nullptr.
template <typename T>
T* In(TOldForm& window, const char* name) {
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  if (control == nullptr) ADD_FAILURE() << "no control " << name;
  return control;
}

// A paper of random pixels, so that tiling and stretching show all over the sketch.
Raster24 Paper(int width, int height) {
  // Seeded with the pixel count, 30 for 6 x 5, so papers of one size get the same seed.
  return testing::RandomPicture(width, height, std::uint32_t(width * height));
}

void ChooseEntry(TOldForm& window, const QString& entry) {
  auto* list = In<QComboBox>(window, "suiComboBox1");
  // findText gives -1 for an entry not in the list, which setCurrentIndex takes as no entry
  // chosen.
  const int index = list->findText(entry);
  // setCurrentIndex alone does not emit activated, which is why the signal is raised by hand
  // below.
  list->setCurrentIndex(index);
  emit list->activated(index);  // as a click in the drop-down does
}

// Starts the window on the sample picture with a one-paper texture folder and that paper chosen,
// so Convert draws with a texture.
class ChoicesTest : public widget_test::MainWindowTest {
 protected:
  void SetUp() override {
    AddSamplePicture();
    // The folder and its bitmap must exist before Start: the texture list is filled from the
    // folder at the first show.
    std::filesystem::create_directories(File("texture"));
    WriteBmp(File("texture/paper.bmp"), Paper(6, 5));
    Start();
    photo = window->SourcePicture();
    // With a paper chosen, its layout shows in the sketch too.
    ChooseEntry(*window, "paper");
    ASSERT_NE(window->Choices().Texture(), nullptr);
  }

  // The sketch Convert draws now is the one of `choices`.
  void ExpectConvertDraws(const SketchChoices& choices) {
    // Button3 is Convert; the window's sketch must equal, pixel for pixel, the reference
    // conversion of the kept photograph with the choices' settings and background.
    Click("Button3");
    EXPECT_TRUE(window->SketchPicture() ==
                ConvertReference(photo, choices.Settings(), choices.Conversion().Background()));
  }

  Raster24 photo;
};

// One row of the suite: a test name, what the user does to the window, and the same change made on
// a copy of the choices.
struct ControlCase {
  const char* name;
  std::function<void(TOldForm&)> change;  // what the user does
  std::function<void(SketchChoices&)> chosen;
  friend void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }
};

class ControlTest : public ChoicesTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTest, ChangesTheChoicesAndWhatConvertDraws) {
  // The expected choices are the current ones with only the row's change applied, so comparing
  // whole objects proves no other choice moved.
  SketchChoices expected = window->Choices();
  GetParam().chosen(expected);
  GetParam().change(*window);
  EXPECT_EQ(window->Choices(), expected);
  // The read-only number boxes beside the sliders follow precision and line whatever control was
  // used.
  EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QString::number(expected.Precision()));
  EXPECT_EQ(Find<QLineEdit>("Edit2")->text(), QString::number(expected.LineStep()));
  ExpectConvertDraws(expected);
  EXPECT_TRUE(boxes.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlTest,
    ::testing::Values(
        ControlCase{"PrecisionSlider",
                    [](TOldForm& w) { In<QSlider>(w, "TrackBar1")->setValue(120); },
                    [](SketchChoices& c) { c.SetPrecision(120); }},
        ControlCase{"PrecisionByKeyboard",
                    [](TOldForm& w) { QTest::keyClick(In<QSlider>(w, "TrackBar1"), Qt::Key_End); },
                    [](SketchChoices& c) { c.SetPrecision(kMaxPrecision); }},
        ControlCase{"LineSlider", [](TOldForm& w) { In<QSlider>(w, "TrackBar3")->setValue(4); },
                    [](SketchChoices& c) { c.SetLineStep(4); }},
        ControlCase{"PenButton",
                    [](TOldForm& w) {
                      QTest::mouseClick(In<QRadioButton>(w, "RadioButton1"), Qt::LeftButton);
                    },
                    [](SketchChoices& c) { c.SetTool(DrawingTool::Pen); }},
        ControlCase{"PastelButton",
                    [](TOldForm& w) {
                      QTest::mouseClick(In<QRadioButton>(w, "RadioButton5"), Qt::LeftButton);
                    },
                    [](SketchChoices& c) { c.SetTool(DrawingTool::Pastel); }},
        ControlCase{"StretchButton",
                    [](TOldForm& w) {
                      QTest::mouseClick(In<QRadioButton>(w, "suiRadioButton2"), Qt::LeftButton);
                    },
                    [](SketchChoices& c) { c.SetLayout(TextureLayout::Stretch); }},
        ControlCase{"NullEntry", [](TOldForm& w) { ChooseEntry(w, "NULL"); },
                    [](SketchChoices& c) { c.SetTexture(SketchChoices::kNoTextureEntry, {}); }}),
    [](const auto& row) { return std::string(row.param.name); });

// SetChoices with many fields changed at once must bring every control in line, switch tabs for
// Freehand and keep exactly what it was given.
TEST_F(ChoicesTest, ChoicesSetAtOnceAreShownInTheControlsAndKept) {
  const auto paper = std::make_shared<const Raster24>(Paper(9, 4));
  SketchChoices chosen = window->Choices();
  chosen.SetPrecision(120);
  chosen.SetLineStep(4);
  chosen.SetMode(SketchMode::Freehand);
  chosen.SetTool(DrawingTool::Brush);
  // Entry 2 comes after NULL and Custom; the 9 x 4 raster is not the 6 x 5 paper on disk, so the
  // picture box must show the one given.
  chosen.SetTexture(2, paper);
  chosen.SetLayout(TextureLayout::Stretch);
  chosen.SetLive(true);
  chosen.SetStyleEntry(2);
  window->SetChoices(chosen);

  EXPECT_EQ(window->Choices(), chosen);
  EXPECT_EQ(Find<QSlider>("TrackBar1")->value(), 120);
  EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), "120");
  EXPECT_EQ(Find<QSlider>("TrackBar3")->value(), 4);
  EXPECT_EQ(Find<QLineEdit>("Edit2")->text(), "4");
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 1);
  EXPECT_EQ(window->StatusText(), "Use your mouse to draw on the sketch area.");
  // Brush can be chosen only on the Freehand tab, so there it must be enabled and checked.
  EXPECT_TRUE(Find<QRadioButton>("RadioButton3")->isEnabled());
  EXPECT_TRUE(Find<QRadioButton>("RadioButton3")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("RadioButton4")->isChecked());
  EXPECT_EQ(Find<QComboBox>("suiComboBox1")->currentIndex(), 2);
  EXPECT_EQ(Find<PictureBox>("Image4")->Picture(), *paper);
  EXPECT_EQ(Find<PictureBox>("Image4")->GetPlacement(), PictureBox::Placement::Stretch);
  EXPECT_TRUE(Find<QRadioButton>("suiRadioButton2")->isChecked());
  EXPECT_EQ(Find<QComboBox>("suiComboBox2")->currentIndex(), 2);
  EXPECT_EQ(window->CurrentStyle(), UiStyle::DeepBlue);
  EXPECT_TRUE(Find<QCheckBox>("LiveCheckBox")->isChecked());
  EXPECT_EQ(window->History().UndoCount(), 0) << "nothing is drawn on the Freehand tab";

  // A control the user moves afterwards changes its own choice only.
  Find<QSlider>("TrackBar1")->setValue(121);
  // Moving one slider afterwards changes the precision alone; the expected copy follows by the
  // same step.
  chosen.SetPrecision(121);
  EXPECT_EQ(window->Choices(), chosen);

  // Back on the Automatic tab the Brush gives way to Pastel, and Live draws at once.
  chosen.SetMode(SketchMode::Automatic);
  // SetMode on the choices themselves already swaps Brush for Pastel, so the window is handed
  // Pastel with the Automatic mode.
  ASSERT_EQ(chosen.Tool(), DrawingTool::Pastel);
  window->SetChoices(chosen);
  EXPECT_EQ(window->StatusText(), "Auto Convert.");
  EXPECT_TRUE(Find<QRadioButton>("RadioButton5")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("RadioButton3")->isEnabled());
  // With Live ticked the worker draws the sketch, hence the wait of up to ten seconds for the
  // stretched-paper reference.
  const Raster24 expected =
      ConvertReference(photo, chosen.Settings(), {paper.get(), TextureLayout::Stretch});
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->SketchPicture() == expected; }, 10000));

  // Closing keeps the style and Live chosen in the settings file.
  window->close();
  // -7 is a default no stored value equals, so an absent key fails; style entry 2 and ticked Live
  // are written as 2 and 1.
  EXPECT_EQ(ReadProfileInt(SettingsPath(), "Form", "UIStyle", -7), 2);
  EXPECT_EQ(ReadProfileInt(SettingsPath(), "Vellumine", "Live", -7), 1);
  EXPECT_TRUE(boxes.errors.empty());
}

}  // namespace
}  // namespace vellumine
