/*
 * Shared helpers for the fuzz targets: Fail reports which property broke and where, then aborts;
 * ScratchPath gives paths in one temporary folder per process, made on first use and removed at
 * normal exit; WriteFile and ReadFile move whole binary files and fail the check when the stream
 * goes bad.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vellumine::fuzz {
namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const std::filesystem::path shm = "/dev/shm";
    // The error_code overload returns false instead of throwing when /dev/shm is missing, so the
    // folder falls back to the system temp directory.
    const bool useShm = std::filesystem::is_directory(shm, error);
    std::string pattern =
        ((useShm ? shm : std::filesystem::temp_directory_path()) / "vellumine-fuzz-XXXXXX")
            .string();
    // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // remove_all's error_code overload keeps the destructor from throwing at exit.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

void Fail(const char* condition, const std::string& what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n  (%s)\n", file, line, what.c_str(), condition);
  std::fflush(stderr);
  // The flush makes sure the message is out before abort ends the process.
  std::abort();
}

std::string ScratchPath(const std::string& name) {
  // A function-local static, so the folder is made once, on the first call, and destroyed at
  // normal exit.
  static const ScratchFolder folder;
  return folder.Path() + "/" + name;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  FUZZ_CHECK(out.good(), "cannot write the scratch file " + path);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  FUZZ_CHECK(in.good(), "cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vellumine::fuzz
