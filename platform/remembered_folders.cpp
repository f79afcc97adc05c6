#include "platform/remembered_folders.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/profile_file.h"

namespace vellumine {

const char* RememberedFolderKey(DialogPlace place) {
  switch (place) {
    case DialogPlace::OpenPicture:
      return "OpenPicture";
    case DialogPlace::SavePicture:
      return "SavePicture";
    case DialogPlace::SaveAnimation:
      return "SaveAnimation";
    case DialogPlace::BatchSources:
      return "BatchSources";
    case DialogPlace::BatchOut:
      return "BatchOut";
  }
  return "";
}

RememberedFolders::RememberedFolders(std::string settingsPath)
    : settingsPath_(std::move(settingsPath)) {}

std::string RememberedFolders::StartFolder(DialogPlace place, const std::string& fallback) const {
  std::optional<std::string> folder;
  if (const auto kept = chosen_.find(place); kept != chosen_.end())
    folder = kept->second;
  else if (!settingsPath_.empty())
    folder =
        ReadProfileString(settingsPath_, kRememberedFoldersSection, RememberedFolderKey(place));
  std::error_code error;
  // A folder removed or renamed since: the dialog starts at the fallback instead.
  if (!folder || folder->empty() || !std::filesystem::is_directory(*folder, error)) return fallback;
  return *folder;
}

void RememberedFolders::Remember(DialogPlace place, const std::string& folder) {
  if (folder.empty()) return;
  chosen_[place] = folder;
  if (settingsPath_.empty()) return;
  try {
    WriteProfileString(settingsPath_, kRememberedFoldersSection, RememberedFolderKey(place),
                       folder);
  } catch (const std::exception&) {
    // An unwritable settings file, or a name the file cannot hold (a line end in it): the
    // folder is still remembered until the program ends.
  }
}

void RememberedFolders::RememberFolderOf(DialogPlace place, const std::string& file) {
  Remember(place, std::filesystem::path(file).parent_path().string());
}

}  // namespace vellumine
