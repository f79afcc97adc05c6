// The settings (INI) file on any text. The input is "SECTION\nKEY\nPROBE\n" + 4 bytes of a value
// + the file's text; names keep only letters, digits, blanks and "_.-" (the characters of the
// program's own names). Reading never fails. After writing the value under SECTION/KEY it reads
// back; every other line keeps its text and place (one line replaced, one inserted, or the
// section and its line added at the end); the key PROBE still reads as before; writing the same
// value again changes no line.

#include "platform/profile_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace vellumine::fuzz {
namespace {

constexpr int kDefault = -7;

// The next '\n'-ended field of the input, keeping only name characters and without outer blanks.
std::string NextName(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view field = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  std::string name;
  for (const char c : field)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::strchr(" _.-", c) != nullptr)
      name += c;
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Lines without their line ends and without the carriage returns before them: a last line
// without "\n" may end in a lone "\r", which the writer completes with the file's line end.
std::vector<std::string> Lines(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> lines;
  const std::string text(bytes.begin(), bytes.end());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::size_t lineEnd = end;
    while (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
    lines.push_back(text.substr(start, lineEnd - start));
    start = end + 1;
  }
  return lines;
}

bool SameNames(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;  // names hold no character this confuses
  return true;
}

// The written file is the old one with the key's line replaced, or inserted, or with the section
// and the key's line appended.
bool OnlyTheKeyLineChanged(const std::vector<std::string>& before,
                           const std::vector<std::string>& after, const std::string& section,
                           const std::string& keyLine) {
  if (after.size() == before.size()) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
      if (after[i] != before[i]) {
        if (after[i] != keyLine) return false;
        ++changed;
      }
    return changed <= 1;
  }
  if (after.size() == before.size() + 1) {
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] != keyLine) continue;
      std::vector<std::string> without = after;
      without.erase(without.begin() + std::ptrdiff_t(i));
      if (without == before) return true;
    }
    return false;
  }
  return after.size() == before.size() + 2 &&
         std::equal(before.begin(), before.end(), after.begin()) &&
         after[before.size()] == "[" + section + "]" && after[before.size() + 1] == keyLine;
}

}  // namespace
}  // namespace vellumine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumine;
  using namespace vellumine::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string section = NextName(input), key = NextName(input), probe = NextName(input);
  std::int32_t value = 0;
  if (input.size() >= 4) {
    std::memcpy(&value, input.data(), 4);
    input.remove_prefix(4);
  }
  const std::string path = ScratchPath("vellumine.INI");
  WriteFile(path, reinterpret_cast<const std::uint8_t*>(input.data()), input.size());

  const int probeBefore = ReadProfileInt(path, section, probe, kDefault);
  FUZZ_CHECK(ReadProfileInt(path, section, probe, kDefault) == probeBefore,
             "reading twice gives different values");
  const std::vector<std::uint8_t> before = ReadFile(path);

  FUZZ_CHECK(WriteProfileInt(path, section, key, value), "our own small file was left alone");
  FUZZ_CHECK(ReadProfileInt(path, section, key, kDefault) == value,
             "the value written does not read back");
  const std::vector<std::uint8_t> after = ReadFile(path);
  FUZZ_CHECK(OnlyTheKeyLineChanged(Lines(before), Lines(after), section,
                                   key + "=" + std::to_string(value)),
             "a line other than the key's changed");
  if (!SameNames(probe, key))
    FUZZ_CHECK(ReadProfileInt(path, section, probe, kDefault) == probeBefore,
               "writing one key changed another");

  FUZZ_CHECK(WriteProfileInt(path, section, key, value), "our own small file was left alone");
  FUZZ_CHECK(Lines(ReadFile(path)) == Lines(after), "writing the same value again changed a line");
  return 0;
}
