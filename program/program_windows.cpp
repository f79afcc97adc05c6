/*
 * Builds the main, batch and frames windows in member order, then wires batch, frames and Send to
 * into the main window.
 */
#include "program/program_windows.h"

#include "mail/frmMail.h"
#include "mail/send_to.h"

namespace vellumine {

ProgramWindows::ProgramWindows(const MainWindowSetup& setup, FolderChooser* folders)
    : main_(setup),
      batch_(main_, folders),
      frames_(AnimateFormSetup{&main_, setup.dialogRunner, OpenMailComposer}) {
  ConnectBatchWindow(main_, batch_);
  ConnectFramesWindow(main_, frames_);
  ConnectSendTo(main_, OpenMailComposer);
}

}  // namespace vellumine
