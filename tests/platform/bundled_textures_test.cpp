// The bundled textures are tiled under sketches of any size, so each must join itself without a
// visible seam: the step in brightness across the wrap (last column to first, last row to first)
// must be no larger than the steps between neighbouring columns and rows inside the tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/raster24.h"
#include "formats/bmp.h"

namespace vellumine {
namespace {

// A seam shows when the wrap's step is clearly larger than the steps at nine in ten places
// inside the tile. (Structure of the texture itself, a joint or a chain line that happens to
// lie at the wrap, stays within that margin; a cut photograph's edges go far beyond it.)
constexpr double kInnerStepQuantile = 0.9;
constexpr double kSeamMargin = 1.25;

int Brightness(const Raster24& tile, int x, int y) {
  const std::uint8_t* p = tile.Row(y) + 3 * x;
  return (114 * p[0] + 587 * p[1] + 299 * p[2]) / 1000;
}

// The mean brightness step between column (or row) `a` and `b` of `tile`.
double MeanStep(const Raster24& tile, bool columns, int a, int b) {
  const int length = columns ? tile.Height() : tile.Width();
  long sum = 0;
  for (int i = 0; i < length; ++i)
    sum += columns ? std::abs(Brightness(tile, a, i) - Brightness(tile, b, i))
                   : std::abs(Brightness(tile, i, a) - Brightness(tile, i, b));
  return double(sum) / length;
}

struct Seam {
  double wrap;   // the step across the wrap
  double inner;  // the kInnerStepQuantile quantile of the steps inside the tile
};

Seam SeamOf(const Raster24& tile, bool columns) {
  const int count = columns ? tile.Width() : tile.Height();
  std::vector<double> steps;
  for (int i = 0; i + 1 < count; ++i) steps.push_back(MeanStep(tile, columns, i, i + 1));
  std::sort(steps.begin(), steps.end());
  return {MeanStep(tile, columns, count - 1, 0),
          steps[std::size_t(kInnerStepQuantile * (steps.size() - 1))]};
}

std::vector<std::string> BundledTextures() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(VELLUMINE_TEXTURES))
    if (entry.path().extension() == ".bmp") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BundledTextureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BundledTextureTest, TilesWithoutASeam) {
  const Raster24 tile = ReadBmp(std::string(VELLUMINE_TEXTURES) + "/" + GetParam());
  for (const bool columns : {true, false}) {
    const Seam seam = SeamOf(tile, columns);
    const char* across = columns ? "left and right edges" : "top and bottom edges";
    RecordProperty(std::string(columns ? "columns" : "rows") + " wrap/inner",
                   std::to_string(seam.wrap) + "/" + std::to_string(seam.inner));
    EXPECT_LE(seam.wrap, kSeamMargin * seam.inner)
        << across << ": step across the wrap " << seam.wrap << ", steps inside " << seam.inner;
  }
}

INSTANTIATE_TEST_SUITE_P(Textures, BundledTextureTest, ::testing::ValuesIn(BundledTextures()),
                         [](const auto& row) {
                           std::string name = row.param.substr(0, row.param.size() - 4);
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST(BundledTextures, FolderIsFound) {
  EXPECT_FALSE(BundledTextures().empty()) << VELLUMINE_TEXTURES;
}

}  // namespace
}  // namespace vellumine
