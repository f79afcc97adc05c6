// Runs the vellumine-convert executable as a script would and checks what it leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "formats/bmp.h"
#include "tests/cli/cli_test_util.h"

namespace vellumine {
namespace {

using testing::Fixture;
using testing::ReadWholeFile;
using testing::TemporaryFolder;

using testing::CommandResult;

// Runs the program built as VELLUMINE_CONVERT through the shell with every argument quoted,
// returning its exit status and both output streams.
CommandResult Convert(const TemporaryFolder&, const std::vector<std::string>& arguments) {
  return testing::RunProgram(VELLUMINE_CONVERT, arguments);
}

TEST(ConvertCommand, ConvertsAndAppendsTheExtension) {
  TemporaryFolder folder;
  const CommandResult run =
      Convert(folder, {"--tool", "pen", Fixture("chelsea.jpg"), folder / "cat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // With no extension, "cat" gets bitmap output, written as cat.bmp.
  const Raster24 sketch = ReadBmp(folder / "cat.bmp");
  EXPECT_EQ(sketch.Width(), 452);
  EXPECT_EQ(sketch.Height(), 301);

  EXPECT_EQ(Convert(folder, {Fixture("coffee.bmp"), folder / "cup.jpeg"}).status, 0);
  // The ".jpeg" ending chooses JPEG output, yet the file written is cup.jpeg.jpg, so that ending
  // is not kept as the final one.
  EXPECT_TRUE(std::filesystem::exists(folder / "cup.jpeg.jpg"));
  EXPECT_EQ(Convert(folder, {"--type", "metafile", Fixture("coffee.bmp"), folder / "cup"}).status,
            0);
  // Bytes 40 to 43 of an Enhanced Metafile header hold the signature " EMF", so the .wmf file
  // holds an enhanced metafile.
  EXPECT_EQ(ReadWholeFile(folder / "cup.wmf").substr(40, 4), " EMF");
  EXPECT_EQ(folder.EntryCount(), 3);
}

TEST(ConvertCommand, HelpAndUsageErrors) {
  TemporaryFolder folder;
  const CommandResult help = Convert(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: vellumine-convert"), std::string::npos);

  const CommandResult bad =
      Convert(folder, {"--line", "16", Fixture("chelsea.jpg"), folder / "x.jpg"});
  // Exit status 2 marks a usage error, kept apart from 1 for a failed conversion; the message
  // names the bad option and repeats the usage, and nothing is written.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--line"), std::string::npos);
  EXPECT_NE(bad.err.find("usage:"), std::string::npos);
  EXPECT_EQ(folder.EntryCount(), 0);
}

// Damaged, truncated, empty, huge and mislabelled photographs: exit 1, one line naming the file,
// no output file.
TEST(ConvertCommand, BadPhotographsFailCleanly) {
  TemporaryFolder folder;
  const std::string jpeg = ReadWholeFile(Fixture("chelsea.jpg"));
  const std::string bmp = ReadWholeFile(Fixture("coffee.bmp"));
  std::string hugeJpeg = jpeg;
  // The frame header (SOFn) holds the height and width after its length and precision.
  const std::size_t frame = hugeJpeg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // JPEG frame fields are big-endian: the two marker bytes are followed by a two-byte length and a
  // one-byte precision, so the height starts at offset 5 and the width at 7.
  hugeJpeg[frame + 5] = char(0xFF), hugeJpeg[frame + 6] = char(0xF0);  // height 65520
  hugeJpeg[frame + 7] = char(0xFF), hugeJpeg[frame + 8] = char(0xF0);  // width 65520
  std::string hugeBmp = bmp;
  // Bitmap header fields are little-endian: 70000 is 0x011170, so bytes 0x70, 0x11, 0x01 go into
  // the width at offset 18 and the height at 22, leaving each field's top byte as it was.
  hugeBmp[18] = char(0x70), hugeBmp[19] = char(0x11), hugeBmp[20] = char(0x01);  // 70000 wide
  hugeBmp[22] = char(0x70), hugeBmp[23] = char(0x11), hugeBmp[24] = char(0x01);  // 70000 high

  const std::pair<std::string, std::string> photos[] = {
      {"empty.jpg", ""},
      {"empty.bmp", ""},
      {"text.jpg", "plain text, not a picture\n"},
      {"header-only.jpg", jpeg.substr(0, 200)},
      {"header-only.bmp", bmp.substr(0, 40)},
      {"rows-missing.bmp", bmp.substr(0, bmp.size() / 2)},
      {"huge.jpg", hugeJpeg},
      {"huge.bmp", hugeBmp},
      {"bitmap-named.jpg", bmp},
      {"photo.tif", jpeg},
  };
  // Each photo gets its own folder, so an entry count of 1 means only the photo is left after
  // every failed run; each photo is tried against all three output types.
  for (const auto& [name, bytes] : photos) {
    TemporaryFolder out;
    testing::WriteWholeFile(out / name, bytes);
    for (const char* output : {"sketch.jpg", "sketch.bmp", "sketch.wmf"}) {
      const CommandResult run = Convert(out, {out / name, out / output});
      EXPECT_EQ(run.status, 1) << name << " -> " << output;
      EXPECT_TRUE(run.err.starts_with("vellumine-convert: " + (out / name) + ": "))
          << name << ": " << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(out.EntryCount(), 1) << name << " -> " << output << " left a file behind";
    }
  }
}

TEST(ConvertCommand, WidestPhotographAcceptedGivesASavableSketch) {
  TemporaryFolder folder;
  WriteBmp(folder / "wide.bmp", Raster24(65535, 4));
  for (const char* output : {"wide-sketch.bmp", "wide-sketch.wmf"}) {
    const CommandResult run = Convert(folder, {folder / "wide.bmp", folder / output});
    EXPECT_EQ(run.status, 0) << output << ": " << run.err;
  }
  // Its width and height in the bitmap's header (too wide for our own reader to open again).
  const std::string header = ReadWholeFile(folder / "wide-sketch.bmp").substr(18, 8);
  // Reads three little-endian header bytes; as the sketch is one pixel larger than the photo each
  // way, 65535 x 4 gives 65536 (0x010000) wide and 5 high.
  const auto field = [&](int at) {
    return int(std::uint8_t(header[at])) | int(std::uint8_t(header[at + 1])) << 8 |
           int(std::uint8_t(header[at + 2])) << 16;
  };
  EXPECT_EQ(field(0), 65536);
  EXPECT_EQ(field(4), 5);
}

TEST(ConvertCommand, UnwritableOutputFailsAndKeepsTheOldFile) {
  TemporaryFolder folder;
  const CommandResult missing =
      Convert(folder, {Fixture("chelsea.jpg"), folder / "none/sketch.jpg"});
  // A missing folder in the output path fails with exit 1 and a message that names the full output
  // path.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(folder / "none/sketch.jpg"), std::string::npos) << missing.err;

  // The output is a folder: the write fails and the folder is untouched.
  std::filesystem::create_directory(folder / "taken.bmp");
  const CommandResult taken = Convert(folder, {Fixture("chelsea.jpg"), folder / "taken.bmp"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.bmp"));
  // The folder is the only entry, so no other file was written in its place.
  EXPECT_EQ(folder.EntryCount(), 1);
}

// The output is one of the job's own pictures under another spelling or a link: refused with one
// line, exit 1, and the pictures stay as they were.
TEST(ConvertCommand, RefusesToWriteOverItsOwnPictures) {
  TemporaryFolder folder;
  const std::string jpeg = ReadWholeFile(Fixture("chelsea.jpg"));
  const std::string bmp = ReadWholeFile(Fixture("coffee.bmp"));
  testing::WriteWholeFile(folder / "photo.jpg", jpeg);
  testing::WriteWholeFile(folder / "Photo2.JPG", jpeg);
  testing::WriteWholeFile(folder / "photo.bmp", bmp);
  testing::WriteWholeFile(folder / "paper.bmp", bmp);
  std::filesystem::create_hard_link(folder / "photo.jpg", folder / "hard.jpg");
  std::filesystem::create_symlink("photo.jpg", folder / "link.jpg");
  // "/./" spells the same file another way, so the refusal cannot rest on comparing path texts.
  const std::string dot = folder.Path().string() + "/./";
  const std::vector<std::vector<std::string>> refused = {
      {folder / "photo.jpg", folder / "photo.jpg"},
      {folder / "photo.bmp", folder / "photo.bmp"},
      {folder / "Photo2.JPG", dot + "Photo2.JPG"},
      {folder / "photo.jpg", folder / "hard.jpg"},
      {folder / "photo.jpg", folder / "link.jpg"},
      {folder / "photo.bmp", folder / "photo"},  // the extension rule gives photo.bmp
      {"--texture", folder / "paper.bmp", folder / "photo.jpg", folder / "paper.bmp"},
  };
  // Every case must exit 1 with one line containing " itself", whether the clash is an equal path,
  // a hard link, a symbolic link, the name after its extension is added, or the texture.
  for (const std::vector<std::string>& arguments : refused) {
    const CommandResult run = Convert(folder, arguments);
    EXPECT_EQ(run.status, 1) << arguments.back();
    EXPECT_NE(run.err.find(" itself"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(ReadWholeFile(folder / "photo.jpg"), jpeg);
  EXPECT_EQ(ReadWholeFile(folder / "Photo2.JPG"), jpeg);
  EXPECT_EQ(ReadWholeFile(folder / "photo.bmp"), bmp);
  EXPECT_EQ(ReadWholeFile(folder / "paper.bmp"), bmp);
  // Six entries, the four pictures plus the hard and symbolic links, so no refused run created a
  // file.
  EXPECT_EQ(folder.EntryCount(), 6);
}

// Output names that name a folder would give hidden files such as "dir/.bmp" or "..bmp".
TEST(ConvertCommand, RefusesOutputNamesThatNameAFolder) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder / "dir");
  // Each of these names a folder, through a trailing slash, dot or dot-dot, as do "." and ".." on
  // their own.
  for (const std::string& output : {folder / "dir/", folder / "dir/.", folder / "dir/..",
                                    std::string("."), std::string(".."), folder / "dir/./"}) {
    const CommandResult run = Convert(folder, {Fixture("coffee.bmp"), output});
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_EQ(run.err, "vellumine-convert: " + output + ": names a folder, not a file to write\n");
  }
  // Only "dir" remains, still empty, so no hidden picture file was made.
  EXPECT_EQ(folder.EntryCount(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(folder / "dir"));
}

// The GIF of a growing sketch passes the same output checks as a sketch: never over the photograph
// or the texture (a link to them is not written through), never a hidden file for a folder name.
TEST(ConvertCommand, AnimateRefusesWhatASketchRefuses) {
  TemporaryFolder folder;
  const std::string jpeg = ReadWholeFile(Fixture("chelsea.jpg"));
  const std::string bmp = ReadWholeFile(Fixture("coffee.bmp"));
  testing::WriteWholeFile(folder / "photo.jpg", jpeg);
  testing::WriteWholeFile(folder / "paper.bmp", bmp);
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink("photo.jpg", folder / "photo.gif");
  std::filesystem::create_symlink("paper.bmp", folder / "paper.gif");
  // In the first and third cases the output is a link ending in ".gif" to the photo or the
  // texture; in the second, "photo" gains ".gif" and so names the photo.gif link.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{folder / "photo.jpg", folder / "photo.gif"}, " itself"},
      {{folder / "photo.jpg", folder / "photo"}, " itself"},  // ".gif" appended
      {{"--texture", folder / "paper.bmp", folder / "photo.jpg", folder / "paper.gif"}, " itself"},
      {{folder / "photo.jpg", folder / "dir/"}, "names a folder"},
      {{folder / "photo.jpg", folder / "dir/.."}, "names a folder"},
  };
  for (const auto& [files, reason] : refused) {
    std::vector<std::string> arguments = {"--animate", "2", "--gif-size", "1"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const CommandResult run = Convert(folder, arguments);
    EXPECT_EQ(run.status, 1) << files.back();
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadWholeFile(folder / "photo.jpg"), jpeg);
  EXPECT_EQ(ReadWholeFile(folder / "paper.bmp"), bmp);
  EXPECT_TRUE(std::filesystem::is_empty(folder / "dir"));
  // Five entries, the photo, the texture, the folder and the two links, so nothing new was
  // written.
  EXPECT_EQ(folder.EntryCount(), 5);
}

TEST(ConvertCommand, GifSizeOutsideOneToTenOrWithoutAnimateIsAUsageError) {
  TemporaryFolder folder;
  // The first case gives a size below the range, the second a size without --animate; both must
  // exit 2 with an error naming --gif-size.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--animate", "2", "--gif-size", "0"},
        std::vector<std::string>{"--gif-size", "5"}}) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {Fixture("coffee.bmp"), folder / "out.gif"});
    const CommandResult run = Convert(folder, arguments);
    EXPECT_EQ(run.status, 2) << options.size();
    EXPECT_NE(run.err.find("--gif-size"), std::string::npos) << run.err;
  }
  EXPECT_NE(Convert(folder, {"--help"}).out.find("1 to 10"), std::string::npos);
  EXPECT_EQ(folder.EntryCount(), 0);
}

// A named pipe under a photograph's or a texture's name is refused at once (it used to wait for a
// writer for good); a bitmap in a folder named like a JPEG is read as the bitmap it is.
TEST(ConvertCommand, PictureTypeAndKindComeFromTheFileItself) {
  TemporaryFolder folder;
  // Opening a FIFO for reading blocks until a writer appears, so each run must be refused with the
  // exact message, whether the pipe is the photo, the texture or the photo of an animation.
  ASSERT_EQ(mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{folder / "pipe.jpg", folder / "out.bmp"},
        std::vector<std::string>{"--texture", folder / "pipe.jpg", Fixture("coffee.bmp"),
                                 folder / "out.bmp"},
        std::vector<std::string>{"--animate", "2", folder / "pipe.jpg", folder / "out.gif"}}) {
    const CommandResult run = Convert(folder, arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vellumine-convert: " + (folder / "pipe.jpg") + ": not a regular file\n");
  }
  std::filesystem::create_directory(folder / "Holiday.jpg");
  std::filesystem::copy_file(Fixture("coffee.bmp"), folder / "Holiday.jpg/cup.bmp");
  // The folder name ends in ".jpg" but the file inside is a bitmap named .bmp; the output "cup"
  // has no extension and so becomes cup.bmp.
  const CommandResult cup = Convert(folder, {folder / "Holiday.jpg/cup.bmp", folder / "cup"});
  EXPECT_EQ(cup.status, 0) << cup.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "cup.bmp"));
  // Three entries, the pipe, the Holiday.jpg folder and cup.bmp, so the refused pipe runs wrote no
  // out.bmp or out.gif.
  EXPECT_EQ(folder.EntryCount(), 3);
}

// A JPEG cut inside its scan data is converted as viewers show it, and said so on standard error.
TEST(ConvertCommand, IncompletePhotographIsConvertedWithAWarning) {
  TemporaryFolder folder;
  // CutInsideScanData keeps the file up to halfway between the start-of-scan marker and the end,
  // so the headers stay whole and only scan data is lost.
  testing::WriteWholeFile(folder / "cut.jpg",
                          testing::CutInsideScanData(ReadWholeFile(Fixture("chelsea.jpg"))));
  const std::string warning = "vellumine-convert: " + (folder / "cut.jpg") +
                              ": warning: incomplete picture: its data " +
                              "ends early, the missing part is grey\n";
  // The same warning must appear exactly once for a JPEG output, a bitmap output, a one-frame GIF
  // and when the cut file is the texture, and each run must still write its output.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{folder / "cut.jpg", folder / "streamed.jpg"},
        std::vector<std::string>{"--tool", "brush", folder / "cut.jpg", folder / "whole.bmp"},
        std::vector<std::string>{"--animate", "1", folder / "cut.jpg", folder / "grow.gif"},
        std::vector<std::string>{"--texture", folder / "cut.jpg", Fixture("coffee.bmp"),
                                 folder / "paper.bmp"}}) {
    const CommandResult run = Convert(folder, arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, warning) << arguments.back();
    EXPECT_TRUE(std::filesystem::exists(arguments.back())) << arguments.back();
  }
  const CommandResult whole = Convert(folder, {Fixture("chelsea.jpg"), folder / "whole.jpg"});
  // A whole photograph gives no warning, so the warning comes from the cut and not from the
  // picture itself.
  EXPECT_EQ(whole.err, "");
}

}  // namespace
}  // namespace vellumine
