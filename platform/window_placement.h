#pragma once

#include <QPoint>

class QWidget;

namespace vellumine {

// Puts a window's outer corner (its frame's, where the window manager draws one) on the outer
// corner of `owner`, a window already on the screen. Before a window is first mapped nobody knows
// how large its frame will be: it is placed as if its frame were the owner's, and moved again,
// if need be, as soon as the window manager has framed it and while the placement settles.
void PlaceWindowFrameOn(QWidget* window, const QWidget& owner);

// Gives `window`, about to be shown modally, the hint to stay on top while a window of the
// program that stays on top of the others (the batch window, the frames window) is shown: such a
// window would otherwise cover it, and a modal window cannot be raised above it.
void KeepAboveWindowsOnTop(QWidget& window);

}  // namespace vellumine
