// Writes N sketch frames of the 24-megapixel photo-like picture as binary PPM files, the sketch
// growing as in --animate (frame i drawn at precision 170 * i / N), for bench/gif_speed.sh.
// Usage: make_gif_frames FOLDER [N]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/photo_like.h"
#include "engine/convert.h"

int main(int argc, char** argv) {
  using namespace vellumine;
  if (argc < 2) return 2;
  const int count = argc > 2 ? std::stoi(argv[2]) : 10;
  const Raster24 photo = MakePhotoLike(6000, 4000);
  std::vector<char> row;
  for (int i = 1; i <= count; ++i) {
    const SketchSettings settings = SettingsFromControls(
        kDefaultPrecision * i / count, 1, DrawingTool::Pencil, SketchMode::Automatic);
    const Raster24 sketch = Convert(photo, settings, {});
    char name[32];
    std::snprintf(name, sizeof name, "/frame%02d.ppm", i);
    std::ofstream out(argv[1] + std::string(name), std::ios::binary);
    out << "P6\n" << sketch.Width() << " " << sketch.Height() << "\n255\n";
    row.resize(sketch.Stride());
    for (int y = 0; y < sketch.Height(); ++y) {
      const std::uint8_t* p = sketch.Row(y);
      for (std::size_t x = 0; x < row.size(); x += 3)  // BGR to RGB
        row[x] = char(p[x + 2]), row[x + 1] = char(p[x + 1]), row[x + 2] = char(p[x]);
      out.write(row.data(), std::streamsize(row.size()));
    }
    if (!out) return 1;
  }
  return 0;
}
