#include "platform/paint_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <vector>

namespace vellumine {
namespace {

// What the watcher writes, one byte, before it ends.
constexpr char kEndedWell = 'E', kFailed = 'F', kStillRunning = 'R';

ProgramStarter& InstalledStarter() {
  static ProgramStarter starter;
  return starter;
}

// The watcher's body, in the forked child: only async-signal-safe calls from here on. It starts
// the program in a grandchild, waits up to `watchMs` for it, reports and ends; the program is
// then adopted by init (or the session's subreaper) and never becomes our zombie.
[[noreturn]] void RunWatcher(int reportFd, char* const* argv, long watchMs) {
  struct sigaction defaults = {};
  defaults.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &defaults, nullptr);
  sigaction(SIGPIPE, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  const pid_t program = fork();
  if (program == 0) {
    setsid();  // out of our process group: a signal to the program's group does not reach it
    execv(argv[0], argv);
    _exit(127);
  }
  char report = kFailed;
  if (program > 0) {
    report = kStillRunning;
    const timespec step = {0, 20 * 1000 * 1000};
    for (long waited = 0; waited < watchMs; waited += 20) {
      int status = 0;
      if (waitpid(program, &status, WNOHANG) == program) {
        report = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kEndedWell : kFailed;
        break;
      }
      nanosleep(&step, nullptr);
    }
  }
  [[maybe_unused]] const ssize_t written = write(reportFd, &report, 1);
  _exit(0);
}

}  // namespace

bool StartWatchedProgram(const QString& program, const QStringList& arguments, StartOutcome outcome,
                         std::chrono::milliseconds watchFor) {
  const QFileInfo info(program);
  if (!info.isFile() || !info.isExecutable()) return false;
  // Everything the child needs is made before fork: it may not allocate.
  std::vector<QByteArray> encoded{QFile::encodeName(program)};
  for (const QString& argument : arguments) encoded.push_back(QFile::encodeName(argument));
  std::vector<char*> argv;
  for (QByteArray& item : encoded) argv.push_back(item.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t watcher = fork();
  if (watcher == 0) {
    close(pipeFds[0]);
    RunWatcher(pipeFds[1], argv.data(), long(watchFor.count()));
  }
  close(pipeFds[1]);
  if (watcher < 0) {
    close(pipeFds[0]);
    return false;
  }
  auto* notifier =
      new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, watcher, fd = pipeFds[0], outcome = std::move(outcome)] {
                     notifier->setEnabled(false);
                     // A watcher that ended without a word tells nothing: no failure is claimed.
                     char report = kStillRunning;
                     if (read(fd, &report, 1) != 1) report = kStillRunning;
                     close(fd);
                     waitpid(watcher, nullptr, 0);  // it ends right after its report
                     notifier->deleteLater();
                     if (outcome) outcome(report == kFailed);
                   });
  return true;
}

void SetProgramStarter(ProgramStarter starter) {
  InstalledStarter() = std::move(starter);
}

bool StartPaintProgram(const QString& file, const std::function<void()>& failedSoon) {
  const ProgramStarter& installed = InstalledStarter();
  for (const QString& name : kPaintPrograms) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) continue;
    StartOutcome outcome = [failedSoon](bool failed) {
      if (failed && failedSoon) failedSoon();
    };
    const bool started = installed ? installed(program, {file}, std::move(outcome))
                                   : StartWatchedProgram(program, {file}, std::move(outcome));
    if (started) return true;
  }
  return false;
}

}  // namespace vellumine
