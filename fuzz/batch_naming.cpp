// The batch run's output names on random names and random sets of existing files. The input is
// "OUT\nFOLDER\nNAME\n" + 3 bytes (the list index, the ending of the name, how many of the first
// names asked about are taken) + existing file names in the out folder, one a line. A source is
// what the picture search lists: FOLDER + "/" + NAME (without "/") + ".jpg" or ".bmp" in the
// letter case the ending byte gives.
// Properties: the name chosen is not taken, and it is the plain name when that is free; every name
// asked about and the one chosen is the out folder text followed by "/" and a file name without
// "/"; no name is asked about twice (so the search always moves on); the name chosen holds the
// extension of the sketch's type (".jpg" for a JPEG source, else ".bmp", in any letter case);
// asked again with the same files taken, the answer is the same; the names asked are, in order,
// the plain name, the name with the index's digits before its extension, then that name with
// "-1", "-2", ... before its extension, each once, so the first counted name is "-1".

#include "batch/batch_naming.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace vellumine::fuzz {
namespace {

// The next '\n'-ended field of the input.
std::string NextLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string line(input.substr(0, end));
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

std::uint8_t NextByte(std::string_view& input) {
  if (input.empty()) return 0;
  const auto byte = std::uint8_t(input.front());
  input.remove_prefix(1);
  return byte;
}

// `path` with `text` put before the "." of its extension (every name asked holds one).
std::string BeforeExtension(const std::string& path, const std::string& text) {
  const std::size_t dot = path.rfind('.');
  FUZZ_CHECK(dot != std::string::npos, "a name without an extension: " + path);
  return path.substr(0, dot) + text + path.substr(dot);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// ".jpg" or ".bmp" with each letter's case from a bit of `bits`.
std::string Ending(std::uint8_t bits) {
  std::string ending = (bits & 1) ? ".jpg" : ".bmp";
  for (int i = 1; i < 4; ++i)
    if (bits & (2 << i)) ending[std::size_t(i)] = char(ending[std::size_t(i)] - 'a' + 'A');
  return ending;
}

}  // namespace
}  // namespace vellumine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellumine;
  using namespace vellumine::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string outFolder = NextLine(input), sourceFolder = NextLine(input);
  std::string name = NextLine(input);
  std::erase(name, '/');
  const std::size_t index = NextByte(input);
  const std::uint8_t endingBits = NextByte(input);
  const int firstTaken = NextByte(input) % 64;
  const std::string source = sourceFolder + "/" + name + Ending(endingBits);
  std::set<std::string> existing;
  while (!input.empty()) existing.insert(outFolder + "/" + NextLine(input));

  // The files taken: the existing ones, and the first `firstTaken` names asked about.
  std::set<std::string> asked;
  std::vector<std::string> askedInOrder;
  const auto taken = [&](const std::string& path) {
    askedInOrder.push_back(path);
    FUZZ_CHECK(path.size() > outFolder.size() &&
                   path.compare(0, outFolder.size(), outFolder) == 0 &&
                   path[outFolder.size()] == '/' &&
                   path.find('/', outFolder.size() + 1) == std::string::npos,
               "asked about a name outside the out folder: " + path);
    FUZZ_CHECK(asked.insert(path).second, "asked twice about " + path);
    if (asked.size() <= std::size_t(firstTaken)) existing.insert(path);
    return existing.contains(path);
  };
  const std::string chosen = BatchOutputPath(source, outFolder, index, taken);

  FUZZ_CHECK(asked.contains(chosen), "chose a name without asking whether it is taken");
  FUZZ_CHECK(!existing.contains(chosen), "chose a taken name: " + chosen);
  // The name ends in its type's extension, so none is appended.
  const std::string plain = outFolder + "/" + name + Ending(endingBits);
  FUZZ_CHECK(existing.contains(plain) || chosen == plain, "passed over the free plain name");
  const std::string extension = (endingBits & 1) ? ".jpg" : ".bmp";
  FUZZ_CHECK(Lower(chosen.substr(outFolder.size())).find(extension) != std::string::npos,
             "the name lacks the sketch type's extension: " + chosen);

  // The names asked, in order: plain, numbered, then numbered with "-1", "-2", ...
  const std::string numbered = BeforeExtension(plain, std::to_string(index));
  for (std::size_t i = 0; i < askedInOrder.size(); ++i) {
    std::string expected = plain;
    if (i >= 1) expected = numbered;
    if (i >= 2) {
      std::string suffix = "-";  // appended: "-" + to_string trips GCC 12's false -Wrestrict
      suffix += std::to_string(i - 1);
      expected = BeforeExtension(numbered, suffix);
    }
    FUZZ_CHECK(askedInOrder[i] == expected,
               "name " + std::to_string(i) + " asked is " + askedInOrder[i] + ", not " + expected);
  }

  const auto takenAgain = [&](const std::string& path) { return existing.contains(path); };
  FUZZ_CHECK(BatchOutputPath(source, outFolder, index, takenAgain) == chosen,
             "the same question gave another name");
  return 0;
}
