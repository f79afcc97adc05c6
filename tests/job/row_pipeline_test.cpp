#include "job/row_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "formats/bmp.h"
#include "formats/jpeg.h"
#include "formats/picture_error.h"
#include "formats/picture_files.h"
#include "tests/cli/cli_test_util.h"

namespace vellumine {
namespace {

using testing::Fixture;
using testing::TemporaryFolder;

// The JPEG row reader, failing as a read error would once `failAt` rows have been read.
class FailingReader {
 public:
  FailingReader(const std::string& path, int failAt)
      : reader_(path), path_(path), failAt_(failAt) {}
  int Width() const { return reader_.Width(); }
  int Height() const { return reader_.Height(); }
  void ReadRows(std::uint8_t* const* rows, int count) {
    if (reader_.RowsRead() + count > failAt_) {
      reader_.ReadRows(rows, failAt_ - reader_.RowsRead());
      throw PictureFileError(PictureFileError::Access::Read, path_, "input/output error");
    }
    reader_.ReadRows(rows, count);
  }

 private:
  JpegRowReader reader_;
  std::string path_;
  int failAt_;
};

// A writer refusing its row `failAt`, as a full disk would.
class FailingWriter {
 public:
  explicit FailingWriter(int failAt) : failAt_(failAt) {}
  void WriteRow(const std::uint8_t*) {
    if (written_++ == failAt_) throw std::runtime_error("no space left on device");
  }
  void Finish() { ADD_FAILURE() << "a failed stream was finished"; }

 private:
  int failAt_;
  int written_ = 0;
};

const SketchSettings kSettings =
    SettingsFromControls(170, 2, DrawingTool::Pencil, SketchMode::Automatic);

// The photograph's rows travel in blocks of 16: these fail in the first block, in a middle one,
// at a block's edge and at the very last row.
class DecoderFailsMidPicture : public ::testing::TestWithParam<int> {};

TEST_P(DecoderFailsMidPicture, StreamEndsWithTheReadErrorAndNoFile) {
  const std::string photo = Fixture("chelsea.jpg");
  for (const PictureFileType type : {PictureFileType::Bitmap, PictureFileType::Jpeg}) {
    TemporaryFolder folder;
    const std::string output = folder / "sketch";
    FailingReader reader(photo, GetParam());
    SketchRowStream stream(kSettings, reader.Width(), reader.Height());
    try {
      if (type == PictureFileType::Jpeg) {
        JpegRowWriter writer(output, reader.Width() + 1, reader.Height() + 1);
        StreamRows(reader, stream, writer);
      } else {
        BmpRowWriter writer(output, reader.Width() + 1, reader.Height() + 1);
        StreamRows(reader, stream, writer);
      }
      ADD_FAILURE() << "the stream succeeded";
    } catch (const PictureFileError& error) {
      EXPECT_EQ(error.Path(), photo);
      EXPECT_EQ(error.Reason(), "input/output error");
    }
    EXPECT_EQ(folder.EntryCount(), 0) << "a file or a temporary was left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DecoderFailsMidPicture, ::testing::Values(0, 7, 48, 150, 299),
                         [](const auto& row) { return "Row" + std::to_string(row.param); });

TEST(RowPipeline, WriterFailureStopsTheDecoder) {
  // The decoder runs ahead of the writer until the pipe's blocks are full; it must be released
  // and joined when the writer gives up, early or late, having read no further than that.
  for (const int failAt : {0, 100, 300}) {
    JpegRowReader reader(Fixture("chelsea.jpg"));
    SketchRowStream stream(kSettings, reader.Width(), reader.Height());
    FailingWriter writer(failAt);
    EXPECT_THROW(StreamRows(reader, stream, writer), std::runtime_error) << failAt;
    // Rows pushed before sketch row failAt is final (line 2 needs two rows more, rounded up to a
    // block), plus the pipe's blocks the decoder may have filled ahead.
    const int bound = failAt + 2 + (RowBlockPipe::kBlocks + 1) * RowBlockPipe::kRowsPerBlock;
    EXPECT_LE(reader.RowsRead(), std::min(bound, reader.Height())) << failAt;
  }
}

}  // namespace
}  // namespace vellumine
