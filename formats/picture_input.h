#pragma once

#include <string>

namespace vellumine {

// Opens a picture file for reading and returns its descriptor (close-on-exec, blocking reads).
// Only a regular file (or a symbolic link to one) is opened: a folder gives "is a directory",
// anything else (a named pipe, a device, a socket) "not a regular file", and neither is ever
// waited on, so a pipe with no writer cannot hold up the caller. Failures are
// PictureFileError(Read, path, reason).
int OpenPictureFile(const std::string& path);

}  // namespace vellumine
