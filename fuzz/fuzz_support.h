#pragma once

// What the fuzz targets share: property checks that abort with a message (a crash to libFuzzer,
// a failed test to the replay driver) and scratch files for the readers that take a path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/raster24.h"

// Aborts with `what` unless `condition` holds.
#define FUZZ_CHECK(condition, what) \
  ((condition) ? void(0) : ::vellumine::fuzz::Fail(#condition, (what), __FILE__, __LINE__))

namespace vellumine::fuzz {

[[noreturn]] void Fail(const char* condition, const std::string& what, const char* file, int line);

// A path for `name` in a folder of this process's own (in /dev/shm when it can be written),
// removed with its content when the process ends normally.
std::string ScratchPath(const std::string& name);

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> ReadFile(const std::string& path);

// Writes `picture` to `path` row by row through a RowWriter (BmpRowWriter, JpegRowWriter).
template <typename RowWriter>
void WriteByRows(const std::string& path, const Raster24& picture) {
  RowWriter writer(path, picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) writer.WriteRow(picture.Row(y));
  writer.Finish();
}

}  // namespace vellumine::fuzz
