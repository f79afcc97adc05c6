/*
 * Tests PictureDialog, which keeps a file name and a one-based filter index between runs and
 * leaves the asking to a PictureDialogRunner. Answers is a scripted runner that replays queued
 * answers and records where each run would open. FileDialogRunner shows a real QFileDialog, which
 * AnswerFileDialog drives from a zero-delay timer. QtNameFilters turns the pipe-separated filter
 * strings into Qt name filters. RememberedFolders keeps the last folder for each DialogPlace in a
 * settings file that a later instance reads back.
 */
#include "platform/picture_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <vector>

#include "formats/picture_files.h"
#include "platform/folder_dialog.h"

namespace vellumine {
namespace {

// The main window's filters.
constexpr const char* kOpenFilter = kOpenPictureFilter;
constexpr const char* kSaveFilter = kSavePictureFilter;

// The open filter yields four entries, a combined one first, and the save filter yields three. A
// dialog's index counts from 1 into these lists.
TEST(PictureDialogTest, FiltersBecomeQtNameFilters) {
  EXPECT_EQ(QtNameFilters(QString::fromLatin1(kOpenFilter)),
            (QStringList{"All (*.jpg *.jpeg *.bmp)", "JPEG Image File (*.jpg)",
                         "JPEG Image File (*.jpeg)", "Bitmaps (*.bmp)"}));
  EXPECT_EQ(QtNameFilters(QString::fromLatin1(kSaveFilter)),
            (QStringList{"JPEG Image File (*.jpg)", "Bitmaps (*.bmp)", "Metafiles (*.wmf)"}));
}

// A runner that asks nobody: each Run takes the next queued answer, with nullopt standing for a
// cancel.
class Answers : public PictureDialogRunner {
 public:
  std::deque<std::optional<PictureDialogAnswer>> answers;
  std::vector<QString> initialDirs;  // what each run was to open in
  std::optional<PictureDialogAnswer> Run(QWidget*, const PictureDialog& dialog) override {
    // Noted when the run starts, before the answer can change the dialog.
    initialDirs.push_back(dialog.InitialDir());
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

TEST(PictureDialogTest, KeepsTheLastChoiceAndIgnoresACancel) {
  Answers runner;
  PictureDialog dialog(PictureDialog::Kind::Save, QString::fromLatin1(kSaveFilter), 2, runner);
  // A new dialog starts at the filter index it was given and with no file name.
  EXPECT_EQ(dialog.FilterIndex(), 2);
  EXPECT_TRUE(dialog.FileName().isEmpty());

  // The first run chooses /tmp/a with the third filter, and the cancel after it must keep both the
  // file name and the index.
  runner.answers = {PictureDialogAnswer{"/tmp/a", 3}, std::nullopt};
  EXPECT_TRUE(dialog.Execute(nullptr));
  EXPECT_EQ(dialog.FileName(), "/tmp/a");
  EXPECT_EQ(dialog.FilterIndex(), 3);
  EXPECT_FALSE(dialog.Execute(nullptr));
  EXPECT_EQ(dialog.FileName(), "/tmp/a");
  EXPECT_EQ(dialog.FilterIndex(), 3);
}

// Answers the real file dialog the moment it shows.
template <typename Answer>
void AnswerFileDialog(Answer answer) {
  // A zero-delay timer fires once Execute has entered the modal dialog's event loop, so the active
  // modal widget is then the file dialog. A failed ASSERT_NE only leaves this lambda.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
}

TEST(PictureDialogTest, SaveFileDialogStartsAtItsFilterAndGivesTheChosenOne) {
  QTemporaryDir folder;
  FileDialogRunner runner;
  PictureDialog dialog(PictureDialog::Kind::Save, QString::fromLatin1(kSaveFilter), 2, runner);
  dialog.SetFileName(folder.filePath("cat-sketch.bmp"));
  AnswerFileDialog([&folder](QFileDialog& fileDialog) {
    EXPECT_EQ(fileDialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(fileDialog.testOption(QFileDialog::DontConfirmOverwrite));
    // Index 2 preselects the second save filter, the dialog opens in the folder of the file name
    // set, and overwrite confirmation stays on.
    EXPECT_EQ(fileDialog.selectedNameFilter(), "Bitmaps (*.bmp)");
    EXPECT_EQ(fileDialog.directory().absolutePath(), folder.path());
    fileDialog.selectNameFilter("Metafiles (*.wmf)");
    fileDialog.selectFile(folder.filePath("drawing"));
    static_cast<QDialog&>(fileDialog).accept();
  });
  ASSERT_TRUE(dialog.Execute(nullptr));
  // The name comes back as typed, with no extension added for the chosen filter, and Metafiles is
  // reported as index 3.
  EXPECT_EQ(dialog.FileName(), folder.filePath("drawing"));
  EXPECT_EQ(dialog.FilterIndex(), 3);
}

TEST(PictureDialogTest, StartsInTheFolderOfTheLastChoiceKeptInTheSettings) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir("sketches"));
  const QString sketches = folder.filePath("sketches");
  // The settings file lives in the temporary folder, so nothing outlasts the test.
  const std::string settings = folder.filePath("vellumine.INI").toStdString();
  Answers runner;
  runner.answers = {PictureDialogAnswer{sketches + "/cat.bmp", 2}, std::nullopt};
  {
    // The end of this block stands for the program closing, so only what was written to the file
    // carries over.
    RememberedFolders folders(settings);
    PictureDialog dialog(PictureDialog::Kind::Save, QString::fromLatin1(kSaveFilter), 2, runner);
    dialog.RememberFoldersIn(folders, DialogPlace::SavePicture);
    ASSERT_TRUE(dialog.Execute(nullptr));
    EXPECT_FALSE(dialog.Execute(nullptr));
  }
  // The next run of the program: a new dialog, the same settings file.
  RememberedFolders folders(settings);
  PictureDialog again(PictureDialog::Kind::Save, QString::fromLatin1(kSaveFilter), 2, runner);
  again.RememberFoldersIn(folders, DialogPlace::SavePicture);
  PictureDialog other(PictureDialog::Kind::Open, QString::fromLatin1(kOpenFilter), 1, runner);
  other.RememberFoldersIn(folders, DialogPlace::OpenPicture);
  runner.answers = {std::nullopt, std::nullopt};
  EXPECT_FALSE(again.Execute(nullptr));
  EXPECT_FALSE(other.Execute(nullptr));
  // The first run opens at home, since nothing is remembered yet. After the save into sketches,
  // the same dialog opens there, and so does the new one read from the file. The Open dialog is
  // kept under another place and still opens at home.
  EXPECT_EQ(runner.initialDirs,
            (std::vector<QString>{QDir::homePath(), sketches, sketches, QDir::homePath()}));

  // The file dialog itself opens there while the file name names no folder.
  FileDialogRunner files;
  PictureDialog real(PictureDialog::Kind::Save, QString::fromLatin1(kSaveFilter), 2, files);
  real.RememberFoldersIn(folders, DialogPlace::SavePicture);
  AnswerFileDialog([&sketches](QFileDialog& fileDialog) {
    // The real file dialog opens in the remembered folder, since no file name was set.
    EXPECT_EQ(fileDialog.directory().absolutePath(), sketches);
    fileDialog.reject();
  });
  EXPECT_FALSE(real.Execute(nullptr));
}

TEST(PictureDialogTest, OpenFileDialogCancelled) {
  FileDialogRunner runner;
  PictureDialog dialog(PictureDialog::Kind::Open, QString::fromLatin1(kOpenFilter), 1, runner);
  AnswerFileDialog([](QFileDialog& fileDialog) {
    EXPECT_EQ(fileDialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(fileDialog.fileMode(), QFileDialog::ExistingFile);
    // Index 1 is the combined entry, and the cancel leaves it unchanged.
    EXPECT_EQ(fileDialog.selectedNameFilter(), "All (*.jpg *.jpeg *.bmp)");
    fileDialog.reject();
  });
  EXPECT_FALSE(dialog.Execute(nullptr));
  EXPECT_EQ(dialog.FilterIndex(), 1);
}

// A dialog must not read the files it lists (a read from some never returns): a file named
// "picture" that holds a PNG picture is listed by its name, not as what its bytes say.
TEST(PictureDialogTest, FileAndFolderDialogsNameFilesWithoutReadingThem) {
  QTemporaryDir folder;
  const QString picture = folder.filePath("picture");
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // These opening bytes of a PNG, in a file with no extension, make the file's type by content
  // differ from its type by name.
  file.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  file.close();
  const QMimeDatabase types;
  const QString byName = types.mimeTypeForFile(picture, QMimeDatabase::MatchExtension).comment();
  // Checked first, or the check below would pass however the dialog named the file.
  ASSERT_NE(types.mimeTypeForFile(picture, QMimeDatabase::MatchContent).comment(), byName);
  const auto checkAndClose = [&](QFileDialog& fileDialog) {
    // The dialog must carry an icon provider whose type description comes from the file name
    // alone.
    ASSERT_NE(fileDialog.iconProvider(), nullptr);
    EXPECT_EQ(fileDialog.iconProvider()->type(QFileInfo(picture)).toStdString(),
              byName.toStdString());
    fileDialog.reject();
  };

  FileDialogRunner files;
  PictureDialog open(PictureDialog::Kind::Open, QString::fromLatin1(kOpenFilter), 1, files);
  open.SetFileName(folder.filePath("cat.jpg"));
  AnswerFileDialog(checkAndClose);
  EXPECT_FALSE(open.Execute(nullptr));
  AnswerFileDialog(checkAndClose);
  // The folder dialog gets the same check on the same folder, and the check rejects it, so Run
  // gives no folder.
  EXPECT_FALSE(FolderDialogRunner().Run(nullptr, "Please select the directory", folder.path()));
}

}  // namespace
}  // namespace vellumine
