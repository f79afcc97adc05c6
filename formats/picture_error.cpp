#include "formats/picture_error.h"

#include <cstring>
#include <utility>

#include "formats/ascii.h"

namespace vellumine {
namespace {

std::string Describe(PictureFileError::Access access, const std::string& path,
                     const std::string& reason) {
  const char* verb = access == PictureFileError::Access::Read ? "cannot read " : "cannot write ";
  return verb + path + ": " + reason;
}

}  // namespace

PictureFileError::PictureFileError(Access access, std::string path, std::string reason)
    : std::runtime_error(Describe(access, path, reason)),
      access_(access),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

void ThrowPictureFileError(PictureFileError::Access access, const std::string& path,
                           const std::string& reason) {
  throw PictureFileError(access, path, reason);
}

std::string LowerFirstLetter(std::string text) {
  // Only a capital followed by a small letter is lowered, so that "EOF ..." stays as it is.
  if (text.size() >= 2 && IsAsciiUpper(text[0]) && text[1] >= 'a' && text[1] <= 'z')
    text[0] = LowerAscii(text[0]);
  return text;
}

std::string ErrnoReason(int errorNumber) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  return LowerFirstLetter(strerror_r(errorNumber, buffer, sizeof buffer));
}

}  // namespace vellumine
