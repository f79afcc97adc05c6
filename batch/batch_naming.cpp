#include "batch/batch_naming.h"

namespace vellumine {
namespace {

enum class Undotted { AtStart, AtEnd };

// Inserts `text` before the last "." of the path's file name; a name without "." takes it at its
// start or end. A "." in a folder name never moves the sketch into another folder.
std::string InsertBeforeExtension(const std::string& path, const std::string& text,
                                  Undotted undotted) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  std::size_t at = dot;
  if (dot == std::string::npos || dot < nameStart)
    at = undotted == Undotted::AtStart ? nameStart : path.size();
  return path.substr(0, at) + text + path.substr(at);
}

}  // namespace

PictureFileType BatchOutputType(const std::string& source) {
  if (source.size() < 3) return PictureFileType::Bitmap;
  std::string ending = source.substr(source.size() - 3);
  for (char& c : ending)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ending == "jpg" ? PictureFileType::Jpeg : PictureFileType::Bitmap;
}

std::string BatchOutputPath(const std::string& source, const std::string& outFolder,
                            std::size_t index,
                            const std::function<bool(const std::string&)>& taken) {
  const PictureFileType type = BatchOutputType(source);
  const std::size_t slash = source.rfind('/');
  const std::string tail = slash == std::string::npos ? source : source.substr(slash);
  const std::string plain = outFolder + tail;
  const std::string first = PathWithSaveExtension(plain, type);
  if (!taken(first)) return first;

  const std::string numbered = PathWithSaveExtension(
      InsertBeforeExtension(plain, std::to_string(index), Undotted::AtStart), type);
  std::string candidate = numbered;
  for (unsigned long counter = 1; taken(candidate); ++counter) {
    // Built by appending: "-" + to_string(...) trips a false -Wrestrict in GCC 12's string code.
    std::string suffix = "-";
    suffix += std::to_string(counter);
    candidate = InsertBeforeExtension(numbered, suffix, Undotted::AtEnd);
  }
  return candidate;
}

}  // namespace vellumine
