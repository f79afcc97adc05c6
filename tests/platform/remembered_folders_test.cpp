/*
 * Tests RememberedFolders, which keeps for each DialogPlace the folder last chosen, both in memory
 * for the current run and under its own key of kRememberedFoldersSection in the settings file for
 * the next run. StartFolder gives that folder while it still exists and the caller's fallback
 * otherwise. A write the file cannot take still updates memory. SetUp creates the folders that are
 * remembered, because a folder that has been removed falls back.
 */
#include "platform/remembered_folders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/profile_file.h"

namespace vellumine {
namespace {

// Listed in the same order as the chosen folders in the first test, which pairs them by index.
constexpr DialogPlace kEveryPlace[] = {DialogPlace::OpenPicture, DialogPlace::SavePicture,
                                       DialogPlace::SaveAnimation, DialogPlace::BatchSources,
                                       DialogPlace::BatchOut};

class RememberedFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"photos", "sketches", "gifs", "in", "out"})
      std::filesystem::create_directory(Folder(name));
  }
  std::string Folder(const std::string& name) const {
    return folder_.path().toStdString() + "/" + name;
  }
  // The settings file sits in the same temporary folder as the remembered folders.
  std::string Settings() const { return Folder("vellumine.INI"); }
  std::string SettingsText() const {
    std::ifstream in(Settings(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  QTemporaryDir folder_;
};

// The first object lives in its own scope, so the second reads only what reached the file. The
// final check needs the file to start with the user's lines unchanged, followed directly by the
// new section.
TEST_F(RememberedFoldersTest, EachDialogStartsWhereItLastChoseInThisRunAndTheNext) {
  std::ofstream(Settings()) << "; the user's note\n[Form]\nUIStyle=3\n";
  const std::string chosen[] = {Folder("photos"), Folder("sketches"), Folder("gifs"), Folder("in"),
                                Folder("out")};
  {
    RememberedFolders folders(Settings());
    for (const DialogPlace place : kEveryPlace)
      EXPECT_EQ(folders.StartFolder(place, "/home/ann"), "/home/ann") << "nothing chosen yet";
    for (int i = 0; i < 5; ++i) folders.Remember(kEveryPlace[i], chosen[i]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(folders.StartFolder(kEveryPlace[i], "/"), chosen[i]);
  }
  const RememberedFolders nextRun(Settings());
  std::set<std::string> keys;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(nextRun.StartFolder(kEveryPlace[i], "/"), chosen[i]);
    keys.insert(RememberedFolderKey(kEveryPlace[i]));
  }
  EXPECT_EQ(keys.size(), 5u) << "a key of its own for every dialog";
  EXPECT_EQ(ReadProfileInt(Settings(), "Form", "UIStyle", 0), 3);
  EXPECT_EQ(SettingsText().rfind("; the user's note\n[Form]\nUIStyle=3\n[Folders]\n", 0), 0u)
      << SettingsText();
}

TEST_F(RememberedFoldersTest, TheFolderOfAChosenFileIsRemembered) {
  RememberedFolders folders(Settings());
  // Given a file path, the folder that holds it is what gets stored and written.
  folders.RememberFolderOf(DialogPlace::OpenPicture, Folder("photos") + "/cat.jpg");
  EXPECT_EQ(folders.StartFolder(DialogPlace::OpenPicture, "/"), Folder("photos"));
  EXPECT_EQ(ReadProfileString(Settings(), kRememberedFoldersSection, "OpenPicture"),
            Folder("photos"));
}

TEST_F(RememberedFoldersTest, AFolderThatIsGoneGivesTheFallback) {
  RememberedFolders folders(Settings());
  folders.Remember(DialogPlace::BatchOut, Folder("out"));
  // Removed after it was remembered, so both the live object and a fresh one must fall back.
  std::filesystem::remove(Folder("out"));
  EXPECT_EQ(folders.StartFolder(DialogPlace::BatchOut, "/home/ann"), "/home/ann");
  EXPECT_EQ(RememberedFolders(Settings()).StartFolder(DialogPlace::BatchOut, "/home/ann"),
            "/home/ann");
}

TEST_F(RememberedFoldersTest, WhatTheFileCannotKeepIsRememberedForThisRun) {
  // A settings file in a missing folder cannot be written.
  RememberedFolders unwritable(Folder("missing") + "/vellumine.INI");
  unwritable.Remember(DialogPlace::SavePicture, Folder("sketches"));
  EXPECT_EQ(unwritable.StartFolder(DialogPlace::SavePicture, "/"), Folder("sketches"));

  // A folder name with a line end would break the file: it is not written.
  const std::string oddName = Folder("two\nlines");
  std::filesystem::create_directory(oddName);
  RememberedFolders folders(Settings());
  folders.Remember(DialogPlace::OpenPicture, Folder("photos"));
  // The file keeps the earlier folder, because the name with a line end is refused, while memory
  // holds the newer choice.
  folders.Remember(DialogPlace::OpenPicture, oddName);
  EXPECT_EQ(folders.StartFolder(DialogPlace::OpenPicture, "/"), oddName);
  EXPECT_EQ(RememberedFolders(Settings()).StartFolder(DialogPlace::OpenPicture, "/"),
            Folder("photos"));

  // Without a settings file nothing is written anywhere.
  RememberedFolders noFile("");
  noFile.Remember(DialogPlace::BatchSources, Folder("in"));
  EXPECT_EQ(noFile.StartFolder(DialogPlace::BatchSources, "/"), Folder("in"));
}

}  // namespace
}  // namespace vellumine
