#pragma once

#include <string>

#include "engine/convert.h"
#include "engine/pixel_rect.h"
#include "engine/raster24.h"
#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"
#include "formats/picture_files.h"

namespace vellumine {

// What happened to the sketch the view shows:
//  - None: nothing.
//  - Part: only the pixels of `rect` (sketch pixels, never empty) changed; the sketch kept its
//    raster and its size.
//  - Replaced: the sketch is another one, or was emptied, or changed size or everywhere (a
//    Convert, a Clear, a fresh sheet): the view shows it anew. `rect` is the whole sketch shown
//    now (empty when the view is empty).
struct SketchChange {
  enum class Kind { None, Part, Replaced };
  Kind kind = Kind::None;
  PixelRect rect;
  friend bool operator==(const SketchChange&, const SketchChange&) = default;
};

// What a failed Open leaves: the Open command empties the sketch before it reads; an open from
// the batch list keeps both pictures.
enum class FailedOpen { EmptiesSketch, KeepsPictures };

// The main window's picture document, without Qt: the photograph, the sketch, the engine's
// rasters and the remembered file name (what the save dialog proposes and "&Edit&&Print" opens).
//
// The photograph is the raster the engine reads (the work raster): nothing writes it, so it is
// never copied. The sketch raster is kept from one Convert to the next, so a Convert of a
// photograph of the same size allocates nothing. "The sketch view is empty" is a state of the
// document: the raster keeps its pixel block, and Sketch() is then an empty raster.
//
// Not thread-safe: the user-interface thread owns it. A batch run works on rasters of its own and
// hands results over with TakeConversionResult; while it runs, Busy() is true and freehand
// strokes are refused.
class PictureDocument {
 public:
  // The photograph (empty until one is opened); also the source every Convert and freehand step
  // reads.
  const Raster24& Source() const { return workRaster_; }
  // The sketch the sketch view shows; an empty raster while the view is empty.
  const Raster24& Sketch() const { return sketchShown_ ? sketchRaster_ : noSketch_; }
  bool HasSketch() const { return sketchShown_ && !sketchRaster_.Empty(); }

  const std::string& RememberedFileName() const { return rememberedFileName_; }
  void SetRememberedFileName(std::string name) { rememberedFileName_ = std::move(name); }

  // Empties the sketch, then reads the photograph as JPEG or bitmap by the path's extension
  // tests. A name that passes neither test raises PictureFileError "not a JPEG or bitmap file
  // name" and changes nothing; read errors (PictureFileError) reach the caller with the
  // photograph unchanged and the sketch emptied, or kept with FailedOpen::KeepsPictures. Returns
  // what the read noticed (a JPEG whose data ends early is read, the missing part grey, and noted
  // as incomplete).
  PictureReadNotes Open(const std::string& path, FailedOpen failed = FailedOpen::EmptiesSketch);

  // Writes the sketch as `type` (the extension appended when missing) and remembers the path
  // written, which it returns. An empty sketch writes nothing and returns an empty string, the
  // remembered name unchanged. Write errors reach the caller with the remembered name unchanged.
  std::string Save(const std::string& path, PictureFileType type);

  // Empties the sketch; with a texture (not null, not empty) the sketch becomes a fresh sheet
  // one pixel wider and taller than the photograph with the texture laid over it.
  void Clear(const Raster24* texture, TextureLayout layout);

  // Forgets the remembered file name, then draws the sketch of the photograph on `background`
  // into the kept sketch raster (no allocation when it has the size already). Without a
  // photograph it raises std::runtime_error and changes nothing else.
  void Convert(const SketchSettings& settings, const SketchBackground& background,
               const ConvertOptions& options = {});

  // The sketch a freehand step draws on, one pixel wider and taller than the photograph: a white
  // sheet when the sketch was empty, else the sketch resized (old pixels kept at the top left,
  // new ones white). The caller reports what it drew with MarkSketchChanged.
  Raster24& SketchToDrawOn();
  // Records that `changed` (sketch pixels) was drawn, for TakeSketchChanges and TakeShownChange.
  void MarkSketchChanged(const PixelRect& changed);
  // The part of the sketch changed since the last call (a Convert, Clear, Open or new result
  // counts as the whole sketch), and starts counting afresh. Recorded frames use it as their
  // delta.
  PixelRect TakeSketchChanges();
  // What happened to the sketch shown since the last call, every operation that changes it
  // counted (Open, Convert, Clear, a freehand step, the sketch history, a drawn sketch or a batch
  // result shown), and starts afresh. The window repaints by it: Replaced wins over any Part.
  SketchChange TakeShownChange();

  // For the sketch history, which puts earlier sketches back in place: the kept sketch raster,
  // shown or not, and whether the view shows it. Changing whether it is shown counts as a new
  // sketch; the caller reports pixels it changed with MarkSketchChanged.
  Raster24& KeptSketch() { return sketchRaster_; }
  bool SketchShown() const { return sketchShown_; }
  void SetSketchShown(bool shown) {
    sketchShown_ = shown;
    SketchReplaced();
  }

  // Shows `sketch`, drawn elsewhere (the live sketch's worker), in place of the sketch, whose
  // raster comes back in `sketch` for reuse, and forgets the remembered file name.
  void ShowDrawnSketch(Raster24& sketch);

  // Puts a result of a batch run in place: the photograph, its sketch and the path written.
  void TakeConversionResult(Raster24 photograph, Raster24 sketch, std::string writtenPath);

  // Set while a batch run works with the document's settings; freehand strokes are refused then.
  bool Busy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }

 private:
  void SketchReplaced();

  Raster24 workRaster_;
  Raster24 sketchRaster_;
  bool sketchShown_ = false;
  Raster24 noSketch_;
  std::string rememberedFileName_;
  PixelRect changedSinceTake_;
  SketchChange shownChange_;
  bool busy_ = false;
};

}  // namespace vellumine
