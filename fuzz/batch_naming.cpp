// The batch run's output names on random names and random sets of existing files. The input is
// "OUT\nFOLDER\nNAME\n" + 3 bytes (the list index, the ending of the name, how many of the first
// names asked about are taken) + existing file names in the out folder, one a line. A source is
// what the picture search lists: FOLDER + "/" + NAME (without "/") + ".jpg" or ".bmp" in the
// letter case the ending byte gives.
// Properties: the name chosen is not taken, and it is the plain name when that is free; every name
// asked about and the one chosen is the out folder text followed by "/" and a file name without
// "/"; no name is asked about twice (so the search always moves on); the name chosen holds the
// extension of the sketch's type (".jpg" for a JPEG source, else ".bmp", in any letter case);
// asked again with the same files taken, the answer is the same.

#include "batch/batch_naming.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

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
  const auto taken = [&](const std::string& path) {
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

  const auto takenAgain = [&](const std::string& path) { return existing.contains(path); };
  FUZZ_CHECK(BatchOutputPath(source, outFolder, index, takenAgain) == chosen,
             "the same question gave another name");
  return 0;
}
