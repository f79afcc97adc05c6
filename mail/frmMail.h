#pragma once

#include <QDialog>
#include <QString>

#include "mail/mail_client.h"
#include "mail/mail_message.h"
#include "platform/theme_manager.h"
#include "ui_frmMail.h"

namespace vellumine {

// The mail composer: a fixed-size modal dialog, centred on its owner and always in the "MacOS"
// style, in which the user picks a subject, edits a note and decides whether the file at
// AttachmentPath goes along. "Start Send" hands the message to the mail client and leaves the
// composer open. A new composer always starts with the defaults of its form frmMail.ui (the
// second subject, the note, the sketch attached), whose controls are the members of their given
// names.
class TMailForm : public QDialog, private Ui::TMailForm {
  Q_OBJECT

 public:
  // `handOff` receives each message of "Start Send"; the default starts xdg-email.
  explicit TMailForm(QWidget* owner, MailHandOff handOff = SendWithXdgEmail);

  // The full path of the file to attach; set by the command that opens the composer.
  QString AttachmentPath;

  static constexpr const char* kNoMailProgram = "No mail program could be started.";
  static constexpr const char* kHandingOver = "Handing the message to the mail program...";
  static constexpr const char* kHandedOver = "The message was handed to the mail program.";

  // The message the controls describe now.
  MailMessage CurrentMessage() const;

  // "Start Send": hands the message over. Once the hand-off has ended the status line says that
  // the message was handed to the mail program, or a box on the composer says that none could
  // be started, and why (nothing when the composer has been closed by then).
  void Button1Click();
  // The status line under the note (empty until the first "Start Send").
  QString StatusText() const;
  // Puts the composer, not shown yet, in the middle of `window`.
  void CentreOn(QWidget* window) { adjustPosition(window); }

  UiStyle CurrentStyle() const { return suiThemeManager1.Style(); }

 private:
  void HandOffEnded(const MailHandOffResult& result);

  MailHandOff handOff_;
  ThemeManager suiThemeManager1;
};

// Creates a composer owned by `owner` with `attachmentPath`, centred on `centreOn` (nullptr: on
// its owner), shows it modally and frees it when it has closed.
void OpenMailComposer(QWidget* owner, QWidget* centreOn, const QString& attachmentPath);

}  // namespace vellumine
