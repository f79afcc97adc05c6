/*
 * Tests how a mail message record is built and turned into xdg-email arguments. BuildMailMessage
 * converts every line end in the note to CRLF. When the attachment box is ticked, it records one
 * file whose position is the index of the note's last character, or -1 for an empty note.
 * XdgEmailArguments passes --subject and --body, and adds --attach only for a ticked file with a
 * non-empty path.
 */
#include "mail/mail_message.h"

#include <gtest/gtest.h>

namespace vellumine {
namespace {

struct MessageCase {
  const char* name;
  const char* note;
  bool attach;
  const char* noteText;  // as handed over
  int position;          // of the one attachment, when attached
};

// Only the case name is printed.
void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class BuildMailMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(BuildMailMessageTest, NoteInCrLfAndAttachmentAtItsLastCharacter) {
  const MessageCase& c = GetParam();
  const MailMessage message = BuildMailMessage("Look! my self-portrait", c.note, c.attach,
                                               "/home/ann/my pictures/sketch.jpg");
  EXPECT_EQ(message.subject, "Look! my self-portrait");
  EXPECT_EQ(message.noteText, c.noteText);
  if (!c.attach) {
    EXPECT_EQ(message.FileCount(), 0);
    return;
  }
  ASSERT_EQ(message.FileCount(), 1);
  EXPECT_EQ(message.files[0].position, c.position);
  EXPECT_EQ(message.files[0].pathName, "/home/ann/my pictures/sketch.jpg");
}

// Positions are the CRLF note's length minus one. The first note becomes 49 characters, so its
// position is 48. "Hi\r\n" has 4, so 3. "a\r\nb\rc\n\rd" keeps its CRLF, turns the lone CR and LF
// into CRLF and reads "\n\r" as two line ends, giving 12 characters, so 11. The unticked row's
// position is never checked.
INSTANTIATE_TEST_SUITE_P(
    Notes, BuildMailMessageTest,
    ::testing::Values(MessageCase{"LinesJoinedByCrLf",
                                  "Look at the Attachment,please!\n\n====\nVellumine", true,
                                  "Look at the Attachment,please!\r\n\r\n====\r\nVellumine", 48},
                      MessageCase{"EmptyNoteHasNoPosition", "", true, "", -1},
                      MessageCase{"OneCharacter", "x", true, "x", 0},
                      MessageCase{"TrailingLineEndCounts", "Hi\n", true, "Hi\r\n", 3},
                      MessageCase{"CrLfAndLoneCrAreNotDoubled", "a\r\nb\rc\n\rd", true,
                                  "a\r\nb\r\nc\r\n\r\nd", 11},
                      MessageCase{"PositionCountsCharactersNotBytes", "Caf\xC3\xA9 \xE2\x9C\x8F",
                                  true, "Caf\xC3\xA9 \xE2\x9C\x8F", 5},
                      MessageCase{"UntickedCarriesNoFile", "Look\nhere", false, "Look\r\nhere", 0}),
    [](const auto& row) { return std::string(row.param.name); });

// An unticked file adds no --attach; a ticked one with an empty path still counts as one file but
// gets no --attach either.
TEST(XdgEmailArguments, SubjectBodyAndTheAttachmentWhenItHasAPath) {
  const MailMessage attached = BuildMailMessage("S u b", "a\nb", true, "/x y/sketch.gif");
  EXPECT_EQ(XdgEmailArguments(attached),
            (std::vector<std::string>{"--subject", "S u b", "--body", "a\r\nb", "--attach",
                                      "/x y/sketch.gif"}));
  const MailMessage unticked = BuildMailMessage("", "", false, "/x y/sketch.gif");
  EXPECT_EQ(XdgEmailArguments(unticked), (std::vector<std::string>{"--subject", "", "--body", ""}));
  // The record still counts the file; xdg-email would refuse an empty --attach outright.
  const MailMessage noPath = BuildMailMessage("S", "n", true, "");
  EXPECT_EQ(noPath.FileCount(), 1);
  EXPECT_EQ(XdgEmailArguments(noPath), (std::vector<std::string>{"--subject", "S", "--body", "n"}));
}

}  // namespace
}  // namespace vellumine
