/*
 * Runs animate jobs on a sample photo and reads each GIF back with giflib to check its frame count
 * and size, then checks that a zero size throws GifError and leaves no file.
 */
#include "cli/animate_job.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/gif.h"
#include "formats/picture_files.h"
#include "tests/cli/cli_test_util.h"

namespace vellumine {
namespace {

struct GifShape {
  int width = 0, height = 0, frames = 0;
};

// Gives zeros when the file will not open or DGifSlurp fails, so a missing or broken GIF fails the
// frame and size checks instead of crashing.
GifShape ShapeOf(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return {};
  GifShape shape;
  if (DGifSlurp(gif) == GIF_OK) shape = {gif->SWidth, gif->SHeight, gif->ImageCount};
  DGifCloseFile(gif, &error);
  return shape;
}

TEST(AnimateJob, WritesNFramesAtTheChosenTenthsOfTheSketchSize) {
  const std::string photo = testing::Fixture("chelsea.jpg");
  const Raster24 picture = ReadPictureByName(photo);
  testing::TemporaryFolder folder;
  const struct {
    int frames, size;
    std::string output, written;
  } cases[] = {
      {3, 10, "grow", "grow.gif"}, {1, 5, "half.GIF", "half.GIF"}, {4, 3, "a.gif", "a.gif"}};
  for (const auto& c : cases) {
    AnimateJob job;
    job.photo = photo;
    job.output = folder / c.output;
    job.frames = c.frames;
    job.gifSize = c.size;
    // "grow" gains ".gif", while names already ending in it, in any case, are written as given.
    EXPECT_EQ(RunAnimateJob(job), folder / c.written);
    const GifShape shape = ShapeOf(folder / c.written);
    EXPECT_EQ(shape.frames, c.frames) << c.output;
    // The sketch is one pixel larger than the photo each way and the GIF is size tenths of it,
    // rounded down: width 100 at size 5 gives 101 * 5 / 10 = 50.
    EXPECT_EQ(shape.width, (picture.Width() + 1) * c.size / 10) << c.output;
    EXPECT_EQ(shape.height, (picture.Height() + 1) * c.size / 10) << c.output;
  }
}

TEST(AnimateJob, ZeroSizeFailsWithoutAFile) {
  testing::TemporaryFolder folder;
  AnimateJob job;
  job.photo = testing::Fixture("chelsea.jpg");
  job.output = folder / "none.gif";
  job.gifSize = 0;
  EXPECT_THROW(RunAnimateJob(job), GifError);
  EXPECT_FALSE(std::filesystem::exists(folder / "none.gif"));
}

}  // namespace
}  // namespace vellumine
