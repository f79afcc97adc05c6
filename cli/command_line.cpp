/*
 * Parses the command line of vellumine-convert, and the sketch options other tools share, into a
 * ConvertRequest. ParseSketchOptions walks the arguments once: it splits "--option=value", checks
 * numbers and named choices through ParseNumber and ParseChoice, and hands any option it does not
 * know to the caller's `extra` callback. ParseCommandLine wraps it and requires exactly two file
 * arguments. Every problem is thrown as a UsageError whose text names the option and the value it
 * was given. OutputTypeFromName and PrintWarnings are small helpers that the converter's main uses
 * around the parse.
 */
#include "cli/command_line.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "cli/animate_job.h"
#include "formats/ascii.h"

namespace vellumine {

// Printed on standard error after every UsageError, and alone on standard output for --help.
const char* const kUsage =
    "usage: vellumine-convert [options] PHOTO OUTPUT\n"
    "\n"
    "Turns the photograph PHOTO (a file whose name ends in .jpg, .jpeg or .bmp) into a sketch\n"
    "saved as OUTPUT.\n"
    "\n"
    "options:\n"
    "  --precision N    0 to 200, more gives more lines (default 170)\n"
    "  --line N         line step, 1 to 15 (default 1)\n"
    "  --tool T         pen, pencil, pastel, brush or eraser (default pencil)\n"
    "  --mode M         automatic or freehand (default automatic)\n"
    "  --texture FILE   lay this picture (.jpg, .jpeg or .bmp) under the sketch\n"
    "  --stretch        stretch the texture to the sketch instead of tiling it\n"
    "  --type T         jpeg, bitmap or metafile (default: from OUTPUT's extension,\n"
    "                   .jpg/.jpeg jpeg, .bmp bitmap, .wmf metafile, otherwise bitmap)\n"
    "  --animate N      write OUTPUT as an animated GIF of the sketch growing over N frames\n"
    "                   (1 to 100; frame i at precision P * i / N), \".gif\" appended if missing\n"
    "  --gif-size T     with --animate: the GIF's size in tenths of the sketch's, 1 to 10\n"
    "                   (default 10)\n"
    "  --help           show this text\n"
    "\n"
    "When OUTPUT does not end with the type's extension (.jpg, .bmp or .wmf), it is appended.\n"
    "An incomplete JPEG (its data cut short) is converted as viewers show it, with a warning.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 bad options.\n";

namespace {

// Case-sensitive; OutputTypeFromName lowers the name before calling it.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int ParseNumber(const std::string& option, const std::string& value, int low, int high) {
  int number = 0;
  const char* end = value.data() + value.size();
  const auto [rest, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || rest != end || number < low || number > high)
    throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + value + "\"");
  return number;
}

// Matching is exact and case-sensitive. On failure the names are listed in table order, e.g.
// "--mode takes one of automatic, freehand, not "auto"".
template <typename T, std::size_t N>
T ParseChoice(const std::string& option, const std::string& value,
              const std::pair<const char*, T> (&choices)[N]) {
  for (const auto& [name, choice] : choices)
    if (value == name) return choice;
  std::string names;
  for (const auto& [name, choice] : choices)
    names += (names.empty() ? "" : ", ") + std::string(name);
  throw UsageError(option + " takes one of " + names + ", not \"" + value + "\"");
}

constexpr std::pair<const char*, DrawingTool> kTools[] = {{"pen", DrawingTool::Pen},
                                                          {"pencil", DrawingTool::Pencil},
                                                          {"pastel", DrawingTool::Pastel},
                                                          {"brush", DrawingTool::Brush},
                                                          {"eraser", DrawingTool::Eraser}};
constexpr std::pair<const char*, SketchMode> kModes[] = {{"automatic", SketchMode::Automatic},
                                                         {"freehand", SketchMode::Freehand}};
constexpr std::pair<const char*, PictureFileType> kTypes[] = {
    {"jpeg", PictureFileType::Jpeg},
    {"bitmap", PictureFileType::Bitmap},
    {"metafile", PictureFileType::Metafile}};

}  // namespace

// An argument shorter than two characters, or one not starting with '-', is a file, so "-" and ""
// are both returned as files. After "--", every argument is a file, even one that looks like an
// option.
std::vector<std::string> ParseSketchOptions(std::span<const std::string> arguments,
                                            ConvertRequest& request, const ExtraOption& extra) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // --option=value is accepted as well as --option value.
    std::optional<std::string> inlineValue;
    // Only long options are split, at the first '='. So "--texture=a=b" gives the value "a=b",
    // while "-h=x" stays whole and reaches `extra` or "unknown option".
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != argument.npos) {
      inlineValue = argument.substr(equals + 1);
      argument.resize(equals);
    }
    // Without an inline value, the next argument is taken whatever it looks like, and i moves past
    // it so the loop does not read it again. For example, "--texture --stretch" sets the texture
    // to "--stretch".
    const auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    // Refuses "--stretch=yes" and the like. A separate next argument is never taken here; it stays
    // a file.
    const auto noValue = [&] {
      if (inlineValue) throw UsageError(argument + " takes no value");
    };

    // Returns at once, so later arguments go unchecked, including the --gif-size rule after the
    // loop.
    if (argument == "--help" || argument == "-h") {
      noValue();
      request.help = true;
      return files;
    } else if (argument == "--precision") {
      request.precision = ParseNumber(argument, value(), kMinPrecision, kMaxPrecision);
    } else if (argument == "--line") {
      request.line = ParseNumber(argument, value(), kMinLineStep, kMaxLineStep);
    } else if (argument == "--tool") {
      request.tool = ParseChoice(argument, value(), kTools);
    } else if (argument == "--mode") {
      request.mode = ParseChoice(argument, value(), kModes);
    } else if (argument == "--texture") {
      request.texture = value();
      if (request.texture->empty()) throw UsageError("--texture needs a file name");
    } else if (argument == "--stretch") {
      noValue();
      request.layout = TextureLayout::Stretch;
    } else if (argument == "--type") {
      request.type = ParseChoice(argument, value(), kTypes);
    } else if (argument == "--animate") {
      request.animate = ParseNumber(argument, value(), kMinAnimateFrames, kMaxAnimateFrames);
    } else if (argument == "--gif-size") {
      request.gifSize = ParseNumber(argument, value(), 1, kMaxGifSize);
    } else if (!extra || !extra(argument, value, noValue)) {
      throw UsageError("unknown option " + argument);
    }
  }
  // Checked after the loop, so the order does not matter: "--gif-size 5 --animate 10" is accepted.
  if (request.gifSize && !request.animate) throw UsageError("--gif-size needs --animate");
  return files;
}

ConvertRequest ParseCommandLine(std::span<const std::string> arguments) {
  ConvertRequest request;
  const std::vector<std::string> files = ParseSketchOptions(arguments, request);
  if (request.help) return request;
  // The error quotes the first argument beyond two, e.g. "a.jpg b.bmp c" gives "too many
  // arguments: "c"".
  if (files.size() != 2)
    throw UsageError(files.size() < 2 ? "PHOTO and OUTPUT are required"
                                      : "too many arguments: \"" + files[2] + "\"");
  request.photo = files[0];
  request.output = files[1];
  // Only an explicit "" argument can be empty here, since every other file argument has at least
  // two characters.
  if (request.photo.empty() || request.output.empty())
    throw UsageError("PHOTO and OUTPUT must not be empty");
  return request;
}

void PrintWarnings(const char* program, const std::vector<PictureWarning>& warnings) {
  for (const PictureWarning& warning : warnings)
    std::fprintf(stderr, "%s: %s: warning: %s\n", program, warning.file.c_str(),
                 warning.text.c_str());
}

// ".bmp" needs no test of its own: it falls through to Bitmap along with every other ending, e.g.
// "out.PNG" gives Bitmap.
PictureFileType OutputTypeFromName(const std::string& output) {
  const std::string name = LowerAscii(output);
  if (EndsWith(name, ".jpg") || EndsWith(name, ".jpeg")) return PictureFileType::Jpeg;
  if (EndsWith(name, ".wmf")) return PictureFileType::Metafile;
  return PictureFileType::Bitmap;
}

}  // namespace vellumine
