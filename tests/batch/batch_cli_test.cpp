// Runs the vellumine-batch executable as a script would and checks what it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "formats/bmp.h"
#include "tests/batch/too_long_folder.h"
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

// A sub-folder that cannot be read is named on standard error; the pictures found elsewhere are
// converted, and the exit status says that something was left out.
TEST(BatchCommand, UnreadableFolderIsNamedAndTheRunEndsWithStatusOne) {
  Folders k;
  const testing::TooLongFolderChain deep(k.a.Path().string());
  const std::string out = k.out.Path().string();
  const CommandResult run = Batch({"--out", out, k.a.Path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vellumine-batch: cannot read folder " + deep.Unreadable() + ": file name too long\n");
  EXPECT_EQ(run.out, k.Line(k.a / "Trip/Cat.JPG", out + "/Cat.JPG") +
                         k.Line(k.a / "cup.bmp", out + "/cup.bmp"));
}

// A folder under `parent` whose path is at least `length` characters long.
std::string LongFolder(const std::string& parent, std::size_t length) {
  std::string folder = parent;
  while (folder.size() < length) folder += "/" + std::string(200, 'f');
  fs::create_directories(folder);
  return folder;
}

// Ctrl+C while the first sketch is being reported: the pictures being drawn (that one and the
// one drawn beside it) are finished, no later one is started, and the tool ends by the signal.
// The test decides when the report gets through: each line names paths so long that it does not
// fit into the output pipe, so the tool waits in the first line until the test reads it all.
TEST(BatchCommand, InterruptEndsTheRunAfterTheCurrentPicture) {
  TemporaryFolder top;
  const std::string src = LongFolder(top / "src", 2500), out = LongFolder(top / "out", 2500);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    fs::copy_file(Fixture("chelsea.jpg"), src + "/" + name);

  int lines[2];
  ASSERT_EQ(pipe(lines), 0);
  ASSERT_EQ(fcntl(lines[1], F_SETPIPE_SZ, 4096), 4096);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, lines[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, lines[0]);
  std::vector<std::string> arguments = {VELLUMINE_BATCH, "--out", out, src};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, VELLUMINE_BATCH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(lines[1]);

  // The first bytes of the first line: the tool is inside its report of the first sketch.
  std::string printed;
  char buffer[256];
  const ssize_t first = read(lines[0], buffer, sizeof buffer);
  ASSERT_GT(first, 0);
  printed.append(buffer, std::size_t(first));
  kill(child, SIGINT);
  for (ssize_t n; (n = read(lines[0], buffer, sizeof buffer)) > 0;)
    printed.append(buffer, std::size_t(n));
  close(lines[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(printed, src + "/a.jpg -> " + out + "/a.jpg\n" + src + "/b.jpg -> " + out + "/b.jpg\n");
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(out))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(ReadWholeFile(out + "/a.jpg").substr(0, 2), "\xFF\xD8");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;  // "OUT" and "SRC" stand for the test's folders
  int status;
  const char* message;
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }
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
    ::testing::Values(
        UsageCase{"NoOutFolder", {"SRC"}, 2, "--out FOLDER is required"},
        UsageCase{"NoSourceFolder", {"--out", "OUT"}, 2, "SOURCE_FOLDER is required"},
        UsageCase{"TypeDoesNotApply", {"--type", "jpeg", "--out", "OUT", "SRC"}, 2, "--type"},
        UsageCase{"LineOutOfRange", {"--line", "99", "--out", "OUT", "SRC"}, 2, "--line"},
        UsageCase{"UnknownOption", {"--frobnicate", "--out", "OUT", "SRC"}, 2, "--frobnicate"},
        UsageCase{"OutFolderMissing", {"--out", "OUT/missing", "SRC"}, 1, "not an existing folder"},
        UsageCase{"OutIsAFile", {"--out", "FILE", "SRC"}, 1, "not an existing folder"},
        UsageCase{"OutEmpty", {"--out", "", "SRC"}, 1, "not an existing folder"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vellumine
