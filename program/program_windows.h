#pragma once

#include "app/frmOld.h"
#include "batch/frmBatch.h"
#include "freehand/frmAnimate.h"

namespace vellumine {

class FolderChooser;

// The program's windows, each created here and wired to the main window by its Connect...
// function: the main window, the batch window (a hidden tool window of the main window until
// "Show " is ticked), the frames window (hidden until "Record  Animate" is ticked) and "&Send
// to". Nothing is shown yet. Members are destroyed in reverse order, the main window last.
// main() and the random-use test build the windows through this class.
class ProgramWindows {
 public:
  // `setup.dialogRunner` also serves the frames window; `folders` asks the batch window for
  // folders. Both are not owned, not null, and outlive the windows.
  ProgramWindows(const MainWindowSetup& setup, FolderChooser* folders);
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TOldForm& Main() { return main_; }
  TBatchForm& Batch() { return batch_; }
  TAnimateForm& Frames() { return frames_; }

 private:
  TOldForm main_;
  TBatchForm batch_;
  TAnimateForm frames_;
};

}  // namespace vellumine
