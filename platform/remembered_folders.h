#pragma once

#include <map>
#include <string>

namespace vellumine {

// The program's file and folder dialogs, each of which starts where the user last chose.
enum class DialogPlace {
  OpenPicture,    // the main window's open dialog (photographs and custom textures)
  SavePicture,    // the main window's save dialog
  SaveAnimation,  // the frames window's GIF dialog
  BatchSources,   // the batch window's folder of pictures to add
  BatchOut,       // the batch window's out folder
};

// The settings file's section that holds the remembered folders, one key per dialog.
inline constexpr const char* kRememberedFoldersSection = "Folders";
// The key of `place` in that section ("OpenPicture", ...).
const char* RememberedFolderKey(DialogPlace place);

// The folder each dialog starts in: the one last chosen there, in this run or an earlier one.
// Choices are kept in the settings file under kRememberedFoldersSection (other sections, keys
// and comments stay as they are) and in memory, so that a settings file that cannot be written
// still keeps them for the run. Qt-free; used on the user-interface thread.
class RememberedFolders {
 public:
  // `settingsPath` empty: nothing is read from or written to a file.
  explicit RememberedFolders(std::string settingsPath);

  // The folder last chosen in `place` while it is still a folder; `fallback` otherwise.
  std::string StartFolder(DialogPlace place, const std::string& fallback) const;
  // Remembers the folder chosen in `place`; an empty path is ignored. A failure to write the
  // settings file is not reported: the folder is then kept for this run only.
  void Remember(DialogPlace place, const std::string& folder);
  // Remembers the folder that holds the file chosen in `place`.
  void RememberFolderOf(DialogPlace place, const std::string& file);

 private:
  std::string settingsPath_;
  std::map<DialogPlace, std::string> chosen_;
};

}  // namespace vellumine
