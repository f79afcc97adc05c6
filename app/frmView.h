#pragma once

#include <QDialog>
#include <functional>

#include "engine/raster24.h"
#include "platform/theme_manager.h"

namespace vellumine {

class PictureBox;

// The real-scale viewer: one picture in a window sized to it, opened modally from a view of the
// main window. Its window is the picture's width + 10 by its height + 30 at the screen's top-left
// corner whenever it becomes the program's active window: when it is first shown, and when it
// takes over from another window of the program, not when the program as a whole gets the focus
// back from another program (the user's size and place then stay). The picture area inside is inset
// by 5 pixels at the sides and 15 at the top and bottom, so that at that size the picture shows at
// its own size. It shows the picture without copying it and takes the style it is shown in;
// `closed` runs when the viewer is destroyed (the main window ends any stroke then: PenDown false).
class TViewForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Real  scale";
  static constexpr int kExtraWidth = 10;
  static constexpr int kExtraHeight = 30;

  TViewForm(QWidget* owner, const Raster24& picture, UiStyle style,
            std::function<void()> closed = {});
  ~TViewForm() override;

  // Handlers, by the names of the window's form.
  void FormShow();
  void FormActivate();
  void FormResize();

  UiStyle CurrentStyle() const { return suiThemeManager1.Style(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  UiStyle ownerStyle_;
  // Whether the next activation makes the viewer the program's active window: true when shown
  // and after the viewer gave way to another window of the program, false after the program
  // lost the focus to another one.
  bool activationFromProgram_ = true;
  std::function<void()> closed_;
  QWidget* Panel1 = nullptr;
  PictureBox* Image1 = nullptr;
  ThemeManager suiThemeManager1;
};

}  // namespace vellumine
