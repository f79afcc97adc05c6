#pragma once

#include <memory>

#include "app/frmOld.h"

namespace vellumine {

class FolderChooser;
class TAnimateForm;

// The program's windows wired together as main() runs them: the main window with the freehand
// step, the batch window (created hidden at the main window's first show), "&Send to", and the
// frames window (hidden until "Record  Animate" is ticked, destroyed before the main window).
// Nothing is shown yet. The random-use test builds the same windows through this class.
class ProgramWindows {
 public:
  // `setup.hooks` is filled here; `setup.dialogRunner` also serves the frames window.
  // `folders` (not owned; nullptr: Qt's folder dialog) asks the batch window for folders.
  ProgramWindows(MainWindowSetup setup, FolderChooser* folders);
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TOldForm& Main() { return *main_; }
  TAnimateForm& Frames() { return *frames_; }

 private:
  std::unique_ptr<TOldForm> main_;
  std::unique_ptr<TAnimateForm> frames_;  // after main_: destroyed first
};

}  // namespace vellumine
