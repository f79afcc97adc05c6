#pragma once

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"
#include "formats/picture_files.h"
#include "job/convert_job.h"

namespace vellumine {

// A bad option or value on the command line; the converter prints it with the usage and exits 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one run of vellumine-convert is asked to do. The defaults are the main window's.
struct ConvertRequest {
  int precision = kDefaultPrecision;
  int line = kDefaultLineStep;
  DrawingTool tool = DrawingTool::Pencil;
  SketchMode mode = SketchMode::Automatic;
  std::optional<std::string> texture;
  TextureLayout layout = TextureLayout::Tile;
  std::optional<PictureFileType> type;  // unset: follows the output's extension
  std::string photo;
  std::string output;
  std::optional<int> animate;  // --animate N: an animated GIF of N frames instead of a sketch
  std::optional<int> gifSize;  // --gif-size T (1 to 10, only with --animate): the GIF in tenths
                               // of the sketch size
  bool help = false;

  SketchSettings Settings() const { return SettingsFromControls(precision, line, tool, mode); }
};

// Parses the arguments after the program name; throws UsageError. With --help, `help` is set and
// nothing else is required.
ConvertRequest ParseCommandLine(std::span<const std::string> arguments);

// An option of another tool: given the option's name (without an inline "=value"), a function
// that takes its value and one that refuses an inline value (for an option that takes none),
// returns whether it knew the option.
using ExtraOption =
    std::function<bool(const std::string& option, const std::function<std::string()>& value,
                       const std::function<void()>& noValue)>;

// Parses the converter's options into `request` and returns the other arguments in order (all of
// them after "--"). Options it does not know go to `extra`; throws UsageError. With --help, `help`
// is set and parsing stops.
std::vector<std::string> ParseSketchOptions(std::span<const std::string> arguments,
                                            ConvertRequest& request,
                                            const ExtraOption& extra = nullptr);

// The type an output name asks for: ".jpg" or ".jpeg" at its end gives Jpeg, ".bmp" Bitmap,
// ".wmf" Metafile (ignoring case); anything else Bitmap.
PictureFileType OutputTypeFromName(const std::string& output);

// Prints each warning as one line on standard error: "PROGRAM: FILE: warning: TEXT".
void PrintWarnings(const char* program, const std::vector<PictureWarning>& warnings);

extern const char* const kUsage;

}  // namespace vellumine
