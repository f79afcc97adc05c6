// Runs the vellumine-batch executable as a script would and checks what it leaves behind.
#include <gtest/gtest.h>

#include "formats/bmp.h"
#include "tests/cli/cli_test_util.h"

namespace vellumine {
namespace {

using testing::Fixture;
using testing::ReadWholeFile;
using testing::TemporaryFolder;
using testing::WriteWholeFile;
namespace fs = std::filesystem;

using testing::CommandResult;
using testing::RunProgram;

CommandResult Batch(const std::vector<std::string>& arguments) {
  return RunProgram(VELLUMINE_BATCH, arguments);
}

// Two folders given in order; the second holds a picture of the same name as the first.
struct Folders {
  TemporaryFolder a, b, out;
  Folders() {
    fs::create_directory(a / "Trip");
    fs::copy_file(Fixture("chelsea.jpg"), a / "Trip/Cat.JPG");
    fs::copy_file(Fixture("coffee.bmp"), a / "cup.bmp");
    fs::copy_file(Fixture("chelsea.jpg"), b / "Cat.JPG");
  }
  std::string Line(const std::string& source, const std::string& output) const {
    return source + " -> " + output + "\n";
  }
};

TEST(BatchCommand, WritesEverySketchUnderItsNameWithoutReplacingAnything) {
  Folders k;
  const std::string out = k.out.Path().string();
  WriteWholeFile(k.out / "cup.bmp", "the user's own file");

  const CommandResult first =
      Batch({"--tool", "pen", "--out", out, k.b.Path().string(), k.a.Path().string()});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, k.Line(k.b / "Cat.JPG", out + "/Cat.JPG") +
                           k.Line(k.a / "Trip/Cat.JPG", out + "/Cat1.JPG") +
                           k.Line(k.a / "cup.bmp", out + "/cup2.bmp"));
  EXPECT_EQ(ReadWholeFile(k.out / "cup.bmp"), "the user's own file");
  EXPECT_EQ(ReadWholeFile(out + "/Cat.JPG").substr(0, 2), "\xFF\xD8");

  // The bitmap sketch is the converter's, byte for byte.
  const CommandResult single =
      RunProgram(VELLUMINE_CONVERT, {"--tool", "pen", Fixture("coffee.bmp"), k.a / "single.bmp"});
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(ReadWholeFile(out + "/cup2.bmp"), ReadWholeFile(k.a / "single.bmp"));

  // A second run, with the folder given with a trailing "/", takes new names.
  const CommandResult second = Batch({"--out", out + "/", k.b.Path().string()});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, k.Line(k.b / "Cat.JPG", out + "//Cat0.JPG"));
  EXPECT_EQ(k.out.EntryCount(), 5);
}

TEST(BatchCommand, FailingPictureEndsTheRunWithItsName) {
  Folders k;
  WriteWholeFile(k.a / "broken.jpg", "not a picture");
  const std::string out = k.out.Path().string();
  const CommandResult run = Batch({"--out", out, k.a.Path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, k.Line(k.a / "Trip/Cat.JPG", out + "/Cat.JPG"));
  EXPECT_NE(run.err.find(k.a / "broken.jpg"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("not a JPEG file"), std::string::npos) << run.err;
  EXPECT_EQ(k.out.EntryCount(), 1);
}

struct UsageCase {
  std::vector<std::string> arguments;  // "OUT" and "SRC" stand for the test's folders
  int status;
  const char* message;
};

class BatchCommandUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BatchCommandUsage, RefusesWithoutWriting) {
  Folders k;
  std::vector<std::string> arguments = GetParam().arguments;
  for (std::string& argument : arguments) {
    if (argument == "OUT") argument = k.out.Path().string();
    if (argument == "SRC") argument = k.a.Path().string();
    if (argument == "FILE") argument = k.a / "cup.bmp";
  }
  const CommandResult run = Batch(arguments);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(k.out.EntryCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BatchCommandUsage,
    ::testing::Values(UsageCase{{"SRC"}, 2, "--out FOLDER is required"},
                      UsageCase{{"--out", "OUT"}, 2, "SOURCE_FOLDER is required"},
                      UsageCase{{"--type", "jpeg", "--out", "OUT", "SRC"}, 2, "--type"},
                      UsageCase{{"--line", "99", "--out", "OUT", "SRC"}, 2, "--line"},
                      UsageCase{{"--frobnicate", "--out", "OUT", "SRC"}, 2, "--frobnicate"},
                      UsageCase{{"--out", "OUT/missing", "SRC"}, 1, "not an existing folder"},
                      UsageCase{{"--out", "FILE", "SRC"}, 1, "not an existing folder"},
                      UsageCase{{"--out", "", "SRC"}, 1, "not an existing folder"}));

}  // namespace
}  // namespace vellumine
