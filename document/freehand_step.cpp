/*
 * Turns one pointer position on the sketch view into a region pass over the matching square of
 * picture pixels. The factor maps view pixels to picture pixels by height alone, and the bounds
 * test keeps the pointer more than a line step from every edge. FreehandStep ties these to the
 * document and reports the square it drew through MarkSketchChanged.
 */
#include "document/freehand_step.h"

#include <new>
#include <stdexcept>

#include "engine/sketch_region.h"

namespace vellumine {

float ViewToPictureFactor(int pictureHeight, int viewHeight) {
  // Worked example: a picture 1000 pixels high shown in a view 400 high gives a factor of 2.5.
  return float(double(pictureHeight) / double(viewHeight));
}

PixelRect BrushSquareAt(int x, int y, int brushSize, float factor) {
  const double f = factor;
  // Worked example: with x = 100, brushSize = 10 and factor 2.5, the left edge is 225 and the
  // right edge is 275.
  return {int(double(x - brushSize) * f), int(double(y - brushSize) * f),
          int(double(x + brushSize) * f), int(double(y + brushSize) * f)};
}

bool InsideStrokeBounds(int x, int y, int viewWidth, int viewHeight, int lineStep) {
  return lineStep < x && x < viewWidth - lineStep && lineStep < y && y < viewHeight - lineStep;
}

PixelRect FreehandStep(PictureDocument& document, const FreehandInput& input) {
  if (document.Busy()) return {};
  const Raster24& source = document.Source();
  if (source.Empty())
    throw std::runtime_error("There is no photograph to draw on: open one first.");
  // The sheet is sized before the bounds test, so a step outside the bounds still makes the sketch
  // one pixel wider and taller than the photograph.
  Raster24& sketch = document.SketchToDrawOn();
  if (!InsideStrokeBounds(input.x, input.y, input.viewWidth, input.viewHeight,
                          input.settings.lineStep))
    return {};
  const PixelRect square = BrushSquareAt(input.x, input.y, input.brushSize,
                                         ViewToPictureFactor(source.Height(), input.viewHeight));
  try {
    SketchRegion(input.settings, square, source, sketch);
  } catch (const std::bad_alloc&) {
    // Running out of memory is passed on; only the pass's other errors are dropped.
    throw;
  } catch (const std::exception&) {
    // Dropped without a message: the stroke goes on with the next move.
  }
  // The pass writes rows top .. bottom - 2 and columns left .. right - 2 at most.
  const PixelRect changed =
      PixelRect{square.left, square.top, square.right - 1, square.bottom - 1}.ClippedTo(
          sketch.Width(), sketch.Height());
  // Recorded so that the sketch history and the view's repaint both see this part.
  document.MarkSketchChanged(changed);
  return changed;
}

}  // namespace vellumine
