#include "formats/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "formats/picture_error.h"

namespace vellumine {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kSuffixLength = 6;
// Keeps ".<name>.XXXXXX" within the usual 255-byte limit of a file name.
constexpr std::size_t kMaxNameInTemporary = 240;

std::string RandomSuffix() {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t value = 0;
  // Without entropy any varying value will do: O_EXCL keeps the name unique anyway.
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value))
    value = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  value ^= counter.fetch_add(1) * 0x9E3779B97F4A7C15u;
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i, value /= sizeof kAlphabet - 1)
    suffix += kAlphabet[value % (sizeof kAlphabet - 1)];
  return suffix;
}

std::atomic<bool> unnamedAllowed{true};

// Everything up to and including the last "/" ("" for a name in the current folder).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// ---- Temporary names removed when SIGINT, SIGTERM or SIGHUP ends the process.

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCleanupSlots = 16;
enum SlotState : int { kFree, kFilling, kLive };
struct CleanupSlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
CleanupSlot cleanupSlots[kCleanupSlots];

void RemoveLiveTemporaries() noexcept {
  for (CleanupSlot& slot : cleanupSlots)
    if (slot.state.load(std::memory_order_acquire) == kLive) unlink(slot.path);
}

extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
  RemoveLiveTemporaries();
  // SA_RESETHAND has restored the default action: the signal ends the process on return.
  raise(signalNumber);
}

// Installed once, for the signals whose action is still the system's default: a program that
// handles them itself keeps its own handling.
void InstallCleanupHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signalNumber : kCleanupSignals) {
      struct sigaction current {};
      if (sigaction(signalNumber, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
          current.sa_handler != SIG_DFL)
        continue;
      struct sigaction cleanup {};
      cleanup.sa_handler = RemoveTemporariesAndEnd;
      sigemptyset(&cleanup.sa_mask);
      for (const int other : kCleanupSignals) sigaddset(&cleanup.sa_mask, other);
      cleanup.sa_flags = SA_RESETHAND;
      sigaction(signalNumber, &cleanup, nullptr);
    }
  });
}

// The slot now holding `path`, or -1 when every slot is taken or the path is too long.
int RememberForCleanup(const std::string& path) {
  InstallCleanupHandler();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    int expected = kFree;
    if (!cleanupSlots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(cleanupSlots[i].path, path.c_str(), path.size() + 1);
    cleanupSlots[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetForCleanup(int& slot) {
  if (slot >= 0) cleanupSlots[slot].state.store(kFree, std::memory_order_release);
  slot = -1;
}

// Holds back the cleanup signals while a temporary name is created and remembered, so that no
// signal falls between the two.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signalNumber : kCleanupSignals) sigaddset(&held, signalNumber);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~CleanupSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// ---- The two ways a temporary name comes to be.

int CreateNamed(const char* name, int) {
  // O_EXCL with mode 0666 gives a fresh file the umask (and default ACL) applies to.
  return open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int LinkUnnamed(const char* name, int fd) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  // Without /proc, linking the descriptor itself needs more privilege, but may be allowed.
  if (errno == ENOENT && linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return 0;
  return -1;
}

}  // namespace

void AtomicFile::AllowUnnamedTemporaries(bool allowed) {
  unnamedAllowed = allowed;
}

void AtomicFile::RemoveTemporariesNow() noexcept {
  RemoveLiveTemporaries();
}

AtomicFile::AtomicFile(WriteTarget target)
    : target_(std::move(target.path)),
      freeName_(std::move(target.freeName)),
      destination_(target_) {
  // A symbolic link is written through: the file it points to is replaced, in that file's folder.
  // A file put under a free name goes in the target's own folder.
  constexpr int kMaxLinks = 40;
  struct stat info;
  for (int links = 0;
       !freeName_ && lstat(destination_.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++links) {
    char link[PATH_MAX];
    const ssize_t length = readlink(destination_.c_str(), link, sizeof link);
    if (links == kMaxLinks) Fail(ELOOP);
    if (length < 0) Fail(errno);
    if (std::size_t(length) == sizeof link) Fail(ENAMETOOLONG);
    const std::string pointed(link, std::size_t(length));
    destination_ = pointed.starts_with('/') ? pointed : FolderOf(destination_) + pointed;
  }
  folder_ = FolderOf(destination_);
  const std::string name = destination_.substr(folder_.size());
  if (name.empty() || name == "." || name == ".." ||
      (stat(destination_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
    Fail(EISDIR);
  if (!OpenUnnamed()) fd_ = NameTemporary(CreateNamed);
}

bool AtomicFile::OpenUnnamed() {
  if (!unnamedAllowed) return false;
  fd_ = open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ >= 0) return true;
  // Kernels and file systems without unnamed files refuse them in one of these ways.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
  Fail(errno);
}

int AtomicFile::NameTemporary(int (*create)(const char* name, int fd)) {
  std::string stem = folder_ + '.';
  stem.append(destination_, folder_.size(), kMaxNameInTemporary).append(1, '.');
  int error = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = stem + RandomSuffix();
    const CleanupSignalsHeld held;
    const int result = create(temporary_.c_str(), fd_);
    if (result >= 0) {
      cleanupSlot_ = RememberForCleanup(temporary_);
      return result;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  temporary_.clear();
  Fail(error);
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Discard() noexcept {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  ForgetForCleanup(cleanupSlot_);
  temporary_.clear();
}

void AtomicFile::Fail(int errorNumber) {
  Discard();
  ThrowPictureFileError(PictureFileError::Access::Write, target_, ErrnoReason(errorNumber));
}

int AtomicFile::TryWrite(const void* data, std::size_t size) noexcept {
  if (firstError_ != 0) return firstError_;
  if (fd_ < 0) return firstError_ = EBADF;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return firstError_ = errno;
    }
    bytes += written;
    size -= std::size_t(written);
    position_ += std::uint64_t(written);
  }
  return 0;
}

void AtomicFile::Write(const void* data, std::size_t size) {
  if (const int error = TryWrite(data, size)) Fail(error);
}

void AtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (firstError_ != 0) Fail(firstError_);
  if (fd_ < 0) Fail(EBADF);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = pwrite(fd_, bytes, size, off_t(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(firstError_ = errno);
    }
    bytes += written;
    size -= std::size_t(written);
    offset += std::uint64_t(written);
  }
}

void AtomicFile::Reserve(std::uint64_t size) {
  if (fd_ < 0) Fail(EBADF);
  const int error = posix_fallocate(fd_, 0, off_t(size));
  // File systems without allocation support just grow the file as it is written.
  if (error != 0 && error != EOPNOTSUPP && error != ENOSYS && error != EINVAL) Fail(error);
}

bool AtomicFile::LinkInAs(const std::string& name) {
  if (temporary_.empty()) return LinkUnnamed(name.c_str(), fd_) == 0;
  if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: a hard link refuses an existing name too.
    if (link(temporary_.c_str(), name.c_str()) != 0) return false;
    unlink(temporary_.c_str());
  }
  ForgetForCleanup(cleanupSlot_);
  temporary_.clear();
  return true;
}

std::string AtomicFile::PlaceUnderFreeName() {
  constexpr int kPlaceAttempts = 1000;
  for (int attempt = 0; attempt < kPlaceAttempts; ++attempt) {
    const std::string name = freeName_();
    if (LinkInAs(name)) {
      // close() reports delayed write errors of some file systems (NFS, quotas).
      if (close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
        const int error = errno;
        unlink(name.c_str());
        Fail(error);
      }
      return name;
    }
    // EEXIST: someone took the name since it was chosen; the chooser gives the next one.
    if (errno != EEXIST) Fail(errno);
  }
  Fail(EEXIST);
}

std::string AtomicFile::Commit() {
  if (firstError_ != 0) Fail(firstError_);
  if (fd_ < 0) Fail(EBADF);
  if (freeName_) {
    if (fdatasync(fd_) != 0 && errno != EINVAL) Fail(errno);
    return PlaceUnderFreeName();
  }
  // A file replaced keeps its permissions, as it would if it were written in place.
  struct stat existing;
  if (stat(destination_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      fchmod(fd_, existing.st_mode & 07777) != 0)
    Fail(errno);
  // The data reaches the disk before the name does: a crash then leaves the old file or the new
  // one, never an empty one.
  if (fdatasync(fd_) != 0 && errno != EINVAL) Fail(errno);
  // An unnamed file gets a temporary name only now: link() cannot replace the target, rename can.
  if (temporary_.empty()) NameTemporary(LinkUnnamed);
  const int fd = std::exchange(fd_, -1);
  // close() reports delayed write errors of some file systems (NFS, quotas).
  if (close(fd) != 0 && errno != EINTR) Fail(errno);
  if (rename(temporary_.c_str(), destination_.c_str()) != 0) Fail(errno);
  ForgetForCleanup(cleanupSlot_);
  temporary_.clear();
  return target_;
}

}  // namespace vellumine
