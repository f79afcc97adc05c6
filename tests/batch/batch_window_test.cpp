// The batch window on the real main window, headless: its controls, the folder choosers
// (scripted), the list, and runs on the worker with the results shown in the main window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "batch/batch_naming.h"
#include "batch/frmBatch.h"
#include "formats/jpeg.h"
#include "job/convert_job.h"
#include "platform/folder_dialog.h"
#include "tests/app/main_window_test_util.h"
#include "tests/batch/too_long_folder.h"

namespace vellumine::widget_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Answers the folder choosers from a script and remembers how each was shown.
class ScriptedFolders : public FolderChooser {
 public:
  std::optional<QString> Run(QWidget*, const QString& title, const QString& start) override {
    titles.push_back(title);
    starts.push_back(start);
    if (answers.empty()) {
      ADD_FAILURE() << "a folder chooser was shown that the test did not expect";
      return std::nullopt;
    }
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<std::optional<QString>> answers;
  std::vector<QString> titles, starts;
};

// Waits (without running the event loop, so that no result is shown) until `done`.
template <typename Predicate>
bool WaitUntil(Predicate done) {
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (Clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// True when `path` holds a whole picture (the run writes beside the name and renames).
bool Written(const std::string& path) {
  std::error_code error;
  return fs::file_size(path, error) > 0 && !error;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char* kSixPhotos[] = {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp"};

class BatchWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(photos_.isValid());
    ASSERT_TRUE(out_.isValid());
  }

  TBatchForm& StartWithBatch() {
    AddSamplePicture();
    window = std::make_unique<TOldForm>(MainWindowSetup{Folder(), SettingsPath(), &dialogs, {}});
    batch = new TBatchForm(*window, &folders);  // a child of the main window, deleted with it
    ConnectBatchWindow(*window, *batch);
    window->show();
    return *batch;
  }

  // The batch window with six small bitmaps listed and the out folder set.
  void StartWithSixPhotos() {
    StartWithBatch();
    for (const char* name : kSixPhotos) CopyPhoto("coffee.bmp", name);
    AddFolder(photos_.path().toStdString());
    SetOutFolder(Out());
  }

  template <typename T>
  T* In(const char* name) const {
    T* control = batch->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) ADD_FAILURE() << "no control " << name << " in the batch window";
    return control;
  }

  std::string Photo(const std::string& name) const {
    return photos_.path().toStdString() + "/" + name;
  }
  std::string Out(const std::string& name = {}) const {
    return out_.path().toStdString() + (name.empty() ? "" : "/" + name);
  }
  // Copies a fixture into the photographs' folder (sub-folders made as needed).
  void CopyPhoto(const std::string& fixture, const std::string& name) {
    fs::create_directories(fs::path(Photo(name)).parent_path());
    fs::copy_file(FixturePath(fixture), Photo(name));
  }

  void AddFolder(const std::string& folder) {
    folders.answers.push_back(QString::fromStdString(folder));
    In<QPushButton>("Button2")->click();
  }
  void SetOutFolder(const std::string& folder) {
    In<QLineEdit>("Edit1")->setText(QString::fromStdString(folder));
  }
  QStringList ListTexts() const {
    QStringList texts;
    const auto* list = In<QListWidget>("ListBox1");
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  // Runs the event loop until the run has ended.
  void FinishRun() {
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
    while (batch->IsRunning() && Clock::now() < limit)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(batch->IsRunning()) << "the run did not end";
  }

  QTemporaryDir photos_, out_;
  ScriptedFolders folders;
  TBatchForm* batch = nullptr;
};

TEST_F(BatchWindowTest, CreatedHiddenWithItsCaptionsAndDefaults) {
  TBatchForm& form = StartWithBatch();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.parentWidget(), window.get());
  EXPECT_EQ(form.windowTitle(), "Batch  convert ");
  // It opens at 157 by 337 and may be made larger, not smaller; it stays on top.
  EXPECT_EQ(form.size(), QSize(157, 337));
  EXPECT_EQ(form.minimumSize(), QSize(157, 337));
  EXPECT_GT(form.maximumWidth(), 157);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);

  EXPECT_EQ(In<QPushButton>("Button2")->text(), "&Add source directory");
  EXPECT_EQ(In<QPushButton>("Button1")->text(), "&Select Out directory");
  EXPECT_EQ(In<QPushButton>("Button3")->text(), "&Convert All");
  EXPECT_TRUE(In<QLineEdit>("Edit1")->text().isEmpty());
  EXPECT_EQ(In<QListWidget>("ListBox1")->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(In<QProgressBar>("ProgressBar1")->text(), "0 of 100");
  const QList<QAction*> menu = In<QMenu>("PopupMenu1")->actions();
  ASSERT_EQ(menu.size(), 1);
  EXPECT_EQ(menu[0]->text(), "&Delete the selection");
}

TEST_F(BatchWindowTest, FollowsTheMainWindowsStyle) {
  AddSamplePicture();
  // A style kept from the last run, read at the main window's first show.
  {
    QFile settings(QPath("vellumine.INI"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Form]\nUIStyle=3\n");
  }
  window = std::make_unique<TOldForm>(MainWindowSetup{Folder(), SettingsPath(), &dialogs, {}});
  batch = new TBatchForm(*window, &folders);
  ConnectBatchWindow(*window, *batch);
  window->show();
  EXPECT_EQ(batch->Style(), UiStyle::Protein);
  EXPECT_EQ(batch->styleSheet(), StyleSheetOf(UiStyle::Protein));
  Find<QComboBox>("suiComboBox2")->setCurrentIndex(1);
  EXPECT_EQ(batch->Style(), UiStyle::WinXP);
  EXPECT_EQ(batch->styleSheet(), StyleSheetOf(UiStyle::WinXP));
}

TEST_F(BatchWindowTest, ShowTicksPlaceHideAndCloseUntick) {
  TBatchForm& form = StartWithBatch();
  auto* show = Find<QCheckBox>("CheckBox1");
  window->move(40, 30);
  QTest::mouseClick(show, Qt::LeftButton);
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.frameGeometry().topLeft(), window->frameGeometry().topLeft());

  // Moved by the user: hiding and showing again leaves it there.
  form.move(300, 200);
  const QPoint moved = form.pos();
  QTest::mouseClick(show, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(show->isChecked());
  QTest::mouseClick(show, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.pos(), moved);

  // Its own close button hides it and unticks "Show "; the list survives.
  CopyPhoto("chelsea.jpg", "a.jpg");
  AddFolder(photos_.path().toStdString());
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(show->isChecked());
  QTest::mouseClick(show, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ListTexts().size(), 1);
}

TEST_F(BatchWindowTest, AddSourceDirectoryListsPicturesOnceAndSetsTheExtent) {
  TBatchForm& form = StartWithBatch();
  auto* list = static_cast<SourceListBox*>(In<QListWidget>("ListBox1"));
  // A cancel adds nothing and still measures the (empty) list.
  folders.answers.push_back(std::nullopt);
  In<QPushButton>("Button2")->click();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->HorizontalExtent(), 2);
  ASSERT_EQ(folders.titles.size(), 1u);
  EXPECT_EQ(folders.titles[0], "Please select the directory");
  EXPECT_EQ(folders.starts[0], QDir::homePath());

  CopyPhoto("chelsea.jpg", "b.jpg");
  CopyPhoto("coffee.bmp", "A.BMP");
  CopyPhoto("chelsea.jpg", "sub/a-very-long-name-wider-than-the-list-box.jpg");
  CopyPhoto("chelsea.jpg", "notes.jpeg");
  const std::string root = photos_.path().toStdString();
  AddFolder(root);
  const QStringList expected = {
      QString::fromStdString(root + "/A.BMP"), QString::fromStdString(root + "/b.jpg"),
      QString::fromStdString(root + "/sub/a-very-long-name-wider-than-the-list-box.jpg")};
  EXPECT_EQ(ListTexts(), expected);
  EXPECT_EQ(form.Sources().Size(), 3u);
  int widest = 0;
  for (const QString& text : expected)
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(text));
  EXPECT_EQ(list->HorizontalExtent(), widest + 2);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), widest + 2 - list->viewport()->width());

  // The same folder again adds nothing.
  AddFolder(root);
  EXPECT_EQ(ListTexts(), expected);
}

// Entries wider than the list, removed one by one: the scroll extent is measured again, so that
// an emptied list has no scroll range left (the relayout of a range without entries never
// settled).
TEST_F(BatchWindowTest, RemovingEntriesMeasuresTheListAgain) {
  TBatchForm& form = StartWithBatch();
  const std::string longName = std::string(100, 'w');
  CopyPhoto("chelsea.jpg", longName + "-1.jpg");
  CopyPhoto("chelsea.jpg", "short-" + longName + ".jpg");
  AddFolder(photos_.path().toStdString());
  form.show();
  QApplication::processEvents();
  auto* list = static_cast<SourceListBox*>(In<QListWidget>("ListBox1"));
  ASSERT_EQ(list->count(), 2);
  const int before = list->HorizontalExtent();
  ASSERT_GT(list->horizontalScrollBar()->maximum(), 0);

  for (const int left : {1, 0}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QTest::keyClick(list, Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(list->count(), left);
    EXPECT_EQ(list->HorizontalExtent(), ListHorizontalExtent(list->fontMetrics(), form.Sources()));
  }
  EXPECT_LT(list->HorizontalExtent(), before);
  EXPECT_EQ(list->HorizontalExtent(), 2);
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
}

// Each entry's tool tip is its whole path; the window can be made wider for long paths.
TEST_F(BatchWindowTest, EntriesShowTheirWholePathAsTipAndTheWindowCanBeWidened) {
  TBatchForm& form = StartWithBatch();
  const std::string name = "a-long-name-" + std::string(60, 'n') + ".jpg";
  CopyPhoto("chelsea.jpg", name);
  AddFolder(photos_.path().toStdString());
  form.show();
  QApplication::processEvents();
  auto* list = In<QListWidget>("ListBox1");
  const QPoint at = list->visualItemRect(list->item(0)).center();
  QHelpEvent tip(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &tip);
  EXPECT_EQ(QToolTip::text(), QString::fromStdString(Photo(name)));

  const int narrow = list->viewport()->width();
  const int range = list->horizontalScrollBar()->maximum();
  form.resize(500, 400);
  QApplication::processEvents();
  EXPECT_EQ(form.size(), QSize(500, 400));
  EXPECT_EQ(list->viewport()->width() - narrow, 500 - 157);
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), std::max(0, range - (500 - 157)));
}

// A folder that cannot be read is named under the bar; what could be read is listed.
TEST_F(BatchWindowTest, FolderThatCannotBeReadIsNamedUnderTheBar) {
  StartWithBatch();
  CopyPhoto("chelsea.jpg", "a.jpg");
  const testing::TooLongFolderChain deep(photos_.path().toStdString());
  AddFolder(photos_.path().toStdString());
  EXPECT_EQ(ListTexts(), QStringList{QString::fromStdString(Photo("a.jpg"))});
  EXPECT_EQ(batch->LastRunText(), QString::fromStdString("cannot read folder " + deep.Unreadable() +
                                                         ": file name too long"));
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(BatchWindowTest, SelectOutDirectoryFillsTheOutFolderAndCancelKeepsIt) {
  StartWithBatch();
  folders.answers.push_back(QStringLiteral("/"));
  In<QPushButton>("Button1")->click();
  EXPECT_EQ(In<QLineEdit>("Edit1")->text(), "/");
  folders.answers.push_back(std::nullopt);
  In<QPushButton>("Button1")->click();
  EXPECT_EQ(In<QLineEdit>("Edit1")->text(), "/");
  EXPECT_EQ(folders.titles.back(), "Please select the directory");
}

TEST_F(BatchWindowTest, EachFolderChooserStartsWhereItLastChoseAndKeepsItForTheNextRun) {
  StartWithBatch();
  const std::string root = photos_.path().toStdString();
  AddFolder(root);
  folders.answers.push_back(QString::fromStdString(Out()));
  In<QPushButton>("Button1")->click();
  folders.answers = {std::nullopt, std::nullopt};
  In<QPushButton>("Button2")->click();
  In<QPushButton>("Button1")->click();
  const QString home = QDir::homePath();
  EXPECT_EQ(folders.starts, (std::vector<QString>{home, home, QString::fromStdString(root),
                                                  QString::fromStdString(Out())}));
  const RememberedFolders nextRun(SettingsPath());
  EXPECT_EQ(nextRun.StartFolder(DialogPlace::BatchSources, ""), root);
  EXPECT_EQ(nextRun.StartFolder(DialogPlace::BatchOut, ""), Out());
}

TEST_F(BatchWindowTest, DeleteKeyAndPopupItemRemoveTheSelectedEntries) {
  TBatchForm& form = StartWithBatch();
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
    CopyPhoto("chelsea.jpg", name);
  AddFolder(photos_.path().toStdString());
  auto* list = In<QListWidget>("ListBox1");
  const std::string root = photos_.path().toStdString() + "/";

  // Nothing selected: nothing removed.
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->count(), 5);
  {
    const QSignalBlocker quiet(list);  // selecting here is no click
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
  }
  QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(ListTexts(), (QStringList{QString::fromStdString(root + "a.jpg"),
                                      QString::fromStdString(root + "c.jpg"),
                                      QString::fromStdString(root + "e.jpg")}));
  EXPECT_EQ(form.Sources().Entries(),
            (std::vector<std::string>{root + "a.jpg", root + "c.jpg", root + "e.jpg"}));
  // Other keys remove nothing.
  {
    const QSignalBlocker quiet(list);
    list->item(0)->setSelected(true);
  }
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(list->count(), 3);

  In<QMenu>("PopupMenu1")->actions()[0]->trigger();
  EXPECT_EQ(form.Sources().Entries(), (std::vector<std::string>{root + "c.jpg", root + "e.jpg"}));
  EXPECT_EQ(list->count(), 2);
  // A removed entry can be added again.
  AddFolder(photos_.path().toStdString());
  EXPECT_EQ(list->count(), 5);
}

// Deleting entries measures the extent again from those left; the list box must settle with it
// (the base class's own scroll range once disagreed with the extent and the two hid and showed
// the scroll bar in turn forever).
TEST_F(BatchWindowTest, ListSettlesWithTheExtentOfTheEntriesLeft) {
  TBatchForm& form = StartWithBatch();
  CopyPhoto("chelsea.jpg", "a-very-long-name-wider-than-the-list-box.jpg");
  CopyPhoto("chelsea.jpg", "b.jpg");
  AddFolder(photos_.path().toStdString());
  auto* list = static_cast<SourceListBox*>(In<QListWidget>("ListBox1"));
  form.show();
  QApplication::processEvents();
  const int extent = list->HorizontalExtent();
  ASSERT_GT(extent, list->viewport()->width());
  // The long entry is kept first: the extent stays wider than the box with one narrow entry less.
  for (int remaining : {1, 0}) {
    list->selectAll();
    if (remaining == 1) list->item(0)->setSelected(false);
    QTest::keyClick(list, Qt::Key_Delete);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(list->count(), remaining);
    if (remaining == 1) {
      EXPECT_EQ(list->HorizontalExtent(), extent);
      EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
      EXPECT_EQ(list->horizontalScrollBar()->maximum(), extent - list->viewport()->width());
    } else {
      EXPECT_LT(list->HorizontalExtent(), list->viewport()->width());
      EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    }
  }
}

TEST_F(BatchWindowTest, ClickOrKeyboardMoveOpensTheEntryAndErrorsGoToTheErrorBox) {
  TBatchForm& form = StartWithBatch();
  CopyPhoto("coffee.bmp", "a.bmp");
  CopyPhoto("chelsea.jpg", "b.jpg");
  std::ofstream(Photo("c.jpg")) << "not a picture";
  AddFolder(photos_.path().toStdString());
  form.show();
  auto* list = In<QListWidget>("ListBox1");
  const auto entryCentre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entryCentre(0));
  EXPECT_EQ(window->SourcePicture().Width(), 600);
  EXPECT_TRUE(window->SketchPicture().Empty());
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(window->SourcePicture().Width(), 451);
  EXPECT_TRUE(boxes.errors.empty());
  Click("Button3");  // " &Convert"
  const Raster24 sketch = window->SketchPicture();
  ASSERT_FALSE(sketch.Empty());

  // A picture that cannot be opened leaves both pictures as they were, and the list has the
  // keys again after the box (here another control had taken them meanwhile; the row is made
  // current directly, since a key sent to the list would give it the keys anyway).
  In<QLineEdit>("Edit1")->setFocus();
  list->setCurrentRow(2);
  EXPECT_EQ(boxes.errors.size(), 1u);
  EXPECT_EQ(window->SourcePicture().Width(), 451);
  EXPECT_EQ(window->SketchPicture().Width(), sketch.Width());
  EXPECT_TRUE(std::equal(sketch.Data(), sketch.Data() + sketch.ByteCount(),
                         window->SketchPicture().Data()));
  EXPECT_EQ(form.focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(window->SourcePicture().Width(), 451);
  EXPECT_TRUE(window->SketchPicture().Empty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entryCentre(0));
  EXPECT_EQ(window->SourcePicture().Width(), 600);
}

// An empty list converts nothing, whatever the out folder, and the bar never turns into a busy
// indicator (a range of 0 to 0).
TEST_F(BatchWindowTest, EmptyListConvertsNothingAndSaysSo) {
  StartWithBatch();
  auto* bar = In<QProgressBar>("ProgressBar1");
  In<QPushButton>("Button3")->click();
  EXPECT_FALSE(batch->IsRunning());
  EXPECT_EQ(batch->LastRunText(), "The list is empty.");
  EXPECT_TRUE(boxes.messages.empty());
  EXPECT_LT(bar->minimum(), bar->maximum());

  // Emptied by the user: "0 of 0", still no busy bar.
  CopyPhoto("chelsea.jpg", "a.jpg");
  AddFolder(photos_.path().toStdString());
  EXPECT_EQ(bar->text(), "0 of 1");
  auto* list = In<QListWidget>("ListBox1");
  list->item(0)->setSelected(true);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(bar->text(), "0 of 0");
  EXPECT_LT(bar->minimum(), bar->maximum());
  SetOutFolder(Out());
  In<QPushButton>("Button3")->click();
  EXPECT_FALSE(batch->IsRunning());
  EXPECT_EQ(batch->LastRunText(), "The list is empty.");
}

TEST_F(BatchWindowTest, MissingOutFolderIsAskedForAndNothingRuns) {
  StartWithBatch();
  CopyPhoto("chelsea.jpg", "a.jpg");
  AddFolder(photos_.path().toStdString());
  std::ofstream(Out("a-file")) << "x";
  const QString bar = In<QProgressBar>("ProgressBar1")->text();
  for (const std::string& text : {std::string(), Out("a-file"), Out("missing")}) {
    boxes.messages.clear();
    SetOutFolder(text);
    In<QPushButton>("Button3")->click();
    ASSERT_EQ(boxes.messages.size(), 1u) << text;
    EXPECT_EQ(boxes.messages[0], " Import the Out directory,Please!");
    EXPECT_FALSE(batch->IsRunning());
    EXPECT_EQ(In<QProgressBar>("ProgressBar1")->text(), bar);
    EXPECT_EQ(Names(Out()), std::vector<std::string>{"a-file"});
  }
}

TEST_F(BatchWindowTest, RunWritesEverySketchShowsEachInTheMainWindowAndCountsOnTheBar) {
  StartWithBatch();
  CopyPhoto("chelsea.jpg", "one/cat.jpg");
  CopyPhoto("coffee.bmp", "one/cup.bmp");
  CopyPhoto("chelsea.jpg", "two/cat.jpg");
  AddFolder(Photo("one"));
  AddFolder(Photo("two"));
  SetOutFolder(Out());
  QTest::mouseClick(Find<QRadioButton>("RadioButton1"), Qt::LeftButton);  // Pen
  auto* bar = In<QProgressBar>("ProgressBar1");
  QSignalSpy positions(bar, &QProgressBar::valueChanged);
  QSignalSpy shown(batch, &TBatchForm::runEnded);

  In<QPushButton>("Button3")->click();
  EXPECT_TRUE(batch->IsRunning());
  EXPECT_TRUE(window->Document().Busy());
  EXPECT_EQ(In<QPushButton>("Button3")->text(), "&Stop");
  EXPECT_EQ(bar->maximum(), 3);
  FinishRun();

  EXPECT_EQ(shown.count(), 1);
  EXPECT_FALSE(window->Document().Busy());
  EXPECT_EQ(In<QPushButton>("Button3")->text(), "&Convert All");
  // Names: the tail of each source; the second cat.jpg (entry 2) numbered by its index.
  EXPECT_EQ(Names(Out()), (std::vector<std::string>{"cat.jpg", "cat2.jpg", "cup.bmp"}));
  std::vector<int> values;
  for (const QList<QVariant>& signal : positions) values.push_back(signal[0].toInt());
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(bar->text(), "0 of 3");
  EXPECT_EQ(batch->LastRunText(), "3 sketches written.");

  // The main window shows the last photograph and its sketch and proposes the last output.
  EXPECT_EQ(window->SourcePicture().Width(), 451);
  EXPECT_EQ(window->SketchPicture().Width(), 452);
  EXPECT_EQ(window->RememberedFileName(), QString::fromStdString(Out("cat2.jpg")));
  // Each sketch drawn with the main window's settings (Pen), as the converter draws it.
  for (const auto& [source, output] : {std::pair{Photo("one/cup.bmp"), Out("cup.bmp")},
                                       std::pair{Photo("two/cat.jpg"), Out("cat2.jpg")}}) {
    const ConvertJob job{source,
                         Out("reference-" + fs::path(output).filename().string()),
                         SettingsFromControls(kDefaultPrecision, kDefaultLineStep, DrawingTool::Pen,
                                              SketchMode::Automatic),
                         std::nullopt,
                         TextureLayout::Tile,
                         BatchOutputType(source)};
    EXPECT_EQ(ReadAll(RunConvertJob(job)), ReadAll(output)) << output;
  }
}

// The worker starts no picture while the last one handed back is not on the screen (two are drawn
// side by side); the settings it draws with are read
// on the window's thread at the start and whenever a picture is shown.
TEST_F(BatchWindowTest, SettingsAreReadAgainWhenEachPictureIsShown) {
  StartWithBatch();
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) CopyPhoto("coffee.bmp", name);
  AddFolder(photos_.path().toStdString());
  SetOutFolder(Out());
  QTest::mouseClick(Find<QRadioButton>("RadioButton1"), Qt::LeftButton);  // Pen
  In<QPushButton>("Button3")->click();
  // Two sketches written, none shown: the run waits, and starts no third picture meanwhile.
  ASSERT_TRUE(WaitUntil([&] { return Written(Out("b.bmp")) && batch->RunWaitsForShowing(); }));
  EXPECT_FALSE(fs::exists(Out("c.bmp")));
  QTest::mouseClick(Find<QRadioButton>("RadioButton5"), Qt::LeftButton);  // Pastel
  FinishRun();

  const auto reference = [&](DrawingTool tool) {
    const ConvertJob job{
        Photo("a.bmp"),
        Out("ref" + std::to_string(int(tool)) + ".bmp"),
        SettingsFromControls(kDefaultPrecision, kDefaultLineStep, tool, SketchMode::Automatic),
        std::nullopt,
        TextureLayout::Tile,
        PictureFileType::Bitmap};
    return ReadAll(RunConvertJob(job));
  };
  const std::string pen = reference(DrawingTool::Pen), pastel = reference(DrawingTool::Pastel);
  ASSERT_NE(pen, pastel);
  // Compared as booleans: a failure would print whole bitmaps.
  EXPECT_TRUE(ReadAll(Out("a.bmp")) == pen);
  EXPECT_TRUE(ReadAll(Out("b.bmp")) == pen);
  EXPECT_TRUE(ReadAll(Out("c.bmp")) == pastel);
}

// With the Freehand tab in front (whose Convert draws a disc), a run still draws every picture
// as the Automatic tab does, where Brush and Eraser give Pastel.
TEST_F(BatchWindowTest, RunDrawsAsTheAutomaticTabWhicheverTabIsInFront) {
  StartWithBatch();
  CopyPhoto("coffee.bmp", "a.bmp");
  AddFolder(photos_.path().toStdString());
  SetOutFolder(Out());
  const ConvertJob job{Photo("a.bmp"),
                       Out("reference.bmp"),
                       SettingsFromControls(kDefaultPrecision, kDefaultLineStep,
                                            DrawingTool::Pastel, SketchMode::Automatic),
                       std::nullopt,
                       TextureLayout::Tile,
                       PictureFileType::Bitmap};
  const std::string pastel = ReadAll(RunConvertJob(job));
  Find<QTabWidget>("PageControl1")->setCurrentIndex(1);                        // Freehand
  for (const char* tool : {"RadioButton3", "RadioButton2", "RadioButton5"}) {  // Brush, Eraser
    QTest::mouseClick(Find<QRadioButton>(tool), Qt::LeftButton);
    In<QPushButton>("Button3")->click();
    FinishRun();
    const std::string written = window->RememberedFileName().toStdString();
    EXPECT_TRUE(ReadAll(written) == pastel) << tool << " wrote " << written;
  }
}

// A stroke on the sketch during a run is refused, and the status bar says why until the run ends.
TEST_F(BatchWindowTest, StrokesDuringARunAreRefusedAndTheStatusBarSaysSo) {
  StartWithBatch();
  CopyPhoto("coffee.bmp", "a.bmp");
  AddFolder(photos_.path().toStdString());
  SetOutFolder(Out());
  Find<QTabWidget>("PageControl1")->setCurrentIndex(1);  // Freehand
  In<QPushButton>("Button3")->click();
  // The run cannot end while no event is handled: the result is still to be shown.
  window->Document().TakeSketchChanges();
  window->FreehandStep(20, 20);
  EXPECT_TRUE(window->Document().TakeSketchChanges().Empty()) << "nothing drawn";
  EXPECT_EQ(window->StatusText(), "Drawing is paused while the batch runs.");
  // While recording, a refused stroke adds no frame (it would be the run's picture).
  window->SetRecordAnimate(true);
  QSignalSpy captures(window.get(), &TOldForm::captureFrameRequested);
  window->Image2MouseDown(30, 30, {}, false);
  window->Image2MouseUp();
  EXPECT_EQ(captures.count(), 0);
  FinishRun();
  EXPECT_EQ(window->StatusText(), "Use your mouse to draw on the sketch area.")
      << "said again as soon as the run has ended, before any stroke";
  window->Document().TakeSketchChanges();
  window->FreehandStep(20, 20);
  EXPECT_FALSE(window->Document().TakeSketchChanges().Empty()) << "drawn once the run has ended";
  EXPECT_EQ(window->StatusText(), "Use your mouse to draw on the sketch area.");
  window->Image2MouseDown(30, 30, {}, false);
  window->Image2MouseUp();
  EXPECT_EQ(captures.count(), 1) << "a stroke after the run adds its frame";
}

TEST_F(BatchWindowTest, FailingPictureEndsTheRunAndIsNamedWithItsReason) {
  StartWithBatch();
  CopyPhoto("chelsea.jpg", "a.jpg");
  std::ofstream(Photo("b.jpg")) << "not a picture at all";
  CopyPhoto("chelsea.jpg", "c.jpg");
  AddFolder(photos_.path().toStdString());
  SetOutFolder(Out());
  In<QPushButton>("Button3")->click();
  FinishRun();

  EXPECT_EQ(Names(Out()), std::vector<std::string>{"a.jpg"});
  auto* bar = In<QProgressBar>("ProgressBar1");
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_TRUE(batch->LastRunText().startsWith("Stopped at b.jpg: "))
      << batch->LastRunText().toStdString();
  EXPECT_GT(batch->LastRunText().size(), QString("Stopped at b.jpg: ").size());
  EXPECT_TRUE(boxes.messages.empty());
  EXPECT_TRUE(boxes.errors.empty());
  EXPECT_EQ(window->RememberedFileName(), QString::fromStdString(Out("a.jpg")));
  EXPECT_FALSE(window->Document().Busy());
  EXPECT_TRUE(In<QPushButton>("Button2")->isEnabled());

  // Once the picture is mended, the next run goes on with it: no second copy of a.jpg, and the
  // bar counts the two pictures left.
  fs::copy_file(FixturePath("chelsea.jpg"), Photo("b.jpg"), fs::copy_options::overwrite_existing);
  QSignalSpy positions(bar, &QProgressBar::valueChanged);
  In<QPushButton>("Button3")->click();
  EXPECT_EQ(batch->LastRunText(), "Continuing with picture 2 of 3");
  EXPECT_EQ(bar->maximum(), 2);
  FinishRun();
  std::vector<int> values;
  for (const QList<QVariant>& signal : positions) values.push_back(signal[0].toInt());
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(Names(Out()), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

// What "the list and the out folder cannot be edited" means during a run, and the stop button.
TEST_F(BatchWindowTest, StopButtonEndsTheRunAfterTheCurrentPictureAndNothingIsEditedMeanwhile) {
  StartWithSixPhotos();
  auto* list = In<QListWidget>("ListBox1");
  auto* button = In<QPushButton>("Button3");
  button->click();
  ASSERT_TRUE(WaitUntil([&] { return Written(Out("p1.bmp")); }));

  EXPECT_FALSE(In<QPushButton>("Button2")->isEnabled());
  EXPECT_FALSE(In<QPushButton>("Button1")->isEnabled());
  EXPECT_TRUE(In<QLineEdit>("Edit1")->isReadOnly());
  list->item(0)->setSelected(true);
  batch->ListBox1KeyDown(Qt::Key_Delete);
  batch->Deletetheselection1Click();
  batch->SpeedButton2Click();  // no chooser expected
  EXPECT_EQ(list->count(), 6);
  EXPECT_EQ(batch->Sources().Size(), 6u);

  button->click();  // "&Stop"
  EXPECT_FALSE(button->isEnabled());
  FinishRun();
  EXPECT_EQ(Names(Out()), (std::vector<std::string>{"p0.bmp", "p1.bmp"}));
  EXPECT_EQ(batch->LastRunText(), "Stopped by you after 2 of 6.");
  auto* bar = In<QProgressBar>("ProgressBar1");
  EXPECT_EQ(bar->text(), "2 of 6");
  EXPECT_EQ(button->text(), "&Convert All");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(In<QPushButton>("Button2")->isEnabled());
  EXPECT_FALSE(In<QLineEdit>("Edit1")->isReadOnly());
  EXPECT_FALSE(window->Document().Busy());

  // Convert All again: the run goes on with the third picture, its bar from 0 of the four left.
  button->click();
  EXPECT_EQ(batch->LastRunText(), "Continuing with picture 3 of 6");
  EXPECT_EQ(bar->text(), "0 of 4");
  FinishRun();
  EXPECT_EQ(Names(Out()),
            (std::vector<std::string>{"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp"}));
  EXPECT_EQ(batch->LastRunText(), "4 sketches written.");
  // Finished: the next run starts over.
  button->click();
  EXPECT_EQ(batch->LastRunText(), "");
  EXPECT_EQ(bar->maximum(), 6);
  FinishRun();
  EXPECT_EQ(Names(Out()).size(), 12u);
}

// After a stop, a changed list or out folder is converted from its first picture.
class ChangeAfterStop : public BatchWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ChangeAfterStop, StartsOverFromTheFirstPicture) {
  const bool changeList = GetParam();
  StartWithSixPhotos();
  auto* button = In<QPushButton>("Button3");
  button->click();
  ASSERT_TRUE(WaitUntil([&] { return Written(Out("p1.bmp")); }));
  button->click();
  FinishRun();
  ASSERT_EQ(Names(Out()), (std::vector<std::string>{"p0.bmp", "p1.bmp"}));

  auto* list = In<QListWidget>("ListBox1");
  auto* bar = In<QProgressBar>("ProgressBar1");
  std::string out = Out();
  if (changeList) {
    list->item(5)->setSelected(true);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(bar->text(), "0 of 5");  // not "2 of 6" for a list of five
  } else {
    out = Out("other");
    fs::create_directory(out);
    SetOutFolder(out);
  }
  button->click();
  EXPECT_EQ(batch->LastRunText(), "");
  EXPECT_EQ(bar->maximum(), changeList ? 5 : 6);
  FinishRun();
  EXPECT_EQ(Names(out).size(), changeList ? 7u : 6u);
  if (changeList) {
    EXPECT_TRUE(fs::exists(Out("p00.bmp")));  // p0.bmp existed: numbered
  }
}

INSTANTIATE_TEST_SUITE_P(ListOrOutFolder, ChangeAfterStop, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "ListChanged" : "OutFolderChanged";
                         });

// Closing the main window, or destroying it, during a run: the run ends after the current
// picture, before close returns; nothing is written once the run has ended, and every file left
// is whole.
class CloseDuringRun : public BatchWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseDuringRun, StopsAfterTheCurrentPictureWithNothingHalfWritten) {
  const bool destroy = GetParam();
  StartWithSixPhotos();
  In<QPushButton>("Button3")->click();
  ASSERT_TRUE(WaitUntil([&] { return Written(Out("p1.bmp")); }));
  if (destroy) {
    window.reset();
  } else {
    window->close();
    EXPECT_TRUE(batch->IsRunning());  // the results handed over are still to be shown
  }
  const std::vector<std::string> atClose = Names(Out());
  EXPECT_EQ(atClose, (std::vector<std::string>{"p0.bmp", "p1.bmp"}));
  // Destroyed, the window has waited for its worker; closed, the run ends once the results
  // handed over are shown.
  if (!destroy) {
    FinishRun();
    EXPECT_FALSE(window->Document().Busy());
  }
  EXPECT_EQ(Names(Out()), atClose);
  for (const std::string& name : atClose)
    EXPECT_EQ(ReadAll(Out(name)), ReadAll(Out("p0.bmp"))) << name;
}

INSTANTIATE_TEST_SUITE_P(CloseOrDestroy, CloseDuringRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Destroyed" : "Closed";
                         });

}  // namespace
}  // namespace vellumine::widget_test
