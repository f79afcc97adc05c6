/*
 * Setters that keep the choices within what the controls can show, and the conversion of the
 * choices into the engine's settings.
 */
#include "document/sketch_choices.h"

#include <algorithm>

namespace vellumine {

void SketchChoices::SetPrecision(int precision) {
  precision_ = std::clamp(precision, kMinPrecision, kMaxPrecision);
}

void SketchChoices::SetLineStep(int lineStep) {
  lineStep_ = std::clamp(lineStep, kMinLineStep, kMaxLineStep);
}

void SketchChoices::SetTool(DrawingTool tool) {
  tool_ = mode_ == SketchMode::Automatic ? AutomaticTool(tool) : tool;
}

void SketchChoices::SetMode(SketchMode mode) {
  mode_ = mode;
  // Re-applying the current tool makes a switch to Automatic turn Brush or Eraser into Pastel.
  SetTool(tool_);
}

void SketchChoices::SetTexture(int entry, std::shared_ptr<const Raster24> texture) {
  textureEntry_ = entry;
  // Entry 0 or -1 drops the paper, so white is drawn whatever texture was passed.
  texture_ = entry > kNoTextureEntry ? std::move(texture) : nullptr;
}

SketchSettings SketchChoices::Settings() const {
  return SettingsFromControls(precision_, lineStep_, tool_, mode_);
}

}  // namespace vellumine
