/*
 * Creates the main window with the freehand step hook and wires the batch window and "&Send to" to
 * it. Only then are the frames window built and connected, sharing the setup's dialog runner.
 */
#include "app/program_windows.h"

#include "batch/frmBatch.h"
#include "freehand/freehand_step.h"
#include "freehand/frmAnimate.h"
#include "mail/send_to.h"

namespace vellumine {

ProgramWindows::ProgramWindows(MainWindowSetup setup, FolderChooser* folders) {
  setup.hooks.freehandStep = FreehandStep;
  main_ = std::make_unique<TOldForm>(setup);
  ConnectBatchWindow(*main_, folders);
  ConnectSendTo(*main_);
  frames_ = std::make_unique<TAnimateForm>(AnimateFormSetup{main_.get(), setup.dialogRunner, {}});
  ConnectFramesWindow(*main_, *frames_);
}

ProgramWindows::~ProgramWindows() = default;

}  // namespace vellumine
