#include "engine/raster24.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace vellumine {
namespace {

bool AllWhite(const Raster24& r) {
  for (std::size_t i = 0; i < r.ByteCount(); ++i)
    if (r.Data()[i] != 255) return false;
  return true;
}

TEST(Raster24, NewRasterIsWhiteAndResizeKeepsOldPixelsAtTopLeft) {
  Raster24 r;
  EXPECT_TRUE(r.Empty());
  r.Resize(3, 2);
  EXPECT_EQ(r.Width(), 3);
  EXPECT_EQ(r.Height(), 2);
  EXPECT_TRUE(AllWhite(r));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) r.Row(y)[3 * x] = std::uint8_t(10 * y + x);

  r.Resize(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::uint8_t* p = r.Row(y) + 3 * x;
      const bool old = y < 2 && x < 3;
      EXPECT_EQ(p[0], old ? 10 * y + x : 255) << x << "," << y;
      EXPECT_EQ(p[1], 255);
    }

  r.Resize(2, 1);
  EXPECT_EQ(r.Row(0)[3], 1);
  EXPECT_EQ(r.ByteCount(), 6u);
}

TEST(Raster24, RowOutsideTheRasterIsAnError) {
  Raster24 r(4, 3);
  EXPECT_THROW(r.Row(-1), RasterRowError);
  EXPECT_THROW(r.Row(3), RasterRowError);
  EXPECT_NO_THROW(r.Row(2));
  const Raster24& c = r;
  EXPECT_THROW(c.Row(3), RasterRowError);
  EXPECT_THROW(Raster24().Row(0), RasterRowError);
}

TEST(Raster24, CopiesAreIndependent) {
  Raster24 a(2, 2);
  Raster24 b = a;
  b.Row(1)[0] = 7;
  EXPECT_EQ(a.Row(1)[0], 255);
  a = b;
  b.Row(1)[0] = 9;
  EXPECT_EQ(a.Row(1)[0], 7);
  EXPECT_FALSE(a == b);
}

TEST(Raster24, LargeRastersUseTheMappedPathAndStayCorrect) {
  // Larger than the huge-page threshold: allocation, copy, resize and release all work.
  Raster24 big(1500, 1200);
  EXPECT_TRUE(AllWhite(big));
  big.Row(1199)[3 * 1499 + 2] = 1;
  Raster24 copy = big;
  EXPECT_EQ(copy.Row(1199)[3 * 1499 + 2], 1);
  copy.Resize(10, 10);
  EXPECT_TRUE(AllWhite(copy));
}

// Pixel blocks of every size hold all their bytes; large ones start on a 2 MiB page (else part of
// them is left to small pages, whose first touch is slow) and, cut down, keep their first bytes
// and give the rest back to the system.
TEST(PixelBlocks, LargeBlocksAreAlignedHoldTheirBytesAndShrinkInPlace) {
  constexpr std::size_t kMiB = std::size_t(1) << 20, kHugePage = 2 * kMiB;
  const long page = sysconf(_SC_PAGESIZE);
  // True when every small page of [from, from + bytes) is mapped.
  const auto mapped = [page](const std::uint8_t* from, std::size_t bytes) {
    std::vector<unsigned char> resident((bytes + std::size_t(page) - 1) / std::size_t(page));
    return mincore(const_cast<std::uint8_t*>(from), bytes, resident.data()) == 0;
  };
  struct Case {
    std::size_t bytes, kept;
    bool large;  // mapped on its own
  };
  const std::vector<Case> cases = {
      {1, 0, false},
      {4 * kMiB - 1, kMiB, false},
      {4 * kMiB, kMiB, true},
      {4 * kMiB + 1, 4 * kMiB, true},
      {72 * kMiB + 12345, 32 * kMiB, true},
      {72 * kMiB + 12345, 33 * kMiB + 1, true},
      {72 * kMiB + 12345, 72 * kMiB + 12345, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::uint8_t* block = AllocatePixels(c.bytes);
    ASSERT_NE(block, nullptr);
    if (c.large) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 0u);
    }
    for (std::size_t i = 0; i < c.bytes; ++i) block[i] = std::uint8_t(i * 7);
    const std::size_t now = ShrinkPixels(block, c.bytes, c.kept);
    EXPECT_GE(now, c.kept);
    EXPECT_LE(now, c.bytes);
    if (!c.large) {
      EXPECT_EQ(now, c.bytes);
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < now; ++i) wrong += block[i] == std::uint8_t(i * 7) ? 0 : 1;
    EXPECT_EQ(wrong, 0u);
    if (c.large) {
      EXPECT_TRUE(mapped(block, now));
      // Past the last huge page kept, nothing of the block is left.
      const std::size_t end = (now + kHugePage - 1) / kHugePage * kHugePage;
      if (end < c.bytes) {
        EXPECT_FALSE(mapped(block + end, c.bytes - end));
      }
    }
    ReleasePixels(block, now);
  }
  EXPECT_EQ(AllocatePixels(0), nullptr);
  ReleasePixels(nullptr, 0);
}

TEST(Raster24, NegativeSizeIsRefused) {
  EXPECT_THROW(Raster24(-1, 3), std::invalid_argument);
  Raster24 r;
  EXPECT_THROW(r.Resize(3, -2), std::invalid_argument);
}

}  // namespace
}  // namespace vellumine
