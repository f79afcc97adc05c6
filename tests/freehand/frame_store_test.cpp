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
PixelRect United(const PixelRect& a, const PixelRect& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// One filled square (of a random colour, white included) of random size up to `maxSize` anywhere
// in the sketch; returns the box it covers.
PixelRect Square(Raster24& sketch, std::mt19937& random, int maxSize = 12) {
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
PixelRect Stroke(Raster24& sketch, std::mt19937& random, int maxSize = 12) {
  PixelRect changed;
  const int squares = int(random() % 4);
  for (int i = 0; i < squares; ++i) changed = United(changed, Square(sketch, random, maxSize));
  return changed;
}

void ExpectSameFrames(const FrameStore& store, const std::vector<Raster24>& copies) {
  ASSERT_EQ(store.Count(), int(copies.size()));
  // Also rebuilt, last to first, into one picture that holds the frame before (or another size).
  Raster24 reused;
  for (int i = store.Count() - 1; i >= 0; --i) {
    EXPECT_TRUE(store.Frame(i) == copies[std::size_t(i)]) << "frame " << i;
    store.Frame(i, reused);
    EXPECT_TRUE(reused == copies[std::size_t(i)]) << "frame " << i << " into a used picture";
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
    std::optional<PixelRect> changed;
    for (int step = 0; step < 40; ++step) {
      const unsigned action = random() % 10;
      if (action < 6 || copies.empty()) {
        const PixelRect stroke = Stroke(sketch, random);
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
        changed = PixelRect{};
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
    std::optional<PixelRect> changed;  // since the last frame, while it is still the last one
    for (int step = 0; step < 60; ++step) {
      const unsigned action = random() % 20;
      if (action < 14 || copies.empty()) {
        const PixelRect stroke = Stroke(sketch, random, 150);
        if (changed) changed = United(*changed, stroke);
        if (random() % 25 == 0) sketch.Resize(300 + int(random() % 100), 300);
        if (changed && random() % 4 != 0)
          store.Append(sketch, *changed);
        else
          store.Append(sketch);
        copies.push_back(sketch);
        changed = PixelRect{};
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

// A first frame, or one of a new size, is copied only where it is not white, and built on white:
// whatever lies at the edges, it must come back whole.
TEST(FrameStore, FramesThatAreWhiteInPlacesRebuildExactly) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<std::pair<int, int>> marks;  // pixels made black
  };
  const std::vector<Case> cases = {
      {"white", 130, 70, {}},
      {"one pixel", 1, 1, {{0, 0}}},
      {"top left corner", 130, 70, {{0, 0}}},
      {"bottom right corner", 130, 70, {{129, 69}}},
      {"first and last column", 130, 70, {{0, 35}, {129, 3}}},
      {"a pixel either side of a tile edge", 130, 70, {{63, 64}, {64, 63}}},
      {"one row", 300, 1, {{150, 0}, {299, 0}}},
      {"one column", 1, 300, {{0, 0}, {0, 200}}},
  };
  for (const Case& c : cases) {
    Raster24 frame(c.width, c.height);
    for (const auto& [x, y] : c.marks) testing::SetPixel(frame, x, y, testing::Grey(0));
    FrameStore store;
    store.Append(Raster24(5, 5));  // another size before it
    store.Append(frame);
    EXPECT_TRUE(store.Frame(1) == frame) << c.name;
    EXPECT_TRUE(store.Frame(0) == Raster24(5, 5)) << c.name;
  }
}

// Many small changes to one tile, each told its box, pile patches over patches until the tile is
// stored whole again; every frame on the way must come back as it was.
TEST(FrameStore, ManySmallChangesToOneTileKeepEveryFrame) {
  Raster24 sketch = testing::RandomPicture(100, 90, 3);
  FrameStore store;
  std::vector<Raster24> copies;
  store.Append(sketch);
  copies.push_back(sketch);
  std::mt19937 random(11);
  for (int i = 0; i < 40; ++i) {
    const int x = int(random() % 60), y = int(random() % 60), size = 1 + int(random() % 9);
    for (int dy = 0; dy < size; ++dy)
      for (int dx = 0; dx < size; ++dx)
        testing::SetPixel(sketch, x + dx, y + dy, testing::Grey(std::uint8_t(random())));
    store.Append(sketch, {x, y, x + size, y + size});
    copies.push_back(sketch);
  }
  ExpectSameFrames(store, copies);
}

// The copies go into blocks made ready by Prepare or kept from earlier captures, which hold what
// was copied before: every frame must come back exactly as captured, whether the block asked for
// fits the captures or not, or is still being made when they come.
TEST(FrameStoreWorker, CapturesIntoPreparedBlocksKeepEveryFrame) {
  struct Case {
    const char* name;
    int width, height;  // asked of Prepare
  };
  const std::vector<Case> cases = {
      {"the sketch's size", 700, 500}, {"larger", 1400, 1000}, {"smaller", 20, 10}, {"empty", 0, 0},
      {"negative", -700, 500},
  };
  std::mt19937 random(13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameStore store(std::size_t(1) << 20);
    store.Prepare(c.width, c.height);
    Raster24 sketch = testing::RandomPicture(700, 500, random());
    std::vector<Raster24> copies;
    for (int i = 0; i < 12; ++i) {
      if (i == 6) store.Prepare(c.width, c.height);  // again, with blocks kept
      const auto stroke = Stroke(sketch, random, 400);
      if (i % 5 == 0)
        store.Append(sketch);
      else
        store.Append(sketch, stroke);
      copies.push_back(sketch);
    }
    ExpectSameFrames(store, copies);
    // Asked for and dropped at once: a clear and the end of the store while it is being made.
    store.Prepare(c.width, c.height);
    store.Clear();
    store.Prepare(c.width, c.height);
  }
}

// A capture larger than the blocks kept for the next copies leaves them the start of its block
// (cut down, pages in place); the strokes copied into it must come back exactly.
TEST(FrameStoreWorker, ALargeCaptureLeavesPartOfItsBlockForTheNextOnes) {
  constexpr int kSide = 3400;
  static_assert(std::size_t(kSide) * kSide * 3 > FrameStore::kSpareLimit);
  Raster24 sketch(kSide, kSide);
  testing::SetPixel(sketch, 0, 0, testing::Grey(0));  // copied whole: corner to corner
  testing::SetPixel(sketch, kSide - 1, kSide - 1, testing::Grey(0));
  FrameStore store;
  store.Prepare(kSide, kSide);
  std::vector<Raster24> copies;
  store.Append(sketch);
  copies.push_back(sketch);
  std::mt19937 random(17);
  for (int i = 0; i < 4; ++i) {
    store.WaitUntilPacked();  // so that the next copy goes into the kept block
    store.Append(sketch, Square(sketch, random, 2500));
    copies.push_back(sketch);
  }
  ExpectSameFrames(store, copies);
}

// A snapshot keeps the frames as they were: read on another thread (frames large enough to be
// rebuilt in two bands) while the store takes captures, deletions and a clear, it gives back
// exactly the frames of the moment it was taken.
TEST(FrameStoreWorker, ASnapshotReadOnAnotherThreadKeepsItsFramesWhileTheStoreChanges) {
  std::mt19937 random(5);
  Raster24 sketch = testing::RandomPicture(1100, 1000, 8);
  FrameStore store;
  std::vector<Raster24> copies;
  for (int i = 0; i < 4; ++i) {
    const PixelRect stroke = Stroke(sketch, random, 300);
    store.Append(sketch, stroke);
    copies.push_back(sketch);
  }
  const FrameSnapshot snapshot = store.Snapshot();
  ASSERT_EQ(snapshot.Count(), 4);
  int wrong = 0, visited = 0;
  std::thread reader([&] {
    for (int i = 0; i < snapshot.Count(); ++i)
      wrong += snapshot.Frame(i) == copies[std::size_t(i)] ? 0 : 1;
    snapshot.ForEachFrame([&](int i, const Raster24& frame) {
      ++visited;
      wrong += frame == copies[std::size_t(i)] && snapshot.Width(i) == frame.Width() ? 0 : 1;
    });
  });
  // Meanwhile: more strokes, deletions at both ends, and a clear with copies still waiting.
  Raster24 later = sketch;
  for (int i = 0; i < 6; ++i) {
    const PixelRect stroke = Stroke(later, random, 300);
    store.Append(later, stroke);
  }
  store.Remove(0);
  store.Remove(store.Count() - 1);
  EXPECT_TRUE(store.Frame(0) == copies[1]);
  store.Append(testing::RandomPicture(300, 200, 9));
  store.Clear();
  reader.join();
  EXPECT_EQ(visited, 4);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(store.Empty());
  EXPECT_EQ(store.Snapshot().Count(), 0);
  EXPECT_THROW(snapshot.Frame(4), std::out_of_range);
}

}  // namespace
}  // namespace vellumine
