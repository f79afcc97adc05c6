#include "formats/picture_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "formats/picture_error.h"

namespace vellumine {
namespace {

[[noreturn]] void RefuseKind(const std::string& path, const struct stat& info) {
  ThrowPictureFileError(PictureFileError::Access::Read, path,
                        S_ISDIR(info.st_mode) ? ErrnoReason(EISDIR) : "not a regular file");
}

}  // namespace

int OpenPictureFile(const std::string& path) {
  const auto fail = [&](int error) {
    ThrowPictureFileError(PictureFileError::Access::Read, path, ErrnoReason(error));
  };
  // Looked at before opening: opening some devices has effects of its own.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) fail(errno);
  if (!S_ISREG(info.st_mode)) RefuseKind(path, info);
  // O_NONBLOCK: the name may have become a pipe since, and opening a pipe waits for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(errno);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    close(fd);
    if (S_ISREG(info.st_mode)) fail(error);
    RefuseKind(path, info);
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    fail(error);
  }
  return fd;
}

}  // namespace vellumine
