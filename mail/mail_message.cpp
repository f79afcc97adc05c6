/*
 * Turns the composer's subject, note and attachment choice into a MailMessage, then turns that
 * message into xdg-email's arguments. BuildMailMessage converts the note's line ends first, so the
 * attachment position is counted in the converted text.
 */
#include "mail/mail_message.h"

namespace vellumine {
namespace {

// Characters, not bytes, of UTF-8 text: every byte that does not continue a sequence.
int CharacterCount(std::string_view text) {
  int count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

std::string WithCrLfLineEnds(std::string_view note) {
  std::string text;
  text.reserve(note.size() + note.size() / 16);
  for (std::size_t i = 0; i < note.size(); ++i) {
    const char c = note[i];
    if (c == '\r' || c == '\n') {
      text += "\r\n";
      // A CR followed at once by LF is a single line end, so the LF is skipped; "a\r\nb" stays one
      // line break and does not become two.
      if (c == '\r' && i + 1 < note.size() && note[i + 1] == '\n') ++i;
    } else {
      text += c;
    }
  }
  return text;
}

MailMessage BuildMailMessage(std::string_view subject, std::string_view note, bool attach,
                             std::string_view attachmentPath) {
  MailMessage message{std::string(subject), WithCrLfLineEnds(note), {}};
  if (attach)
    message.files.push_back({CharacterCount(message.noteText) - 1, std::string(attachmentPath)});
  return message;
}

std::vector<std::string> XdgEmailArguments(const MailMessage& message) {
  std::vector<std::string> arguments = {"--subject", message.subject, "--body", message.noteText};
  for (const MailFile& file : message.files) {
    if (file.pathName.empty()) continue;
    arguments.push_back("--attach");
    arguments.push_back(file.pathName);
  }
  return arguments;
}

}  // namespace vellumine
