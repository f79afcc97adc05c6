/*
 * Builds the real-scale viewer: a Panel1 picture area holding a PictureBox that shows the caller's
 * picture in place. A show applies the owner's style and arms activationFromProgram_. The next
 * activation then sizes and places the window, and each resize refits the picture into the inset
 * panel. Deactivation re-arms the flag only while another window of this program takes over, and
 * destruction runs the `closed` callback.
 */
#include "app/frmView.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

#include "document/fit_picture_views.h"
#include "platform/picture_box.h"
#include "platform/raster_image.h"

namespace vellumine {
namespace {

constexpr int kMinWidth = 130;
constexpr int kMinHeight = 32;
// The frame around the picture area; together they make the +10 by +30 of the window's size.
constexpr int kSideMargin = TViewForm::kExtraWidth / 2;
// Worked numbers: 10 / 2 gives 5 pixels at each side, and 30 / 2 gives 15 at the top and the
// bottom.
constexpr int kTopBottomMargin = TViewForm::kExtraHeight / 2;

}  // namespace

TViewForm::TViewForm(QWidget* owner, const Raster24& picture, UiStyle style,
                     std::function<void()> closed)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ownerStyle_(style),
      closed_(std::move(closed)),
      suiThemeManager1(this, UiStyle::DeepBlue) {
  setObjectName(QStringLiteral("ViewForm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  setMinimumSize(kMinWidth, kMinHeight);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setProperty("pictureArea", true);
  Panel1->setAttribute(Qt::WA_StyledBackground);
  Image1 = new PictureBox(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The theme manager starts as DeepBlue here; the owner's style replaces it only when the window
  // is shown.
  Image1->ShowPicture(&picture);
}

TViewForm::~TViewForm() {
  // FormDestroy.
  if (closed_) closed_();
}

void TViewForm::FormShow() {
  suiThemeManager1.SetStyle(ownerStyle_);
}

void TViewForm::FormActivate() {
  const Raster24& picture = Image1->Picture();
  // A 200 x 100 picture gives a 210 x 130 window, whose inset panel is then exactly 200 x 100.
  resize(picture.Width() + kExtraWidth, picture.Height() + kExtraHeight);
  const QScreen* screen = this->screen();
  // Without a screen, the window goes to (0, 0).
  move(screen != nullptr ? screen->geometry().topLeft() : QPoint(0, 0));
}

void TViewForm::FormResize() {
  Panel1->setGeometry(
      rect().adjusted(kSideMargin, kTopBottomMargin, -kSideMargin, -kTopBottomMargin));
  const Raster24& picture = Image1->Picture();
  // When FitPictureBox yields no box, Image1 keeps its previous geometry.
  if (const std::optional<PixelRect> box =
          FitPictureBox(picture.Width(), picture.Height(), Panel1->width(), Panel1->height()))
    Image1->setGeometry(QRectOf(*box));
}

void TViewForm::showEvent(QShowEvent* event) {
  // Set before FormShow so that the activation that follows this show places the window.
  activationFromProgram_ = true;
  FormShow();
  QDialog::showEvent(event);
}

void TViewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

bool TViewForm::event(QEvent* event) {
  // The activation test runs before the deactivation update, so it reads the flag as the last
  // deactivation left it.
  if (event->type() == QEvent::WindowActivate && activationFromProgram_) FormActivate();
  // By the time a window hears that it is no longer active, the application knows the new active
  // window: none when the focus went to another program.
  if (event->type() == QEvent::WindowDeactivate)
    activationFromProgram_ = QApplication::activeWindow() != nullptr;
  return QDialog::event(event);
}

}  // namespace vellumine
