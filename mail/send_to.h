#pragma once

#include "mail/send_sketch.h"

namespace vellumine {

class TOldForm;

// Wires the main window's "&Send to" to the mail hand-off: each request sends the sketch the
// window shows now (SendSketch) through its writable folder, with the composer owned by the
// window and opened by `open` (a new composer for each request).
void ConnectSendTo(TOldForm& mainWindow, ComposerOpener open);

}  // namespace vellumine
