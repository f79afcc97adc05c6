#pragma once

// ASCII letter case, whatever the locale.

#include <string>
#include <string_view>

namespace vellumine {

constexpr bool IsAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

constexpr char LowerAscii(char c) {
  return IsAsciiUpper(c) ? char(c - 'A' + 'a') : c;
}

// The text with A-Z lowered and every other byte as it is.
inline std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

}  // namespace vellumine
