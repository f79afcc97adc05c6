#include "batch/picture_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace vellumine {
namespace {

struct FolderEntry {
  std::string name;
  bool plainFolder;
};

// A real directory whose name does not start with "." is walked; links, hidden folders and
// everything else are files to the walk.
bool IsPlainFolder(const std::string& parent, const dirent& entry) {
  if (entry.d_name[0] == '.') return false;
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat status;
  return lstat((parent + "/" + entry.d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The entries of a folder in byte order of their names, "." and ".." left out; empty when the
// folder cannot be read.
std::vector<FolderEntry> ReadFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return entries;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), IsPlainFolder(folder, *entry)});
  }
  // std::string compares its chars as unsigned bytes, as memcmp does.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace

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

void findall(const std::string& folder, SourceList& list) {
  for (const FolderEntry& entry : ReadFolder(folder)) {
    std::string path = folder + "/" + entry.name;
    if (entry.plainFolder)
      findall(path, list);
    else if (HasPictureEnding(entry.name))
      list.Append(std::move(path));
  }
}

}  // namespace vellumine
