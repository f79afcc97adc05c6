/*
 * Works out where the program reads its data and keeps its settings file, and which dropped file
 * names count as pictures. The folder arguments are used as string prefixes, so they are expected
 * to end with "/".
 */
#include "document/file_locations.h"

#include <filesystem>
#include <string_view>

#include "formats/ascii.h"

namespace vellumine {

std::string DataFolder(const std::string& programFolder, const std::string& dataFromProgram) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // The data stays beside the program when the sample picture is there. Otherwise it is the
  // installed folder found relative to the program, normalized and given a trailing "/". Failing
  // both, it falls back to the program folder. Filesystem errors count as "not present".
  if (fs::exists(programFolder + kSamplePictureName, ignored)) return programFolder;
  const fs::path installed = fs::path(programFolder) / dataFromProgram;
  if (fs::is_directory(installed, ignored)) return installed.lexically_normal().string() + "/";
  return programFolder;
}

// For example, "vellumine.exe" gives "vellumine.INI", "vellumine" gives "vellumine.INI" and
// ".vellumine" gives ".vellumine.INI".
std::string SettingsFileName(const std::string& programFileName) {
  const std::size_t dot = programFileName.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  const bool hasExtension = dot != std::string::npos && dot > 0;
  return (hasExtension ? programFileName.substr(0, dot) : programFileName) + ".INI";
}

std::string SettingsFilePath(const std::string& programFolder, bool programFolderWritable,
                             const std::string& configHome, const std::string& home,
                             const std::string& fileName) {
  if (programFolderWritable) return programFolder + fileName;
  // An empty configHome falls back to home + "/.config".
  const std::string config = configHome.empty() ? home + "/.config" : configHome;
  return config + "/vellumine/" + fileName;
}

bool KeepsFilesInProgramFolder(const std::string& programFolder, const std::string& dataFromProgram,
                               bool programFolderWritable) {
  // True only when the program folder is writable and also holds the data.
  return programFolderWritable && DataFolder(programFolder, dataFromProgram) == programFolder;
}

bool IsDroppablePicture(const std::string& path) {
  const std::string lower = LowerAscii(path);
  const auto endsWith = [&lower](std::string_view end) {
    // The strict ">" means a bare ".jpg" is not a picture. Case is ignored because the path was
    // lowered first.
    return lower.size() > end.size() &&
           lower.compare(lower.size() - end.size(), end.size(), end) == 0;
  };
  return endsWith(".jpg") || endsWith(".jpeg") || endsWith(".bmp");
}

}  // namespace vellumine
