// Times the real main window, offscreen, on a large photograph:
//   - Open (decode and display, until the source view has painted) against djpeg alone;
//   - Convert from the button's click until the sketch view has painted, the first Convert of a
//     fresh window and warm ones (after a Clear), with the engine and the display apart;
//   - UpdateRect of a 2000 x 2000 square of the sketch (rescale and repaint).
// Medians of several runs, in milliseconds.
//
// usage: window_bench PHOTO.jpg [RUNS]
//        window_bench --memory PHOTO.jpg   (opens, converts once and ends: for /usr/bin/time -v)
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frmOld.h"
#include "bench/window_timing.h"
#include "engine/convert.h"
#include "formats/picture_files.h"
#include "platform/picture_box.h"

namespace vellumine {
namespace {

class Bench {
 public:
  explicit Bench(std::string photo) : photo_(std::move(photo)) {}

  // A fresh main window showing the photograph, painted.
  std::unique_ptr<TOldForm> NewWindow() {
    MainWindowSetup setup;
    setup.programFolder = folder_.path().toStdString() + "/";
    setup.settingsPath = setup.programFolder + "vellumine.INI";
    setup.startPicture = photo_;
    setup.dialogRunner = &dialogs_;  // never asked: the bench opens no dialog
    auto window = std::make_unique<TOldForm>(setup);
    UntilPainted(View(*window, "Image1"), [&] { window->show(); });
    return window;
  }

  static PictureBox* View(TOldForm& window, const char* name) {
    return window.findChild<PictureBox*>(QString::fromLatin1(name));
  }
  static void Click(TOldForm& window, const char* name) {
    window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
  }
  static double ConvertUntilPainted(TOldForm& window) {
    return UntilPainted(View(window, "Image2"), [&] { Click(window, "Button3"); });
  }

  int Run(int runs) {
    Samples djpeg, decode, open, first, firstEngine, warm, engineWarm, display, update, rescale;
    const std::string command = "djpeg -outfile /dev/null '" + photo_ + "'";
    for (int i = 0; i < runs; ++i) {
      djpeg.Add(
          [&] {
            return Timed([&] {
              if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "window_bench: djpeg failed\n");
            });
          },
          ChildCpuMilliseconds);
      decode.Add([&] { return Timed([&] { ReadPictureByName(photo_); }); });
    }
    for (int i = 0; i < runs; ++i) {
      std::unique_ptr<TOldForm> window = NewWindow();
      first.Add([&] { return ConvertUntilPainted(*window); });
      open.Add([&] {
        return UntilPainted(View(*window, "Image1"), [&] { window->OpenPicture(photo_); });
      });
    }
    std::unique_ptr<TOldForm> window = NewWindow();
    const Raster24& source = window->SourcePicture();
    ConvertUntilPainted(*window);
    for (int i = 0; i < runs; ++i) {
      Click(*window, "Button4");  // Clear
      QApplication::processEvents();
      warm.Add([&] { return ConvertUntilPainted(*window); });
    }
    // The parts: the engine alone, into a fresh raster and into a kept one, and the display of
    // the sketch alone (rescale of the whole sketch and paint).
    const ConversionChoices choices = window->CurrentConversion();
    Raster24 kept;
    PictureBox* sketchView = View(*window, "Image2");
    for (int i = 0; i < runs; ++i) {
      firstEngine.Add([&] {
        return Timed([&] {
          Raster24 fresh;
          Convert(source, choices.settings, choices.Background(), fresh);
        });
      });
      engineWarm.Add([&] {
        return Timed([&] { Convert(source, choices.settings, choices.Background(), kept); });
      });
      display.Add([&] {
        return UntilPainted(sketchView, [&] { sketchView->ShowPicture(&window->SketchPicture()); });
      });
    }
    const QRect square(2000, 1000, 2000, 2000);
    for (int i = 0; i < 4 * runs; ++i) {
      rescale.Add([&] { return Timed([&] { sketchView->UpdateRect(square); }); });
      QApplication::processEvents();
      update.Add([&] { return UntilPainted(sketchView, [&] { sketchView->UpdateRect(square); }); });
    }

    std::printf(
        "photograph %d x %d, view %d x %d, %d runs; medians in ms of wall time [and of "
        "CPU time, all threads]\n",
        source.Width(), source.Height(), sketchView->width(), sketchView->height(), runs);
    const auto print = [](const char* part, const Samples& samples) {
      std::printf("  %-36s %8.2f  [%8.2f]\n", part, Median(samples.wall), Median(samples.cpu));
    };
    print("djpeg alone", djpeg);
    print("decode alone (our reader)", decode);
    print("open (decode + display)", open);
    std::printf("  open / djpeg                         %8.2f  [%8.2f]\n",
                Median(open.wall) / Median(djpeg.wall), Median(open.cpu) / Median(djpeg.cpu));
    print("convert, first", first);
    print("  engine into a fresh sketch", firstEngine);
    print("convert, warm", warm);
    print("  engine into the kept sketch", engineWarm);
    print("  display (rescale + paint)", display);
    print("update 2000 x 2000 square", update);
    print("  rescale alone", rescale);
    return 0;
  }

  int Memory() {
    std::unique_ptr<TOldForm> window = NewWindow();
    const double convert = ConvertUntilPainted(*window);
    std::printf("opened and converted (convert %.1f ms)\n", convert);
    return 0;
  }

 private:
  std::string photo_;
  QTemporaryDir folder_;
  FileDialogRunner dialogs_;
};

}  // namespace
}  // namespace vellumine

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const bool memory = argc == 3 && std::string(argv[1]) == "--memory";
  if (argc < 2 || (argc > 3 && !memory)) {
    std::fprintf(stderr,
                 "usage: window_bench PHOTO.jpg [RUNS] | window_bench --memory PHOTO.jpg\n");
    return 2;
  }
  vellumine::Bench bench(memory ? argv[2] : argv[1]);
  if (memory) return bench.Memory();
  return bench.Run(argc == 3 ? std::max(1, std::atoi(argv[2])) : 5);
}
