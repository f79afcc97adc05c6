#include "program/program_files.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>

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
  const bool writable = access(programFolder.c_str(), W_OK) == 0;
  const std::string programName =
      QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
          .toStdString();
  const std::string path =
      SettingsFilePath(programFolder, writable, environment("XDG_CONFIG_HOME"), environment("HOME"),
                       SettingsFileName(programName.empty() ? "vellumine" : programName));
  if (!writable) {
    std::error_code ignored;  // a folder that cannot be made shows when the file is written
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  }
  return path;
}

}  // namespace vellumine
