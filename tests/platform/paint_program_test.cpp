/*
 * Tests the two ways an outside program is launched on a picture: StartPaintProgram picks an
 * editor found on PATH and hands it to the program starter, and StartWatchedProgram starts a real
 * process and reports through a callback whether it failed. FakePath puts shell scripts on a
 * temporary PATH, and RecordedStarts replaces the starter, so the first tests start nothing and
 * play each start's outcome by hand. The watched tests run the scripts for real and poll the Qt
 * event loop with QTRY_VERIFY_WITH_TIMEOUT until the report comes.
 */
#include "platform/paint_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "tests/platform/fake_path.h"

namespace vellumine {
namespace {

using widget_test::FakePath;
using widget_test::RecordedStarts;
using widget_test::WaitForRecord;

// With gimp, xdg-open and pinta all on PATH, pinta is chosen, so the pick follows a preference of
// its own rather than the order the scripts were added. The path with spaces arrives as one
// argument.
TEST(PaintProgram, FirstEditorFoundGetsThePathWhole) {
  FakePath path;
  path.AddProgram("gimp", "");
  path.AddProgram("xdg-open", "");
  const QString pinta = path.AddProgram("pinta", "");
  RecordedStarts starts;
  const QString sketch = "/home/ann/my sketches/cat sketch.bmp";
  EXPECT_TRUE(StartPaintProgram(sketch, {}));
  ASSERT_EQ(starts.starts.size(), 1u);
  EXPECT_EQ(starts.starts[0].program, pinta);
  EXPECT_EQ(starts.starts[0].arguments, QStringList{sketch});
}

TEST(PaintProgram, FallsBackToTheDesktopsOpener) {
  FakePath path;
  path.AddProgram("xdg-open", "");
  RecordedStarts starts;
  EXPECT_TRUE(StartPaintProgram("/tmp/a.jpg", {}));
  // Commands() keeps only file names, so the temporary folder's path stays out of the comparison.
  EXPECT_EQ(starts.Commands(), (std::vector<QStringList>{{"xdg-open", "/tmp/a.jpg"}}));
}

TEST(PaintProgram, NoEditorOrNoneThatStartsIsReported) {
  FakePath path;
  RecordedStarts starts;
  EXPECT_FALSE(StartPaintProgram("/tmp/a.jpg", {}));  // nothing on PATH
  path.AddProgram("kolourpaint", "");
  path.AddProgram("xdg-open", "");
  // The recorded starter now refuses, so finding programs is not enough, and refused starts are
  // not recorded.
  starts.accept = false;
  EXPECT_FALSE(StartPaintProgram("/tmp/a.jpg", {}));  // found, but neither starts
  EXPECT_TRUE(starts.starts.empty());
}

TEST(PaintProgram, OnlyAQuickFailureIsReportedLater) {
  FakePath path;
  path.AddProgram("xdg-open", "");
  RecordedStarts starts;
  int failures = 0;
  ASSERT_TRUE(StartPaintProgram("/tmp/a.jpg", [&failures] { ++failures; }));
  ASSERT_TRUE(StartPaintProgram("/tmp/b.jpg", [&failures] { ++failures; }));
  // Each start's fate is played by hand: outcome(false) calls nothing, and outcome(true), a
  // failure, calls the callback given with that start.
  starts.starts[0].outcome(false);
  EXPECT_EQ(failures, 0);
  starts.starts[1].outcome(true);
  EXPECT_EQ(failures, 1);
}

// The real starter, on real processes: what the watcher reports for each way a program goes.
struct ProgramFate {
  const char* name;
  const char* body;
  std::optional<bool> reported;  // nullopt: nothing reported within the test's patience
  friend void PrintTo(const ProgramFate& fate, std::ostream* out) { *out << fate.name; }
};

class WatchedProgramTest : public ::testing::TestWithParam<ProgramFate> {};

TEST_P(WatchedProgramTest, ReportsHowTheProgramWent) {
  FakePath path;
  const QString program = path.AddProgram("editor", GetParam().body);
  std::optional<bool> reported;
  // The script runs for real with a 400 ms duration, and the test then waits up to five seconds
  // for the callback's bool.
  ASSERT_TRUE(StartWatchedProgram(
      program, {"/tmp/a b.jpg"}, [&reported](bool failed) { reported = failed; },
      std::chrono::milliseconds(400)));
  QTRY_VERIFY_WITH_TIMEOUT(reported.has_value(), 5000);
  EXPECT_EQ(reported, GetParam().reported);
}

// A non-zero exit or a kill reports true. A zero exit reports false, and so does a script that
// sleeps two seconds first. exec makes sleep replace the shell, so the watched process itself
// keeps running.
INSTANTIATE_TEST_SUITE_P(Fates, WatchedProgramTest,
                         ::testing::Values(ProgramFate{"EndsWell", "exit 0", false},
                                           ProgramFate{"FailsAtOnce", "exit 4", true},
                                           ProgramFate{"KilledAtOnce", "kill -9 $$", true},
                                           ProgramFate{"StillRunning", "exec /bin/sleep 2", false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WatchedProgram, ProgramIsNotOurChildAndGetsItsArgumentsWhole) {
  QTemporaryDir out;
  FakePath path;
  const QString record = out.filePath("record.txt");
  // The script records its parent pid and one argument per line. It writes a .part file and moves
  // it into place, so WaitForRecord, which only waits for the file to exist, never reads half of
  // it.
  const QString program = path.AddProgram(
      "editor", QString("echo $PPID > '%1.ppid'\nprintf '%s\\n' \"$@\" > '%1.part'\n"
                        "/bin/mv '%1.part' '%1'\nexec /bin/sleep 3")
                    .arg(record));
  bool reported = false;
  ASSERT_TRUE(StartWatchedProgram(
      program, {"/tmp/my sketches/cat.bmp"}, [&reported](bool) { reported = true; },
      std::chrono::milliseconds(300)));
  EXPECT_EQ(WaitForRecord(record), "/tmp/my sketches/cat.bmp\n");
  QFile parent(record + ".ppid");
  ASSERT_TRUE(parent.open(QIODevice::ReadOnly));
  // The script's parent is not this test process, so the program was not started as its direct
  // child.
  EXPECT_NE(parent.readAll().trimmed().toLongLong(), qint64(getpid()));
  QTRY_VERIFY_WITH_TIMEOUT(reported, 5000);
}

TEST(WatchedProgram, MissingProgramIsNotStarted) {
  // Both are refused before anything runs, even with an empty callback.
  EXPECT_FALSE(StartWatchedProgram("/nonexistent/editor", {"a"}, {}));
  QTemporaryDir folder;
  EXPECT_FALSE(StartWatchedProgram(folder.path(), {"a"}, {}));  // a folder is no program
}

}  // namespace
}  // namespace vellumine
