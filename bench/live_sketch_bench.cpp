// Drags the precision slider of the real main window, offscreen, with "Live" ticked, over a large
// photograph: one step of the slider every 16 ms (a drag at 60 moves a second) from 100 to 190.
// Reports the live sketches shown per second of the drag (median of the runs), the time from the
// last move until the last sketch was shown, and whether that sketch equals a Convert at the
// final settings, bit for bit.
//
// usage: live_sketch_bench PHOTO.jpg [RUNS]
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/frmOld.h"
#include "bench/window_timing.h"
#include "engine/convert.h"

namespace vellumine {
namespace {

constexpr int kFrom = 100, kTo = 190;
constexpr auto kMoveEvery = std::chrono::milliseconds(16);

int Run(const std::string& photo, int runs) {
  QTemporaryDir folder;
  MainWindowSetup setup;
  setup.programFolder = folder.path().toStdString() + "/";
  setup.settingsPath = setup.programFolder + "vellumine.INI";
  setup.startPicture = photo;
  TOldForm window(setup);
  window.show();
  QApplication::processEvents();
  auto* precision = window.findChild<QSlider*>(QStringLiteral("TrackBar1"));
  window.findChild<QCheckBox*>(QStringLiteral("LiveCheckBox"))->click();

  std::vector<double> perSecond, settle;
  bool allEqual = true;
  for (int run = 0; run < runs; ++run) {
    precision->setValue(kFrom - 1);
    const Clock::time_point idle = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < idle) QApplication::processEvents(QEventLoop::AllEvents, 5);

    const int shownBefore = window.LiveSketchesShown();
    const Clock::time_point start = Clock::now();
    for (int value = kFrom; value <= kTo; ++value) {
      const Clock::time_point next = start + (value - kFrom + 1) * kMoveEvery;
      precision->setValue(value);
      while (Clock::now() < next) QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const Clock::time_point released = Clock::now();
    const int shownInDrag = window.LiveSketchesShown() - shownBefore;

    // The sketch at the final settings, drawn apart, and the wait until the window shows it.
    const ConversionChoices choices = window.CurrentConversion();
    const Raster24 expected =
        Convert(window.SourcePicture(), choices.settings, choices.Background());
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(20);
    while (!(window.SketchPicture() == expected) && Clock::now() < limit)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    const bool equal = window.SketchPicture() == expected;
    allEqual = allEqual && equal;
    perSecond.push_back(shownInDrag * 1000.0 / Milliseconds(start, released));
    settle.push_back(Milliseconds(released, Clock::now()));
    std::printf("  run %d: %d sketches shown in %.0f ms of drag; last equals Convert: %s\n",
                run + 1, shownInDrag, Milliseconds(start, released), equal ? "yes" : "NO");
  }
  // A Convert over a sketch: the sketch it replaces is packed for undo before it draws.
  window.findChild<QCheckBox*>(QStringLiteral("LiveCheckBox"))->click();
  auto* convert = window.findChild<QPushButton*>(QStringLiteral("Button3"));
  auto* view = window.findChild<QWidget*>(QStringLiteral("Image2"));
  std::vector<double> convertOver;
  for (int run = 0; run < runs; ++run)
    convertOver.push_back(UntilPainted(view, [&] { convert->click(); }));
  std::printf(
      "  Convert over a sketch (kept for undo), until painted: median %.0f ms; history %zu "
      "bytes in %d steps\n",
      Median(convertOver), window.History().MemoryBytes(), window.History().UndoCount());
  std::printf(
      "photograph %d x %d, %d runs: median %.1f live sketches shown per second of drag; "
      "median %.0f ms from release to the final sketch (including a Convert drawn apart to "
      "compare); every last sketch equals a Convert: %s\n",
      window.SourcePicture().Width(), window.SourcePicture().Height(), runs, Median(perSecond),
      Median(settle), allEqual ? "yes" : "NO");
  return allEqual ? 0 : 1;
}

}  // namespace
}  // namespace vellumine

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: live_sketch_bench PHOTO.jpg [RUNS]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return vellumine::Run(argv[1], argc > 2 ? std::atoi(argv[2]) : 5);
}
