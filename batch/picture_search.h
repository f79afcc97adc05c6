#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace vellumine {

// The batch window's source list: picture paths in the order they were added, with a set of the
// same texts beside them so that the duplicate test stays fast for a hundred thousand entries.
class SourceList {
 public:
  const std::vector<std::string>& Entries() const { return entries_; }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const std::string& operator[](std::size_t index) const { return entries_[index]; }

  // True when an entry equals `text` byte for byte.
  bool Contains(const std::string& text) const { return held_.contains(text); }
  // Appends `text` at the end unless it is held already; returns whether it was appended.
  bool Append(std::string text);
  // Removes the entries at these positions (in any order; positions past the end are ignored);
  // the others keep their order.
  void RemoveAt(std::span<const std::size_t> indices);
  void Clear();

 private:
  std::vector<std::string> entries_;
  std::unordered_set<std::string> held_;
};

// True when some entry of the list equals `text`, byte for byte, letter case included.
bool HaveStr(const std::string& text, const SourceList& list);

// True when a file name ends in ".jpg" or ".bmp", ignoring letter case (".jpeg" does not count).
bool HasPictureEnding(const std::string& name);

// One name in a folder as the walk sees it.
struct FolderEntry {
  enum class Kind {
    Folder,  // a real directory (not a symbolic link)
    File,    // a regular file, or a symbolic link to one
    Other,   // links to folders, dangling links, pipes, devices, sockets
  };
  std::string name;
  Kind kind = Kind::Other;
};

// Reads the names in `folder` ("." and ".." left out, in any order) into `entries`. Returns the
// reason when the folder cannot be read, or stops being readable part way ("permission denied");
// the entries read until then are kept.
using FolderReader = std::function<std::optional<std::string>(const std::string& folder,
                                                              std::vector<FolderEntry>& entries)>;

// The file system's folder reader.
std::optional<std::string> ReadFolderEntries(const std::string& folder,
                                             std::vector<FolderEntry>& entries);

// A folder the walk could not read, and why.
struct UnreadableFolder {
  std::string folder;
  std::string reason;
  friend bool operator==(const UnreadableFolder&, const UnreadableFolder&) = default;
};

// "cannot read folder F: permission denied"
std::string UnreadableFolderText(const UnreadableFolder& unreadable);

// Walks `folder` and its sub-folders depth-first and appends "<folder>/<sub>/.../<name>" for every
// regular file (or link to one) whose name has a picture ending, unless the list holds that text
// already. Names are kept as they are on disk; within a folder the entries are taken in byte
// order of their names. Only real directories (not symbolic links) whose names do not start with
// "." are walked. The folder text is used as given ("/" gives "//name"). A folder that cannot be
// read adds what could be read of it and is returned, in walk order; the walk goes on.
std::vector<UnreadableFolder> findall(const std::string& folder, SourceList& list,
                                      const FolderReader& read = ReadFolderEntries);

}  // namespace vellumine
