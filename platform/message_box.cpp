#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "platform/window_placement.h"

namespace vellumine {
namespace {

MessageBoxes* installedBoxes = nullptr;

// Room beside a title for the window manager's icon and buttons.
constexpr int kTitleBarControlsWidth = 130;

// The window a box belongs to: the given one, else the active window, else the first styled
// window shown, so that a box raised while no window is active still wears the program's style
// (a box takes its style sheet from its parent).
QWidget* OwnerOf(QWidget* parent) {
  if (parent != nullptr) return parent;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->property("styledWindow").toBool()) return window;
  return nullptr;
}

// QMessageBox sizes itself to its text alone; a spacer across its grid keeps the title whole.
void FitTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int width =
      QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarControlsWidth;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, OwnerOf(parent));
  KeepAboveWindowsOnTop(box);
  FitTitle(box);
  box.exec();
}

}  // namespace

void DialogMessageBoxes::ShowMessage(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::NoIcon, text);
}

void DialogMessageBoxes::ShowError(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Critical, text);
}

MessageBoxes& CurrentMessageBoxes() {
  static DialogMessageBoxes dialogs;
  return installedBoxes != nullptr ? *installedBoxes : dialogs;
}

void SetMessageBoxes(MessageBoxes* boxes) {
  installedBoxes = boxes;
}

}  // namespace vellumine
