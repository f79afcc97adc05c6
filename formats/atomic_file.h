#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace vellumine {

// Where a file being written is put when it is finished. From a path alone: over that path,
// replacing what is there. With `freeName`: never over anything. The finished file takes the
// name freeName() gives at that moment, in the path's folder; when that name turns out to exist
// (another program made it meanwhile), freeName() is asked again. Until then `path` names the
// file in errors.
struct WriteTarget {
  WriteTarget(std::string targetPath) : path(std::move(targetPath)) {}
  WriteTarget(const char* targetPath) : path(targetPath) {}
  WriteTarget(std::string firstName, std::function<std::string()> chooseFreeName)
      : path(std::move(firstName)), freeName(std::move(chooseFreeName)) {}

  std::string path;
  std::function<std::string()> freeName;
};

// A file written beside its target and renamed over it by Commit, so that a failed or abandoned
// write leaves an existing target as it was. Where the file system allows, the file being written
// has no name at all (O_TMPFILE) until just before the rename, so that even a killed process or a
// power cut leaves nothing behind; elsewhere it is written under ".<name>.XXXXXX" in the same
// folder, removed by the destructor and, when the process is ended by SIGINT, SIGTERM or SIGHUP
// (whose handling is left to the system), by a handler installed for the purpose. A target that is
// a symbolic link is written through: the file it points to is replaced, the link stays. A target
// with a free-name chooser never replaces anything: the finished file is linked in under a name
// that does not exist, so not even an empty file holds the name before it is finished.
// Every failure throws PictureFileError(Write, target, reason).
class AtomicFile {
 public:
  // Creates the temporary file, with the mode a new file gets (0666 less the umask).
  explicit AtomicFile(WriteTarget target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends `size` bytes at the end of what Write has written so far.
  void Write(const void* data, std::size_t size);
  // Writes `size` bytes at `offset`, independently of Write's position.
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Allocates the file's final size on disk up front, so that a full disk shows at once.
  void Reserve(std::uint64_t size);
  // Write without throwing, for callers that cannot let an exception pass (libjpeg's callbacks):
  // 0 when written, else the errno value. A failure is kept and refused again by Commit.
  int TryWrite(const void* data, std::size_t size) noexcept;
  // Closes the temporary file and puts it in place: renamed over the target, or linked in under a
  // free name. Returns the name it now has (the target, or the free name).
  std::string Commit();

  const std::string& Target() const { return target_; }
  // The temporary file's name while it has one (empty while it is unnamed).
  const std::string& TemporaryPath() const { return temporary_; }

  // Whether new files may be written unnamed where the file system allows (the default); off,
  // every file is written under a temporary name. For tests of the named way.
  static void AllowUnnamedTemporaries(bool allowed);

  // Removes the named temporary files of every AtomicFile not yet committed, for a signal handler
  // that is about to end the process; async-signal-safe. (Unnamed ones vanish by themselves.)
  static void RemoveTemporariesNow() noexcept;

 private:
  [[noreturn]] void Fail(int errorNumber);
  void Discard() noexcept;
  bool OpenUnnamed();
  int NameTemporary(int (*create)(const char* name, int fd));
  // Gives the finished file `name` unless something has that name (false, errno set).
  bool LinkInAs(const std::string& name);
  std::string PlaceUnderFreeName();

  std::string target_;
  std::function<std::string()> freeName_;
  std::string destination_;  // the target, or the file its symbolic link points to
  std::string folder_;       // the destination's folder, with its trailing "/" ("" for the current)
  std::string temporary_;
  int cleanupSlot_ = -1;  // where the signal handler finds the temporary name, or -1
  int fd_ = -1;
  std::uint64_t position_ = 0;
  int firstError_ = 0;
};

}  // namespace vellumine
