#pragma once

#include <string>

namespace vellumine {

// The folder of the running program, with a trailing "/".
std::string ProgramFolder();

// DataFolder for this installation's layout: where "4.jpg" and "texture/" are read.
std::string DataFolder(const std::string& programFolder);

// SettingsFilePath for this process and its environment, the program's folder counting as
// writable when KeepsFilesInProgramFolder; creates the configuration folder when the settings go
// there.
std::string SettingsFilePath(const std::string& programFolder);

}  // namespace vellumine
