#include "freehand/frame_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

// The smallest box holding both.
FrameBox United(const FrameBox& a, const FrameBox& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// One filled square (of a random colour, white included) of random size up to `maxSize` anywhere
// in the sketch; returns the box it covers.
FrameBox Square(Raster24& sketch, std::mt19937& random, int maxSize = 12) {
  const int size = 1 + int(random() % unsigned(maxSize));
  const int x0 = int(random() % unsigned(sketch.Width()));
  const int y0 = int(random() % unsigned(sketch.Height()));
  const testing::Bgr colour{std::uint8_t(random()), std::uint8_t(random()),
                            random() % 4 == 0 ? std::uint8_t(255) : std::uint8_t(random())};
  for (int y = y0; y < std::min(sketch.Height(), y0 + size); ++y)
    for (int x = x0; x < std::min(sketch.Width(), x0 + size); ++x)
      testing::SetPixel(sketch, x, y, random() % 5 == 0 ? testing::Grey(255) : colour);
  return {x0, y0, x0 + size, y0 + size};
}

// What a random stroke changes: none to three squares, far apart or overlapping; returns the
// box they cover.
FrameBox Stroke(Raster24& sketch, std::mt19937& random, int maxSize = 12) {
  FrameBox changed;
  const int squares = int(random() % 4);
  for (int i = 0; i < squares; ++i) changed = United(changed, Square(sketch, random, maxSize));
  return changed;
}

void ExpectSameFrames(const FrameStore& store, const std::vector<Raster24>& copies) {
  ASSERT_EQ(store.Count(), int(copies.size()));
  for (int i = 0; i < store.Count(); ++i) {
    EXPECT_TRUE(store.Frame(i) == copies[std::size_t(i)]) << "frame " << i;
    EXPECT_EQ(store.Width(i), copies[std::size_t(i)].Width());
  }
  int visited = 0;
  store.ForEachFrame([&](int i, const Raster24& frame) {
    EXPECT_EQ(i, visited++);
    EXPECT_TRUE(frame == copies[std::size_t(i)]) << "frame " << i << " in sequence";
  });
  EXPECT_EQ(visited, store.Count());
  if (!copies.empty()) {
    EXPECT_TRUE(store.Last() == copies.back());
  }
}

TEST(FrameStore, RebuildsEveryFrameAfterRandomStrokesAndDeletions) {
  std::mt19937 random(99);
  for (int round = 0; round < 20; ++round) {
    FrameStore store;
    std::vector<Raster24> copies;
    Raster24 sketch = testing::RandomPicture(23 + round, 17, random());
    // What changed since the last frame appended, while that frame is still the last one.
    std::optional<FrameBox> changed;
    for (int step = 0; step < 40; ++step) {
      const unsigned action = random() % 10;
      if (action < 6 || copies.empty()) {
        const FrameBox stroke = Stroke(sketch, random);
        if (changed) changed = United(*changed, stroke);
        // Now and then the sketch changes size, as after opening another photograph.
        if (random() % 15 == 0) sketch.Resize(10 + int(random() % 30), 5 + int(random() % 30));
        // Half the captures are told what changed, at times with a margin past the edges.
        if (changed && random() % 2 == 0) {
          const int margin = int(random() % 3) * 20;
          store.Append(sketch, {changed->left - margin, changed->top - margin,
                                changed->right + margin, changed->bottom + margin});
        } else {
          store.Append(sketch);
        }
        copies.push_back(sketch);
        changed = FrameBox{};
      } else {
        // Deletions at the front, the back and in between, keyframes included.
        const int index = action == 6   ? 0
                          : action == 7 ? int(copies.size()) - 1
                                        : int(random() % copies.size());
        store.Remove(index);
        copies.erase(copies.begin() + index);
        if (index == int(copies.size())) changed.reset();
      }
      ExpectSameFrames(store, copies);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(FrameStore, KeepsUnchangedAndEmptyFramesAndClears) {
  FrameStore store;
  const Raster24 white(8, 6);
  store.Append(white);
  store.Append(white);       // a release that drew nothing
  store.Append(Raster24());  // the sketch view held no picture
  store.Append(white);
  ExpectSameFrames(store, {white, white, Raster24(), white});
  store.Remove(2);
  ExpectSameFrames(store, {white, white, white});
  store.Clear();
  EXPECT_TRUE(store.Empty());
  EXPECT_TRUE(store.Last().Empty());
  EXPECT_THROW(store.Frame(0), std::out_of_range);
  EXPECT_THROW(store.Remove(0), std::out_of_range);
}

// Memory follows the change, not the picture: a small stroke on a large sketch costs a small
// fraction of a frame.
TEST(FrameStore, ASmallStrokeOnALargeSketchCostsLittle) {
  Raster24 sketch = testing::RandomPicture(1000, 800, 5);  // incompressible, 2.4 MB
  const Raster24 original = sketch;
  FrameStore store;
  store.Append(sketch);
  store.WaitUntilPacked();
  const std::size_t first = store.MemoryBytes();
  std::mt19937 random(1);
  for (int i = 0; i < 10; ++i) {
    for (int y = 100; y < 140; ++y)
      for (int x = 200 + 10 * i; x < 240 + 10 * i; ++x)
        testing::SetPixel(sketch, x, y, testing::Grey(std::uint8_t(random())));
    store.Append(sketch);
  }
  store.WaitUntilPacked();
  EXPECT_LT(store.MemoryBytes() - first, 10 * 40 * 40 * 3 * 2);
  EXPECT_TRUE(store.Frame(0) == original);
  EXPECT_TRUE(store.Frame(10) == sketch);
}

// Captures come faster than the worker packs them: large strokes on an incompressible sketch, and
// a limit of a few strokes' bytes waiting, so that captures also wait for room. Deletions, clears
// and reads (here, and on another thread as the GIF writer does) come in between, each while
// copies are waiting. Every frame must come back exactly as captured.
TEST(FrameStoreWorker, CapturesDeletionsAndClearsWhilePackingKeepEveryFrame) {
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    FrameStore store(std::size_t(16) << (10 + round));  // 16 KiB to 512 KiB waiting
    std::vector<Raster24> copies;
    Raster24 sketch = testing::RandomPicture(400, 300, random());
    std::optional<FrameBox> changed;  // since the last frame, while it is still the last one
    for (int step = 0; step < 60; ++step) {
      const unsigned action = random() % 20;
      if (action < 14 || copies.empty()) {
        const FrameBox stroke = Stroke(sketch, random, 150);
        if (changed) changed = United(*changed, stroke);
        if (random() % 25 == 0) sketch.Resize(300 + int(random() % 100), 300);
        if (changed && random() % 4 != 0)
          store.Append(sketch, *changed);
        else
          store.Append(sketch);
        copies.push_back(sketch);
        changed = FrameBox{};
      } else if (action < 17) {
        const int index = int(random() % copies.size());
        store.Remove(index);
        copies.erase(copies.begin() + index);
        if (index == int(copies.size())) changed.reset();
      } else if (action == 17) {
        store.Clear();
        copies.clear();
        changed.reset();
        EXPECT_TRUE(store.Last().Empty());
      } else if (action == 18) {
        const int index = int(random() % copies.size());
        EXPECT_TRUE(store.Frame(index) == copies[std::size_t(index)]) << "frame " << index;
      } else {
        int wrong = 0, visited = 0;
        std::thread reader([&] {
          store.ForEachFrame([&](int i, const Raster24& frame) {
            ++visited;
            wrong += frame == copies[std::size_t(i)] ? 0 : 1;
          });
        });
        reader.join();
        EXPECT_EQ(visited, int(copies.size()));
        EXPECT_EQ(wrong, 0);
      }
      ASSERT_EQ(store.Count(), int(copies.size()));
    }
    ExpectSameFrames(store, copies);
    if (::testing::Test::HasFailure()) return;
    // The store goes away with copies still waiting for the worker.
    for (int i = 0; i < 5; ++i) store.Append(testing::RandomPicture(200, 100, random()));
  }
}

}  // namespace
}  // namespace vellumine
