/*
 * Draws the whole sketch the plain way: a white or textured raster one pixel larger than the
 * scaled-down source, then the region pass inside a margin of one line step.
 */
#include <stdexcept>

#include "engine/convert.h"
#include "engine/sketch_region.h"

namespace vellumine {

Raster24 ConvertReference(const Raster24& source, const SketchSettings& settings,
                          const SketchBackground& background) {
  const int scale = settings.samplingScale;
  if (scale < 1) throw std::invalid_argument("sampling scale must be at least 1");
  // A 1000-pixel-wide source at scale 2 gives 501 columns.
  Raster24 sketch(source.Width() / scale + 1, source.Height() / scale + 1);
  if (background.HasTexture()) LayTexture(*background.texture, background.layout, sketch);
  const int step = settings.lineStep;
  SketchRegionReference(settings, {step, step, source.Width() - step, source.Height() - step},
                        source, sketch);
  return sketch;
}

}  // namespace vellumine
