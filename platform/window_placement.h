#pragma once

#include <QPoint>

class QWidget;

namespace vellumine {

// Puts a window's outer corner (its frame's, where the window manager draws one) on the outer
// corner of `owner`, a window already on the screen. Before a window is first mapped nobody knows
// how large its frame will be: it is placed as if its frame were the owner's, and moved again,
// if need be, as soon as the window manager has framed it and while the placement settles.
void PlaceWindowFrameOn(QWidget* window, const QWidget& owner);

}  // namespace vellumine
