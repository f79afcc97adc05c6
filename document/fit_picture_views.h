#pragma once

#include <optional>

#include "engine/pixel_rect.h"

namespace vellumine {

// The box (in pixels of the area) of a w x h picture fitted into an area of areaWidth x areaHeight,
// centred, with the picture's proportions: r = h / w and q = areaHeight / areaWidth, each rounded
// to single precision; if r > q the box is areaHeight high and areaHeight / r wide, otherwise
// areaWidth wide and areaWidth * r high, both truncated. nullopt when w <= 0, h < 0 or the area is
// empty.
std::optional<PixelRect> FitPictureBox(int w, int h, int areaWidth, int areaHeight);

// The boxes of the source and sketch views for a w x h photograph in a picture area of
// areaWidth x areaHeight: the source fitted into the left half (areaWidth / 2 wide), the sketch
// at the same place in the right half. nullopt while the photograph is empty or the area is
// narrower than 2 pixels or has no height.
struct PictureViewBoxes {
  PixelRect source;
  PixelRect sketch;
};
std::optional<PictureViewBoxes> FitPictureViews(int w, int h, int areaWidth, int areaHeight);

}  // namespace vellumine
