#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumine {

// One attached file of a mail message (the Simple MAPI file record). Its other fields are fixed:
// reserved 0, flags 0 (an ordinary data file), no file name (the client shows the file's own
// name), no file type.
struct MailFile {
  // Where the attachment stands in the note: the index of the note's last character, which it
  // takes the place of in clients that honour it; -1 (no position) for an empty note.
  int position = -1;
  std::string pathName;

  friend bool operator==(const MailFile&, const MailFile&) = default;
};

// The message handed to the mail client (the Simple MAPI message record). Its other fields are
// fixed: reserved 0, no message type, date or conversation, flags 0, no originator and no
// recipients (they are entered in the mail client).
struct MailMessage {
  std::string subject;          // UTF-8, empty rather than missing
  std::string noteText;         // UTF-8, lines separated by CR LF, no line end after the last line
  std::vector<MailFile> files;  // the file count is files.size(): 0 or 1

  int FileCount() const { return int(files.size()); }
  friend bool operator==(const MailMessage&, const MailMessage&) = default;
};

// The note with every line end (LF, CR LF or a lone CR) written as CR LF.
std::string WithCrLfLineEnds(std::string_view note);

// The message of the composer: `subject` and `note` (any line ends; UTF-8) as they are, and,
// when `attach` is true, one file `attachmentPath` placed at the note's last character.
MailMessage BuildMailMessage(std::string_view subject, std::string_view note, bool attach,
                             std::string_view attachmentPath);

// The arguments of xdg-email for the message: --subject S --body B, then --attach FILE for each
// file with a path (xdg-email refuses an empty one).
std::vector<std::string> XdgEmailArguments(const MailMessage& message);

}  // namespace vellumine
