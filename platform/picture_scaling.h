#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/raster24.h"

namespace vellumine {

// Which source pixels one view pixel shows along one axis: first .. end - 1.
struct SourceSpan {
  int first = 0;
  int end = 0;
};

// The spans of the `viewSize` pixels of an axis showing `sourceSize` source pixels. Shrunk
// (sourceSize >= viewSize, unless `nearest`) view pixel i covers source pixels
// i * sourceSize / viewSize .. (i + 1) * sourceSize / viewSize - 1, so every source pixel
// belongs to exactly one view pixel; enlarged (or `nearest`) it shows the one source pixel
// (2i + 1) * sourceSize / (2 * viewSize), which keeps enlarged pictures sharp. Spans never
// decrease, so the view pixels that show a source range are one run.
std::vector<SourceSpan> AxisSpans(int sourceSize, int viewSize, bool nearest);

// The view indexes [first, end) whose spans meet source pixels [sourceFirst, sourceEnd).
SourceSpan ViewRangeMeeting(const std::vector<SourceSpan>& spans, int sourceFirst, int sourceEnd);

// A picture scaled to a view: each view pixel is the rounded mean of its source area (the
// spans of its column and row), so it depends on that area alone and a part of the view can be
// made again by itself. Output pixels are 0xffRRGGBB; with a see-through colour, pixels of that
// colour become 0 (fully transparent).
struct ScaledView {
  std::vector<SourceSpan> columns;
  std::vector<SourceSpan> rows;
  std::optional<std::uint32_t> transparentBgr;  // 0x00RRGGBB of the see-through colour
};

// Fills view columns [viewLeft, viewRight) and rows [viewTop, viewBottom) of `out` (stride in
// pixels) from `source`. Large areas are split into bands of view rows over `threads` threads
// (0: as many as the area is worth, up to the cores).
void ScaleArea(const Raster24& source, const ScaledView& view, int viewLeft, int viewTop,
               int viewRight, int viewBottom, std::uint32_t* out, std::size_t outStride,
               int threads = 0);

}  // namespace vellumine
