// The random-use test: the program's windows, built as main() builds them, used offscreen by a
// seeded random user for a while (tests/monkey/random_user.h), then closed. It fails on a crash
// or sanitizer report, a hang (a watchdog thread aborts when the event loop has not turned for
// 30 s), a broken check of the document, a Qt critical message, or a written file that does not
// read back. The seed is printed first; the same seed replays the same choices (the timing of
// the batch worker and the GIF writer may still differ).
//
//   random_use [--seed N] [--seconds S] [--verbose]
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "platform/application.h"
#include "program/program_windows.h"
#include "tests/monkey/random_user.h"
#include "tests/monkey/sandbox.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_set_death_callback(void (*callback)());
#endif

namespace vellumine::monkey {
namespace {

constexpr std::chrono::seconds kHangAfter{30};
constexpr int kDefaultSeconds = 60;
constexpr int kActionsReported = 40;

struct Options {
  std::uint64_t seed = 0;
  int seconds = kDefaultSeconds;
  bool verbose = false;
};

// What a dying process reports: set once at the start, read from signal handlers.
const ActionLog* g_log = nullptr;
char g_seedLine[96] = "random_use: (no seed yet)\n";

void WriteError(const char* text) {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

// The stack of the thread that receives the signal, as far as the symbols go.
void PrintStack(int) {
  WriteError("random_use: the stack of the user-interface thread:\n");
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
}

void ReportDeath() {
  WriteError(g_seedLine);
  if (g_log == nullptr) return;
  const std::string recent = g_log->RecentIfFree(kActionsReported);
  WriteError("random_use: the last actions before the end:\n");
  WriteError(recent.c_str());
}

#if !defined(__SANITIZE_ADDRESS__)
// Without AddressSanitizer, which reports crashes itself, a crash prints the seed, the last
// actions and the stack before the default action ends the process.
void OnCrash(int signal) {
  ReportDeath();
  PrintStack(signal);
  ::signal(signal, SIG_DFL);
  raise(signal);
}
#endif

// Aborts the process when the user-interface thread has not beaten for kHangAfter, after
// printing the seed, the last actions and that thread's stack.
class Watchdog {
 public:
  Watchdog() : uiThread_(pthread_self()), lastBeat_(Now()), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Beat() { lastBeat_ = Now(); }

 private:
  static std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void Watch() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
      if (Now() - lastBeat_ < std::chrono::milliseconds(kHangAfter).count()) continue;
      std::fprintf(stderr, "random_use: HANG: the event loop has not turned for %lld s\n",
                   static_cast<long long>(kHangAfter.count()));
      std::fflush(stderr);
      ReportDeath();
      pthread_kill(uiThread_, SIGUSR2);  // prints its stack
      std::this_thread::sleep_for(std::chrono::seconds(2));
      signal(SIGABRT, SIG_DFL);  // reported already
      std::abort();
    }
  }

  const pthread_t uiThread_;
  std::atomic<std::int64_t> lastBeat_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: started once the rest is ready
};

std::atomic<int> g_criticalMessages{0};

// Qt's messages go to standard error as usual; critical ones fail the run.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // What the offscreen platform cannot do (raise a window, grab the keyboard) is no news.
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  std::fprintf(stderr, "random_use: Qt: %s\n", message.toLocal8Bit().constData());
  if (type == QtCriticalMsg) ++g_criticalMessages;
  if (type == QtFatalMsg) std::abort();
}

bool ParseNumber(const char* text, std::uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

bool ParseOptions(int argc, char** argv, Options& options) {
  options.seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    std::uint64_t value = 0;
    if (option == "--verbose") {
      options.verbose = true;
    } else if (option == "--seed" && i + 1 < argc && ParseNumber(argv[i + 1], value)) {
      options.seed = value;
      ++i;
    } else if (option == "--seconds" && i + 1 < argc && ParseNumber(argv[i + 1], value) &&
               value > 0 && value <= 24 * 3600) {
      options.seconds = int(value);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

int Run(int argc, char** argv, const Options& options) {
  const Sandbox sandbox(VELLUMINE_FIXTURES,
                        {"chelsea.jpg", "coffee.bmp", "camera-gray.jpg", "odd-width-24bit.bmp",
                         "camera-palette.bmp", "odd-width-rle8.bmp"});
  if (!sandbox.Ready()) {
    std::fprintf(stderr, "random_use: the temporary folders could not be made\n");
    return 1;
  }
  // The fake mail and paint programs, and a settings folder of its own.
  qputenv("PATH", sandbox.Bin().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", sandbox.Path(QStringLiteral("config")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", sandbox.Path(QStringLiteral("runtime")).toLocal8Bit());

  Application application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vellumine"));
  QApplication::setStyle(QStringLiteral("Fusion"));
  qInstallMessageHandler(OnQtMessage);

  Random random(options.seed);
  ActionLog log(options.verbose);
  g_log = &log;
  RandomDialogs dialogs(sandbox, random,
                        [&log](const QString& answer) { log.Add("  " + answer.toStdString()); });
  Watchdog watchdog;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&watchdog] { watchdog.Beat(); });
  heartbeat.start(100);

  std::string failure;
  const int status = Application::RunGuarded([&] {
    MainWindowSetup setup;
    setup.programFolder = VELLUMINE_DATA;
    setup.settingsPath = sandbox.Settings().toStdString();
    setup.dialogRunner = &dialogs;
    ProgramWindows windows(setup, &dialogs);
    RandomUser user(windows, sandbox, random, log, options.seconds);
    windows.Main().show();
    user.Start();
    const int result = QApplication::exec();
    failure = user.Failure();
    return result;
  });
  heartbeat.stop();
  g_log = nullptr;

  if (failure.empty() && status != 0)
    failure = "the program ended with status " + std::to_string(status);
  if (failure.empty() && g_criticalMessages > 0) failure = "Qt reported critical messages (above)";
  if (failure.empty()) {
    for (const std::string& unreadable : sandbox.UnreadableOutputs())
      failure += "\n  a written file does not read back: " + unreadable;
  }
  std::printf("random_use: %ld actions in %d s; %s\n", log.Count(), options.seconds,
              sandbox.Summary().c_str());
  if (failure.empty()) {
    std::printf("random_use: passed (seed %llu)\n", static_cast<unsigned long long>(options.seed));
    return 0;
  }
  std::fprintf(stderr, "random_use: FAILED (seed %llu): %s\nthe last actions:\n%s",
               static_cast<unsigned long long>(options.seed), failure.c_str(),
               log.Recent(kActionsReported).c_str());
  return 1;
}

}  // namespace
}  // namespace vellumine::monkey

int main(int argc, char** argv) {
  using namespace vellumine::monkey;
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: random_use [--seed N] [--seconds S] [--verbose]\n");
    return 2;
  }
  std::snprintf(g_seedLine, sizeof g_seedLine,
                "random_use: seed %llu (replay: random_use --seed %llu --seconds %d)\n",
                static_cast<unsigned long long>(options.seed),
                static_cast<unsigned long long>(options.seed), options.seconds);
  std::fputs(g_seedLine, stdout);
  std::fflush(stdout);

  signal(SIGUSR2, PrintStack);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(ReportDeath);
#else
  for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(crash, OnCrash);
#endif
  // Headless unless a platform is asked for (QT_QPA_PLATFORM=xcb shows the windows).
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return Run(argc, argv, options);
}
