// Times findall over a tree of 100,000 small picture files in 1,000 folders (made under DIR when
// DIR does not exist yet) and prints the median of RUNS walks, each into an empty list.
// usage: findall_bench DIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/picture_search.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: findall_bench DIR [RUNS]\n", stderr);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  constexpr int kFolders = 1000, kFilesPerFolder = 100;
  if (!std::filesystem::exists(root)) {
    for (int f = 0; f < kFolders; ++f) {
      const std::filesystem::path folder =
          root / ("set" + std::to_string(f / 100)) / ("day" + std::to_string(f));
      std::filesystem::create_directories(folder);
      for (int i = 0; i < kFilesPerFolder; ++i)
        std::ofstream(folder / ("IMG_" + std::to_string(i) + (i % 10 == 0 ? ".BMP" : ".jpg")))
            << "x";
    }
  }
  std::vector<double> seconds;
  std::size_t listed = 0;
  for (int run = 0; run < runs; ++run) {
    vellumine::SourceList list;
    const auto start = std::chrono::steady_clock::now();
    vellumine::findall(root.string(), list);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    listed = list.Size();
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("findall: %zu pictures, median %.3f s over %d walks (min %.3f, max %.3f)\n", listed,
              seconds[seconds.size() / 2], runs, seconds.front(), seconds.back());
}
