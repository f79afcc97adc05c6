#include "formats/gif_lzw.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace vellumine {
namespace {

constexpr unsigned kSymbols = 256;
constexpr unsigned kClearCode = kSymbols, kEndCode = kSymbols + 1, kFirstMadeCode = kSymbols + 2;
constexpr unsigned kLastCode = 4095;  // never made: the table starts again instead
constexpr int kFirstCodeBits = 9;
constexpr std::uint8_t kMinimumCodeSize = 8;
constexpr std::size_t kSubBlockBytes = 255;

// The codes made so far: Codes()[Slot(prefix, symbol)] is the code of the string `prefix` then
// `symbol`, 0 where none is (no made code is below kFirstMadeCode). A direct table rather than a
// hash: one load per pixel, which is what the encoding waits for. Indexed by symbol first, so
// that the strings of a run of one index lie close together. Kept all 0 between frames by
// clearing only the entries made. Taken from calloc, whose fresh pages come zeroed: a small frame
// touches only the pages it uses.
class CodeTable {
 public:
  CodeTable() : made_(static_cast<std::uint16_t*>(std::calloc(kSymbols * (kLastCode + 1), 2))) {
    if (made_ == nullptr) throw std::bad_alloc();
    filled_.reserve(kLastCode);
  }
  static std::size_t Slot(unsigned prefix, unsigned symbol) {
    return std::size_t(symbol) * (kLastCode + 1) + prefix;
  }
  const std::uint16_t* Codes() const { return made_.get(); }
  void Make(std::size_t slot, unsigned code) {
    made_[slot] = std::uint16_t(code);
    filled_.push_back(std::uint32_t(slot));
  }
  void Clear() {
    for (const std::uint32_t slot : filled_) made_[slot] = 0;
    filled_.clear();
  }

 private:
  struct Free {
    void operator()(std::uint16_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint16_t[], Free> made_;
  std::vector<std::uint32_t> filled_;
};

// Packs codes least significant bit first into bytes, the bytes into sub-blocks of `out`.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) { StartBlock(); }
  void Put(unsigned code, int bits) {
    pending_ |= std::uint64_t(code) << pendingBits_;
    pendingBits_ += bits;
    while (pendingBits_ >= 8) {
      PutByte(std::uint8_t(pending_));
      pending_ >>= 8;
      pendingBits_ -= 8;
    }
  }
  // Writes the last bits (zero-filled to a byte) and ends the sub-blocks.
  void Finish() {
    if (pendingBits_ > 0) PutByte(std::uint8_t(pending_));
    if (out_[blockStart_] == 0) out_.pop_back();  // no empty sub-block before the end
    out_.push_back(0);
  }

 private:
  void StartBlock() {
    blockStart_ = out_.size();
    out_.push_back(0);
  }
  void PutByte(std::uint8_t byte) {
    if (out_[blockStart_] == kSubBlockBytes) StartBlock();
    out_.push_back(byte);
    ++out_[blockStart_];
  }

  std::vector<std::uint8_t>& out_;
  std::size_t blockStart_ = 0;
  std::uint64_t pending_ = 0;
  int pendingBits_ = 0;
};

}  // namespace

void AppendGifLzw(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out) {
  // 2 MiB per thread, made once.
  thread_local CodeTable table;
  struct ClearAtEnd {  // however this ends
    CodeTable& table;
    ~ClearAtEnd() { table.Clear(); }
  } clearAtEnd{table};
  out.reserve(out.size() + count / 2 + 64);
  out.push_back(kMinimumCodeSize);
  CodeWriter writer(out);
  int bits = kFirstCodeBits;
  unsigned nextCode = kFirstMadeCode;
  // Writes `code`, then widens the codes when the next code to be made needs it.
  const auto put = [&](unsigned code) {
    writer.Put(code, bits);
    if (nextCode >= (1u << bits)) ++bits;
  };
  put(kClearCode);
  const std::uint16_t* made = table.Codes();
  unsigned current = indices[0];  // the code of the longest string matched so far
  std::size_t i = 1;
  for (;;) {
    // Follows the strings already made as far as they go: the loop most pixels take.
    unsigned code = 0;
    while (i < count && (code = made[CodeTable::Slot(current, indices[i])]) != 0) {
      current = code;
      ++i;
    }
    if (i == count) break;
    const unsigned symbol = indices[i++];
    put(current);
    if (nextCode >= kLastCode) {
      put(kClearCode);
      nextCode = kFirstMadeCode;
      bits = kFirstCodeBits;
      table.Clear();
    } else {
      table.Make(CodeTable::Slot(current, symbol), nextCode++);
    }
    current = symbol;
  }
  put(current);
  put(kEndCode);
  writer.Finish();
}

}  // namespace vellumine
