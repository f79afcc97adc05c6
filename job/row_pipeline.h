#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/raster24.h"
#include "engine/sketch_row_stream.h"

namespace vellumine {

// Blocks of decoded rows travel from the decoding thread to the converting one through a small
// fixed pool, so memory stays a few rows deep whatever the picture's size.
class RowBlockPipe {
 public:
  static constexpr int kRowsPerBlock = 16;
  static constexpr int kBlocks = 6;

  struct Block {
    std::vector<std::uint8_t> bytes;
    int rows = 0;
  };

  explicit RowBlockPipe(std::size_t rowBytes) : blocks_(kBlocks) {
    for (int i = 0; i < kBlocks; ++i) {
      blocks_[i].bytes.resize(rowBytes * kRowsPerBlock);
      free_.push_back(i);
    }
  }

  // Producer side: a free block, or null once the consumer has given up.
  Block* TakeFree() { return Take(free_); }
  void PutFull(Block* block) { Put(full_, block); }
  void Fail(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    error_ = error;
    changed_.notify_all();
  }

  // Consumer side: the next full block; rethrows the producer's error.
  Block* TakeFull() {
    std::unique_lock lock(mutex_);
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

// Streams a picture from `reader` through `stream` to `writer`: a decoding thread reads blocks
// of rows (reader.Width(), Height(), ReadRows(rows, count)) while this thread converts them and
// writes the sketch rows (writer.WriteRow(bgr), Finish()). Whatever fails first, the reader's
// error (rethrown here) or the writer's, the decoding thread is stopped and joined before this
// returns, and the writer is destroyed by its owner without Finish. Returns what Finish returns.
template <typename RowReader, typename RowWriter>
auto StreamRows(RowReader& reader, SketchRowStream& stream, RowWriter& writer) {
  const int width = reader.Width(), height = reader.Height();
  const std::size_t rowBytes = std::size_t(width) * Raster24::kBytesPerPixel;
  RowBlockPipe pipe(rowBytes);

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
  stream.Finish();
  drain();
  return writer.Finish();
}

}  // namespace vellumine
