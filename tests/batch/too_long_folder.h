#pragma once

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vellumine::testing {

// Nested folders under `parent` whose full path grows past what the system opens by name
// (PATH_MAX): the walk cannot read the first folder whose path is too long, whoever runs the test
// (taking away read permission stops nobody who runs as root). Made and removed through folder
// descriptors, since no path can name the deepest ones.
class TooLongFolderChain {
 public:
  explicit TooLongFolderChain(std::string parent) : parent_(std::move(parent)) {
    std::string path = parent_;
    int folder = Open(AT_FDCWD, parent_);
    while (path.size() < PATH_MAX + kName.size()) {
      if (mkdirat(folder, kName.c_str(), 0755) != 0) throw std::runtime_error("mkdirat failed");
      const int inner = Open(folder, kName);
      close(folder);
      folder = inner;
      path += "/" + kName;
      ++levels_;
      if (unreadable_.empty() && path.size() >= PATH_MAX) unreadable_ = path;
    }
    close(folder);
  }
  ~TooLongFolderChain() {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    std::vector<int> folders{open(parent_.c_str(), kFlags)};
    while (folders.back() >= 0 && int(folders.size()) <= levels_)
      folders.push_back(openat(folders.back(), kName.c_str(), kFlags));
    // Innermost first; what could not be opened is left.
    for (std::size_t level = folders.size() - 1; level > 0; --level) {
      if (folders[level] >= 0) close(folders[level]);
      if (folders[level - 1] >= 0) unlinkat(folders[level - 1], kName.c_str(), AT_REMOVEDIR);
    }
    if (folders[0] >= 0) close(folders[0]);
  }
  TooLongFolderChain(const TooLongFolderChain&) = delete;
  TooLongFolderChain& operator=(const TooLongFolderChain&) = delete;

  // The path of the outermost folder that cannot be opened by its path.
  const std::string& Unreadable() const { return unreadable_; }

 private:
  inline static const std::string kName = std::string(250, 'd');

  static int Open(int at, const std::string& name) {
    const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + name);
    return fd;
  }

  std::string parent_;
  int levels_ = 0;
  std::string unreadable_;
};

}  // namespace vellumine::testing
