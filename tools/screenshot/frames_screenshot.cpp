// Records a few strokes on the sample photograph and shows the frames window beside the main
// window in a chosen interface style, to look at it (and to use it: the program stays open):
//   frames_screenshot FOLDER_WITH_4_JPG STYLE_INDEX
// Run it under a display (Xvfb with a window manager). The strokes are drawn straight into the
// main window's document and ended with Image2MouseUp, as a mouse release does.
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/frmOld.h"
#include "freehand/frmAnimate.h"
#include "platform/application.h"

namespace {

// A square of `colour` (blue, green, red) with its top left at (left, top).
void Square(vellumine::TOldForm& window, int left, int top, int size, std::uint8_t b,
            std::uint8_t g, std::uint8_t r) {
  vellumine::Raster24& sketch = window.Document().SketchToDrawOn();
  for (int y = top; y < std::min(top + size, sketch.Height()); ++y)
    for (int x = left; x < std::min(left + size, sketch.Width()); ++x) {
      std::uint8_t* pixel = sketch.Row(y) + 3 * x;
      pixel[0] = b, pixel[1] = g, pixel[2] = r;
    }
  window.Document().MarkSketchChanged({left, top, left + size, top + size});
  window.Image2MouseUp();
}

}  // namespace

int main(int argc, char** argv) {
  vellumine::Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vellumine"));
  QApplication::setStyle(QStringLiteral("Fusion"));
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER_WITH_4_JPG STYLE_INDEX\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  vellumine::MainWindowSetup setup;
  setup.programFolder = folder;
  setup.settingsPath = "/tmp/frames_screenshot.INI";
  vellumine::FileDialogRunner dialogs;
  setup.dialogRunner = &dialogs;
  vellumine::TOldForm window(setup);
  vellumine::TAnimateForm frames({&window, &dialogs, {}});
  vellumine::ConnectFramesWindow(window, frames);
  window.move(200, 40);
  window.show();
  QTimer::singleShot(300, [&] {
    window.findChild<QComboBox*>(QStringLiteral("suiComboBox2"))
        ->setCurrentIndex(std::atoi(argv[2]));
    window.BitBtn6Click();  // Convert
    window.SetRecordAnimate(true);
    window.suiCheckBox1Click();
    const int w = window.SketchPicture().Width(), h = window.SketchPicture().Height();
    Square(window, 0, 0, w / 3, 0, 0, 220);
    Square(window, w / 4, h / 4, w / 3, 255, 255, 255);  // erased
    Square(window, w / 2, h / 2, w / 4, 200, 60, 0);
    Square(window, w / 3, 0, w / 5, 0, 160, 0);
    Square(window, 0, h / 2, w / 5, 40, 40, 40);
  });
  return QApplication::exec();
}
