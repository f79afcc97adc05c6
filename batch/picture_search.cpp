#include "batch/picture_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "formats/picture_error.h"

namespace vellumine {
namespace {

using Kind = FolderEntry::Kind;

Kind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return Kind::Folder;
  if (S_ISREG(mode)) return Kind::File;
  return Kind::Other;
}

// What a link points at: only a regular file counts (a link is never walked).
Kind KindOfLinkTarget(int folder, const char* name) {
  struct stat status;
  return fstatat(folder, name, &status, 0) == 0 && S_ISREG(status.st_mode) ? Kind::File
                                                                           : Kind::Other;
}

// The kind from the folder's own record when it gives one; a stat only for links and for file
// systems that do not record kinds.
Kind KindOf(int folder, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return Kind::Folder;
    case DT_REG:
      return Kind::File;
    case DT_LNK:
      return KindOfLinkTarget(folder, entry.d_name);
    case DT_UNKNOWN: {
      struct stat status;
      if (fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Other;
      if (S_ISLNK(status.st_mode)) return KindOfLinkTarget(folder, entry.d_name);
      return KindOfMode(status.st_mode);
    }
    default:
      return Kind::Other;
  }
}

void Walk(const std::string& folder, SourceList& list, const FolderReader& read,
          std::vector<UnreadableFolder>& unreadable) {
  std::vector<FolderEntry> entries;
  if (std::optional<std::string> reason = read(folder, entries))
    unreadable.push_back({folder, std::move(*reason)});
  // std::string compares its chars as unsigned bytes, as memcmp does.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  for (const FolderEntry& entry : entries) {
    std::string path = folder + "/" + entry.name;
    if (entry.kind == Kind::Folder) {
      // Hidden folders are neither walked nor pictures.
      if (entry.name[0] != '.') Walk(path, list, read, unreadable);
    } else if (entry.kind == Kind::File && HasPictureEnding(entry.name)) {
      list.Append(std::move(path));
    }
  }
}

}  // namespace

std::optional<std::string> ReadFolderEntries(const std::string& folder,
                                             std::vector<FolderEntry>& entries) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return ErrnoReason(errno);
  const int fd = dirfd(dir.get());
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), KindOf(fd, *entry)});
  }
  if (errno != 0) return ErrnoReason(errno);
  return std::nullopt;
}

std::string UnreadableFolderText(const UnreadableFolder& unreadable) {
  return "cannot read folder " + unreadable.folder + ": " + unreadable.reason;
}

bool SourceList::Append(std::string text) {
  if (!held_.insert(text).second) return false;
  entries_.push_back(std::move(text));
  return true;
}

void SourceList::RemoveAt(std::span<const std::size_t> indices) {
  std::vector<bool> removed(entries_.size(), false);
  for (const std::size_t index : indices)
    if (index < entries_.size()) removed[index] = true;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (removed[i]) {
      held_.erase(entries_[i]);
    } else {
      // Moving an entry onto itself would empty it.
      if (kept != i) entries_[kept] = std::move(entries_[i]);
      ++kept;
    }
  }
  entries_.resize(kept);
}

void SourceList::Clear() {
  entries_.clear();
  held_.clear();
}

bool HaveStr(const std::string& text, const SourceList& list) {
  return list.Contains(text);
}

// Only the last four characters matter, and no character outside ASCII lower-cases to ".", "j",
// "p", "g", "b" or "m", so lower-casing the ASCII letters gives the Unicode answer.
bool HasPictureEnding(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ending = name.substr(name.size() - 4);
  for (char& c : ending)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ending == ".jpg" || ending == ".bmp";
}

std::vector<UnreadableFolder> findall(const std::string& folder, SourceList& list,
                                      const FolderReader& read) {
  std::vector<UnreadableFolder> unreadable;
  Walk(folder, list, read, unreadable);
  return unreadable;
}

}  // namespace vellumine
