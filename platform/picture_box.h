#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "engine/raster24.h"
#include "platform/picture_scaling.h"

namespace vellumine {

// A control that shows one picture. Stretched (the default), the picture fills the box exactly,
// whatever its proportions; centred, it is drawn at its own size in the middle of the box. A
// see-through colour, when set, lets what lies below show wherever the picture has that colour.
//
// The box keeps the picture as drawn at its size (the fitted image). Shrunk, each drawn pixel is
// the mean of the picture pixels it covers; enlarged, pictures stay sharp (nearest pixel). The
// picture is either the box's own (SetPicture) or shown without a copy from a raster owned
// elsewhere (ShowPicture): the owner then says when it changed, all of it (ShowPicture again) or
// a part (UpdateRect, which rescales and repaints only the view pixels over that part).
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  enum class Placement { Stretch, Centre };

  explicit PictureBox(QWidget* parent = nullptr);

  // The picture shown; an empty raster when there is none.
  const Raster24& Picture() const { return shown_ != nullptr ? *shown_ : own_; }
  // Shows `picture`, kept by the box; an empty raster empties the box.
  void SetPicture(Raster24 picture);
  void ClearPicture() { SetPicture(Raster24()); }
  // Shows the raster `picture` points to, without copying it; nullptr empties the box. The
  // raster must live until the box shows another picture or is destroyed.
  void ShowPicture(const Raster24* picture);
  // Picture pixels inside `changed` (picture coordinates) changed: the view pixels showing them
  // are made again and repainted; the others stay. The result equals a full redraw.
  void UpdateRect(const QRect& changed);

  Placement GetPlacement() const { return placement_; }
  void SetPlacement(Placement placement);

  // Blue, green, red of the see-through colour; nullopt draws every pixel.
  struct Bgr {
    std::uint8_t blue, green, red;
  };
  void SetTransparentColor(std::optional<Bgr> color);

  // The picture as drawn at the box's current size (made now if needed); null when empty.
  const QImage& FittedImage();

 signals:
  void doubleClicked();
  void mousePressed(QMouseEvent* event);
  void mouseMoved(QMouseEvent* event);
  void mouseReleased(QMouseEvent* event);
  // The second press of a double-click, after doubleClicked.
  void mouseDoubleClicked(QMouseEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QSize TargetSize() const;
  QPoint TargetOrigin() const;
  void MakeFitted();
  void Invalidate();

  Raster24 own_;
  const Raster24* shown_ = nullptr;
  Placement placement_ = Placement::Stretch;
  std::optional<Bgr> transparent_;
  // The fitted image and the spans it was made with; `fittedValid_` false means "make again".
  QImage fitted_;
  ScaledView scaled_;
  bool fittedValid_ = false;
};

}  // namespace vellumine
