#include "mail/frmMail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/application.h"
#include "platform/message_box.h"

namespace vellumine {

const QStringList TMailForm::kSubjects = {
    QStringLiteral("Look! my self-portrait"),
    QStringLiteral("Look! I figure a sketch for you"),
    QStringLiteral("Hi,Commend a interesting software to you"),
};

const QString TMailForm::kDefaultNote = QStringLiteral(
    "Look at the Attachment,please!\n"
    "\n"
    "============================\n"
    "Vellumine: an easy way to turn photographs into sketches.");

TMailForm::TMailForm(QWidget* owner, MailHandOff handOff)
    // A dialog border with the system menu and the close button only; the desktop's own frame
    // carries the caption.
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      handOff_(std::move(handOff)),
      suiThemeManager1(this, UiStyle::MacOS) {
  setObjectName(QStringLiteral("MailForm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  setFixedSize(kClientWidth, kClientHeight);

  Label1 = new QLabel(QStringLiteral("Subject :"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(16, 16, 60, 16);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(false);  // a drop-down list: no free text
  ComboBox1->addItems(kSubjects);
  ComboBox1->setCurrentIndex(kDefaultSubject);
  ComboBox1->setGeometry(80, 12, 329, 22);

  Label2 = new QLabel(QStringLiteral("Content :"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(16, 44, 60, 16);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setPlainText(kDefaultNote);
  Memo1->setGeometry(16, 64, 393, 138);

  GroupBox1 = new QGroupBox(QStringLiteral("Attachment Content"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(16, 210, 240, 56);
  CheckBox1 = new QCheckBox(QStringLiteral("Current Sketch"), GroupBox1);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  CheckBox1->setGeometry(14, 24, 200, 20);

  Button1 = new QPushButton(QStringLiteral("Start Send"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  Button1->setGeometry(296, 226, 113, 30);

  Label3 = new QLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setGeometry(16, 272, 393, 18);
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
  if (!handOff_) return;
  Label3->setText(QString::fromLatin1(kHandingOver));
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
  ShowErrorBox(this, QString::fromLatin1(kNoMailProgram) + QLatin1Char('\n') +
                         QString::fromStdString(result.reason));
}

void OpenMailComposer(QWidget* owner, QWidget* centreOn, const QString& attachmentPath) {
  TMailForm composer(owner);
  composer.AttachmentPath = attachmentPath;
  if (centreOn != nullptr && centreOn != owner) composer.CentreOn(centreOn);
  composer.exec();
}

}  // namespace vellumine
