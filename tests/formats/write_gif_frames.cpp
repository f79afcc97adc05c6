// Test helper: writes binary PPM frames as an animated GIF with WriteAnimatedGif.
// Usage: write_gif_frames [--threads N] OUTPUT.gif WIDTH HEIGHT FRAME.ppm...
// (N: the writer's threads, 1 for the single-threaded writer; by default one per core)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "formats/gif.h"

namespace {

vellumine::Raster24 ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255) throw std::runtime_error("not a binary PPM: " + path);
  auto raster = vellumine::Raster24::WithUndefinedPixels(width, height);
  std::vector<char> row(std::size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    in.read(row.data(), std::streamsize(row.size()));
    std::uint8_t* out = raster.Row(y);
    for (int x = 0; x < width; ++x)  // RGB to BGR
      for (int k = 0; k < 3; ++k) out[3 * x + k] = std::uint8_t(row[std::size_t(3 * x + 2 - k)]);
  }
  if (!in) throw std::runtime_error("truncated PPM: " + path);
  return raster;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 0;
  if (argc > 2 && std::string(argv[1]) == "--threads") {
    threads = std::stoi(argv[2]);
    argc -= 2;
    argv += 2;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: write_gif_frames [--threads N] OUTPUT.gif WIDTH HEIGHT FRAME.ppm...\n");
    return 2;
  }
  try {
    std::vector<std::string> paths(argv + 4, argv + argc);
    // Each frame is read where it is encoded: by the caller in order, or on the writer's workers.
    const vellumine::GifFrames frames(
        int(paths.size()),
        [&](const vellumine::GifFrameVisitor& visit) {
          for (std::size_t i = 0; i < paths.size(); ++i) visit(int(i), ReadPpm(paths[i]));
        },
        [&](int index) { return ReadPpm(paths[std::size_t(index)]); });
    vellumine::WriteAnimatedGif(argv[1], frames, std::stoi(argv[2]), std::stoi(argv[3]), {},
                                threads);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
