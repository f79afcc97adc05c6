#include "program/program_files.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>

#include "base/profile_file.h"
#include "document/file_locations.h"

namespace vellumine {

std::string ProgramFolder() {
  return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/";
}

std::string DataFolder(const std::string& programFolder) {
  return DataFolder(programFolder, VELLUMINE_DATA_FROM_PROGRAM);
}

std::string SettingsFilePath(const std::string& programFolder) {
  const auto environment = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  const std::string programName =
      QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
          .toStdString();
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

}  // namespace vellumine
