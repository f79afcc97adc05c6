// Times freehand steps in the real main window, offscreen, on a large photograph: for every tool
// at brush radius 32 and 62, moves with Ctrl held (each draws) from the move event until the
// sketch view has painted. Medians per step of wall time and of process CPU time (all threads),
// in milliseconds; the step alone (region pass) beside them. CPU time counts both threads.
//
// usage: freehand_bench PHOTO.jpg [STEPS]
#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/frmOld.h"
#include "bench/window_timing.h"
#include "document/freehand_step.h"
#include "platform/picture_box.h"

namespace vellumine {
namespace {

struct Times {
  std::vector<double> wall, cpu, engine, engineCpu;
};

int Run(const std::string& photo, int steps) {
  QTemporaryDir folder;
  MainWindowSetup setup;
  setup.programFolder = folder.path().toStdString() + "/";
  setup.settingsPath = setup.programFolder + "vellumine.INI";
  setup.startPicture = photo;
  FileDialogRunner dialogs;  // never asked: the bench opens no dialog
  setup.dialogRunner = &dialogs;
  TOldForm window(setup);
  window.show();
  QApplication::processEvents();
  auto* view = window.findChild<PictureBox*>(QStringLiteral("Image2"));
  window.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
  QApplication::processEvents();
  const Raster24& source = window.SourcePicture();
  std::printf("photograph %d x %d, view %d x %d, %d steps per case, medians in ms\n",
              source.Width(), source.Height(), view->width(), view->height(), steps);
  std::printf("%-7s %6s %10s %10s %12s %12s\n", "tool", "radius", "wall", "cpu", "engine wall",
              "engine cpu");

  const char* radios[] = {"RadioButton1", "RadioButton4", "RadioButton5", "RadioButton3",
                          "RadioButton2"};
  const char* names[] = {"Pen", "Pencil", "Pastel", "Brush", "Eraser"};
  for (int radius : {32, 62}) {
    window.findChild<QSlider*>(QStringLiteral("TrackBar2"))->setValue(radius);
    for (int t = 0; t < 5; ++t) {
      window.findChild<QRadioButton*>(QString::fromLatin1(radios[t]))->setChecked(true);
      Times times;
      for (int i = 0; i < steps + 1; ++i) {
        // Across the view and back, so that each step draws where the photograph has detail.
        const int span = view->width() - 2 * radius;
        const int x = radius + (i * 9) % std::max(1, span);
        const int y = view->height() / 2 + ((i / 7) % 2 ? 10 : -10);
        const double cpu0 = CpuMilliseconds();
        const double wall = UntilPainted(view, [&] {
          QMouseEvent move(QEvent::MouseMove, QPointF(x, y), view->mapToGlobal(QPointF(x, y)),
                           Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
          QApplication::sendEvent(view, &move);
        });
        if (i == 0) continue;  // the first step of a case makes the fitted view
        times.wall.push_back(wall);
        times.cpu.push_back(CpuMilliseconds() - cpu0);
        // The step alone, drawn again at the same point with the window's settings.
        const FreehandInput input{
            x, y, view->width(), view->height(), radius, window.CurrentConversion().settings};
        const Clock::time_point start = Clock::now();
        const double cpu = CpuMilliseconds();
        FreehandStep(window.Document(), input);
        times.engineCpu.push_back(CpuMilliseconds() - cpu);
        times.engine.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      std::printf("%-7s %6d %10.2f %10.2f %12.2f %12.2f\n", names[t], radius, Median(times.wall),
                  Median(times.cpu), Median(times.engine), Median(times.engineCpu));
    }
  }
  return 0;
}

}  // namespace
}  // namespace vellumine

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: freehand_bench PHOTO.jpg [STEPS]\n");
    return 2;
  }
  return vellumine::Run(argv[1], argc > 2 ? std::max(1, std::atoi(argv[2])) : 40);
}
