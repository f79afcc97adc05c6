/*
 * A mail form whose button passes the composed message to a hand-off callback and shows the
 * outcome in a status label. OpenMailComposer runs the form modally with an attachment path.
 */
#include "mail/frmMail.h"

#include <QPointer>

#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/window_placement.h"

namespace vellumine {

TMailForm::TMailForm(QWidget* owner, MailHandOff handOff)
    // A dialog border with the system menu and the close button only; the desktop's own frame
    // carries the caption.
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      handOff_(std::move(handOff)),
      suiThemeManager1(this, UiStyle::MacOS) {
  setupUi(this);
  connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
}

MailMessage TMailForm::CurrentMessage() const {
  return BuildMailMessage(ComboBox1->currentText().toStdString(),
                          Memo1->toPlainText().toStdString(), CheckBox1->isChecked(),
                          AttachmentPath.toStdString());
}

QString TMailForm::StatusText() const {
  return Label3->text();
}

void TMailForm::Button1Click() {
  // With no hand-off set, the click does nothing and the status stays unchanged.
  if (!handOff_) return;
  Label3->setText(QString::fromLatin1(kHandingOver));
  // The result may come after the form is closed and destroyed; the QPointer then turns null and
  // the result is ignored.
  const QPointer<TMailForm> self(this);
  handOff_(CurrentMessage(), [self](const MailHandOffResult& result) {
    if (self) self->HandOffEnded(result);
  });
}

void TMailForm::HandOffEnded(const MailHandOffResult& result) {
  if (result.handedOver) {
    Label3->setText(QString::fromLatin1(kHandedOver));
    return;
  }
  Label3->setText(QString::fromLatin1(kNoMailProgram));
  // On failure the status shows the same text as the box, and the hand-off's reason follows on a
  // second line.
  ShowErrorBox(this, QString::fromLatin1(kNoMailProgram) + QLatin1Char('\n') +
                         QString::fromStdString(result.reason));
}

void OpenMailComposer(QWidget* owner, QWidget* centreOn, const QString& attachmentPath) {
  TMailForm composer(owner);
  composer.AttachmentPath = attachmentPath;
  // The form is only centred on a window other than its owner.
  if (centreOn != nullptr && centreOn != owner) composer.CentreOn(centreOn);
  KeepAboveWindowsOnTop(composer);
  composer.exec();
}

}  // namespace vellumine
