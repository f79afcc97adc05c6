#pragma once

#include <cstddef>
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

// Walks `folder` and its sub-folders depth-first and appends "<folder>/<sub>/.../<name>" for every
// entry whose name has a picture ending, unless the list holds that text already. Names are kept
// as they are on disk; within a folder the entries are taken in byte order of their names. Only
// real directories (not symbolic links) whose names do not start with "." are walked; every other
// entry goes through the ending test. The folder text is used as given ("/" gives "//name").
// Folders that are missing or cannot be read add nothing; nothing is reported.
void findall(const std::string& folder, SourceList& list);

}  // namespace vellumine
