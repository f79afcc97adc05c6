/*
 * Small rules for freehand input: how moves are thinned by brush size, where the outline shows,
 * and which moves draw.
 */
#include "document/stroke_rules.h"

namespace vellumine {

// Largest k whose square fits within brushSize, never below 1: a size of 10 gives 3.
int MoveThinning(int brushSize) {
  int k = 1;
  while ((k + 1) * (k + 1) <= brushSize) ++k;
  return k;
}

bool OutlineShown(int x, int y, int viewWidth, int viewHeight) {
  return 3 < x && x < viewWidth - 4 && 3 < y && y < viewHeight - 4;
}

bool MoveDraws(bool penDown, int moveCount, DrawingTool tool, bool ctrlHeld) {
  return ctrlHeld || (penDown && (moveCount == 0 || tool == DrawingTool::Brush));
}

}  // namespace vellumine
