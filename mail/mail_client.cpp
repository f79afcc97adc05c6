#include "mail/mail_client.h"

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <set>

namespace vellumine {
namespace {

// The xdg-email processes not yet ended and deleted. Never destroyed itself, so that a hand-off
// still going when the program ends is kept track of rather than lost.
std::set<QProcess*>& RunningHandOffs() {
  static auto* const running = new std::set<QProcess*>;
  return *running;
}

}  // namespace

std::string XdgEmailFailure(int exitCode) {
  switch (exitCode) {
    case 1:
      return "xdg-email did not accept the message (exit code 1).";
    case 2:
      return "The attachment does not exist (xdg-email exit code 2).";
    case 3:
      return "xdg-email found no mail program to use (exit code 3).";
    case 4:
      return "The mail program failed (xdg-email exit code 4).";
    case 5:
      return "The attachment cannot be read (xdg-email exit code 5).";
    default:
      return "xdg-email failed (exit code " + std::to_string(exitCode) + ").";
  }
}

void SendWithXdgEmail(const MailMessage& message, MailHandOffDone done) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) {
    done({false,
          "xdg-email, which hands messages to the desktop's mail program, was not found "
          "(it comes with the package xdg-utils)."});
    return;
  }
  QStringList arguments;
  for (const std::string& argument : XdgEmailArguments(message))
    arguments << QString::fromStdString(argument);

  // No parent: neither a window nor the end of the program stops it. It deletes itself when
  // xdg-email ends; one still running when the program ends is left to run, and stays listed
  // among the hand-offs going on until then.
  auto* process = new QProcess;
  RunningHandOffs().insert(process);
  QObject::connect(process, &QObject::destroyed, [process] { RunningHandOffs().erase(process); });
  process->setProgram(program);
  process->setArguments(arguments);
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Each outcome is told once: "handed over" at most once, a failure at most once, and nothing
  // after a failure.
  struct Hearing {
    MailHandOffDone done;
    bool toldHandedOver = false;
    bool toldFailure = false;
  };
  const auto hearing = std::make_shared<Hearing>(Hearing{std::move(done)});
  const auto tell = [hearing](const MailHandOffResult& result) {
    bool& told = result.handedOver ? hearing->toldHandedOver : hearing->toldFailure;
    if (told || hearing->toldFailure) return;
    told = true;
    hearing->done(result);
  };
  auto* starting = new QTimer(process);
  starting->setSingleShot(true);
  starting->setInterval(kMailProgramStartMs);
  QObject::connect(starting, &QTimer::timeout, process, [tell] { tell({true, {}}); });
  QObject::connect(process, &QProcess::started, starting, qOverload<>(&QTimer::start));
  QObject::connect(
      process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // finished tells the rest
        tell({false, "xdg-email could not be started: " + process->errorString().toStdString()});
        process->deleteLater();
      });
  QObject::connect(process, &QProcess::finished, process,
                   [process, tell](int exitCode, QProcess::ExitStatus status) {
                     if (status != QProcess::NormalExit)
                       tell({false, "xdg-email crashed."});
                     else if (exitCode != 0)
                       tell({false, XdgEmailFailure(exitCode)});
                     else
                       tell({true, {}});
                     process->deleteLater();
                   });
  process->start();
}

}  // namespace vellumine
