#include "batch/picture_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "tests/batch/too_long_folder.h"
#include "tests/cli/cli_test_util.h"

namespace vellumine {
namespace {

using testing::TemporaryFolder;
using testing::TooLongFolderChain;
using testing::WriteWholeFile;
namespace fs = std::filesystem;

// A small tree with every kind of entry the walk must tell apart.
class PictureSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"Holiday.jpg", "Z", "a_dir", ".hidden", ".old.jpg"})
      fs::create_directory(root_ / folder);
    for (const char* file : {"b.jpg", "A.JPG", "c.Bmp", ".jpg", "d.jpeg", "e.png", "f.jpg.txt",
                             "jpg", "\xC3\xA9t\xC3\xA9.jpg", "Holiday.jpg/inside.bmp", "Z/z.jpg",
                             "a_dir/y.jpg", ".hidden/h.jpg", ".old.jpg/o.jpg"})
      WriteWholeFile(root_ / file, "x");
    fs::create_directory_symlink(root_ / "Holiday.jpg", root_ / "link");
    fs::create_directory_symlink(root_ / "Z", root_ / "linked.jpg");
    fs::create_symlink(root_ / "b.jpg", root_ / "pointer.bmp");
    fs::create_symlink(root_ / "gone.jpg", root_ / "dangling.jpg");
    if (mkfifo((root_ / "pipe.jpg").c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo failed";
  }

  std::vector<std::string> Expected(const std::string& start) const {
    std::vector<std::string> paths;
    for (const char* name : {".jpg", "A.JPG", "Holiday.jpg/inside.bmp", "Z/z.jpg", "a_dir/y.jpg",
                             "b.jpg", "c.Bmp", "pointer.bmp", "\xC3\xA9t\xC3\xA9.jpg"})
      paths.push_back(start + "/" + name);
    return paths;
  }

  TemporaryFolder root_;
};

// Names as on disk, endings in any case, plain folders walked depth-first in byte order; only
// regular files and links to them are listed: no hidden or linked folder named like a picture
// (a run would stop at it), no dangling link, no pipe (a run would wait on it for ever).
TEST_F(PictureSearch, ListsRegularPicturesDepthFirstInByteOrder) {
  SourceList list;
  EXPECT_TRUE(findall(root_.Path().string(), list).empty());
  EXPECT_EQ(list.Entries(), Expected(root_.Path().string()));
}

TEST_F(PictureSearch, WalkingAgainAddsNothingAndLaterWalksAppend) {
  const std::string root = root_.Path().string();
  SourceList list;
  findall(root + "/a_dir", list);
  findall(root, list);
  findall(root, list);
  findall(root + "/Z", list);
  std::vector<std::string> expected = Expected(root);
  expected.erase(std::find(expected.begin(), expected.end(), root + "/a_dir/y.jpg"));
  expected.insert(expected.begin(), root + "/a_dir/y.jpg");
  EXPECT_EQ(list.Entries(), expected);
}

TEST_F(PictureSearch, StartFolderTextIsKeptAsGiven) {
  const std::string root = root_.Path().string();
  SourceList list;
  findall(root + "/", list);
  ASSERT_FALSE(list.Empty());
  EXPECT_EQ(list[0], root + "//.jpg");
  EXPECT_EQ(list[2], root + "//Holiday.jpg/inside.bmp");
  // The same pictures under another text are other entries: duplicates are by exact text.
  findall(root, list);
  EXPECT_EQ(list.Size(), 2 * Expected(root).size());
}

TEST_F(PictureSearch, MissingFoldersAndFilesAddNothingAndSayWhy) {
  SourceList list;
  const std::string missing = root_ / "no such folder", file = root_ / "b.jpg";
  EXPECT_EQ(findall(missing, list),
            (std::vector<UnreadableFolder>{{missing, "no such file or directory"}}));
  EXPECT_EQ(findall(file, list), (std::vector<UnreadableFolder>{{file, "not a directory"}}));
  EXPECT_EQ(findall("", list).size(), 1u);
  EXPECT_TRUE(list.Empty());
}

// A sub-folder that cannot be opened (here: its path is longer than the system takes) is named,
// and the walk goes on with the rest.
TEST(PictureSearchFailures, FolderThatCannotBeOpenedIsNamedAndTheWalkGoesOn) {
  TemporaryFolder root;
  fs::create_directory(root / "a");
  const TooLongFolderChain deep(root / "a");
  WriteWholeFile(root / "a/x.jpg", "x");
  WriteWholeFile(root / "b.jpg", "x");
  SourceList list;
  const std::vector<UnreadableFolder> unreadable = findall(root.Path().string(), list);
  EXPECT_EQ(unreadable, (std::vector<UnreadableFolder>{{deep.Unreadable(), "file name too long"}}));
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{root / "a/x.jpg", root / "b.jpg"}));
}

// The same through a folder reader of the test's: folders that cannot be read at all or stop
// part way are named in walk order; what was read of them is listed.
TEST(PictureSearchFailures, UnreadableFoldersAreNamedInWalkOrder) {
  using Kind = FolderEntry::Kind;
  struct Folder {
    std::vector<FolderEntry> entries;
    std::optional<std::string> failure;
  };
  const std::map<std::string, Folder> tree = {
      {"/r", {{{"c", Kind::Folder}, {"b.jpg", Kind::File}, {"a", Kind::Folder}}, {}}},
      {"/r/a", {{{"x.jpg", Kind::File}}, "input/output error"}},
      {"/r/c", {{}, "permission denied"}},
  };
  const FolderReader read = [&](const std::string& folder, std::vector<FolderEntry>& entries) {
    const Folder& found = tree.at(folder);
    entries = found.entries;
    return found.failure;
  };
  SourceList list;
  const std::vector<UnreadableFolder> unreadable = findall("/r", list, read);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/r/a/x.jpg", "/r/b.jpg"}));
  ASSERT_EQ(unreadable.size(), 2u);
  EXPECT_EQ(UnreadableFolderText(unreadable[0]), "cannot read folder /r/a: input/output error");
  EXPECT_EQ(UnreadableFolderText(unreadable[1]), "cannot read folder /r/c: permission denied");
}

TEST(SourceList, HaveStrComparesWholeTextsWithCase) {
  SourceList list;
  EXPECT_TRUE(list.Append("/p/Beach.jpg"));
  EXPECT_FALSE(list.Append("/p/Beach.jpg"));
  EXPECT_TRUE(HaveStr("/p/Beach.jpg", list));
  for (const char* other : {"/p/beach.jpg", "/p/Beach.jp", "/p//Beach.jpg", ""})
    EXPECT_FALSE(HaveStr(other, list)) << other;
}

TEST(SourceList, RemovingEntriesKeepsTheOrderAndFreesTheirTexts) {
  SourceList list;
  for (const char* entry : {"a", "b", "c", "d", "e"}) list.Append(entry);
  const std::size_t removed[] = {3, 0, 9, 3};
  list.RemoveAt(removed);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"b", "c", "e"}));
  EXPECT_FALSE(HaveStr("a", list));
  EXPECT_TRUE(list.Append("a"));
  EXPECT_EQ(list[3], "a");
  // Entries before the first removed one stay as they were.
  const std::size_t second[] = {1};
  list.RemoveAt(second);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"b", "e", "a"}));
  EXPECT_TRUE(HaveStr("b", list));
  EXPECT_FALSE(list.Append("b"));
}

TEST(PictureEnding, OnlyJpgAndBmpInAnyCase) {
  for (const char* name : {"x.jpg", "X.JPG", "x.Bmp", ".jpg", "a.b.BMP"})
    EXPECT_TRUE(HasPictureEnding(name)) << name;
  for (const char* name : {"x.jpeg", "x.png", "x.jpg.txt", "jpg", "xjpg", "", "x.jpg "})
    EXPECT_FALSE(HasPictureEnding(name)) << name;
}

}  // namespace
}  // namespace vellumine
