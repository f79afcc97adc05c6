// Runs the vellumine-batch executable as a script would and checks what it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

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

// A bitmap photograph of width x height pixels, for a picture that takes a while to draw.
void WriteLargePhoto(const std::string& path, int width, int height) {
  Raster24 photo(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) photo.Row(y)[3 * x + (x + y) % 3] = std::uint8_t(x ^ y);
  WriteBmp(path, photo);
}

// Signals while the first sketch is being handed over: the tool's standard output is a pipe the
// test has filled, so the tool waits in printing the first line until the test reads, with the
// second picture (larger) drawn beside it. A stopping signal lets those two be finished and starts
// no other; the tool then ends by that signal. kill -9 leaves no file at all but finished ones:
// no empty file holds the second picture's name.
class BatchCommandSignals : public ::testing::TestWithParam<int> {};

TEST_P(BatchCommandSignals, EndTheRunWithOnlyFinishedSketches) {
  const int signalNumber = GetParam();
  TemporaryFolder src, out;
  fs::copy_file(Fixture("coffee.bmp"), src / "a.bmp");
  WriteLargePhoto(src / "b.bmp", 3000, 2000);
  fs::copy_file(Fixture("coffee.bmp"), src / "c.bmp");
  fs::copy_file(Fixture("coffee.bmp"), src / "d.bmp");

  int lines[2];
  ASSERT_EQ(pipe(lines), 0);
  fcntl(lines[1], F_SETFL, O_NONBLOCK);
  std::size_t filler = 0;
  const std::string block(4096, 'x');
  for (std::size_t size = block.size(); size > 0; size /= 2)
    for (ssize_t n; (n = write(lines[1], block.data(), size)) > 0;) filler += std::size_t(n);
  fcntl(lines[1], F_SETFL, 0);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, lines[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, lines[0]);
  std::vector<std::string> arguments = {VELLUMINE_BATCH, "--out", out.Path().string(),
                                        src.Path().string()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, VELLUMINE_BATCH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(lines[1]);

  // The first sketch in place means the tool is at the first line, or about to be.
  for (int wait = 0; wait < 3000 && !fs::exists(out / "a.bmp"); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(out / "a.bmp"));
  kill(child, signalNumber);

  std::string printed;
  char buffer[4096];
  for (ssize_t n; (n = read(lines[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
  close(lines[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
  printed.erase(0, filler);
  const std::string folder = out.Path().string();
  if (signalNumber == SIGKILL) {
    for (const auto& entry : fs::directory_iterator(out.Path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
      EXPECT_GT(fs::file_size(entry.path()), 0u) << entry.path();
    }
    return;
  }
  EXPECT_EQ(printed, src / "a.bmp" + " -> " + folder + "/a.bmp\n" + src / "b.bmp" + " -> " +
                         folder + "/b.bmp\n");
  EXPECT_EQ(out.EntryCount(), 2);
  EXPECT_EQ(ReadBmp(folder + "/b.bmp").Width(), 3001);
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchCommandSignals,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

TEST(BatchCommand, KeepGoingNamesFailuresAndCarriesOn) {
  Folders k;
  WriteWholeFile(k.a / "broken.jpg", "not a picture");
  const std::string out = k.out.Path().string();
  const CommandResult run = Batch({"--keep-going", "--out", out, k.a.Path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, k.Line(k.a / "Trip/Cat.JPG", out + "/Cat.JPG") +
                         k.Line(k.a / "cup.bmp", out + "/cup.bmp"));
  EXPECT_EQ(run.err, "vellumine-batch: " + (k.a / "broken.jpg") + ": not a JPEG file\n" +
                         "vellumine-batch: 2 of 3 written, 1 failed:\n" + (k.a / "broken.jpg") +
                         "\n");
  EXPECT_EQ(k.out.EntryCount(), 2);
}

// The plan names what a run would write now: taken names and the plan's own earlier names are
// skipped. Nothing is written, not even for a picture that cannot be read.
TEST(BatchCommand, DryRunPrintsThePlanAndWritesNothing) {
  Folders k;
  WriteWholeFile(k.a / "broken.jpg", "not a picture");
  const std::string out = k.out.Path().string();
  WriteWholeFile(k.out / "cup.bmp", "the user's own file");
  const CommandResult run =
      Batch({"--dry-run", "--out", out, k.b.Path().string(), k.a.Path().string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, k.Line(k.b / "Cat.JPG", out + "/Cat.JPG") +
                         k.Line(k.a / "Trip/Cat.JPG", out + "/Cat1.JPG") +
                         k.Line(k.a / "broken.jpg", out + "/broken.jpg") +
                         k.Line(k.a / "cup.bmp", out + "/cup3.bmp"));
  EXPECT_EQ(k.out.EntryCount(), 1);
}

// Incomplete pictures are drawn and named on standard error; a folder named like a JPEG holds
// bitmaps; the texture is read once (a texture that cannot be read stops the run before any
// picture).
TEST(BatchCommand, WarnsOfIncompletePicturesAndTakesTypesFromTheNamesEnding) {
  TemporaryFolder src, out;
  fs::create_directory(src / "Holiday.jpg");
  fs::copy_file(Fixture("coffee.bmp"), src / "Holiday.jpg/cup.bmp");
  WriteWholeFile(src / "cut.jpg",
                 testing::CutInsideScanData(ReadWholeFile(Fixture("chelsea.jpg"))));
  WriteWholeFile(out / "paper.jpg",
                 testing::CutInsideScanData(ReadWholeFile(Fixture("camera-gray.jpg"))));
  const std::string folder = out.Path().string();
  const CommandResult run = Batch({"--texture", out / "paper.jpg", "--out", folder, src.Path()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string warning =
      ": warning: incomplete picture: its data ends early, the missing "
      "part is grey\n";
  EXPECT_EQ(run.err, "vellumine-batch: " + (out / "paper.jpg") + warning +
                         "vellumine-batch: " + (src / "cut.jpg") + warning);
  EXPECT_EQ(run.out, src / "Holiday.jpg/cup.bmp" + " -> " + folder + "/cup.bmp\n" +
                         src / "cut.jpg" + " -> " + folder + "/cut.jpg\n");
  EXPECT_EQ(ReadBmp(folder + "/cup.bmp").Width(), 601);

  const CommandResult noTexture =
      Batch({"--texture", out / "missing.bmp", "--out", folder, src.Path()});
  EXPECT_EQ(noTexture.status, 1);
  EXPECT_EQ(noTexture.err, "vellumine-batch: " + (out / "missing.bmp") +
                               ": no such file or directory; nothing converted\n");
  EXPECT_EQ(out.EntryCount(), 3);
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
        UsageCase{
            "GifSizeDoesNotApply", {"--gif-size", "5", "--out", "OUT", "SRC"}, 2, "--gif-size"},
        UsageCase{"LineOutOfRange", {"--line", "99", "--out", "OUT", "SRC"}, 2, "--line"},
        UsageCase{"UnknownOption", {"--frobnicate", "--out", "OUT", "SRC"}, 2, "--frobnicate"},
        UsageCase{"KeepGoingWithValue",
                  {"--keep-going=no", "--out", "OUT", "SRC"},
                  2,
                  "--keep-going takes no value"},
        UsageCase{"DryRunWithValue",
                  {"--dry-run=no", "--out", "OUT", "SRC"},
                  2,
                  "--dry-run takes no value"},
        UsageCase{"OutFolderMissing", {"--out", "OUT/missing", "SRC"}, 1, "not an existing folder"},
        UsageCase{"OutIsAFile", {"--out", "FILE", "SRC"}, 1, "not an existing folder"},
        UsageCase{"OutEmpty", {"--out", "", "SRC"}, 1, "not an existing folder"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vellumine
