#pragma once

#include <functional>

#include "mail/mail_message.h"

namespace vellumine {

// Hands a message to a mail client; what the client then does is not examined.
using MailHandOff = std::function<void(const MailMessage&)>;

// Starts `xdg-email` from PATH with XdgEmailArguments(message), detached: the program does not
// wait for the mail client and leaves no zombie behind. When xdg-email is not on PATH or cannot
// be started, nothing happens (false).
bool SendWithXdgEmail(const MailMessage& message);

}  // namespace vellumine
