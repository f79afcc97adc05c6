#pragma once

#include <memory>

#include "engine/convert.h"
#include "engine/raster24.h"
#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"

namespace vellumine {

// What a Convert draws with, away from the window (a batch run's worker): the engine's settings,
// the paper (null for white; shared, never changed) and its layout.
struct ConversionChoices {
  SketchSettings settings;
  std::shared_ptr<const Raster24> texture;
  TextureLayout layout = TextureLayout::Tile;
  SketchBackground Background() const { return {texture.get(), layout}; }
};

// The animated GIF's size: the size slider's position in tenths of the sketch, and the size in
// pixels it gave for the sketch (or the last recorded frame) of that moment; 0 x 0 until then.
struct GifSize {
  static constexpr int kMaxPosition = 10;
  int position = kMaxPosition;
  int width = 0;
  int height = 0;
  friend bool operator==(const GifSize&, const GifSize&) = default;
};

// Brush and Eraser are freehand tools: the Automatic tab draws with Pastel in their place.
constexpr DrawingTool AutomaticTool(DrawingTool tool) {
  return tool == DrawingTool::Brush || tool == DrawingTool::Eraser ? DrawingTool::Pastel : tool;
}

// The user's choices, held once beside the main window's document: the controls show them and
// change them from their signals, and whatever draws (Convert, Clear, a live sketch, a freehand
// step, a batch run) reads them, never a control. A copy is cheap: it shares the paper.
//
// The setters keep the choices to what the controls can show: precision and line step are
// brought into their ranges, and on the Automatic tab the tool is never Brush or Eraser.
class SketchChoices {
 public:
  static constexpr int kNoTextureEntry = 0;  // "NULL"

  int Precision() const { return precision_; }
  void SetPrecision(int precision);  // kMinPrecision .. kMaxPrecision
  int LineStep() const { return lineStep_; }
  void SetLineStep(int lineStep);  // kMinLineStep .. kMaxLineStep

  DrawingTool Tool() const { return tool_; }
  // Brush or Eraser chosen on the Automatic tab gives Pastel.
  void SetTool(DrawingTool tool);
  SketchMode Mode() const { return mode_; }
  // Back on the Automatic tab, a Brush or Eraser chosen for freehand becomes Pastel.
  void SetMode(SketchMode mode);

  // The entry of the texture list and the paper it gave. With "NULL" (entry 0, or no entry: -1)
  // the paper is white whatever `texture` is.
  int TextureEntry() const { return textureEntry_; }
  const std::shared_ptr<const Raster24>& Texture() const { return texture_; }
  void SetTexture(int entry, std::shared_ptr<const Raster24> texture);
  TextureLayout Layout() const { return layout_; }
  void SetLayout(TextureLayout layout) { layout_ = layout; }

  // Whether the sketch is redrawn at every change of the choices on the Automatic tab.
  bool Live() const { return live_; }
  void SetLive(bool live) { live_ = live; }
  // The entry of the interface style chooser: 0 .. 4, or -1 when none is chosen (the settings
  // file named no style); kept as it is so that the settings file gets back what it gave.
  int StyleEntry() const { return styleEntry_; }
  void SetStyleEntry(int entry) { styleEntry_ = entry; }
  const GifSize& Gif() const { return gif_; }
  void SetGif(const GifSize& gif) { gif_ = gif; }

  // The engine's settings: T = 200 - precision, L = the line step, s = 1, the tool and the mode.
  SketchSettings Settings() const;
  ConversionChoices Conversion() const { return {Settings(), texture_, layout_}; }

  friend bool operator==(const SketchChoices&, const SketchChoices&) = default;

 private:
  int precision_ = kDefaultPrecision;
  int lineStep_ = kDefaultLineStep;
  DrawingTool tool_ = DrawingTool::Pencil;
  SketchMode mode_ = SketchMode::Automatic;
  int textureEntry_ = kNoTextureEntry;
  std::shared_ptr<const Raster24> texture_;
  TextureLayout layout_ = TextureLayout::Tile;
  bool live_ = false;
  int styleEntry_ = 0;
  GifSize gif_;
};

}  // namespace vellumine
