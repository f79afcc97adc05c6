#include "document/fit_picture_views.h"

namespace vellumine {

std::optional<PixelRect> FitPictureBox(int w, int h, int areaWidth, int areaHeight) {
  if (w <= 0 || h < 0 || areaWidth <= 0 || areaHeight <= 0) return std::nullopt;
  // The ratios are single-precision numbers; the products and quotients with them are taken in
  // extended precision before truncation, so that 332 * r for r = 522 / 664 gives 260, not 261.
  const float r = static_cast<float>(static_cast<double>(h) / w);
  const float q = static_cast<float>(static_cast<double>(areaHeight) / areaWidth);
  int width = areaWidth, height = areaHeight;
  if (r > q)
    width = static_cast<int>(static_cast<long double>(areaHeight) / r);
  else
    height = static_cast<int>(static_cast<long double>(areaWidth) * r);
  return PixelRect::AtSize((areaWidth - width) / 2, (areaHeight - height) / 2, width, height);
}

std::optional<PictureViewBoxes> FitPictureViews(int w, int h, int areaWidth, int areaHeight) {
  const int half = areaWidth / 2;
  const std::optional<PixelRect> source = FitPictureBox(w, h, half, areaHeight);
  if (!source) return std::nullopt;
  return PictureViewBoxes{*source, PixelRect::AtSize(source->left + half, source->top,
                                                     source->Width(), source->Height())};
}

}  // namespace vellumine
