/*
 * Works out where the program finds its data, where its settings file goes, and which dropped
 * files count as photographs. DataFolder picks between the program's own folder and an installed
 * data folder. KeepsFilesInProgramFolder builds on DataFolder. The environment-reading
 * SettingsFilePath combines both with a write-access test to choose between the program folder and
 * the user's configuration folder.
 */
#include "app/file_locations.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "formats/ascii.h"
#include "platform/profile_file.h"

namespace vellumine {

std::string ProgramFolder() {
  return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/";
}

std::string DataFolder(const std::string& programFolder, const std::string& dataFromProgram) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // The sample picture beside the program means a build tree, which wins even if an installed data
  // folder also exists.
  if (fs::exists(programFolder + kSamplePictureName, ignored)) return programFolder;
  const fs::path installed = fs::path(programFolder) / dataFromProgram;
  // Normalising collapses ".." parts: "/usr/bin/" with "../share/vellumine" gives
  // "/usr/share/vellumine/".
  if (fs::is_directory(installed, ignored)) return installed.lexically_normal().string() + "/";
  return programFolder;
}

std::string DataFolder(const std::string& programFolder) {
  return DataFolder(programFolder, VELLUMINE_DATA_FROM_PROGRAM);
}

std::string SettingsFileName(const std::string& programFileName) {
  // rfind finds the last dot, so "a.b.exe" becomes "a.b.INI" and ".hidden" becomes ".hidden.INI".
  const std::size_t dot = programFileName.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  const bool hasExtension = dot != std::string::npos && dot > 0;
  return (hasExtension ? programFileName.substr(0, dot) : programFileName) + ".INI";
}

std::string SettingsFilePath(const std::string& programFolder, bool programFolderWritable,
                             const std::string& configHome, const std::string& home,
                             const std::string& fileName) {
  if (programFolderWritable) return programFolder + fileName;
  // When both values are empty the result is "/.config/vellumine/" plus the name.
  const std::string config = configHome.empty() ? home + "/.config" : configHome;
  return config + "/vellumine/" + fileName;
}

bool KeepsFilesInProgramFolder(const std::string& programFolder, const std::string& dataFromProgram,
                               bool programFolderWritable) {
  // This is an exact string comparison; it holds only when DataFolder returned programFolder
  // unchanged, either from the sample-picture test or from the fallback.
  return programFolderWritable && DataFolder(programFolder, dataFromProgram) == programFolder;
}

std::string SettingsFilePath(const std::string& programFolder) {
  const auto environment = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  const std::string programName =
      QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
          .toStdString();
  // If the program's file name is empty, "vellumine" is used, which gives "vellumine.INI".
  const std::string fileName = SettingsFileName(programName.empty() ? "vellumine" : programName);
  // A settings file beside the program that is not ours to rewrite is left alone: the choice is
  // kept in the user's folder instead.
  const bool beside = KeepsFilesInProgramFolder(programFolder, VELLUMINE_DATA_FROM_PROGRAM,
                                                access(programFolder.c_str(), W_OK) == 0) &&
                      ProfileMayBeRewritten(programFolder + fileName);
  const std::string path = SettingsFilePath(programFolder, beside, environment("XDG_CONFIG_HOME"),
                                            environment("HOME"), fileName);
  if (!beside) {
    std::error_code ignored;  // a folder that cannot be made shows when the file is written
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  }
  return path;
}

bool IsDroppablePicture(const std::string& path) {
  const std::string lower = LowerAscii(path);
  const auto endsWith = [&lower](std::string_view end) {
    // The strict ">" means a name that is only the ending, such as ".jpg", is refused.
    return lower.size() > end.size() &&
           lower.compare(lower.size() - end.size(), end.size(), end) == 0;
  };
  return endsWith(".jpg") || endsWith(".jpeg") || endsWith(".bmp");
}

}  // namespace vellumine
