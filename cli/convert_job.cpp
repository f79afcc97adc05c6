/*
 * Runs one conversion job in one of two ways. The streaming way decodes a JPEG on its own thread,
 * passes blocks of rows through a RowBlockPipe into a SketchRowStream, and writes each sketch row
 * as soon as it is ready. The in-memory way reads the whole photograph, calls Convert and saves
 * the result with WritePicture. RunConvertJob picks between them: Streaming forces streaming, and
 * Best streams whenever CanStream allows it. JobTexture resolves the texture once per job; the
 * shared_ptr it returns keeps the texture alive while the raw pointer is passed down.
 * RunConvertJobKeepingPictures always works in memory and returns both pictures.
 */
#include "cli/convert_job.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/convert.h"
#include "engine/sketch_row_stream.h"
#include "formats/bmp.h"
#include "formats/jpeg.h"

namespace vellumine {
namespace {

// Blocks of decoded rows travel from the decoding thread to the converting one through a small
// fixed pool, so memory stays a few rows deep whatever the picture's size.
class RowBlockPipe {
 public:
  // All kBlocks * kRowsPerBlock = 96 rows are allocated up front. Every block index sits in free_,
  // sits in full_, or is held by exactly one side.
  static constexpr int kRowsPerBlock = 16;
  static constexpr int kBlocks = 6;

  struct Block {
    std::vector<std::uint8_t> bytes;
    int rows = 0;
  };

  // Every block starts free and sized for a full block. The last block of a picture may fill fewer
  // rows.
  explicit RowBlockPipe(std::size_t rowBytes) : blocks_(kBlocks) {
    for (int i = 0; i < kBlocks; ++i) {
      blocks_[i].bytes.resize(rowBytes * kRowsPerBlock);
      free_.push_back(i);
    }
  }

  // Producer side: a free block, or null once the consumer has given up.
  Block* TakeFree() { return Take(free_); }
  void PutFull(Block* block) { Put(full_, block); }
  // TakeFull rethrows only once full_ is empty, so blocks decoded before the error are still
  // consumed first.
  void Fail(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    error_ = error;
    changed_.notify_all();
  }

  // Consumer side: the next full block; rethrows the producer's error.
  Block* TakeFull() {
    std::unique_lock lock(mutex_);
    // One condition variable serves both directions, which is why every change calls notify_all.
    changed_.wait(lock, [&] { return !full_.empty() || error_; });
    if (full_.empty()) std::rethrow_exception(error_);
    Block* block = &blocks_[full_.front()];
    full_.pop_front();
    return block;
  }
  void PutFree(Block* block) { Put(free_, block); }
  void Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
  }

 private:
  // Cancellation wins even when a block is waiting, so the producer stops at its next TakeFree
  // after Cancel.
  Block* Take(std::deque<int>& queue) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !queue.empty() || cancelled_; });
    if (cancelled_) return nullptr;
    Block* block = &blocks_[queue.front()];
    queue.pop_front();
    return block;
  }
  void Put(std::deque<int>& queue, Block* block) {
    std::lock_guard lock(mutex_);
    // The index comes from the block's place in blocks_, so the block must belong to this pipe.
    queue.push_back(int(block - blocks_.data()));
    changed_.notify_all();
  }

  std::vector<Block> blocks_;
  std::deque<int> free_, full_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::exception_ptr error_;
  bool cancelled_ = false;
};

template <typename RowWriter>
void StreamRows(JpegRowReader& reader, SketchRowStream& stream, RowWriter& writer) {
  const int width = reader.Width(), height = reader.Height();
  const std::size_t rowBytes = std::size_t(width) * Raster24::kBytesPerPixel;
  RowBlockPipe pipe(rowBytes);

  // Each pass fills one free block with up to 16 rows, and the last block takes the remainder. For
  // example, a height of 100 gives six blocks of 16 and one of 4. Any exception, including one
  // from ReadRows, reaches the consumer through Fail.
  std::thread decoder([&] {
    try {
      std::vector<std::uint8_t*> rows(RowBlockPipe::kRowsPerBlock);
      for (int y = 0; y < height;) {
        RowBlockPipe::Block* block = pipe.TakeFree();
        if (block == nullptr) return;
        block->rows = std::min(RowBlockPipe::kRowsPerBlock, height - y);
        for (int i = 0; i < block->rows; ++i) rows[i] = block->bytes.data() + i * rowBytes;
        reader.ReadRows(rows.data(), block->rows);
        y += block->rows;
        pipe.PutFull(block);
      }
    } catch (...) {
      pipe.Fail(std::current_exception());
    }
  });
  // Whatever happens below, the decoder is released and joined before the pipe goes away.
  struct Join {
    RowBlockPipe& pipe;
    std::thread& thread;
    ~Join() {
      pipe.Cancel();
      thread.join();
    }
  } join{pipe, decoder};

  // After each source row, every sketch row the stream can already give is written. NextSketchRow
  // returns null when none is ready yet.
  const auto drain = [&] {
    while (const std::uint8_t* row = stream.NextSketchRow()) writer.WriteRow(row);
  };
  for (int y = 0; y < height;) {
    RowBlockPipe::Block* block = pipe.TakeFull();
    for (int i = 0; i < block->rows; ++i) {
      stream.PushSourceRow(block->bytes.data() + i * rowBytes);
      drain();
    }
    y += block->rows;
    pipe.PutFree(block);
  }
  // Finish releases the rows the stream still holds. They are drained before the writer closes the
  // file.
  stream.Finish();
  drain();
  writer.Finish();
}

std::string RunStreaming(const ConvertJob& job, const Raster24* texture,
                         const std::string& outputPath) {
  JpegRowReader reader(job.photo);
  const SketchBackground background{texture, job.layout};
  SketchRowStream stream(job.settings, reader.Width(), reader.Height(), background);
  // The sketch is one pixel wider and one pixel taller than the photograph.
  const int sketchWidth = reader.Width() + 1, sketchHeight = reader.Height() + 1;
  if (job.type == PictureFileType::Jpeg) {
    JpegRowWriter writer(outputPath, sketchWidth, sketchHeight);
    StreamRows(reader, stream, writer);
  } else {
    BmpRowWriter writer(outputPath, sketchWidth, sketchHeight);
    StreamRows(reader, stream, writer);
  }
  return outputPath;
}

ConvertedPictures ConvertInMemory(const ConvertJob& job, const Raster24* texture,
                                  Raster24 photograph) {
  ConvertedPictures pictures;
  // The photograph is moved into the result and converted from there, so the photograph returned
  // is the one that was converted.
  pictures.photograph = std::move(photograph);
  const Raster24& photo = pictures.photograph;
  pictures.sketch = Convert(photo, job.settings, SketchBackground{texture, job.layout});
  pictures.path =
      WritePicture(job.output, pictures.sketch, job.type, photo.Width(), photo.Height());
  return pictures;
}

// The job's texture: the picture handed over, else the file read, else none.
std::shared_ptr<const Raster24> JobTexture(const ConvertJob& job,
                                           std::shared_ptr<const Raster24> texturePicture) {
  if (texturePicture) return texturePicture;
  if (job.texture) return std::make_shared<const Raster24>(ReadPictureByName(*job.texture));
  return nullptr;
}

}  // namespace

// Metafile output and settings without a fast path always go in memory.
bool CanStream(const ConvertJob& job) {
  return PassesJpegOpenTest(job.photo) && HasFastPath(job.settings) &&
         (job.type == PictureFileType::Jpeg || job.type == PictureFileType::Bitmap);
}

std::string RunConvertJob(const ConvertJob& job, PipelineChoice pipeline,
                          std::shared_ptr<const Raster24> texturePicture) {
  // The texture is read before the output is checked, so a missing texture fails first.
  const std::shared_ptr<const Raster24> texture = JobTexture(job, std::move(texturePicture));
  const std::string outputPath = PathWithSaveExtension(job.output, job.type);
  CheckSketchWritable(job.photo, outputPath, job.type);

  const bool stream =
      pipeline == PipelineChoice::Streaming || (pipeline == PipelineChoice::Best && CanStream(job));
  if (stream) {
    // Forced streaming of a job that cannot stream throws; it never falls back to memory.
    if (!CanStream(job)) throw std::invalid_argument("this job cannot be streamed");
    return RunStreaming(job, texture.get(), outputPath);
  }

  return ConvertInMemory(job, texture.get(), ReadPictureByName(job.photo)).path;
}

ConvertedPictures RunConvertJobKeepingPictures(const ConvertJob& job,
                                               std::optional<Raster24> photograph,
                                               std::shared_ptr<const Raster24> texturePicture) {
  const std::shared_ptr<const Raster24> texture = JobTexture(job, std::move(texturePicture));
  if (!photograph) photograph = ReadPictureByName(job.photo);
  return ConvertInMemory(job, texture.get(), std::move(*photograph));
}

}  // namespace vellumine
