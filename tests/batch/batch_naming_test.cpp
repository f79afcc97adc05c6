/*
 * Checks the naming rule of BatchOutputPath against a table of cases and against repeated runs,
 * and checks which picture type BatchOutputType picks. Each case gives a source, an out folder, a
 * list index and the paths already taken. The predicate passed in answers from that set and
 * records every candidate it was asked about. So the test sees both the path that was chosen and
 * every path that was tried before it.
 */
#include "batch/batch_naming.h"

#include <gtest/gtest.h>

#include <set>

namespace vellumine {
namespace {

// The `taken` paths are the ones the predicate reports as already existing. `name` labels the test
// instance through PrintTo and through the name generator given to the suite.
struct NamingCase {
  const char* name;
  const char* source;
  const char* outFolder;
  std::size_t index;
  std::set<std::string> taken;
  const char* expected;
  friend void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.name; }
};

class BatchNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(BatchNaming, PicksTheFirstFreeName) {
  const NamingCase& k = GetParam();
  std::vector<std::string> asked;
  const std::string path =
      BatchOutputPath(k.source, k.outFolder, k.index, [&](const std::string& candidate) {
        asked.push_back(candidate);
        return k.taken.contains(candidate);
      });
  EXPECT_EQ(path, k.expected);
  // Every name tried must lie inside the out folder; a folder ending in "/" is let through because
  // joining it gives a doubled slash.
  for (const std::string& candidate : asked)
    EXPECT_TRUE(candidate.starts_with(std::string(k.outFolder) + "/") ||
                std::string(k.outFolder).ends_with("/"))
        << candidate;
}

// Trace of NumberedNameTaken: "beach.jpg" is taken, so the index goes before the extension
// ("beach3.jpg"). That is taken too, so "-1" is added, giving "beach3-1.jpg".
INSTANTIATE_TEST_SUITE_P(
    Names, BatchNaming,
    ::testing::Values(
        NamingCase{"FreeName", "/p/beach.jpg", "/s", 3, {}, "/s/beach.jpg"},
        NamingCase{"PlainNameTaken", "/p/beach.jpg", "/s", 3, {"/s/beach.jpg"}, "/s/beach3.jpg"},
        NamingCase{"NumberedNameTaken",
                   "/p/beach.jpg",
                   "/s",
                   3,
                   {"/s/beach.jpg", "/s/beach3.jpg"},
                   "/s/beach3-1.jpg"},
        NamingCase{"SecondNumberTaken",
                   "/p/beach.jpg",
                   "/s",
                   3,
                   {"/s/beach.jpg", "/s/beach3.jpg", "/s/beach3-1.jpg"},
                   "/s/beach3-2.jpg"},
        // Only the plain name makes the numbered one necessary.
        NamingCase{
            "OnlyNumberedNameTaken", "/p/beach.jpg", "/s", 3, {"/s/beach3.jpg"}, "/s/beach.jpg"},
        // Into the source's own folder: the photograph is never replaced.
        NamingCase{
            "IntoTheSourceFolder", "/p/beach.jpg", "/p", 0, {"/p/beach.jpg"}, "/p/beach0.jpg"},
        NamingCase{
            "UpperCaseExtension", "/p/Photo.JPG", "/s", 12, {"/s/Photo.JPG"}, "/s/Photo12.JPG"},
        NamingCase{"OutFolderEndsInSlash", "/p/cup.bmp", "/s/", 1, {}, "/s//cup.bmp"},
        NamingCase{"SourceInRoot", "//cup.bmp", "/s", 1, {}, "/s/cup.bmp"},
        NamingCase{"DotInName", "/p/a.b.jpg", "/s", 7, {"/s/a.b.jpg"}, "/s/a.b7.jpg"},
        // A "." in the out folder's name never moves the sketch out of it.
        NamingCase{"DotInOutFolder", "/p/scan", "/s.d", 5, {"/s.d/scan.bmp"}, "/s.d/5scan.bmp"},
        NamingCase{"DotInOutFolderNumberTaken",
                   "/p/scan",
                   "/s.d",
                   5,
                   {"/s.d/scan.bmp", "/s.d/5scan.bmp"},
                   "/s.d/5scan-1.bmp"}),
    [](const auto& row) { return std::string(row.param.name); });

// Runs a list into one folder three times, as a user pressing Convert All three times would.
TEST(BatchNamingRuns, LaterRunsIntoTheSameFolderTakeNewNames) {
  // The same file name sits at indices 0 and 1. In the first run, index 1 finds "beach.jpg"
  // already taken and gets "beach1.jpg". In later runs each entry falls back to its own index and
  // then to growing "-n" suffixes.
  const std::vector<std::string> list = {"/a/beach.jpg", "/b/beach.jpg", "/a/cup.bmp"};
  std::set<std::string> folder;
  std::vector<std::vector<std::string>> runs;
  for (int run = 0; run < 3; ++run) {
    runs.emplace_back();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string path = BatchOutputPath(
          list[i], "/s", i, [&](const std::string& name) { return folder.contains(name); });
      // A false from insert means a path came back twice, which would overwrite a sketch written
      // earlier.
      EXPECT_TRUE(folder.insert(path).second) << path << " overwritten";
      runs.back().push_back(path);
    }
  }
  EXPECT_EQ(runs[0], (std::vector<std::string>{"/s/beach.jpg", "/s/beach1.jpg", "/s/cup.bmp"}));
  EXPECT_EQ(runs[1], (std::vector<std::string>{"/s/beach0.jpg", "/s/beach1-1.jpg", "/s/cup2.bmp"}));
  EXPECT_EQ(runs[2],
            (std::vector<std::string>{"/s/beach0-1.jpg", "/s/beach1-2.jpg", "/s/cup2-1.bmp"}));
}

// Only ".jpg", in any letter case, gives Jpeg; ".jpeg", "jp" and an empty path all give Bitmap.
TEST(BatchOutputType, JpgInAnyCaseGivesJpegElseBitmap) {
  for (const char* source : {"/p/x.jpg", "/p/x.JPG", "/p/x.JpG"})
    EXPECT_EQ(BatchOutputType(source), PictureFileType::Jpeg) << source;
  for (const char* source : {"/p/x.bmp", "/p/x.jpeg", "jp", ""})
    EXPECT_EQ(BatchOutputType(source), PictureFileType::Bitmap) << source;
}

}  // namespace
}  // namespace vellumine
