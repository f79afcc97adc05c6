/*
 * Holds the freehand rules the main window uses, as pure functions of plain values. These cover
 * move thinning, the outline's inset, which moves draw and parsing the brush box.
 */
#include "app/stroke_rules.h"

#include <charconv>

namespace vellumine {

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

std::optional<int> BrushSizeFromText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  // find_last_not_of cannot fail here, because a non-blank character was found above.
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  int size = 0;
  const char* end = text.data() + text.size();
  // from_chars takes a leading "-"; a sign is not part of a radius.
  if (text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [stop, error] = std::from_chars(text.data(), end, size);
  // Rejects partial parses such as "12a" or "1 2".
  if (error != std::errc() || stop != end) return std::nullopt;
  if (size < kMinBrushSize || size > kMaxBrushSize) return std::nullopt;
  return size;
}

}  // namespace vellumine
