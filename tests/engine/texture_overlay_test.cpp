/*
 * Checks that laying a texture over a raster gives every target pixel the texture pixel a simple
 * index rule predicts, for both tiling and stretching, and that an empty texture leaves the target
 * as it was.
 */
#include "engine/texture_overlay.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_test_util.h"

namespace vellumine {
namespace {

using testing::PixelAt;

struct OverlayCase {
  const char* name;
  TextureLayout layout;
  int textureWidth, textureHeight, targetWidth, targetHeight;
  friend void PrintTo(const OverlayCase& c, std::ostream* out) { *out << c.name; }
};

class Overlay : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(Overlay, EveryTargetPixelTakesItsTexturePixel) {
  const OverlayCase& k = GetParam();
  const Raster24 texture = testing::RandomPicture(k.textureWidth, k.textureHeight, 21);
  Raster24 target(k.targetWidth, k.targetHeight);
  LayTexture(texture, k.layout, target);
  for (int y = 0; y < k.targetHeight; ++y)
    for (int x = 0; x < k.targetWidth; ++x) {
      // Tile wraps with modulo; Stretch scales with integer division. For a texture 100 wide on a
      // target 251 wide, x = 250 gives 250 * 100 / 251 = 99, the texture's last column.
      const int tx =
          k.layout == TextureLayout::Tile ? x % k.textureWidth : x * k.textureWidth / k.targetWidth;
      const int ty = k.layout == TextureLayout::Tile ? y % k.textureHeight
                                                     : y * k.textureHeight / k.targetHeight;
      ASSERT_EQ(PixelAt(target, x, y), PixelAt(texture, tx, ty)) << x << "," << y;
    }
}

// The cases cover a tiling that is not a whole multiple (251 = 2 * 100 + 51), an exact multiple, a
// texture larger than the target, upscaling, downscaling and a one-pixel texture.
INSTANTIATE_TEST_SUITE_P(
    Cases, Overlay,
    ::testing::Values(OverlayCase{"TileThreeByTwo", TextureLayout::Tile, 100, 100, 251, 151},
                      OverlayCase{"TileExactMultiple", TextureLayout::Tile, 10, 5, 30, 20},
                      OverlayCase{"TileLargerThanTarget", TextureLayout::Tile, 300, 200, 251, 151},
                      OverlayCase{"StretchUp", TextureLayout::Stretch, 100, 100, 251, 151},
                      OverlayCase{"StretchDown", TextureLayout::Stretch, 300, 7, 41, 5},
                      OverlayCase{"SinglePixel", TextureLayout::Stretch, 1, 1, 9, 4}),
    [](const ::testing::TestParamInfo<OverlayCase>& param) { return param.param.name; });

// Both a 0 x 0 texture and one 0 wide but 5 tall count as empty and leave the target unchanged.
TEST(Overlay, EmptyTextureLeavesTheTargetUnchanged) {
  Raster24 target = testing::RandomPicture(9, 8, 1);
  const Raster24 before = target;
  TileTexture(Raster24(), target);
  StretchTexture(Raster24(0, 5), target);
  EXPECT_TRUE(target == before);
}

}  // namespace
}  // namespace vellumine
