#pragma once

#include "document/picture_document.h"
#include "engine/sketch_settings.h"

namespace vellumine {

// What one freehand step gets besides the document: the pointer in sketch-view pixels, the
// view's size, the brush radius in view pixels and the settings read from the controls.
struct FreehandInput {
  int x = 0;
  int y = 0;
  int viewWidth = 0;
  int viewHeight = 0;
  int brushSize = 0;
  SketchSettings settings;
};

// The view-to-picture factor: picture height / view height, kept in single precision.
float ViewToPictureFactor(int pictureHeight, int viewHeight);

// The square of picture pixels a brush of radius `brushSize` (view pixels) at view point (x, y)
// covers, as the region pass takes it: the view square's edges x - brushSize .. x + brushSize and
// y - brushSize .. y + brushSize, each times the factor (the product formed in double precision
// from the integer and the single-precision factor) and truncated toward zero (so negative near
// the left and top edges).
PixelRect BrushSquareAt(int x, int y, int brushSize, float factor);

// A step draws only for L < x < W - L and L < y < H - L (W, H the sketch view's size).
bool InsideStrokeBounds(int x, int y, int viewWidth, int viewHeight, int lineStep);

// One freehand step at the pointer: makes the sketch one pixel wider and taller than the
// photograph (white when it was empty), then, inside the bounds, runs the region pass over the
// brush square with the input's settings. Returns the sketch pixels the pass may have changed
// (empty when it drew nothing), also recorded with MarkSketchChanged.
//  - Errors of the region pass are dropped: the pixels drawn before one stay drawn.
//  - Without a photograph it raises std::runtime_error and changes nothing.
//  - While the document is busy (a batch run) the step is refused: nothing changes.
PixelRect FreehandStep(PictureDocument& document, const FreehandInput& input);

}  // namespace vellumine
