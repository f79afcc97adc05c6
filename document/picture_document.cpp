/*
 * Holds the window's photograph and sketch raster, plus two change records. changedSinceTake_ is
 * the union of sketch pixels touched since TakeSketchChanges. shownChange_ is what the view must
 * repaint since TakeShownChange. Every operation that swaps, empties or resizes the sketch calls
 * SketchReplaced, which widens both records to the whole sketch; freehand drawing reports smaller
 * parts through MarkSketchChanged. sketchShown_ decides whether Sketch() gives the kept raster or
 * an empty one, so emptying the view never frees the pixel block.
 */
#include "document/picture_document.h"

#include <stdexcept>
#include <utility>

namespace vellumine {

PictureReadNotes PictureDocument::Open(const std::string& path, FailedOpen failed) {
  // Checked first, so a bad name leaves both pictures and both change records as they were.
  CheckPictureFileName(path);
  if (failed == FailedOpen::EmptiesSketch) {
    sketchShown_ = false;
    SketchReplaced();
  }
  // The old photograph goes only once the new one is read.
  PictureReadNotes notes;
  // Assigned only after a successful read; a read that throws leaves workRaster_ untouched.
  workRaster_ = ReadPictureByName(path, &notes);
  // After a successful read the old sketch is emptied whichever FailedOpen was given, because it
  // belongs to the old photograph.
  sketchShown_ = false;
  SketchReplaced();
  return notes;
}

std::string PictureDocument::Save(const std::string& path, PictureFileType type) {
  const Raster24& sketch = Sketch();
  // Nothing is written: an empty file would only look like a saved sketch.
  if (sketch.Empty()) return {};
  // The photograph's width and height go to the writer together with the sketch.
  std::string written = WritePicture(path, sketch, type, workRaster_.Width(), workRaster_.Height());
  rememberedFileName_ = written;
  return written;
}

void PictureDocument::Clear(const Raster24* texture, TextureLayout layout) {
  sketchShown_ = false;
  SketchReplaced();
  // Tiling or stretching an empty texture has no meaning: the sketch stays empty.
  if (texture == nullptr || texture->Empty()) return;
  // The sheet is one pixel wider and taller than the photograph, the same size SketchToDrawOn
  // gives.
  sketchRaster_.Resize(workRaster_.Width() + 1, workRaster_.Height() + 1);
  LayTexture(*texture, layout, sketchRaster_);
  sketchShown_ = true;
  SketchReplaced();
}

void PictureDocument::Convert(const SketchSettings& settings, const SketchBackground& background,
                              const ConvertOptions& options) {
  // Cleared before the photograph check, so even a Convert that throws has forgotten the name.
  rememberedFileName_.clear();
  if (workRaster_.Empty())
    throw std::runtime_error("There is no photograph to convert: open one first.");
  vellumine::Convert(workRaster_, settings, background, sketchRaster_, options);
  sketchShown_ = true;
  SketchReplaced();
}

Raster24& PictureDocument::SketchToDrawOn() {
  const int width = workRaster_.Width() + 1;
  const int height = workRaster_.Height() + 1;
  if (!sketchShown_) {
    sketchRaster_.Resize(width, height);
    sketchRaster_.FillWhite();
    sketchShown_ = true;
    SketchReplaced();
  } else if (sketchRaster_.Width() != width || sketchRaster_.Height() != height) {
    sketchRaster_.Resize(width, height);
    SketchReplaced();
  }
  return sketchRaster_;
}

void PictureDocument::MarkSketchChanged(const PixelRect& changed) {
  const PixelRect inside = changed.ClippedTo(sketchRaster_.Width(), sketchRaster_.Height());
  changedSinceTake_ = changedSinceTake_.United(inside);
  // After a replacement the whole sketch is repainted anyway, so the part is not tracked; an empty
  // part is skipped so that Part's rect is never empty.
  if (shownChange_.kind == SketchChange::Kind::Replaced || inside.Empty()) return;
  shownChange_ = {SketchChange::Kind::Part, shownChange_.rect.United(inside)};
}

PixelRect PictureDocument::TakeSketchChanges() {
  const PixelRect changed = changedSinceTake_;
  changedSinceTake_ = {};
  return changed;
}

SketchChange PictureDocument::TakeShownChange() {
  SketchChange change = shownChange_;
  shownChange_ = {};
  if (change.kind == SketchChange::Kind::Replaced)
    change.rect = {0, 0, Sketch().Width(), Sketch().Height()};
  return change;
}

void PictureDocument::ShowDrawnSketch(Raster24& sketch) {
  // Swapped, not copied: the caller gets the old raster's pixel block back for reuse.
  std::swap(sketchRaster_, sketch);
  sketchShown_ = true;
  rememberedFileName_.clear();
  SketchReplaced();
}

void PictureDocument::TakeConversionResult(Raster24 photograph, Raster24 sketch,
                                           std::string writtenPath) {
  workRaster_ = std::move(photograph);
  sketchRaster_ = std::move(sketch);
  sketchShown_ = true;
  rememberedFileName_ = std::move(writtenPath);
  SketchReplaced();
}

void PictureDocument::SketchReplaced() {
  // A sketch that was emptied has changed everywhere it used to be, and so has a new one.
  changedSinceTake_ =
      changedSinceTake_.United({0, 0, sketchRaster_.Width(), sketchRaster_.Height()});
  shownChange_.kind = SketchChange::Kind::Replaced;
}

}  // namespace vellumine
