#pragma once

// Where the program finds and keeps its files, and which names it takes, without Qt.

#include <string>

namespace vellumine {

// The sample photograph opened at start, in the data folder.
inline constexpr const char* kSamplePictureName = "4.jpg";

// Where the program reads its data ("4.jpg", "texture/"), with a trailing "/": the program's
// folder when the sample picture lies there (a build tree), else the installed data folder
// `programFolder` + `dataFromProgram` (share/vellumine beside bin/) when that exists.
std::string DataFolder(const std::string& programFolder, const std::string& dataFromProgram);

// The settings file's name: the program file's name with its extension, if any, replaced by
// ".INI" ("vellumine" gives "vellumine.INI").
std::string SettingsFileName(const std::string& programFileName);

// Where the settings file lies: in the program's folder when the program may write it there (the
// folder can be written and a settings file already there is ours to rewrite), else in
// `configHome` + "/vellumine/" ($XDG_CONFIG_HOME, or `home` + "/.config" when that is empty).
std::string SettingsFilePath(const std::string& programFolder, bool programFolderWritable,
                             const std::string& configHome, const std::string& home,
                             const std::string& fileName = "vellumine.INI");

// Whether a dropped file is named as a photograph: its name ends in ".jpg", ".jpeg" or ".bmp",
// in any letter case.
bool IsDroppablePicture(const std::string& path);

}  // namespace vellumine
