#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "document/picture_document.h"
#include "document/sketch_choices.h"

namespace vellumine {

// Undo and redo of the changes to a document's sketch: a freehand stroke from press to release,
// a Convert, a Clear.
//
// Each step keeps only what it changed: the sketch is cut into 64 x 64 tiles, and a step holds
// the tiles it changed as they were before (after, once undone), each compressed with zstd. A
// stroke keeps the tiles under the squares it drew that really changed; a Convert or a Clear, or
// a stroke that made a fresh sheet, keeps the whole sketch it replaced (nothing for an empty
// sketch view). Undo and redo swap a step's tiles with the sketch's, so a step holds one copy.
//
// At most kMaxSteps steps and kMaxBytes bytes are kept (undo and redo together); the oldest are
// dropped first. A new change drops what could be redone. Qt-free; used from the thread that
// owns the document.
class SketchHistory {
 public:
  static constexpr int kMaxSteps = 100;
  static constexpr std::size_t kMaxBytes = std::size_t(256) << 20;
  static constexpr int kTileSide = 64;

  // Runs `change`, which may replace the whole sketch (a Convert, a Clear), and keeps the sketch
  // as it was before as one step. When `change` throws, nothing is kept and the error goes on.
  // `drawn` says how the sketch after the change can be drawn again (a Convert), if it can: a
  // step that puts such a sketch back keeps that instead of its pixels, and the next change
  // over it packs nothing.
  void RecordWhole(PictureDocument& document, const std::function<void()>& change,
                   std::optional<ConversionChoices> drawn = std::nullopt);

  // A live redraw (the sketch following the choices): the first of a run keeps the sketch it
  // replaces, as RecordWhole does; the next ones join that step until another change, a stroke,
  // an undo or a redo comes between.
  void RecordLive(PictureDocument& document, const std::function<void()>& change,
                  std::optional<ConversionChoices> drawn);

  // A stroke: every freehand step is preceded by BeforeDrawing with a rectangle of sketch
  // pixels holding all it may draw (more is harmless); EndStroke makes the step of the tiles
  // that changed. A BeforeDrawing with no stroke begun begins one (Ctrl-moves without a button);
  // it ends at the next EndStroke, undo, redo or recorded change.
  void BeforeDrawing(const PictureDocument& document, const PixelRect& reach);
  void EndStroke(const PictureDocument& document);

  // Puts back the sketch as it was before the last step (Undo) or after the last undone one
  // (Redo), and reports it to the document as changed, so that the next recorded frame takes
  // it and the view is repainted by it (a stroke's tiles as a part of the sketch, a whole sketch
  // as replaced). Returns the sketch pixels that changed, or nothing when there is no step or
  // the document is busy (a batch run); a stroke in progress ends first.
  std::optional<PixelRect> Undo(PictureDocument& document);
  std::optional<PixelRect> Redo(PictureDocument& document);

  // Forgets every step (a new photograph).
  void Clear();

  int UndoCount() const { return int(undo_.size()); }
  int RedoCount() const { return int(redo_.size()); }
  // Bytes held: the compressed tiles of every step and the plain tiles of a stroke in progress.
  std::size_t MemoryBytes() const;

 private:
  struct PackedTile {
    int column = 0, row = 0;
    std::vector<std::uint8_t> bytes;
  };
  // A state of the sketch to put back. With `whole`, the tiles are all of a width x height sketch
  // (none when it is not shown); otherwise the sketch keeps its size and only these tiles differ.
  struct Step {
    bool whole = true;
    bool shown = false;
    int width = 0, height = 0;
    std::vector<PackedTile> tiles;
    // The sketch put back is the Convert of the photograph with this recipe: a whole step then
    // keeps no tiles and draws it again.
    std::optional<ConversionChoices> recipe;
    std::size_t Bytes() const;
  };
  struct Stroke {
    bool whole = false;  // the stroke replaced the sketch: `step` holds it as it was
    Step step;
    std::map<std::pair<int, int>, std::vector<std::uint8_t>> plainTiles;  // (row, column)
    std::size_t plainBytes = 0;
  };

  // The whole sketch as it is now: its recipe when it has one, else its packed tiles.
  Step WholeStep(const PictureDocument& document) const;
  // Puts `step` into the document and turns it into the step that puts back what was there.
  PixelRect Apply(Step& step, PictureDocument& document);
  void Push(Step step);
  void Trim();
  std::optional<PixelRect> Move(std::deque<Step>& from, std::deque<Step>& to,
                                PictureDocument& document);

  std::deque<Step> undo_;  // oldest first
  std::deque<Step> redo_;  // the next to redo last
  std::optional<Stroke> stroke_;
  std::size_t bytes_ = 0;  // of the steps in undo_ and redo_
  // Whether the last step is a run of live redraws that the next one joins.
  bool liveOpen_ = false;
  // How the sketch shown now was drawn, if by a Convert.
  std::optional<ConversionChoices> drawn_;
};

}  // namespace vellumine
