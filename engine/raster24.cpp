#include "engine/raster24.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace vellumine {
namespace {

// Blocks this large are mapped directly so that they can be backed by 2 MiB pages:
// the first touch of a fresh 70 MB raster otherwise costs more than the kernel itself.
constexpr std::size_t kHugePageThreshold = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// The length of the mapping for a large block of `bytes`: whole huge pages, so that its last
// part is not left to small pages.
std::size_t MappedLength(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void CheckSize(int width, int height) {
  if (width < 0 || height < 0)
    throw std::invalid_argument("raster size must not be negative: " + std::to_string(width) +
                                " x " + std::to_string(height));
}

}  // namespace

std::uint8_t* AllocatePixels(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  if (bytes < kHugePageThreshold) return static_cast<std::uint8_t*>(::operator new[](bytes));
  // A mapping one huge page longer than needed holds a run that starts on a huge page; the
  // parts before and after that run are given back.
  const std::size_t length = MappedLength(bytes);
  void* mapped =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<std::uint8_t*>(mapped);
  const std::size_t head =
      (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
  if (head != 0) munmap(start, head);
  munmap(start + head + length, kHugePage - head);
  madvise(start + head, length, MADV_HUGEPAGE);
  return start + head;
}

void ReleasePixels(std::uint8_t* pixels, std::size_t bytes) {
  if (pixels == nullptr) return;
  if (bytes >= kHugePageThreshold)
    munmap(pixels, MappedLength(bytes));
  else
    ::operator delete[](pixels);
}

std::size_t ShrinkPixels(std::uint8_t* pixels, std::size_t bytes, std::size_t kept) {
  if (pixels == nullptr || bytes < kHugePageThreshold || kept >= bytes) return bytes;
  // What remains must still be a mapped block.
  const std::size_t remaining = std::max(kept, kHugePageThreshold);
  const std::size_t length = MappedLength(remaining);
  if (length < MappedLength(bytes)) munmap(pixels + length, MappedLength(bytes) - length);
  return remaining;
}

void detail::PixelRelease::operator()(std::uint8_t* p) const {
  ReleasePixels(p, bytes);
}

Raster24::Buffer Raster24::Allocate(std::size_t bytes) {
  return Buffer(AllocatePixels(bytes), detail::PixelRelease{bytes});
}

Raster24::Raster24(int width, int height) : Raster24(WithUndefinedPixels(width, height)) {
  FillWhite();
}

Raster24 Raster24::WithUndefinedPixels(int width, int height) {
  CheckSize(width, height);
  Raster24 r;
  r.width_ = width;
  r.height_ = height;
  r.pixels_ = Allocate(r.ByteCount());
  return r;
}

Raster24::Raster24(const Raster24& other)
    : width_(other.width_), height_(other.height_), pixels_(Allocate(other.ByteCount())) {
  if (pixels_) std::memcpy(pixels_.get(), other.pixels_.get(), ByteCount());
}

Raster24& Raster24::operator=(const Raster24& other) {
  if (this != &other) *this = Raster24(other);
  return *this;
}

Raster24::Raster24(Raster24&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)) {}

Raster24& Raster24::operator=(Raster24&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  pixels_ = std::move(other.pixels_);
  return *this;
}

std::uint8_t* Raster24::Row(int row) {
  if (row < 0 || row >= height_)
    throw RasterRowError("raster row " + std::to_string(row) + " outside 0 .. " +
                         std::to_string(height_ - 1));
  return pixels_.get() + std::size_t(row) * Stride();
}

const std::uint8_t* Raster24::Row(int row) const {
  return const_cast<Raster24*>(this)->Row(row);
}

void Raster24::Resize(int width, int height) {
  CheckSize(width, height);
  if (width == width_ && height == height_) return;
  Raster24 resized(width, height);
  const int keepWidth = std::min(width, width_);
  const int keepHeight = std::min(height, height_);
  for (int r = 0; r < keepHeight; ++r)
    std::memcpy(resized.Row(r), Row(r), std::size_t(keepWidth) * kBytesPerPixel);
  *this = std::move(resized);
}

void Raster24::FillWhite() {
  if (pixels_) std::memset(pixels_.get(), 0xFF, ByteCount());
}

bool operator==(const Raster24& a, const Raster24& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_) return false;
  return a.ByteCount() == 0 || std::memcmp(a.Data(), b.Data(), a.ByteCount()) == 0;
}

}  // namespace vellumine
