#include "batch/picture_search.h"

#include <gtest/gtest.h>

#include "tests/cli/cli_test_util.h"

namespace vellumine {
namespace {

using testing::TemporaryFolder;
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
  }

  std::vector<std::string> Expected(const std::string& start) const {
    std::vector<std::string> paths;
    for (const char* name :
         {".jpg", ".old.jpg", "A.JPG", "Holiday.jpg/inside.bmp", "Z/z.jpg", "a_dir/y.jpg", "b.jpg",
          "c.Bmp", "linked.jpg", "\xC3\xA9t\xC3\xA9.jpg"})
      paths.push_back(start + "/" + name);
    return paths;
  }

  TemporaryFolder root_;
};

// Names as on disk, endings in any case, plain folders walked depth-first in byte order, hidden
// and linked folders (and a folder with a picture ending) going through the file test.
TEST_F(PictureSearch, ListsPicturesDepthFirstInByteOrder) {
  SourceList list;
  findall(root_.Path().string(), list);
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
  EXPECT_EQ(list[3], root + "//Holiday.jpg/inside.bmp");
  // The same pictures under another text are other entries: duplicates are by exact text.
  findall(root, list);
  EXPECT_EQ(list.Size(), 2 * Expected(root).size());
}

TEST_F(PictureSearch, MissingFoldersAndFilesAddNothing) {
  SourceList list;
  findall(root_ / "no such folder", list);
  findall(root_ / "b.jpg", list);
  findall("", list);
  EXPECT_TRUE(list.Empty());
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
