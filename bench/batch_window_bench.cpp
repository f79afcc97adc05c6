// The batch window driven offscreen as a user would: the main window shown, the batch window
// shown, a folder of photographs added, "&Convert All" pressed, and the event loop run (each
// photograph and its sketch shown and painted in the main window) until the run ends. Prints each
// run's wall and CPU seconds (all threads), then the medians and photographs per second.
//
// usage: batch_window_bench PHOTO_FOLDER [RUNS]
//   for instance with 20 copies of bench/make_photo.sh's 24-megapixel photograph.
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/frmOld.h"
#include "batch/frmBatch.h"
#include "platform/application.h"
#include "platform/folder_dialog.h"
#include "platform/message_box.h"

namespace vellumine {
namespace {

class FixedFolder : public FolderChooser {
 public:
  explicit FixedFolder(QString folder) : folder_(std::move(folder)) {}
  std::optional<QString> Run(QWidget*, const QString&, const QString&) override { return folder_; }

 private:
  QString folder_;
};

// Message and error boxes go to standard error: nobody is there to close them.
class PrintedBoxes : public MessageBoxes {
 public:
  void ShowMessage(QWidget*, const QString& text) override { Print(text); }
  void ShowError(QWidget*, const QString& text) override { Print(text); }

 private:
  static void Print(const QString& text) {
    std::fprintf(stderr, "batch_window_bench: %s\n", qPrintable(text));
  }
};

// CPU seconds of the whole process (every thread), or of the calling thread alone.
double CpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Main(const QString& photos, int runs) {
  PrintedBoxes boxes;
  SetMessageBoxes(&boxes);  // the sample picture is not beside this program
  QTemporaryDir home;
  FixedFolder chooser(photos);
  MainWindowSetup setup;
  setup.programFolder = home.path().toStdString() + "/";
  setup.settingsPath = setup.programFolder + "vellumine.INI";
  FileDialogRunner dialogs;  // never asked: the bench opens no file dialog
  setup.dialogRunner = &dialogs;
  TOldForm window(setup);
  TBatchForm batchWindow(window, &chooser);
  ConnectBatchWindow(window, batchWindow);
  window.show();
  QApplication::processEvents();
  TBatchForm* batch = &batchWindow;
  window.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->click();
  batch->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  const std::size_t count = batch->Sources().Size();
  if (count == 0) {
    std::fprintf(stderr, "batch_window_bench: no photographs in %s\n", qPrintable(photos));
    return 1;
  }
  std::vector<double> walls, cpus, uiCpus;
  for (int run = 0; run < runs; ++run) {
    QTemporaryDir out;
    batch->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(out.path());
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const double uiCpuStart = CpuSeconds(RUSAGE_THREAD);
    batch->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    // Wait as the program's own event loop does: asleep until something arrives, so that the
    // user-interface thread takes no more of the machine than it would in use.
    while (batch->IsRunning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();  // the last picture painted
    walls.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpus.push_back(CpuSeconds() - cpuStart);
    uiCpus.push_back(CpuSeconds(RUSAGE_THREAD) - uiCpuStart);
    std::printf(
        "run %d: %zu photographs, wall %.2f s, cpu %.2f s, of which the window's thread"
        " %.2f s (%s)\n",
        run + 1, count, walls.back(), cpus.back(), uiCpus.back(), qPrintable(batch->LastRunText()));
    std::fflush(stdout);
  }
  const double wall = Median(walls);
  std::printf(
      "median wall %.2f s, median cpu %.2f s (window's thread %.2f s), %.2f photographs/s\n", wall,
      Median(cpus), Median(uiCpus), double(count) / wall);
  return 0;
}

}  // namespace
}  // namespace vellumine

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: batch_window_bench PHOTO_FOLDER [RUNS]\n", stderr);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vellumine::Application application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  return vellumine::Main(QString::fromLocal8Bit(argv[1]), argc > 2 ? std::atoi(argv[2]) : 3);
}
