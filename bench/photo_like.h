#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/raster24.h"

namespace vellumine {

// A seeded picture with the traits of a photograph: smooth gradients, sensor-like noise, hard
// edges (discs and bars) and clipped highlights.
inline Raster24 MakePhotoLike(int width, int height) {
  Raster24 picture = Raster24::WithUndefinedPixels(width, height);
  std::uint32_t state = 0x2545F491u;
  auto next = [&state] {  // xorshift32: fast and reproducible
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.Row(y);
    for (int x = 0; x < width; ++x) {
      const int gx = 160 * x / width, gy = 80 * y / height;
      int base[3] = {30 + gx, 50 + gy + gx / 2, 90 + gy};
      const int cx = x % 1500 - 750, cy = y % 1300 - 650;
      if (cx * cx + cy * cy < 400 * 400) base[0] = 200, base[1] = 120 - gy, base[2] = 40;
      if ((x / 97) % 11 == 3) base[0] = base[1] = base[2] = 20 + gy;
      if (y > 3 * height / 4 && x > 3 * width / 4) base[0] = base[1] = base[2] = 255;
      const std::uint32_t noise = next();
      for (int k = 0; k < 3; ++k) {
        const int v = base[k] + int((noise >> (8 * k)) & 15) - 8;
        row[3 * x + k] = std::uint8_t(std::clamp(v, 0, 255));
      }
    }
  }
  return picture;
}

}  // namespace vellumine
