#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>

#include "app/file_locations.h"
#include "app/frmOld.h"
#include "platform/picture_dialog.h"
#include "tests/platform/widget_test_util.h"

namespace vellumine::widget_test {

// Answers the picture dialogs from a script and remembers what each one proposed.
class ScriptedDialogs : public PictureDialogRunner {
 public:
  struct Shown {
    PictureDialog::Kind kind;
    QString filter;
    QString fileName;
    int filterIndex;
    QString initialDir;
  };

  std::optional<PictureDialogAnswer> Run(QWidget*, const PictureDialog& dialog) override {
    shown.push_back({dialog.GetKind(), dialog.Filter(), dialog.FileName(), dialog.FilterIndex(),
                     dialog.InitialDir()});
    if (answers.empty()) {
      ADD_FAILURE() << "a dialog was shown that the test did not expect";
      return std::nullopt;
    }
    // The answer is taken out of its optional first: copying the optional itself trips a false
    // -Wmaybe-uninitialized in GCC 12.
    const bool cancelled = !answers.front().has_value();
    PictureDialogAnswer answer = cancelled ? PictureDialogAnswer{} : *answers.front();
    answers.pop_front();
    if (cancelled) return std::nullopt;
    return answer;
  }

  std::deque<std::optional<PictureDialogAnswer>> answers;
  std::vector<Shown> shown;
};

// A main window started in a folder of its own, with its own settings file, scripted dialogs and
// recorded message boxes.
class MainWindowTest : public ::testing::Test {
 protected:
  std::string Folder() const { return folder_.path().toStdString() + "/"; }
  std::string File(const std::string& name) const { return Folder() + name; }
  QString QPath(const std::string& name) const { return QString::fromStdString(File(name)); }
  std::string SettingsPath() const { return File("vellumine.INI"); }

  // Puts the sample photograph beside the program, as the build does.
  void AddSamplePicture() {
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(FixturePath("chelsea.jpg")), QPath(kSamplePictureName)));
  }

  TOldForm& Start(std::string settingsPath = {}, std::string startPicture = {}) {
    if (settingsPath.empty()) settingsPath = SettingsPath();
    window = std::make_unique<TOldForm>(
        MainWindowSetup{Folder(), settingsPath, &dialogs, std::move(startPicture), {}});
    window->show();
    return *window;
  }

  // Starts with the sample picture and waits until the window is the active one (for keys).
  void StartActiveWithTheSample() {
    AddSamplePicture();
    Start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  template <typename T>
  T* Find(const char* name) const {
    T* control = window->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) ADD_FAILURE() << "no control " << name;
    return control;
  }

  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }

  // The Open button, answered with `path`.
  void OpenThroughDialog(const std::string& path, int filter = 1) {
    dialogs.answers.push_back(PictureDialogAnswer{QString::fromStdString(path), filter});
    Click("Button2");
  }
  // The Save button, answered with `path` and the 1-based filter.
  void SaveThroughDialog(const std::string& path, int filter) {
    dialogs.answers.push_back(PictureDialogAnswer{QString::fromStdString(path), filter});
    Click("Button5");
  }

  QTemporaryDir folder_;
  ScriptedDialogs dialogs;
  RecordedBoxes boxes;
  std::unique_ptr<TOldForm> window;
};

}  // namespace vellumine::widget_test
