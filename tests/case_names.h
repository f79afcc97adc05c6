#pragma once
// Names for the cases of parameterised tests, so that ctest and a failure say which case it was.
#include <cctype>
#include <string>
#include <string_view>

namespace vellumine::testing {

// A path or file name as a case name: every character other than a letter or digit becomes '_'
// ("camera-gray.jpg" -> "camera_gray_jpg"); the empty path is "Empty".
inline std::string CaseNameOfPath(std::string_view path) {
  if (path.empty()) return "Empty";
  std::string name(path);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace vellumine::testing
