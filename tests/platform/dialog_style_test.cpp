// The boxes and file dialogs a window opens wear that window's style, and a box is wide enough
// for its title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/folder_dialog.h"
#include "platform/message_box.h"
#include "platform/picture_dialog.h"
#include "platform/theme_manager.h"

namespace vellumine {
namespace {

struct ShownDialog {
  QRgb background = 0;
  int width = 0;
  QString title;
  bool staysOnTop = false;
};

// Runs `open`, which shows a modal dialog, and notes how that dialog looked before closing it.
ShownDialog Observe(const std::function<void()>& open) {
  ShownDialog seen;
  QTimer::singleShot(0, [&seen] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    const QImage image = dialog->grab().toImage();
    seen.background = image.pixel(image.width() / 2, 2);
    seen.width = dialog->width();
    seen.title = dialog->windowTitle();
    seen.staysOnTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
  });
  open();
  return seen;
}

// The same colour, give or take the steps of a gradient drawn over another height.
::testing::AssertionResult Near(QRgb a, QRgb b) {
  if (std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
      std::abs(qBlue(a) - qBlue(b)) <= 3)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << QColor(a).name().toStdString() << " is not " << QColor(b).name().toStdString();
}

struct DialogCase {
  const char* name;
  std::function<void(QWidget* parent)> open;
  friend void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }
};

class DialogStyleTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogStyleTest, TakesTheStyleOfItsWindow) {
  QWidget window;
  window.resize(300, 200);
  ThemeManager manager(&window, UiStyle::DeepBlue);
  window.show();
  const QRgb windowTop = window.grab().toImage().pixel(150, 2);
  const ShownDialog shown = Observe([&] { GetParam().open(&window); });
  EXPECT_TRUE(Near(shown.background, windowTop));

  // An error raised while no window is active still shows in the style of the program's window.
  if (std::string(GetParam().name) != "FileDialog") {
    const ShownDialog orphan = Observe([&] { GetParam().open(nullptr); });
    EXPECT_TRUE(Near(orphan.background, windowTop));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogStyleTest,
    ::testing::Values(
        DialogCase{"MessageBox",
                   [](QWidget* parent) { DialogMessageBoxes().ShowMessage(parent, "ErrorCode"); }},
        DialogCase{"ErrorBox",
                   [](QWidget* parent) { DialogMessageBoxes().ShowError(parent, "bad file"); }},
        DialogCase{"FileDialog",
                   [](QWidget* parent) {
                     FileDialogRunner runner;
                     PictureDialog dialog(PictureDialog::Kind::Save, "Bitmaps (*.bmp)|*.bmp", 1,
                                          runner);
                     dialog.Execute(parent);
                   }}),
    [](const auto& row) { return std::string(row.param.name); });

// While a window that stays on top of the others is shown (the batch or the frames window), a
// modal dialog stays on top too: that window would cover it otherwise, out of the user's reach.
TEST(ModalDialogTest, StaysOnTopWhileAWindowThatStaysOnTopIsShown) {
  const std::pair<const char*, std::function<void()>> dialogs[] = {
      {"message box", [] { DialogMessageBoxes().ShowMessage(nullptr, "ErrorCode"); }},
      {"error box", [] { DialogMessageBoxes().ShowError(nullptr, "bad file"); }},
      {"file dialog",
       [] {
         FileDialogRunner runner;
         PictureDialog(PictureDialog::Kind::Open, "Bitmaps (*.bmp)|*.bmp", 1, runner)
             .Execute(nullptr);
       }},
      {"folder dialog",
       [] { FolderDialogRunner().Run(nullptr, "Please select the directory", QDir::homePath()); }},
  };
  QWidget onTop(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  for (const bool shown : {true, false}) {
    onTop.setVisible(shown);
    for (const auto& [name, open] : dialogs)
      EXPECT_EQ(Observe(open).staysOnTop, shown)
          << name << (shown ? " over" : " without") << " a window that stays on top";
  }
}

TEST(MessageBoxTest, IsWideEnoughForItsTitle) {
  const QString savedName = QApplication::applicationName();
  QApplication::setApplicationName("Vellumine, the sketch maker for friends");
  const ShownDialog shown = Observe([] { DialogMessageBoxes().ShowMessage(nullptr, "OK?"); });
  QApplication::setApplicationName(savedName);
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_EQ(shown.title, "Vellumine, the sketch maker for friends");
  EXPECT_GT(shown.width, QFontMetrics(bold).horizontalAdvance(shown.title) + 60);
}

}  // namespace
}  // namespace vellumine
