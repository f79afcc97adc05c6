#pragma once

#include <QPoint>

class QWidget;

namespace vellumine {

// Puts a window's outer corner (its frame's, where the window manager draws one) at `topLeft`.
// Before a window is first mapped nobody knows how large its frame will be, so the inside lands
// at `topLeft` and the title bar above it; the window is moved once more as soon as the window
// manager has framed it.
void PlaceWindowFrameAt(QWidget* window, QPoint topLeft);

}  // namespace vellumine
