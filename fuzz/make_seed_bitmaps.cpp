// Writes one small bitmap of every layout the decoder accepts into the folder given, named after
// its layout: the bitmap target's seed corpus (fuzz/make-seeds.sh).

#include <cstdio>
#include <string>

#include "tests/formats/bmp_builder.h"
#include "tests/formats/test_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  using namespace vellumine::formats_test;
  for (const BmpVariant& variant : BmpVariants())
    WriteBytes(std::string(argv[1]) + "/" + variant.name + ".bmp", variant.file);
  return 0;
}
