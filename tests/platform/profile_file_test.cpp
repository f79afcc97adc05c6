/*
 * Tests the settings file functions: ReadProfileInt and ReadProfileString look up a key inside a
 * section, WriteProfileInt and WriteProfileString rewrite only that key's line, and
 * ProfileMayBeRewritten decides from size, type and permission bits whether a write may happen.
 * Each test gets a fresh temporary folder from the fixture, so no file survives from one case to
 * the next. The parameterised tables pair a file's text with the value read or with the exact text
 * expected after a write, and every write is checked again by reading it back.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace vellumine {
namespace {

// The fallback for every read; no table case parses to it, so a fallback can never pass for a
// parsed value.
constexpr int kDefault = 42;

// Binary mode keeps "\r\n" as written; a missing file opens as a failed stream and gives an empty
// string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates any earlier content and writes the bytes exactly, line ends included.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Path() and Folder() name the same temporary folder, which QTemporaryDir removes when the fixture
// is destroyed.
class ProfileFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return folder_.filePath("vellumine.INI").toStdString(); }
  std::string Folder() const { return folder_.path().toStdString(); }

 private:
  QTemporaryDir folder_;
};

struct ReadCase {
  const char* name;
  std::optional<std::string> content;  // nullopt: no file
  int expected;
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class ProfileReadTest : public ProfileFileTest, public ::testing::WithParamInterface<ReadCase> {};

// The file is written only when the case has content, so the NoFile case reads a path that does
// not exist.
TEST_P(ProfileReadTest, ReadsWholeNumbersAndFallsBackToTheDefault) {
  if (GetParam().content) WriteAll(Path(), *GetParam().content);
  EXPECT_EQ(ReadProfileInt(Path(), "Form", "UIStyle", kDefault), GetParam().expected);
}

// Number rules shown here: a sign is allowed, text after the digits or an empty value gives the
// fallback, and hexadecimal wraps into a 32-bit int, so 0xFFFFFFFF reads as -1 while a decimal too
// large for int falls back. Names match without letter case or surrounding blanks, and the first
// of two equal keys wins.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileReadTest,
    ::testing::Values(
        ReadCase{"NoFile", std::nullopt, kDefault}, ReadCase{"EmptyFile", "", kDefault},
        ReadCase{"Three", "[Form]\nUIStyle=3\n", 3}, ReadCase{"Seven", "[Form]\nUIStyle=7\n", 7},
        ReadCase{"MinusOne", "[Form]\nUIStyle=-1\n", -1},
        ReadCase{"PlusSign", "[Form]\nUIStyle=+4\n", 4},
        ReadCase{"NotANumber", "[Form]\nUIStyle=abc\n", kDefault},
        ReadCase{"NumberWithTrailingText", "[Form]\nUIStyle=3abc\n", kDefault},
        ReadCase{"EmptyValue", "[Form]\nUIStyle=\n", kDefault},
        ReadCase{"Hexadecimal", "[Form]\nUIStyle=0x2\n", 2},
        ReadCase{"HexadecimalUpperCase", "[Form]\nUIStyle=0X1F\n", 31},
        ReadCase{"HexadecimalAllOnes", "[Form]\nUIStyle=0xFFFFFFFF\n", -1},
        ReadCase{"BareHexPrefix", "[Form]\nUIStyle=0x\n", kDefault},
        ReadCase{"TooLarge", "[Form]\nUIStyle=99999999999\n", kDefault},
        ReadCase{"BlanksAroundNamesAndValue", "  [ Form ]  \n  UIStyle =  4 \n", 4},
        ReadCase{"NamesIgnoreLetterCase", "[FORM]\nuistyle=2\n", 2},
        ReadCase{"WindowsLineEnds", "[Form]\r\nUIStyle=3\r\n", 3},
        ReadCase{"NoLineEndAtTheEnd", "[Form]\nUIStyle=3", 3},
        ReadCase{"KeyOfAnotherSection", "[Other]\nUIStyle=3\n[Form]\nWidth=1\n", kDefault},
        ReadCase{"KeyBeforeAnySection", "UIStyle=3\n[Form]\n", kDefault},
        ReadCase{"CommentedOut", "[Form]\n;UIStyle=3\n", kDefault},
        ReadCase{"FirstOfTwoKeys", "[Form]\nUIStyle=1\nUIStyle=2\n", 1},
        ReadCase{"SectionAfterOthers", "[A]\nx=1\n\n[Form]\nWidth=9\nUIStyle=4\n[B]\n", 4}),
    [](const auto& row) { return std::string(row.param.name); });

struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  std::string after;                  // after writing UIStyle=2
  friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

class ProfileWriteTest : public ProfileFileTest, public ::testing::WithParamInterface<WriteCase> {};

// Besides the exact text, the value must read back as 2 and the folder must hold a single entry.
TEST_P(ProfileWriteTest, ChangesOnlyTheKeyLine) {
  if (GetParam().before) WriteAll(Path(), *GetParam().before);
  WriteProfileInt(Path(), "Form", "UIStyle", 2);
  EXPECT_EQ(ReadAll(Path()), GetParam().after);
  EXPECT_EQ(ReadProfileInt(Path(), "Form", "UIStyle", kDefault), 2);
  // Nothing is left beside the file: the temporary file was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

// A rewrite keeps every other line byte for byte, including comments, blank lines, "\r\n" ends and
// a missing final line end. A key spelt in another case is replaced by the canonical spelling; a
// new key goes after the section's last non-blank line, and a new section goes at the end of the
// file.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"NoFile", std::nullopt, "[Form]\nUIStyle=2\n"},
        WriteCase{"ValueReplaced", "[Form]\nUIStyle=0\n", "[Form]\nUIStyle=2\n"},
        WriteCase{"OtherSectionsKeysAndCommentsKept",
                  "; Vellumine\n[Window]\nLeft = 10\n\n[Form]\nWidth=3\nuistyle = abc\n"
                  "Height=4\n[Last]\nB=x\n",
                  "; Vellumine\n[Window]\nLeft = 10\n\n[Form]\nWidth=3\nUIStyle=2\n"
                  "Height=4\n[Last]\nB=x\n"},
        WriteCase{"SectionAddedAtTheEnd", "[Other]\nA=1\n", "[Other]\nA=1\n[Form]\nUIStyle=2\n"},
        WriteCase{"KeyAddedAfterTheSectionsLastLine", "[Form]\nWidth=3\n\n[Other]\nA=1\n",
                  "[Form]\nWidth=3\nUIStyle=2\n\n[Other]\nA=1\n"},
        WriteCase{"WindowsLineEndsKept", "[Form]\r\nUIStyle=0\r\n[B]\r\nC=1\r\n",
                  "[Form]\r\nUIStyle=2\r\n[B]\r\nC=1\r\n"},
        WriteCase{"MissingLastLineEndKept", "[Form]\nUIStyle=0", "[Form]\nUIStyle=2"},
        WriteCase{"OnlyTheFirstKeyReplaced", "[Form]\nUIStyle=1\nUIStyle=5\n",
                  "[Form]\nUIStyle=2\nUIStyle=5\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// Written as "-1", not in hexadecimal, even though 0xFFFFFFFF also reads back as -1.
TEST_F(ProfileFileTest, NegativeValuesAreWrittenInDecimal) {
  WriteProfileInt(Path(), "Form", "UIStyle", -1);
  EXPECT_EQ(ReadAll(Path()), "[Form]\nUIStyle=-1\n");
}

// The value holds '=', blanks and non-ASCII bytes; it must read back unchanged, so the reader
// takes everything after the key's first '='. An integer written as text reads as its digits, and
// a missing key or file gives nullopt.
TEST_F(ProfileFileTest, TextValuesReadBackAsWrittenAndThoseThatWouldNotAreRefused) {
  EXPECT_EQ(ReadProfileString(Path(), "Folders", "OpenPicture"), std::nullopt) << "no file";
  const std::string before = "; mine\n[Form]\nUIStyle=3\n";
  WriteAll(Path(), before);
  const std::string folder = "/home/ann/My Photos=2024 \xC3\xA9t\xC3\xA9";
  WriteProfileString(Path(), "Folders", "OpenPicture", folder);
  const std::string after = before + "[Folders]\nOpenPicture=" + folder + "\n";
  EXPECT_EQ(ReadAll(Path()), after);
  EXPECT_EQ(ReadProfileString(Path(), "Folders", "OpenPicture"), folder);
  EXPECT_EQ(ReadProfileString(Path(), "Folders", "SavePicture"), std::nullopt);
  EXPECT_EQ(ReadProfileString(Path(), "Form", "UIStyle"), "3");

  // A line end would break the file; blanks at the ends would be lost when read.
  for (const char* value : {"/a\nb", "/a\rb", " /a", "/a\t"}) {
    // Each refused value is rejected both by the check and by the writer, which throws instead of
    // writing.
    EXPECT_FALSE(IsProfileValue(value));
    EXPECT_THROW(WriteProfileString(Path(), "Folders", "SavePicture", value),
                 std::invalid_argument);
  }
  // The refused writes left the file exactly as it was.
  EXPECT_EQ(ReadAll(Path()), after);
}

TEST_F(ProfileFileTest, WriteFailureSaysWhichFileAndKeepsTheOldOne) {
  const std::string missingFolder = Folder() + "/missing/vellumine.INI";
  try {
    WriteProfileInt(missingFolder, "Form", "UIStyle", 1);
    FAIL() << "no error";
  } catch (const ProfileWriteError& error) {
    // The message names the full path that could not be written.
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + missingFolder);
  }

  // A folder in the file's place cannot be replaced: it stays, and nothing is left beside it.
  std::filesystem::create_directory(Path());
  // Replacing a directory fails, and the assertions below show that no temporary file was left
  // beside it.
  EXPECT_THROW(WriteProfileInt(Path(), "Form", "UIStyle", 1), ProfileWriteError);
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

// A settings file larger than the limit is not ours: nothing of it is used and it is not rewritten,
// even when its first line holds the key. One of exactly the limit is still read and written.
TEST_F(ProfileFileTest, AFileOverTheSizeLimitIsNeitherUsedNorRewritten) {
  const std::string start = "[Form]\nUIStyle=3\n";
  // Exactly the limit counts as usable; one byte more does not.
  for (const std::uint64_t size : {kMaxProfileFileBytes, kMaxProfileFileBytes + 1}) {
    SCOPED_TRACE(size);
    WriteAll(Path(), start);
    std::filesystem::resize_file(Path(), size);  // sparse: the rest reads as NUL bytes
    const bool over = size > kMaxProfileFileBytes;
    EXPECT_EQ(ReadProfileInt(Path(), "Form", "UIStyle", kDefault), over ? kDefault : 3);
    EXPECT_EQ(ProfileMayBeRewritten(Path()), !over);
    // WriteProfileInt returns whether it rewrote the file.
    EXPECT_EQ(WriteProfileInt(Path(), "Form", "UIStyle", 1), !over);
    EXPECT_EQ(ReadAll(Path()).substr(0, start.size()), over ? start : "[Form]\nUIStyle=1\n");
    if (over) {
      // The oversized file keeps its length, so it was not truncated or replaced.
      EXPECT_EQ(std::filesystem::file_size(Path()), size);
    }
  }
}

struct PermissionCase {
  const char* name;
  mode_t mode;
  bool otherOwner;  // owned by another user (and group) than the one running the test
  // Whether a write is expected to go through.
  bool rewritten;
  friend void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }
};

class ProfilePermissionTest : public ProfileFileTest,
                              public ::testing::WithParamInterface<PermissionCase> {};

// The permission bits decide, also for root, who could write any file: the owner's bits for our
// own file, the others' bits for another user's.
TEST_P(ProfilePermissionTest, AFileWeMayNotWriteIsLeftAsItIs) {
  const PermissionCase& c = GetParam();
  const std::string before = "; kept\n[Form]\nUIStyle=3\n";
  WriteAll(Path(), before);
  // The user id the file is handed to in the other-owner cases.
  constexpr uid_t kNobody = 65534;
  // Skipped when the test already runs as that user, because the owner would not change, or when
  // chown fails for lack of privilege.
  if (c.otherOwner && (kNobody == geteuid() || chown(Path().c_str(), kNobody, kNobody) != 0))
    GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(chmod(Path().c_str(), c.mode), 0);

  // Reading never depends on write permission.
  EXPECT_EQ(ReadProfileInt(Path(), "Form", "UIStyle", kDefault), 3);  // still read
  EXPECT_EQ(ProfileMayBeRewritten(Path()), c.rewritten);
  EXPECT_EQ(WriteProfileInt(Path(), "Form", "UIStyle", 1), c.rewritten);
  EXPECT_EQ(ReadAll(Path()), c.rewritten ? "; kept\n[Form]\nUIStyle=1\n" : before);
  struct stat info {};
  ASSERT_EQ(stat(Path().c_str(), &info), 0);
  // A refused write leaves the mode and the owner as they were; a file renamed into place would
  // belong to the user running the test.
  if (!c.rewritten) {
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(info.st_uid, c.otherOwner ? kNobody : geteuid());
  }
}

// 0446 shows that the owner's bits rule for our own file even when others may write; another
// user's file needs the others' write bit, as with 0666.
INSTANTIATE_TEST_SUITE_P(
    Modes, ProfilePermissionTest,
    ::testing::Values(PermissionCase{"OwnFileReadOnly", 0444, false, false},
                      PermissionCase{"OwnFileWritable", 0644, false, true},
                      PermissionCase{"OwnFileWritableByOthersOnly", 0446, false, false},
                      PermissionCase{"OtherUsersFile", 0644, true, false},
                      PermissionCase{"OtherUsersFileWritableByAll", 0666, true, true}),
    [](const auto& row) { return std::string(row.param.name); });

// No file yet means a write may create one; a directory in its place can never be rewritten.
TEST_F(ProfileFileTest, AMissingFileMayBeWrittenAFolderInItsPlaceMayNot) {
  EXPECT_TRUE(ProfileMayBeRewritten(Path()));
  std::filesystem::create_directory(Path());
  EXPECT_FALSE(ProfileMayBeRewritten(Path()));
}

}  // namespace
}  // namespace vellumine
