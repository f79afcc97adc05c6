/*
 * Refuses a job output before anything is read. An output whose last name part is empty, "." or
 * ".." is refused. An existing output file is compared by device and inode with the photograph and
 * the texture.
 */
#include "job/output_checks.h"

#include <sys/stat.h>

#include <string_view>

#include "formats/picture_error.h"

namespace vellumine {
namespace {

void RefuseFolderName(const std::string& output) {
  // "dir/" leaves an empty name and "dir/.." leaves "..", and a name with no slash is judged
  // whole.
  const std::size_t slash = output.rfind('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(output)
                                    : std::string_view(output).substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    ThrowPictureFileError(PictureFileError::Access::Write, output,
                          "names a folder, not a file to write");
}

// Whether `a` and `b` are the same file, whatever the spelling of the names.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void CheckJobOutput(const std::string& output, const std::string& outputPath,
                    const std::string& photo, const std::optional<std::string>& texture) {
  RefuseFolderName(output);
  struct stat written;
  if (stat(outputPath.c_str(), &written) != 0) return;  // nothing there to lose
  const auto refuseIfSame = [&](const std::string& read, const char* what) {
    struct stat info;
    // A photograph or texture that cannot be stat'd is not compared, so the error is left to its
    // later read.
    if (stat(read.c_str(), &info) == 0 && SameFile(written, info))
      ThrowPictureFileError(PictureFileError::Access::Write, outputPath,
                            std::string("is the ") + what + " itself; choose another output name");
  };
  refuseIfSame(photo, "photograph");
  if (texture) refuseIfSame(*texture, "texture");
}

}  // namespace vellumine
