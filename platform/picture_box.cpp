/*
 * Implements the picture control: each setter changes the shown raster, placement or see-through
 * colour and marks the fitted image stale, and the next paint rebuilds it through FittedImage and
 * MakeFitted. MakeFitted works out column and row spans for the target size, keeps them in scaled_
 * and fills fitted_ with ScaleArea; UpdateRect reuses those spans to rescale only the view pixels
 * over a changed source rectangle. paintEvent copies the part of the fitted image inside the
 * exposed area, offset by TargetOrigin, and mouse events are passed on as signals.
 */
#include "platform/picture_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vellumine {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetPicture(Raster24 picture) {
  // shown_ is cleared so that Picture() returns the raster just kept rather than an outside one.
  own_ = std::move(picture);
  shown_ = nullptr;
  Invalidate();
}

void PictureBox::ShowPicture(const Raster24* picture) {
  // The own copy is dropped so its memory is not held while an outside raster is shown; with
  // nullptr, Picture() gives this empty own_.
  own_ = Raster24();
  shown_ = picture;
  Invalidate();
}

void PictureBox::SetPlacement(Placement placement) {
  placement_ = placement;
  Invalidate();
}

void PictureBox::SetTransparentColor(std::optional<Bgr> color) {
  transparent_ = color;
  Invalidate();
}

void PictureBox::Invalidate() {
  fittedValid_ = false;
  update();
}

QSize PictureBox::TargetSize() const {
  const Raster24& picture = Picture();
  // An empty target means nothing to draw or a box with no area; MakeFitted then makes a null
  // image.
  if (picture.Empty() || width() <= 0 || height() <= 0) return {};
  return placement_ == Placement::Stretch ? size() : QSize(picture.Width(), picture.Height());
}

QPoint PictureBox::TargetOrigin() const {
  const QSize target = TargetSize();
  return placement_ == Placement::Stretch
             ? QPoint(0, 0)
             : QPoint((width() - target.width()) / 2, (height() - target.height()) / 2);
}

void PictureBox::MakeFitted() {
  fittedValid_ = true;
  const QSize target = TargetSize();
  if (target.isEmpty()) {
    fitted_ = QImage();
    scaled_ = {};
    return;
  }
  const Raster24& picture = Picture();
  // See-through pictures keep exact pixels, so the see-through colour is never blended away.
  const bool nearest = transparent_.has_value();
  scaled_.columns = AxisSpans(picture.Width(), target.width(), nearest);
  scaled_.rows = AxisSpans(picture.Height(), target.height(), nearest);
  scaled_.transparentBgr.reset();
  // Packed as 0x00RRGGBB so it compares directly with the pixels ScaleArea computes.
  if (transparent_)
    scaled_.transparentBgr =
        std::uint32_t(transparent_->red) << 16 | transparent_->green << 8 | transparent_->blue;
  const QImage::Format format =
      transparent_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  // The image's buffer is kept when size and format still match, so a rebuild after a picture
  // change does not allocate again.
  if (fitted_.size() != target || fitted_.format() != format) fitted_ = QImage(target, format);
  // bytesPerLine / 4 turns Qt's row stride in bytes into the stride in 32-bit pixels that
  // ScaleArea takes.
  ScaleArea(picture, scaled_, 0, 0, target.width(), target.height(),
            reinterpret_cast<std::uint32_t*>(fitted_.bits()),
            std::size_t(fitted_.bytesPerLine() / 4));
}

const QImage& PictureBox::FittedImage() {
  // The size check also catches a box or picture size that changed without Invalidate, such as an
  // outside raster resized in place.
  if (!fittedValid_ || fitted_.size() != TargetSize()) MakeFitted();
  return fitted_;
}

void PictureBox::UpdateRect(const QRect& changed) {
  if (!fittedValid_ || fitted_.isNull() || fitted_.size() != TargetSize()) {
    // The whole view is made at the next paint anyway.
    update();
    return;
  }
  // The changed source rectangle is mapped to view columns and rows through the same spans; a view
  // pixel is remade when any of its source pixels lies inside.
  const SourceSpan columns =
      ViewRangeMeeting(scaled_.columns, changed.left(), changed.left() + changed.width());
  const SourceSpan rows =
      ViewRangeMeeting(scaled_.rows, changed.top(), changed.top() + changed.height());
  // No view pixel shows the change, e.g. source columns skipped by nearest sampling.
  if (columns.end <= columns.first || rows.end <= rows.first) return;
  ScaleArea(Picture(), scaled_, columns.first, rows.first, columns.end, rows.end,
            reinterpret_cast<std::uint32_t*>(fitted_.bits()),
            std::size_t(fitted_.bytesPerLine() / 4));
  // Only the remade view rectangle, moved to where the picture sits in the box, is repainted.
  update(QRect(TargetOrigin() + QPoint(columns.first, rows.first),
               QSize(columns.end - columns.first, rows.end - rows.first)));
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only marks the image stale; it is rebuilt at the next paint, so several resizes between paints
  // cost one rebuild.
  fittedValid_ = false;
}

void PictureBox::paintEvent(QPaintEvent* event) {
  const QImage& image = FittedImage();
  if (image.isNull()) return;
  const QPoint at = TargetOrigin();
  // The exposed area is clipped to where the image lies; translated(-at) gives the same rectangle
  // in image coordinates.
  const QRect drawn = event->rect() & QRect(at, image.size());
  if (drawn.isEmpty()) return;
  QPainter painter(this);
  painter.drawImage(drawn.topLeft(), image, drawn.translated(-at));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
  emit doubleClicked();
  emit mouseDoubleClicked(event);
  event->accept();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  emit mousePressed(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  emit mouseReleased(event);
}

}  // namespace vellumine
