// Test helper: writes binary PPM frames as an animated GIF with WriteAnimatedGif.
// Usage: write_gif_frames [--threads N] OUTPUT.gif WIDTH HEIGHT FRAME.ppm...
// (N: the writer's threads, 1 for the single-threaded writer; by default one per core)
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/gif.h"

namespace {

// Reads a binary PPM file into `raster`, reusing its memory when it has the file's size.
void ReadPpm(const std::string& path, vellumine::Raster24& raster) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255) throw std::runtime_error("not a binary PPM: " + path);
  if (raster.Width() != width || raster.Height() != height)
    raster = vellumine::Raster24::WithUndefinedPixels(width, height);
  if (raster.Empty()) return;
  // The rows lie one after another in both: read at once, then RGB turned to BGR.
  std::uint8_t* bytes = raster.Row(0);
  in.read(reinterpret_cast<char*>(bytes), std::streamsize(raster.ByteCount()));
  if (!in) throw std::runtime_error("truncated PPM: " + path);
  for (std::size_t i = 0; i < raster.ByteCount(); i += 3) std::swap(bytes[i], bytes[i + 2]);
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
          vellumine::Raster24 frame;
          for (std::size_t i = 0; i < paths.size(); ++i) {
            ReadPpm(paths[i], frame);
            visit(int(i), frame);
          }
        },
        [&](int index, vellumine::Raster24& frame) { ReadPpm(paths[std::size_t(index)], frame); });
    vellumine::WriteAnimatedGif(argv[1], frames, std::stoi(argv[2]), std::stoi(argv[3]), {},
                                threads);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
