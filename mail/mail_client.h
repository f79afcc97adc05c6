#pragma once

#include <functional>
#include <string>

#include "mail/mail_message.h"

namespace vellumine {

// How a hand-off ended: the message reached the mail program, or it did not, and why (in words
// for the user).
struct MailHandOffResult {
  bool handedOver = false;
  std::string reason;
};

// Hears, on the user-interface thread, how one hand-off went: once, or twice when a hand-off
// first taken as done turns out to have failed.
using MailHandOffDone = std::function<void(const MailHandOffResult&)>;

// Hands a message to a mail client and tells `done` how it went, at once or later; what the
// client then does with the message is not examined.
using MailHandOff = std::function<void(const MailMessage&, MailHandOffDone done)>;

// How long xdg-email may run before the mail program it started counts as showing the message
// (a client started in the foreground keeps xdg-email waiting until it is closed). xdg-email
// searching a desktop without a mail program can take seconds on a busy machine.
inline constexpr int kMailProgramStartMs = 10000;

// The reason for an xdg-email that ended with `exitCode` (not 0), by xdg-utils' exit codes.
std::string XdgEmailFailure(int exitCode);

// Starts `xdg-email` from PATH with XdgEmailArguments(message), without waiting for it. `done`
// hears "handed over" when xdg-email ends successfully or is still running after
// kMailProgramStartMs, and the reason when xdg-email is not on PATH, cannot be started, ends with
// a failure or crashes (also after "handed over", when it ends with a failure later). The program
// never stops xdg-email: one still running when the program ends goes on.
void SendWithXdgEmail(const MailMessage& message, MailHandOffDone done);

}  // namespace vellumine
