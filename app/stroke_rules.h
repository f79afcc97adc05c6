#pragma once

#include <optional>
#include <string_view>

#include "engine/sketch_settings.h"

namespace vellumine {

// The main window's freehand decisions, without widgets.

// The brush radius, in sketch-view pixels.
inline constexpr int kMinBrushSize = 1;
inline constexpr int kMaxBrushSize = 62;

// K: with a button held, the tools other than the Brush draw at the press and then at every
// K-th move. K is the whole part of the square root of the brush radius (1 for 1 to 3, 5 for 32).
int MoveThinning(int brushSize);

// The brush outline shows while the pointer (x, y) lies 4 or more pixels inside a
// viewWidth x viewHeight sketch view: 3 < x < W - 4 and 3 < y < H - 4.
bool OutlineShown(int x, int y, int viewWidth, int viewHeight);

// A move draws when a stroke is in progress and it is the first of K moves or the tool is the
// Brush; and whenever Ctrl is held, with or without a button.
bool MoveDraws(bool penDown, int moveCount, DrawingTool tool, bool ctrlHeld);

// The brush radius typed in the "Brush:" box: decimal digits, blanks around them allowed, from 1
// to 62; nullopt for anything else (the box then shows the brush again).
std::optional<int> BrushSizeFromText(std::string_view text);

}  // namespace vellumine
