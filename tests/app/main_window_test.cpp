/*
 * Drives the main window through its controls, found by object name, and checks what it shows,
 * writes and reports. Each test prepares the folder first (sample picture, texture folder,
 * settings file), then Start builds the window. Scripted dialogs answer each open or save from a
 * queue and record what was shown, and the boxes collect error and message texts. Pictures are
 * checked by size and against ConvertReference, files by their bytes, and dialog starts,
 * shortcuts, focus order and the window's signals by what a user would do.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "document/file_locations.h"
#include "document/fit_picture_views.h"
#include "engine/convert.h"
#include "formats/bmp.h"
#include "formats/picture_files.h"
#include "platform/picture_box.h"
#include "platform/raster_image.h"
#include "tests/app/main_window_test_util.h"

namespace vellumine {
namespace {

using widget_test::FixturePath;
using widget_test::MainWindowTest;

// Reads in binary so settings text is compared byte for byte.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates or truncates the file; an empty text gives an empty file whose name alone matters.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The start state with the sample beside the program: captions, tool tips, choices, slider ranges,
// lists, tabs and where the two views lie.
TEST_F(MainWindowTest, StartsWithTheSamplePictureAndTheDefaults) {
  AddSamplePicture();
  TOldForm& form = Start();

  EXPECT_EQ(form.windowTitle(),
            "Vellumine Pro 4.0 --To figure a sketch for your friend or sweetheart!!");
  EXPECT_EQ(form.size(), QSize(664, 461));

  struct Button {
    const char* name;
    const char* text;
    const char* hint;
  };
  for (const Button& b :
       {Button{"Button2", "&Open", "Open a photograph (Ctrl+O)"},
        Button{"Button3", " &Convert", "Draw the sketch of the photograph (Ctrl+Return)"},
        Button{"Button4", "&Clear", "Undo: Ctrl+Z; redo: Ctrl+Shift+Z or Ctrl+Y"},
        Button{"Button5", "&Save", "Save the sketch (Ctrl+S)"},
        Button{"BitBtn2", "&Send to", "Send the sketch to a friend"},
        Button{"Button6", "&Edit&&Print",
               "Edit and print in your paint program (KolourPaint, Pinta or GIMP)"}}) {
    const QPushButton* button = Find<QPushButton>(b.name);
    EXPECT_EQ(button->text(), b.text);
    EXPECT_EQ(button->toolTip(), b.hint) << b.name;
  }

  struct Choice {
    const char* name;
    const char* text;
    bool checked;
    bool enabled;
  };
  // Brush and Eraser start disabled: they belong to the Freehand tab, and the Automatic tab is
  // shown first.
  for (const Choice& c :
       {Choice{"CheckBox1", "Show ", false, true},
        Choice{"suiCheckBox1", "Record  Animate", false, true},
        Choice{"RadioButton1", "Pen", false, true}, Choice{"RadioButton4", "Pencil", true, true},
        Choice{"RadioButton5", "Pastel", false, true},
        Choice{"RadioButton3", "Brush", false, false},
        Choice{"RadioButton2", "Eraser", false, false},
        Choice{"suiRadioButton1", "Tile", true, true},
        Choice{"suiRadioButton2", "Stretch", false, true}}) {
    const QAbstractButton* button = Find<QAbstractButton>(c.name);
    EXPECT_EQ(button->text(), c.text);
    EXPECT_EQ(button->isChecked(), c.checked) << c.name;
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
  }

  struct TrackBar {
    const char* name;
    int minimum, maximum, position;
    const char* readOut;
    const char* edit;
    bool readOnly;
  };
  // Each slider with its number box; Edit1 and Edit2 only show the slider's value, while Edit3 can
  // be typed in.
  for (const TrackBar& t : {TrackBar{"TrackBar1", 0, 200, 170, "170", "Edit1", true},
                            TrackBar{"TrackBar3", 1, 15, 1, "1", "Edit2", true},
                            TrackBar{"TrackBar2", 1, 62, 32, "32", "Edit3", false}}) {
    const QSlider* slider = Find<QSlider>(t.name);
    EXPECT_EQ(slider->minimum(), t.minimum) << t.name;
    EXPECT_EQ(slider->maximum(), t.maximum) << t.name;
    EXPECT_EQ(slider->value(), t.position) << t.name;
    EXPECT_EQ(Find<QLineEdit>(t.edit)->text(), t.readOut);
    EXPECT_EQ(Find<QLineEdit>(t.edit)->isReadOnly(), t.readOnly) << t.edit;
  }

  for (const auto& [name, text] :
       std::initializer_list<std::pair<const char*, const char*>>{{"Label7", "Batch Convert Bar :"},
                                                                  {"Label8", "UI Style :"},
                                                                  {"Label6", "Brush:"},
                                                                  {"Label1", "Precision:  "},
                                                                  {"Label2", "Line:  "}})
    EXPECT_EQ(Find<QLabel>(name)->text(), text);

  const auto items = [](const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
  };
  EXPECT_EQ(items(Find<QComboBox>("suiComboBox2")),
            (QStringList{"MacOS", "WinXP", "DeepBlue", "Protein", "BlueGlass"}));
  // No texture folder here, so the paper list holds just its two fixed entries, NULL chosen.
  EXPECT_EQ(items(Find<QComboBox>("suiComboBox1")), (QStringList{"NULL", "Custom"}));
  EXPECT_EQ(Find<QComboBox>("suiComboBox1")->currentIndex(), 0);

  const auto tabs = [](const QTabWidget* pages) {
    QStringList list;
    for (int i = 0; i < pages->count(); ++i) list << pages->tabText(i);
    return list;
  };
  EXPECT_EQ(tabs(Find<QTabWidget>("PageControl1")), (QStringList{"Automatic ", "Freehand"}));
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 0);
  EXPECT_EQ(tabs(Find<QTabWidget>("suiPageControl1")), (QStringList{"&Sketch", "&Texture"}));
  EXPECT_EQ(form.StatusText(), "Auto Convert.");

  EXPECT_EQ(Find<PictureBox>("Image1")->toolTip(), "Double-clicks to zoom");
  EXPECT_EQ(Find<PictureBox>("Image2")->toolTip(), "Double-clicks to zoom");
  EXPECT_EQ(Find<PictureBox>("Image2")->cursor().shape(), Qt::CrossCursor);
  EXPECT_FALSE(Find<PictureBox>("Image3")->isVisible());

  // The sample picture on the left, fitted; the sketch view empty; no file name yet.
  EXPECT_EQ(form.SourcePicture().Width(), 451);
  EXPECT_EQ(form.SourcePicture().Height(), 300);
  EXPECT_TRUE(form.SketchPicture().Empty());
  EXPECT_TRUE(form.RememberedFileName().isEmpty());
  EXPECT_FALSE(form.IsPenDown());
  const QWidget* area = Find<QWidget>("Panel1");
  // The views must lie exactly where FitPictureViews places a 451 x 300 picture in Panel1 as it is
  // now.
  const auto fitted = FitPictureViews(451, 300, area->width(), area->height());
  ASSERT_TRUE(fitted.has_value());
  EXPECT_EQ(Find<PictureBox>("Image1")->geometry(), QRectOf(fitted->source));
  EXPECT_EQ(Find<PictureBox>("Image2")->geometry(), QRectOf(fitted->sketch));
  EXPECT_TRUE(boxes.errors.empty());
}

// Papers are found in subfolders too and with any ending, and listed in lower case without it,
// sorted after NULL and Custom; empty files suffice for the list.
TEST_F(MainWindowTest, TextureListFilledFromTheTextureFolderAtFirstShow) {
  std::filesystem::create_directories(File("texture/more"));
  WriteAll(File("texture/Paper.BMP"), "");
  WriteAll(File("texture/more/grain.swf"), "");
  Start();
  const QComboBox* list = Find<QComboBox>("suiComboBox1");
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  EXPECT_EQ(items, (QStringList{"NULL", "Custom", "grain", "paper"}));
  EXPECT_EQ(list->currentIndex(), 0);
}

// Qt sizes a drop-down list by the closed box, whose text has no room for the list's check mark
// column: a long paper's name ran into the list's right edge and was cut there.
TEST_F(MainWindowTest, DropDownListsShowEachEntryWhole) {
  // A long paper name, so a cut entry would reach the list's right edge.
  std::filesystem::create_directories(File("texture"));
  WriteAll(File("texture/watercolour paper.bmp"), "");
  Start();
  for (const char* name : {"suiComboBox1", "suiComboBox2"}) {
    auto* chooser = Find<QComboBox>(name);
    // Styles 0, 2 and 3 (MacOS, DeepBlue, Protein) are set through the style list, also while that
    // list's own popup is the one checked.
    for (const int style : {0, 2, 3}) {
      Find<QComboBox>("suiComboBox2")->setCurrentIndex(style);
      chooser->showPopup();
      QAbstractItemView* list = chooser->view();
      ASSERT_TRUE(list->isVisible());
      // The popup's viewport is grabbed as shown, to read its pixels.
      const QImage shown = list->viewport()->grab().toImage();
      // Near the right edge every line of a row is of one colour (the row's background; the
      // last column may be a frame): no entry's letters reach the edge.
      for (int entry = 0; entry < chooser->count(); ++entry) {
        const QRect row = list->visualRect(list->model()->index(entry, 0));
        // One pixel inside the row's right edge, clipped to the grabbed image; the three columns
        // left of it must match it on every line but the row's first and last.
        const int right = std::min(row.right(), shown.width() - 1) - 1;
        bool clear = true;
        for (int y = row.top() + 1; y < row.bottom(); ++y)
          for (int x = right - 3; x < right; ++x)
            clear = clear && shown.pixel(x, y) == shown.pixel(right, y);
        EXPECT_TRUE(clear) << name << " in style " << style << ": "
                           << chooser->itemText(entry).toStdString();
      }
      chooser->hidePopup();
    }
  }
}

// The settings file across a start and a close.
struct SettingsCase {
  const char* name;
  std::optional<std::string> value;  // "UIStyle" in section "Form"; nullopt: no file
  int chooserIndex;                  // -1: no entry chosen
  UiStyle style;
  friend void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }
};

class SettingsTest : public MainWindowTest, public ::testing::WithParamInterface<SettingsCase> {};

// The file written at close holds only the [Form] section with the list's index: "7" names no
// style, so -1 is written back; "abc" falls back to 0.
TEST_P(SettingsTest, StyleReadAtStartAndWrittenAtClose) {
  const SettingsCase& c = GetParam();
  if (c.value) WriteAll(SettingsPath(), "[Form]\nUIStyle=" + *c.value + "\n");
  TOldForm& form = Start();
  EXPECT_EQ(Find<QComboBox>("suiComboBox2")->currentIndex(), c.chooserIndex);
  EXPECT_EQ(form.CurrentStyle(), c.style);
  EXPECT_EQ(form.styleSheet(), StyleSheetOf(c.style));
  form.close();
  EXPECT_EQ(ReadAll(SettingsPath()), "[Form]\nUIStyle=" + std::to_string(c.chooserIndex) + "\n");
}

// "0x2" is read as hexadecimal 2, DeepBlue; an index outside the five styles leaves no entry
// chosen and the MacOS style.
INSTANTIATE_TEST_SUITE_P(Values, SettingsTest,
                         ::testing::Values(SettingsCase{"NoFile", std::nullopt, 0, UiStyle::MacOS},
                                           SettingsCase{"Protein", "3", 3, UiStyle::Protein},
                                           SettingsCase{"UnknownIndex", "7", -1, UiStyle::MacOS},
                                           SettingsCase{"NoneChosen", "-1", -1, UiStyle::MacOS},
                                           SettingsCase{"NotANumber", "abc", 0, UiStyle::MacOS},
                                           SettingsCase{"Hexadecimal", "0x2", 2,
                                                        UiStyle::DeepBlue}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, ChosenStyleIsAppliedKeptAcrossRunsAndOtherLinesStay) {
  // A comment line, another section, a blank line and another key in [Form] must all survive; only
  // UIStyle's value changes.
  const std::string before = "; mine\n[Window]\nLeft=10\n\n[Form]\nUIStyle=1\nOther=5\n";
  WriteAll(SettingsPath(), before);
  Start();
  EXPECT_EQ(window->CurrentStyle(), UiStyle::WinXP);
  Find<QComboBox>("suiComboBox2")->setCurrentIndex(4);
  EXPECT_EQ(window->CurrentStyle(), UiStyle::BlueGlass);
  EXPECT_EQ(window->styleSheet(), StyleSheetOf(UiStyle::BlueGlass));
  window->close();
  EXPECT_EQ(ReadAll(SettingsPath()), "; mine\n[Window]\nLeft=10\n\n[Form]\nUIStyle=4\nOther=5\n");

  // The next run reads back the style written at close.
  Start();
  EXPECT_EQ(window->CurrentStyle(), UiStyle::BlueGlass);
  EXPECT_EQ(Find<QComboBox>("suiComboBox2")->currentIndex(), 4);
}

// A settings path in a folder that does not exist: the close still hides the window and reports
// the path it could not write.
TEST_F(MainWindowTest, SettingsWriteFailureIsShownAndClosingGoesOn) {
  const std::string unwritable = File("missing/vellumine.INI");
  Start(unwritable);
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(boxes.errors.back(), QString::fromStdString("Unable to write to " + unwritable));
}

// Switching tabs either way forgets the remembered name and sets the status text; the Freehand
// tools Brush and Eraser give way to Pastel back on Automatic.
TEST_F(MainWindowTest, ModeTabsSwitchToolsStatusAndForgetTheFileName) {
  AddSamplePicture();
  Start();
  auto* modes = Find<QTabWidget>("PageControl1");
  for (const char* tool : {"RadioButton3", "RadioButton2"}) {  // Brush, Eraser
    Click("Button3");
    // Convert, then a save as a bitmap, so there is a name to forget.
    SaveThroughDialog(File("sketch"), 2);
    ASSERT_FALSE(window->RememberedFileName().isEmpty());

    modes->setCurrentIndex(1);
    EXPECT_TRUE(window->RememberedFileName().isEmpty());
    EXPECT_EQ(window->StatusText(), "Use your mouse to draw on the sketch area.");
    EXPECT_TRUE(Find<QRadioButton>("RadioButton3")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isEnabled());
    QTest::mouseClick(Find<QRadioButton>(tool), Qt::LeftButton);
    ASSERT_TRUE(Find<QRadioButton>(tool)->isChecked());

    // A save on the Freehand tab, so the switch back has a name to forget as well.
    SaveThroughDialog(File("sketch"), 2);
    modes->setCurrentIndex(0);
    EXPECT_TRUE(window->RememberedFileName().isEmpty());
    EXPECT_EQ(window->StatusText(), "Auto Convert.");
    EXPECT_FALSE(Find<QRadioButton>("RadioButton3")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton2")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton5")->isChecked()) << tool << " gives way to Pastel";
  }
  // A tool other than Brush or Eraser stays chosen.
  QTest::mouseClick(Find<QRadioButton>("RadioButton1"), Qt::LeftButton);
  modes->setCurrentIndex(1);
  modes->setCurrentIndex(0);
  EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
}

TEST_F(MainWindowTest, OpenReplacesThePhotographAndEmptiesTheSketch) {
  AddSamplePicture();
  TOldForm& form = Start();
  Click("Button3");
  ASSERT_FALSE(form.SketchPicture().Empty());

  // A cancelled open changes nothing.
  dialogs.answers.push_back(std::nullopt);
  Click("Button2");
  EXPECT_EQ(form.SourcePicture().Width(), 451);
  // The sketch is one pixel wider than the photograph: 452 for the 451 wide sample.
  EXPECT_EQ(form.SketchPicture().Width(), 452);

  // The open dialog starts at "All" with the window's filters.
  OpenThroughDialog(FixturePath("coffee.bmp"));
  // The cancelled dialog was the first shown, so the open just done is the second.
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].kind, PictureDialog::Kind::Open);
  EXPECT_EQ(dialogs.shown[1].filter, kOpenPictureFilter);
  EXPECT_EQ(dialogs.shown[1].filterIndex, 1);
  EXPECT_EQ(form.SourcePicture().Width(), 600);
  EXPECT_TRUE(form.SketchPicture().Empty());

  // Convert draws a sketch one pixel larger each way.
  Click("Button3");
  EXPECT_EQ(form.SketchPicture().Width(), 601);
  EXPECT_EQ(form.SketchPicture().Height(), 401);
  EXPECT_TRUE(boxes.errors.empty() && boxes.messages.empty());
}

TEST_F(MainWindowTest, SaveAppendsTheExtensionAndRemembersThePathWritten) {
  AddSamplePicture();
  TOldForm& form = Start();
  Click("Button3");

  // The save dialog starts at "Bitmaps" with no name; the path written is proposed next time.
  SaveThroughDialog(File("cat-sketch"), 2);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, PictureDialog::Kind::Save);
  EXPECT_EQ(dialogs.shown[0].filter, kSavePictureFilter);
  EXPECT_EQ(dialogs.shown[0].filterIndex, 2);
  EXPECT_TRUE(dialogs.shown[0].fileName.isEmpty());
  EXPECT_TRUE(std::filesystem::exists(File("cat-sketch.bmp")));
  EXPECT_EQ(form.RememberedFileName(), QPath("cat-sketch.bmp"));

  dialogs.answers.push_back(std::nullopt);  // a cancelled save changes nothing
  Click("Button5");
  // The second save proposes the path written by the first.
  EXPECT_EQ(dialogs.shown[1].fileName, QPath("cat-sketch.bmp"));
  EXPECT_EQ(form.RememberedFileName(), QPath("cat-sketch.bmp"));

  struct Saved {
    const char* chosen;
    int filter;
    const char* written;
  };
  // Each filter of the dialog saves its type (the extension rule is the formats' own).
  for (const Saved& s : {Saved{"b.JPG", 1, "b.JPG"}, Saved{"c", 3, "c.wmf"}}) {
    SaveThroughDialog(File(s.chosen), s.filter);
    EXPECT_TRUE(std::filesystem::exists(File(s.written))) << s.written;
    EXPECT_EQ(form.RememberedFileName(), QPath(s.written));
  }
  // The JPEG written holds the 452 wide sketch.
  EXPECT_EQ(ReadPicture(File("b.JPG"))->Width(), 452);
  EXPECT_EQ(ReadAll(File("c.wmf")).substr(0, 4), std::string("\x01\0\0\0", 4));  // EMF header
  EXPECT_TRUE(boxes.errors.empty() && boxes.messages.empty());
}

// Dialogs start at the user's home until a folder was chosen, then in the last folder of their
// kind, carried to the next run through the settings file.
TEST_F(MainWindowTest, OpenAndSaveDialogsStartWhereTheUserLastChoseInThisRunAndTheNext) {
  AddSamplePicture();
  WriteAll(SettingsPath(), "; kept\n[Form]\nUIStyle=2\n");
  std::filesystem::create_directory(File("photos"));
  std::filesystem::create_directory(File("sketches"));
  std::filesystem::copy_file(FixturePath("coffee.bmp"), File("photos/coffee.bmp"));
  Start();
  OpenThroughDialog(File("photos/coffee.bmp"));
  Click("Button3");
  SaveThroughDialog(File("sketches/coffee"), 2);
  Click("Button3");  // forgets the file name: the next save starts in the folder alone
  dialogs.answers.push_back(std::nullopt);
  Click("Button5");
  window->close();
  // The first window is destroyed so the second run reads what its close wrote.
  window.reset();

  Start();
  // Both dialogs of the second run are cancelled; only where they start matters.
  dialogs.answers = {std::nullopt, std::nullopt};
  Click("Button2");
  Click("Button3");
  Click("Button5");
  const QString home = QDir::homePath();
  std::vector<std::pair<PictureDialog::Kind, QString>> starts;
  for (const auto& shown : dialogs.shown) starts.emplace_back(shown.kind, shown.initialDir);
  using Kind = PictureDialog::Kind;
  // First run: open and save start at home, the cancelled save in the folder of the last save.
  // Second run: open starts in photos and save in sketches, read from the settings file.
  EXPECT_EQ(starts, (std::vector<std::pair<Kind, QString>>{{Kind::Open, home},
                                                           {Kind::Save, home},
                                                           {Kind::Save, QPath("sketches")},
                                                           {Kind::Open, QPath("photos")},
                                                           {Kind::Save, QPath("sketches")}}));
  // rfind at position 0 tests that the file starts with the kept text, the folders going into a
  // new [Folders] section after it.
  EXPECT_EQ(ReadAll(SettingsPath()).rfind("; kept\n[Form]\nUIStyle=2\n[Folders]\n", 0), 0u)
      << "the style's section stays as it was";
  EXPECT_TRUE(boxes.errors.empty());
}

// The remembered name stays the one chosen, without the ending the save adds, while the error
// names the file with .bmp.
TEST_F(MainWindowTest, FailedSaveKeepsTheChosenNameAndSaysWhy) {
  AddSamplePicture();
  TOldForm& form = Start();
  Click("Button3");
  SaveThroughDialog(File("missing/e"), 2);
  EXPECT_EQ(form.RememberedFileName(), QPath("missing/e"));
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_TRUE(boxes.errors[0].startsWith("cannot write " + QPath("missing/e.bmp")))
      << boxes.errors[0].toStdString();
}

// Convert forgets the last save's name; Clear empties the sketch but keeps the photograph and that
// name.
TEST_F(MainWindowTest, ConvertForgetsTheNameAndClearEmptiesOnlyTheSketch) {
  AddSamplePicture();
  TOldForm& form = Start();
  Click("Button3");
  SaveThroughDialog(File("f"), 2);
  ASSERT_EQ(form.RememberedFileName(), QPath("f.bmp"));
  Click("Button3");
  EXPECT_TRUE(form.RememberedFileName().isEmpty());

  SaveThroughDialog(File("f"), 2);
  Click("Button4");
  EXPECT_TRUE(form.SketchPicture().Empty());
  EXPECT_EQ(form.SourcePicture().Width(), 451);
  EXPECT_EQ(form.RememberedFileName(), QPath("f.bmp"));
}

// After every operation that replaces the sketch the view shows all of the new one, also when
// the new sketch keeps the raster and the size of the old (a Convert over a Convert, an undo).
TEST_F(MainWindowTest, SketchViewShowsEveryReplacedSketchWhole) {
  StartActiveWithTheSample();
  auto* view = Find<PictureBox>("Image2");
  auto* precision = Find<QSlider>("TrackBar1");
  // Draws the current sketch in a fresh box of the view's size; the view shows the whole sketch
  // when both fitted images match.
  const auto viewShows = [&] {
    PictureBox fresh;
    fresh.resize(view->size());
    fresh.ShowPicture(&window->SketchPicture());
    return view->FittedImage() == fresh.FittedImage();
  };
  // Ticks Live and moves precision so a live sketch arrives, waiting until the count of live
  // sketches shown grows.
  const auto live = [&] {
    Find<QCheckBox>("LiveCheckBox")->click();
    const int shown = window->LiveSketchesShown();
    precision->setValue(120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->LiveSketchesShown() > shown; }, 10000));
  };
  struct Operation {
    const char* name;
    std::function<void()> run;
  };
  const Operation operations[] = {
      {"Convert", [&] { Click("Button3"); }},
      {"ConvertWithAnotherPrecision",
       [&] {
         // Another precision, so the second Convert gives a sketch different from the first.
         precision->setValue(60);
         Click("Button3");
       }},
      {"Undo", [&] { window->UndoClick(); }},
      {"Redo", [&] { window->RedoClick(); }},
      {"Clear", [&] { Click("Button4"); }},
      {"UndoOfTheClear", [&] { window->UndoClick(); }},
      {"LiveSketch", live},
      {"BatchResult",
       [&] { window->ShowConversionResult(Raster24(40, 30), Raster24(41, 31), File("a.bmp")); }},
      {"Open", [&] { window->OpenPicture(FixturePath("coffee.bmp")); }},
  };
  Raster24 before = window->SketchPicture();
  for (const Operation& operation : operations) {
    view->FittedImage();  // made now: only a repaint the window asks for makes it again
    operation.run();
    // Each operation must change the sketch, or the check below could pass on a stale view.
    EXPECT_FALSE(window->SketchPicture() == before) << operation.name << " changes the sketch";
    EXPECT_TRUE(viewShows()) << operation.name;
    before = window->SketchPicture();
  }
  EXPECT_TRUE(boxes.errors.empty());
}

// With no sketch, Save only says so: no dialog opens, the name stays and no file is written.
TEST_F(MainWindowTest, SaveWithoutSketchSaysSoAndOpensNoDialog) {
  AddSamplePicture();
  TOldForm& form = Start();
  Click("Button3");
  SaveThroughDialog(File("f"), 2);
  Click("Button4");  // Clear with "NULL": no sketch
  // The folder's entries are counted before the save, to show that none is added.
  const auto before = std::filesystem::directory_iterator(Folder());
  const std::size_t files = std::distance(before, std::filesystem::directory_iterator());

  Click("Button5");
  // The dialog count is still the one from the first save.
  EXPECT_EQ(dialogs.shown.size(), 1u) << "only the first save asked for a name";
  EXPECT_EQ(boxes.messages, std::vector<QString>{"There is no sketch to save."});
  EXPECT_EQ(form.RememberedFileName(), QPath("f.bmp"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()),
                          std::filesystem::directory_iterator()),
            std::ptrdiff_t(files));
}

// Without a photograph, Clear with a texture lays a sheet of paper; it is saved as a metafile
// with the photograph's frame, 0 x 0.
TEST_F(MainWindowTest, SheetWithoutPhotographIsSavedAsMetafile) {
  std::filesystem::create_directories(File("texture"));
  WriteBmp(File("texture/paper.bmp"), Raster24(4, 4));
  Start();  // no sample picture
  // No sample picture here, so the start reported it; that error is dropped before the checks
  // below.
  boxes.errors.clear();
  QComboBox* textures = Find<QComboBox>("suiComboBox1");
  textures->setCurrentIndex(textures->findText("paper"));
  // setCurrentIndex alone does not emit activated, so it is raised as a user's choice would raise
  // it.
  emit textures->activated(textures->currentIndex());
  Click("Button4");
  // The sheet is 1 pixel wide, one more than the empty photograph's 0.
  ASSERT_EQ(window->SketchPicture().Width(), 1);
  // Filter 3 is the metafile filter, so sheet becomes sheet.wmf.
  SaveThroughDialog(File("sheet"), 3);
  EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front().toStdString();
  EXPECT_EQ(window->RememberedFileName(), QPath("sheet.wmf"));
  EXPECT_EQ(ReadAll(File("sheet.wmf")).substr(0, 4), std::string("\x01\0\0\0", 4));
}

// A name that passes neither the JPEG nor the bitmap test, however it arrives, is reported and
// changes no picture.
TEST_F(MainWindowTest, NameNeitherJpegNorBitmapIsReportedAndThePicturesStay) {
  AddSamplePicture();
  // A real bitmap copied under a name with no ending: its content is readable, only the name is
  // refused.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(FixturePath("coffee.bmp")), QPath("photo")));
  WriteAll(File("notes.txt"), "text");
  const QString reason = "not a JPEG or bitmap file name";

  // Given on the command line: the window comes up without a photograph.
  Start(SettingsPath(), File("photo"));
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_TRUE(boxes.errors[0].contains(reason)) << boxes.errors[0].toStdString();
  EXPECT_TRUE(window->SourcePicture().Empty());

  // The sample is opened and converted, so the refused opens below have pictures to leave
  // unchanged.
  OpenThroughDialog(File(kSamplePictureName));
  Click("Button3");
  for (const char* name : {"photo", "notes.txt"}) {
    boxes.errors.clear();
    OpenThroughDialog(File(name));
    ASSERT_EQ(boxes.errors.size(), 1u) << name;
    EXPECT_TRUE(boxes.errors[0].contains(reason)) << boxes.errors[0].toStdString();
    EXPECT_EQ(window->SourcePicture().Width(), 451) << name;
    EXPECT_EQ(window->SketchPicture().Width(), 452) << name;
    EXPECT_EQ(Find<PictureBox>("Image2")->Picture().Width(), 452) << "the view shows it";
  }
  // Every scripted answer was used, so each refused name did come through the dialog.
  EXPECT_TRUE(dialogs.answers.empty());
}

struct SketchCase {
  const char* name;
  const char* photo;
  int precision;
  int line;
  const char* toolButton;
  DrawingTool tool;
  friend void PrintTo(const SketchCase& c, std::ostream* out) { *out << c.name; }
};

class SavedSketchTest : public MainWindowTest, public ::testing::WithParamInterface<SketchCase> {};

// Each row opens a photograph, sets the controls and saves the converted sketch; the bitmap read
// back must equal ConvertReference of the photograph read from its file.
TEST_P(SavedSketchTest, SavedBitmapIsTheReferenceSketch) {
  const SketchCase& c = GetParam();
  Start();
  OpenThroughDialog(FixturePath(c.photo));
  Find<QSlider>("TrackBar1")->setValue(c.precision);
  Find<QSlider>("TrackBar3")->setValue(c.line);
  // A click on the tool's radio button, as the user chooses it.
  QTest::mouseClick(Find<QRadioButton>(c.toolButton), Qt::LeftButton);
  Click("Button3");
  SaveThroughDialog(File("sketch"), 2);

  const std::optional<Raster24> photo = ReadPicture(FixturePath(c.photo));
  ASSERT_TRUE(photo.has_value());
  // The reference is drawn on the Automatic tab with no paper, as in the window.
  const Raster24 expected = ConvertReference(
      *photo, SettingsFromControls(c.precision, c.line, c.tool, SketchMode::Automatic), {});
  const Raster24 saved = ReadBmp(File("sketch.bmp"));
  EXPECT_EQ(saved.Width(), photo->Width() + 1);
  EXPECT_EQ(saved.Height(), photo->Height() + 1);
  EXPECT_TRUE(saved == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, SavedSketchTest,
    ::testing::Values(
        SketchCase{"ChelseaDefaults", "chelsea.jpg", 170, 1, "RadioButton4", DrawingTool::Pencil},
        SketchCase{"CoffeeDefaults", "coffee.bmp", 170, 1, "RadioButton4", DrawingTool::Pencil},
        SketchCase{"ChelseaPastel", "chelsea.jpg", 190, 2, "RadioButton5", DrawingTool::Pastel},
        SketchCase{"CoffeePen", "coffee.bmp", 120, 3, "RadioButton1", DrawingTool::Pen}),
    [](const auto& row) { return std::string(row.param.name); });

// The missing sample gives one read error; Convert then says there is no photograph and draws
// nothing, and a later open works as usual.
TEST_F(MainWindowTest, WithoutPhotographConvertFailsAndDrawsNothing) {
  Start();  // no sample picture beside the program
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_TRUE(boxes.errors[0].startsWith("cannot read " + QPath(kSamplePictureName)));
  EXPECT_TRUE(window->SourcePicture().Empty());

  Click("Button3");
  ASSERT_EQ(boxes.errors.size(), 2u);
  EXPECT_EQ(boxes.errors[1], "There is no photograph to convert: open one first.");
  EXPECT_TRUE(window->SketchPicture().Empty());

  // The program goes on.
  OpenThroughDialog(FixturePath("coffee.bmp"));
  Click("Button3");
  EXPECT_EQ(window->SketchPicture().Width(), 601);
  // Still two errors: the open and the Convert after it added none.
  EXPECT_EQ(boxes.errors.size(), 2u);
}

TEST_F(MainWindowTest, DamagedFileShowsItsErrorAndTheProgramGoesOn) {
  AddSamplePicture();
  Start();
  WriteAll(File("damaged.jpg"), "\xFF\xD8\xFF\xE0 not really a JPEG");
  WriteAll(File("damaged.bmp"), "BM\x10\0\0\0 truncated");
  WriteAll(File("scans.jpg"), "");  // a folder-like name: read as JPEG, and empty
  // Each open follows a Convert, so the emptied view shows the sketch was dropped before the read;
  // absent.bmp does not exist.
  for (const char* name : {"damaged.jpg", "damaged.bmp", "scans.jpg", "absent.bmp"}) {
    Click("Button3");
    // Errors are cleared after Convert so exactly the open's error is counted.
    boxes.errors.clear();
    OpenThroughDialog(File(name));
    ASSERT_EQ(boxes.errors.size(), 1u) << name;
    EXPECT_TRUE(boxes.errors[0].startsWith("cannot read " + QPath(name)))
        << boxes.errors[0].toStdString();
    // The sketch view was emptied before the read; the photograph is still the sample.
    EXPECT_TRUE(window->SketchPicture().Empty()) << name;
    EXPECT_EQ(window->SourcePicture().Width(), 451) << name;
  }
  OpenThroughDialog(FixturePath("coffee.bmp"));
  EXPECT_EQ(window->SourcePicture().Width(), 600);
}

// After each resize and each open, both views lie exactly where FitPictureViews puts them in
// Panel1.
TEST_F(MainWindowTest, ViewsFollowEveryResizeAndEveryOpen) {
  AddSamplePicture();
  Start();
  Raster24 portrait(30, 70);
  WriteBmp(File("portrait.bmp"), portrait);
  const auto check = [this](const char* what) {
    const QWidget* area = Find<QWidget>("Panel1");
    const Raster24& source = window->SourcePicture();
    const auto fitted =
        FitPictureViews(source.Width(), source.Height(), area->width(), area->height());
    ASSERT_TRUE(fitted.has_value()) << what;
    EXPECT_EQ(Find<PictureBox>("Image1")->geometry(), QRectOf(fitted->source)) << what;
    EXPECT_EQ(Find<PictureBox>("Image2")->geometry(), QRectOf(fitted->sketch)) << what;
  };
  for (const QSize size : {QSize(900, 700), QSize(500, 300), QSize(1201, 461), QSize(300, 600)}) {
    window->resize(size);
    // Panel1 takes the full width and the height less 180 in every size tried, 461 high giving
    // 281.
    EXPECT_EQ(Find<QWidget>("Panel1")->size(), QSize(size.width(), size.height() - 180));
    check("resize");
  }
  window->resize(900, 500);
  OpenThroughDialog(File("portrait.bmp"));
  check("open");
  // A 30 x 70 portrait in a 900 x 500 window: the source view takes Panel1's whole height.
  EXPECT_EQ(Find<PictureBox>("Image1")->height(), Find<QWidget>("Panel1")->height());
}

TEST_F(MainWindowTest, DroppedPictureIsOpened) {
  AddSamplePicture();
  Start();
  // Sends a drag enter and, only if the window accepts it, the drop; returns whether the enter was
  // accepted.
  const auto drop = [this](const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window.get(), &dropped);
    return true;
  };
  EXPECT_TRUE(drop(FixturePath("coffee.bmp")));
  EXPECT_EQ(window->SourcePicture().Width(), 600);
  // An upper-case JPG ending is accepted for dropping; the bad content fails the read and the 600
  // wide photograph stays.
  WriteAll(File("broken.JPG"), "broken");
  EXPECT_TRUE(drop(File("broken.JPG")));
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_EQ(window->SourcePicture().Width(), 600);

  // A file not named as a photograph is taken, and the user is told why it is not opened.
  Click("Button3");
  WriteAll(File("notes.png"), "png");
  EXPECT_TRUE(drop(File("notes.png")));
  ASSERT_EQ(boxes.errors.size(), 2u);
  EXPECT_TRUE(boxes.errors[1].contains("not a JPEG or bitmap file name"));
  EXPECT_EQ(window->SourcePicture().Width(), 600);
  EXPECT_EQ(window->SketchPicture().Width(), 601);
}

TEST_F(MainWindowTest, AcceleratorsOfTheCaptions) {
  StartActiveWithTheSample();
  // A cancel is queued before Alt+O so the open dialog returns at once.
  dialogs.answers.push_back(std::nullopt);
  QTest::keyClick(window.get(), Qt::Key_O, Qt::AltModifier);
  // A button answers its accelerator with an animated click.
  EXPECT_TRUE(QTest::qWaitFor([this] { return dialogs.shown.size() == 1; }, 2000))
      << "Alt+O runs Open";
  QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
  EXPECT_EQ(Find<QTabWidget>("suiPageControl1")->currentIndex(), 1) << "Alt+T shows Texture";
  // "&Edit&&Print" before any save asks for one, and there is no sketch to save yet.
  QTest::keyClick(window.get(), Qt::Key_E, Qt::AltModifier);
  // Two messages: Edit&Print asks for a save first, and the save it starts finds no sketch.
  EXPECT_TRUE(QTest::qWaitFor([this] { return boxes.messages.size() == 2; }, 2000))
      << "Alt+E runs Edit&Print";
  EXPECT_EQ(boxes.messages, (std::vector<QString>{"Please save the sketch ,Then edit it.",
                                                  "There is no sketch to save."}));
  // The save started by Edit&Print opened no dialog: the count is still the cancelled open's.
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(MainWindowTest, DesktopShortcutsRunOpenSaveAndConvertAndAreNamedInTheToolTips) {
  StartActiveWithTheSample();
  for (const auto& [button, keys] :
       {std::pair{"Button2", "(Ctrl+O)"}, std::pair{"Button5", "(Ctrl+S)"},
        std::pair{"Button3", "(Ctrl+Return)"}})
    EXPECT_TRUE(Find<QPushButton>(button)->toolTip().endsWith(keys)) << button;

  // Convert is not on the Freehand tab, even from its number box, which takes keys itself.
  auto* modes = Find<QTabWidget>("PageControl1");
  // On the Freehand tab, with Edit3, a box that takes keys, focused.
  modes->setCurrentIndex(1);
  Find<QLineEdit>("Edit3")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(window->SketchPicture().Empty()) << "no Convert from the Freehand tab";
  modes->setCurrentIndex(0);
  Find<QSlider>("TrackBar1")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(window->SketchPicture().Width(), 452) << "Ctrl+Return converts";
  Click("Button4");
  // Clear first, so the Convert by keypad Enter shows as a sketch again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter,
                  Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(window->SketchPicture().Width(), 452) << "Ctrl+Enter on the keypad converts";

  // The queued answer names ctrl-s with filter 2, so Ctrl+S writes ctrl-s.bmp.
  dialogs.answers.push_back(PictureDialogAnswer{QPath("ctrl-s"), 2});
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(std::filesystem::exists(File("ctrl-s.bmp"))) << "Ctrl+S saves";
  dialogs.answers.push_back(
      PictureDialogAnswer{QString::fromStdString(FixturePath("coffee.bmp")), 1});
  QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(window->SourcePicture().Width(), 600) << "Ctrl+O opens";
  // Both queued answers were taken, one by each shortcut.
  EXPECT_TRUE(dialogs.answers.empty());
  EXPECT_TRUE(boxes.errors.empty());
}

// Forty Tab presses from the precision slider go round the window at least once; the read-only
// number boxes must never take focus.
TEST_F(MainWindowTest, TabSkipsTheNumbersThatFollowTheSliders) {
  StartActiveWithTheSample();
  Find<QSlider>("TrackBar1")->setFocus();
  std::vector<QString> visited;
  for (int i = 0; i < 40; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget()->objectName());
  }
  const auto was = [&visited](const char* name) {
    return std::find(visited.begin(), visited.end(), QString::fromLatin1(name)) != visited.end();
  };
  EXPECT_TRUE(was("TrackBar3") && was("Button5") && was("TrackBar1")) << "the round was made";
  EXPECT_FALSE(was("Edit1"));
  EXPECT_FALSE(was("Edit2"));
}

// Eraser is chosen and focused on Freehand; back on Automatic it gives way to Pastel, which Tab
// from the Line slider must reach.
TEST_F(MainWindowTest, TabReachesTheChosenToolAfterAFreehandToolGaveWayToPastel) {
  StartActiveWithTheSample();
  auto* modes = Find<QTabWidget>("PageControl1");
  modes->setCurrentIndex(1);
  auto* eraser = Find<QRadioButton>("RadioButton2");
  QTest::mouseClick(eraser, Qt::LeftButton);
  ASSERT_TRUE(eraser->isChecked());
  ASSERT_EQ(QApplication::focusWidget(), eraser);
  modes->setCurrentIndex(0);
  Find<QSlider>("TrackBar3")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Find<QRadioButton>("RadioButton5"))
      << "Tab from Line goes to the tool chosen, Pastel";
  // Left moves the choice within the tool group, from Pastel to Pencil.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(window->Choices().Tool(), DrawingTool::Pencil) << "the arrows choose another tool";
}

TEST_F(MainWindowTest, ButtonsKeepTheirWidthInALargeWindow) {
  AddSamplePicture();
  Start();
  window->resize(1600, 1000);
  // Lets the layout place the buttons at the new size before their widths are read.
  QApplication::processEvents();
  const QPushButton* convert = Find<QPushButton>("Button3");
  EXPECT_LE(convert->width(), 160);
  EXPECT_GE(convert->width(), 80);
  const QWidget* tab = convert->parentWidget();
  // Convert's centre within one pixel of its tab's middle.
  EXPECT_NEAR(convert->geometry().center().x(), tab->width() / 2, 1) << "centred in its tab";
  for (const QPushButton* button : window->findChildren<QPushButton*>())
    EXPECT_LE(button->width(), 160) << button->objectName().toStdString();
}

TEST_F(MainWindowTest, FeatureWindowsAreSignalled) {
  AddSamplePicture();
  // The window is built directly rather than through Start, so the spies are attached before the
  // first show.
  window = std::make_unique<TOldForm>(MainWindowSetup{Folder(), SettingsPath(), &dialogs, {}});
  QSignalSpy style(window.get(), &TOldForm::styleChanged);
  QSignalSpy batchBar(window.get(), &TOldForm::batchBarToggled);
  QSignalSpy record(window.get(), &TOldForm::recordAnimateToggled);
  QSignalSpy clearFrames(window.get(), &TOldForm::clearFramesRequested);
  QSignalSpy capture(window.get(), &TOldForm::captureFrameRequested);
  QSignalSpy send(window.get(), &TOldForm::sendRequested);
  QSignalSpy closing(window.get(), &TOldForm::closing);
  window->show();
  // The style read from the settings at the first show is signalled once; a second show must not
  // signal it again.
  ASSERT_EQ(style.count(), 1) << "the style read at start";
  window->hide();
  window->show();
  EXPECT_EQ(style.count(), 1) << "read at the first show only";

  Find<QComboBox>("suiComboBox2")->setCurrentIndex(2);
  EXPECT_EQ(style.last().at(0).value<UiStyle>(), UiStyle::DeepBlue);

  QTest::mouseClick(Find<QCheckBox>("CheckBox1"), Qt::LeftButton);
  ASSERT_EQ(batchBar.count(), 1);
  EXPECT_TRUE(batchBar.last().at(0).toBool());
  // Set from outside, the box follows without signalling back.
  window->SetBatchBarShown(false);  // the user hid the batch window: no signal back
  EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_EQ(batchBar.count(), 1);

  // Clear and the end of a stroke reach the frames window only while recording.
  Click("Button3");
  Click("Button4");
  window->Image2MouseUp();
  EXPECT_EQ(clearFrames.count(), 0);
  EXPECT_EQ(capture.count(), 0);
  Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
  // Recording is ticked on the Freehand tab.
  QTest::mouseClick(Find<QCheckBox>("suiCheckBox1"), Qt::LeftButton);
  ASSERT_EQ(record.count(), 1);
  EXPECT_TRUE(record.last().at(0).toBool());
  Click("Button4");
  EXPECT_EQ(clearFrames.count(), 1);
  Click("Button3");
  window->Image2MouseUp();
  ASSERT_EQ(capture.count(), 1);
  // The captured rectangle is the whole 452 x 301 sketch of the sample.
  EXPECT_EQ(capture.last().at(1).value<PixelRect>(), (PixelRect{0, 0, 452, 301}));
  // Unticking from outside sends no signal, as with the batch bar.
  window->SetRecordAnimate(false);
  EXPECT_EQ(record.count(), 1);

  Click("BitBtn2");
  EXPECT_EQ(send.count(), 1);
  EXPECT_EQ(window->WritableFolder(), Folder());
  window->close();
  // closing is signalled exactly once by the close.
  EXPECT_EQ(closing.count(), 1);
  EXPECT_TRUE(boxes.errors.empty());
}

}  // namespace
}  // namespace vellumine
