#pragma once

// The region pass's fast path at sampling scale 1. Internal to engine/: SketchRegion chooses it.

#include "engine/pixel_rect.h"
#include "engine/raster24.h"
#include "engine/sketch_settings.h"

namespace vellumine::detail {

// True when SketchRegionFast handles these settings: scale 1 and a line step from 1 to
// kMaxFastLineStep.
bool RegionHasFastPath(const SketchSettings& settings);

// The same pixels, and the same row error at the same pixel, as the straightforward loops.
void SketchRegionFast(const SketchSettings& settings, const PixelRect& rect, const Raster24& source,
                      Raster24& sketch);

}  // namespace vellumine::detail
