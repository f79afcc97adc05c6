#include "mail/mail_client.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace vellumine {

bool SendWithXdgEmail(const MailMessage& message) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) return false;
  QStringList arguments;
  for (const std::string& argument : XdgEmailArguments(message))
    arguments << QString::fromStdString(argument);
  // A mail client may keep its launcher waiting; startDetached never blocks the composer.
  return QProcess::startDetached(program, arguments);
}

}  // namespace vellumine
