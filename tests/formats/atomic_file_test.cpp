/*
 * Tests the atomic file replacement behind the picture writers. Output goes to a temporary,
 * unnamed where allowed and otherwise a hidden file beside the target, and only Commit puts it in
 * place, keeping an existing target's permissions. Destroying the file without Commit, killing the
 * writing process, or a failed write leaves the old file and no temporary. Further cases cover
 * relative paths, choosing a free name at Commit time, writing through symbolic links, and the
 * error each writer reports.
 */
#include "formats/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "formats/bmp.h"
#include "formats/emf.h"
#include "formats/jpeg.h"
#include "formats/picture_error.h"
#include "tests/formats/test_files.h"

namespace vellumine {
namespace {

using formats_test::Bytes;
using formats_test::ReadBytes;
using formats_test::TempDir;
using formats_test::WriteBytes;

// Three bytes standing for a target's earlier content; comparing against them shows the target was
// left alone.
const Bytes kOld = {'o', 'l', 'd'};

// Sets the process's umask for the life of the object.
class ScopedUmask {
 public:
  // umask returns the previous mask, which the destructor restores so later tests see the usual
  // one.
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }

 private:
  mode_t old_;
};

TEST(AtomicFile, CommitReplacesTheTargetKeepingItsPermissions) {
  TempDir dir;
  const std::string target = dir.File("out.bin");
  WriteBytes(target, kOld);
  // 0600 differs from the 0644 that umask 022 gives a new file, so the check below shows the old
  // permissions were carried over rather than recomputed.
  chmod(target.c_str(), 0600);
  {
    const ScopedUmask mask(022);
    AtomicFile file(target);
    // Unnamed where the file system allows, else beside the target under a hidden name.
    if (!file.TemporaryPath().empty()) {
      // rfind at position 0 tests for a prefix: the hidden name is a dot, the target's name, a
      // dot, then a suffix.
      EXPECT_EQ(file.TemporaryPath().rfind(dir.File(".out.bin."), 0), 0u) << file.TemporaryPath();
    }
    file.Write("abcdef", 6);
    // WriteAt patches bytes 1 and 2 without moving the write position, so the next Write still
    // appends at offset 6.
    file.WriteAt(1, "XY", 2);
    file.Write("gh", 2);  // Write goes on after its own last byte
    // Even with eight bytes written, the target shows only its old content until Commit.
    EXPECT_EQ(ReadBytes(target), kOld);
    file.Commit();
  }
  EXPECT_EQ(ReadBytes(target), (Bytes{'a', 'X', 'Y', 'd', 'e', 'f', 'g', 'h'}));
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary is left beside the target after Commit.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});

  // A new file gets the usual permissions under the umask.
  const std::string fresh = dir.File("fresh.bin");
  {
    const ScopedUmask mask(022);
    AtomicFile file(fresh);
    file.Write("x", 1);
    file.Commit();
  }
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(AtomicFile, WithoutCommitTheTargetStaysAndTheTemporaryGoes) {
  TempDir dir;
  const std::string target = dir.File("keep.bin");
  WriteBytes(target, kOld);
  {
    AtomicFile file(target);
    file.Reserve(4096);
    file.Write("new", 3);
    // An unnamed temporary adds no folder entry; a named one adds its hidden file.
    EXPECT_EQ(dir.Entries().size(), file.TemporaryPath().empty() ? 1u : 2u);
  }
  EXPECT_EQ(ReadBytes(target), kOld);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.bin"});
}

TEST(AtomicFile, RelativeTargetIsWrittenInTheCurrentFolder) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  // The target is a bare name, so it resolves against the working folder, which is changed here
  // and restored afterwards.
  std::filesystem::current_path(dir.Path());
  {
    AtomicFile file("plain.bin");
    file.Write("x", 1);
    file.Commit();
  }
  // The folder is restored before the checks, so later tests run in the previous folder.
  std::filesystem::current_path(previous);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain.bin"});
}

// Allows or forbids unnamed temporary files for the life of the object.
class ScopedUnnamed {
 public:
  // The destructor always turns unnamed temporaries back on, so one test's setting does not carry
  // into the next.
  explicit ScopedUnnamed(bool allowed) { AtomicFile::AllowUnnamedTemporaries(allowed); }
  ~ScopedUnnamed() { AtomicFile::AllowUnnamedTemporaries(true); }
};

// With unnamed files forbidden, a named temporary must appear even where the file system would
// offer an unnamed one.
TEST(AtomicFile, NamedTemporaryWhenUnnamedOnesAreNotAllowed) {
  TempDir dir;
  const ScopedUnnamed named(false);
  AtomicFile file(dir.File("out.bin"));
  EXPECT_EQ(file.TemporaryPath().rfind(dir.File(".out.bin."), 0), 0u) << file.TemporaryPath();
  file.Write("x", 1);
  file.Commit();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

// A file put under a free name holds no name at all until it is finished (nothing but, in the
// named way, its hidden temporary), then takes the first name that nothing has when it is put in
// place: a name made meanwhile by another program, or a dangling link, is skipped, never replaced.
TEST(AtomicFile, FreeNameIsTakenOnlyWhenFinishedAndNeverReplaces) {
  // Both ways are run: before Commit the unnamed file has no entry at all, the named one only its
  // hidden temporary.
  for (const bool unnamed : {true, false}) {
    TempDir dir;
    const ScopedUnnamed allowed(unnamed);
    WriteBytes(dir.File("a.bin"), kOld);
    // a1.bin is a dangling symbolic link; its name still counts as taken.
    std::filesystem::create_symlink("nowhere", dir.File("a1.bin"));
    std::vector<std::string> asked;
    const std::vector<std::string> names = {"a.bin", "a1.bin", "a2.bin", "a3.bin"};
    // WriteTarget pairs the wanted path with a chooser that is asked for names in turn; this one
    // hands out a.bin, a1.bin, a2.bin and a3.bin and records each.
    AtomicFile file(WriteTarget(dir.File("a.bin"), [&] {
      // The chooser is asked only at Commit; another program takes a2.bin just as it is chosen.
      asked.push_back(names[asked.size()]);
      if (asked.back() == "a2.bin") WriteBytes(dir.File("a2.bin"), kOld);
      return dir.File(asked.back());
    }));
    file.Write("new", 3);
    std::vector<std::string> before = dir.Entries();
    if (!unnamed) {
      // In the named case the hidden temporary comes first, since its leading dot sorts before
      // letters.
      ASSERT_EQ(before.size(), 3u);
      EXPECT_TRUE(before.front().starts_with(".a.bin.")) << before.front();
      before.erase(before.begin());
    }
    EXPECT_EQ(before, (std::vector<std::string>{"a.bin", "a1.bin"}));
    EXPECT_TRUE(asked.empty());
    // a.bin exists, a1.bin is a link and a2.bin appears just as it is chosen; only a3.bin is free,
    // so Commit returns it after asking four times.
    EXPECT_EQ(file.Commit(), dir.File("a3.bin"));
    EXPECT_EQ(asked, names);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.bin", "a1.bin", "a2.bin", "a3.bin"}));
    EXPECT_EQ(ReadBytes(dir.File("a.bin")), kOld);
    EXPECT_EQ(ReadBytes(dir.File("a2.bin")), kOld);
    EXPECT_EQ(ReadBytes(dir.File("a3.bin")), (Bytes{'n', 'e', 'w'}));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("a1.bin")));
  }
}

// A symbolic link is written through to the file it names, in that file's folder; the link stays.
TEST(AtomicFile, WritesThroughSymbolicLinks) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  std::filesystem::create_directory(dir.File("links"));
  WriteBytes(dir.File("real/old.bin"), kOld);
  // One link points up a folder by a relative path, one points to another link, and one names a
  // file not yet made.
  std::filesystem::create_symlink("../real/old.bin", dir.File("links/relative.bin"));
  std::filesystem::create_symlink(dir.File("links/relative.bin"), dir.File("links/chain.bin"));
  std::filesystem::create_symlink("../real/new.bin", dir.File("links/dangling.bin"));
  for (const bool unnamed : {true, false}) {
    const ScopedUnnamed allowed(unnamed);
    for (const char* link : {"links/relative.bin", "links/chain.bin", "links/dangling.bin"}) {
      AtomicFile file(dir.File(link));
      file.Write(link, std::strlen(link));
      file.Commit();
      // The link itself stays a link; the new bytes are read through it.
      EXPECT_TRUE(std::filesystem::is_symlink(dir.File(link))) << link;
      EXPECT_EQ(ReadBytes(dir.File(link)), Bytes(link, link + std::strlen(link))) << link;
    }
    // Each link's target file is written in real/, including new.bin, which the dangling link
    // names; neither folder keeps a temporary.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"links", "real"}));
    EXPECT_EQ(TempDir::EntriesOf(dir.File("real")),
              (std::vector<std::string>{"new.bin", "old.bin"}));
    EXPECT_EQ(TempDir::EntriesOf(dir.File("links")),
              (std::vector<std::string>{"chain.bin", "dangling.bin", "relative.bin"}));
  }
  // A link naming itself cannot be resolved, and the constructor reports this as a
  // PictureFileError.
  std::filesystem::create_symlink("loop.bin", dir.File("links/loop.bin"));
  EXPECT_THROW(AtomicFile(dir.File("links/loop.bin")), PictureFileError);
}

struct KillCase {
  const char* name;
  int signalNumber;
  // Whether the child process may use unnamed temporaries.
  bool unnamed;
};

void PrintTo(const KillCase& k, std::ostream* os) {
  *os << k.name;
}

class KilledWhileWriting : public ::testing::TestWithParam<KillCase> {};

// A child process writes half of a large bitmap over an old file and is killed: the old file stays
// as it was and no temporary file remains. (kill -9 leaves nothing only with unnamed files.)
TEST_P(KilledWhileWriting, LeavesTheOldFileAndNoTemporary) {
  const KillCase& k = GetParam();
  TempDir dir;
  const std::string target = dir.File("out.bmp");
  WriteBytes(target, kOld);
  int halfWritten[2];
  // The pipe tells the parent when half the rows are written, so the signal arrives mid-write
  // rather than before the file is opened.
  ASSERT_EQ(pipe(halfWritten), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(halfWritten[0]);
    AtomicFile::AllowUnnamedTemporaries(k.unnamed);
    // 4000 x 2000 pixels at 3 bytes each is 24 MB of rows; half of them are written before the
    // signal.
    constexpr int kWidth = 4000, kHeight = 2000;
    const std::vector<std::uint8_t> row(std::size_t(kWidth) * 3, 0x80);
    BmpRowWriter writer(target, kWidth, kHeight);
    for (int y = 0; y < kHeight / 2; ++y) writer.WriteRow(row.data());
    const char told = 'h';
    if (write(halfWritten[1], &told, 1) != 1) _exit(2);
    // The child waits here for the signal; an exit status of 3 would mean it was never killed.
    pause();
    _exit(3);
  }
  close(halfWritten[1]);
  char told = 0;
  const bool reachedHalf = read(halfWritten[0], &told, 1) == 1;
  close(halfWritten[0]);
  // The in-progress temporary is checked only if the child reached half. A failed child is
  // reported after waitpid, so it is always reaped.
  if (reachedHalf) {
    const std::vector<std::string> entries = dir.Entries();
    EXPECT_EQ(entries.size(), k.unnamed ? 1u : 2u) << "the write is under way";
  }
  kill(child, k.signalNumber);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(reachedHalf) << "the child failed before writing";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == k.signalNumber) << status;
  EXPECT_EQ(ReadBytes(target), kOld);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bmp"});
}

// The named cases use catchable signals only; SIGKILL is paired with unnamed files alone.
INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileWriting,
                         ::testing::Values(KillCase{"TermUnnamed", SIGTERM, true},
                                           KillCase{"KillUnnamed", SIGKILL, true},
                                           KillCase{"TermNamed", SIGTERM, false},
                                           KillCase{"IntNamed", SIGINT, false},
                                           KillCase{"HupNamed", SIGHUP, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Every writer of the library, writing a small picture to a path.
struct Writer {
  std::string name;
  std::function<void(const std::string&, const Raster24&)> write;
};

void PrintTo(const Writer& w, std::ostream* os) {
  *os << w.name;
}

// Each entry writes through one public writer: three whole-picture functions and two row-by-row
// writers that end with Finish.
std::vector<Writer> Writers() {
  return {
      {"Jpeg", [](const std::string& p, const Raster24& r) { WriteJpeg(p, r); }},
      {"Bmp", [](const std::string& p, const Raster24& r) { WriteBmp(p, r); }},
      {"Emf", [](const std::string& p, const Raster24& r) { WriteEmf(p, r, 8, 6); }},
      {"JpegRows",
       [](const std::string& p, const Raster24& r) {
         JpegRowWriter w(p, r.Width(), r.Height());
         for (int y = 0; y < r.Height(); ++y) w.WriteRow(r.Row(y));
         w.Finish();
       }},
      {"BmpRows",
       [](const std::string& p, const Raster24& r) {
         BmpRowWriter w(p, r.Width(), r.Height());
         for (int y = 0; y < r.Height(); ++y) w.WriteRow(r.Row(y));
         w.Finish();
       }},
  };
}

class FailedWrite : public ::testing::TestWithParam<Writer> {
 protected:
  // The reason of the PictureFileError the write raised, after checking its path and access.
  std::string FailureReason(const std::string& path) {
    try {
      GetParam().write(path, formats_test::PatternPicture(9, 7));
    } catch (const PictureFileError& error) {
      EXPECT_EQ(error.Path(), path);
      EXPECT_EQ(error.AccessType(), PictureFileError::Access::Write);
      return error.Reason();
    }
    // The value "written" marks a success and differs from every error reason.
    return "written";
  }
};

TEST_P(FailedWrite, IntoAMissingFolderCreatesNothing) {
  TempDir dir;
  // The missing folder must not be created, and no temporary may be left in dir.
  EXPECT_EQ(FailureReason(dir.File("missing/out.pic")), "no such file or directory");
  EXPECT_TRUE(dir.Entries().empty());
}

TEST_P(FailedWrite, OverAFolderLeavesTheFolderAndNoTemporaryFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("taken"));
  WriteBytes(dir.File("taken/inside"), kOld);
  // Writing over a folder fails and leaves the folder and its content as they were.
  EXPECT_EQ(FailureReason(dir.File("taken")), "is a directory");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"taken"});
  EXPECT_EQ(ReadBytes(dir.File("taken/inside")), kOld);
}

TEST_P(FailedWrite, SucceedsOverAnOldFile) {
  TempDir dir;
  WriteBytes(dir.File("out.pic"), kOld);
  EXPECT_EQ(FailureReason(dir.File("out.pic")), "written");
  EXPECT_NE(ReadBytes(dir.File("out.pic")), kOld);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.pic"});
}

INSTANTIATE_TEST_SUITE_P(Writers, FailedWrite, ::testing::ValuesIn(Writers()),
                         [](const auto& p) { return p.param.name; });

// Both row writers receive every row but are destroyed without Finish; the old files must stay and
// no temporaries remain.
TEST(RowWriters, AbandonedBeforeFinishLeaveTheOldFile) {
  TempDir dir;
  const Raster24 picture = formats_test::PatternPicture(9, 7);
  WriteBytes(dir.File("a.jpg"), kOld);
  WriteBytes(dir.File("a.bmp"), kOld);
  {
    JpegRowWriter jpeg(dir.File("a.jpg"), 9, 7);
    BmpRowWriter bmp(dir.File("a.bmp"), 9, 7);
    for (int y = 0; y < 7; ++y) {
      jpeg.WriteRow(picture.Row(y));
      bmp.WriteRow(picture.Row(y));
    }
  }
  EXPECT_EQ(ReadBytes(dir.File("a.jpg")), kOld);
  EXPECT_EQ(ReadBytes(dir.File("a.bmp")), kOld);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.bmp", "a.jpg"}));
}

}  // namespace
}  // namespace vellumine
