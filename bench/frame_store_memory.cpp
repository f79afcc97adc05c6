// Memory and time of recording: 100 strokes on a 24-megapixel sketch, each the region pass of
// one radius-62 brush square (2,232 picture pixels across at the factor f = 18 of the default
// window), the tools taken in turn, each followed by a capture into a FrameStore.
// Prints the store's bytes, the growth of the resident set, the capture times as the caller
// sees them, and the time to rebuild single frames (as a preview does). With the argument "hint"
// each capture is told the square its stroke changed, as the frames window does. A number after it
// spaces the strokes that many milliseconds apart (the region pass included), as a hand drawing
// them would; without it they follow back to back. "nogif" skips writing the frames as a GIF at the
// end; "apart" writes it with each frame rebuilt on its own on the writer's workers, rather than
// all rebuilt in order by the calling thread. "threads=N" gives the writer N threads (default:
// one per core). usage: frame_store_memory [hint] [SPACING_MS] [nogif] [apart] [threads=N]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/photo_like.h"
#include "engine/sketch_region.h"
#include "formats/gif.h"
#include "freehand/frame_store.h"

namespace {

long MaxResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vellumine;
  bool hint = false, gif = true, apart = false;
  int spacingMs = 0, threads = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "hint")
      hint = true;
    else if (argument == "nogif")
      gif = false;
    else if (argument == "apart")
      apart = true;
    else if (argument.rfind("threads=", 0) == 0)
      threads = std::atoi(argument.c_str() + 8);
    else
      spacingMs = std::atoi(argv[i]);
  }
  constexpr int kWidth = 6000, kHeight = 4000, kStrokes = 100, kHalf = 62 * 18;
  const Raster24 source = MakePhotoLike(kWidth, kHeight);
  Raster24 sketch(kWidth + 1, kHeight + 1);
  const long before = MaxResidentKiB();
  FrameStore store;
  // Recording starts: the frames window has the store make memory ready for the first capture,
  // and the hand draws the first stroke in the time it takes for the next ones (SPACING_MS).
  store.Prepare(sketch.Width(), sketch.Height());
  std::this_thread::sleep_for(std::chrono::milliseconds(spacingMs));
  std::mt19937 random(42);
  std::vector<double> captureMs;
  for (int i = 0; i < kStrokes; ++i) {
    const auto strokeStart = std::chrono::steady_clock::now();
    const auto tool = DrawingTool(i % 5);
    const int x = kHalf + int(random() % unsigned(kWidth - 2 * kHalf));
    const int y = kHalf + int(random() % unsigned(kHeight - 2 * kHalf));
    SketchRegion(SettingsFromControls(kDefaultPrecision, 1, tool, SketchMode::Freehand),
                 {x - kHalf, y - kHalf, x + kHalf, y + kHalf}, source, sketch);
    const auto start = std::chrono::steady_clock::now();
    if (hint)
      store.Append(sketch, PixelRect{x - kHalf, y - kHalf, x + kHalf + 1, y + kHalf + 1});
    else
      store.Append(sketch);
    captureMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    std::this_thread::sleep_until(strokeStart + std::chrono::milliseconds(spacingMs));
  }
  const long after = MaxResidentKiB();
  const double firstCaptureMs = captureMs.front();
  std::sort(captureMs.begin(), captureMs.end());
  // Frames rebuilt one at a time into one picture, as for a preview: every tenth, the last and
  // the middle.
  std::vector<double> rebuildMs;
  Raster24 frame;
  double middleMs = 0;
  bool rebuilt = true;
  for (const int index : {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, kStrokes - 1}) {
    const auto rebuildStart = std::chrono::steady_clock::now();
    store.Frame(index, frame);
    rebuilt = !frame.Empty() && rebuilt;
    rebuildMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - rebuildStart)
            .count());
    if (index == kStrokes / 2) middleMs = rebuildMs.back();
  }
  std::sort(rebuildMs.begin(), rebuildMs.end());
  std::printf("frames %d of %dx%d\n", store.Count(), sketch.Width(), sketch.Height());
  std::printf("store bytes %.1f MiB (one frame: %.1f MiB)\n",
              double(store.MemoryBytes()) / (1 << 20), double(sketch.ByteCount()) / (1 << 20));
  std::printf("max resident growth %.1f MiB\n", double(after - before) / 1024);
  std::printf("capture median %.1f ms, max %.1f ms, first %.1f ms\n",
              captureMs[captureMs.size() / 2], captureMs.back(), firstCaptureMs);
  std::printf("rebuilding frame %d: %.1f ms; %zu frames: median %.1f ms, max %.1f ms\n",
              kStrokes / 2, middleMs, rebuildMs.size(), rebuildMs[rebuildMs.size() / 2],
              rebuildMs.back());
  if (!gif) return rebuilt ? 0 : 1;
  // The GIF the frames window writes from these frames at full size.
  const auto gifStart = std::chrono::steady_clock::now();
  const FrameSnapshot snapshot = store.Snapshot();
  GifFrames frames(snapshot.Count(),
                   [&snapshot](const GifFrameVisitor& visit) { snapshot.ForEachFrame(visit); });
  if (apart)
    frames.frame = [&snapshot](int index, Raster24& picture) { picture = snapshot.Frame(index); };
  WriteAnimatedGif("/tmp/frame_store_memory.gif", frames, sketch.Width(), sketch.Height(), {},
                   threads);
  std::printf("GIF of the %d frames at %dx%d: %.1f s\n", store.Count(), sketch.Width(),
              sketch.Height(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - gifStart).count());
  std::remove("/tmp/frame_store_memory.gif");
  return rebuilt ? 0 : 1;
}
