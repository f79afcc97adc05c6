#pragma once

// Contrast of painted colours as WCAG measures it (relative luminance), for the tests that check
// that every style paints readable text and visible marks.
#include <QHash>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace vellumine::contrast {

// Text must reach 4.5:1 against its background, marks (rings, focus frames) 3:1.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kMarkContrast = 3.0;

inline double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(QRgb colour) {
  return 0.2126 * Linear(qRed(colour)) + 0.7152 * Linear(qGreen(colour)) +
         0.0722 * Linear(qBlue(colour));
}

inline double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that covers most of `rect`: the background of what is painted there.
inline QRgb Dominant(const QImage& image, const QRect& rect) {
  QHash<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
  QRgb best = 0;
  int bestCount = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > bestCount) best = it.key(), bestCount = it.value();
  return best;
}

// The contrast of the pixel of `rect` that stands out most from `background`: for a rectangle
// holding text, the text's own colour against its background.
inline double StrongestContrast(const QImage& image, const QRect& rect, QRgb background) {
  double best = 1.0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      best = std::max(best, Contrast(image.pixel(x, y), background));
  return best;
}

// The contrast of the text painted inside `rect` (in device pixels) against its background.
inline double TextContrast(const QImage& image, QRect rect) {
  rect = rect.adjusted(2, 2, -2, -2).intersected(image.rect());
  return StrongestContrast(image, rect, Dominant(image, rect));
}

}  // namespace vellumine::contrast
