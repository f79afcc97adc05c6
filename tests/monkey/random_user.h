#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/monkey/sandbox.h"

class QWidget;
class QWindow;

namespace vellumine {

class ProgramWindows;
class TBatchForm;
class TOldForm;

namespace monkey {

// The most recent actions, numbered, for the report of a failure (also read by the watchdog
// thread and from a dying process, hence the lock).
class ActionLog {
 public:
  explicit ActionLog(bool echo) : echo_(echo) {}
  void Add(const std::string& action);
  // The last `count` actions, one a line.
  std::string Recent(int count) const;
  // Recent() when the lock can be had at once (from a crash, where the lock may be held).
  std::string RecentIfFree(int count) const;
  long Count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> ring_;
  long count_ = 0;
  bool echo_;
};

// Plays a user for `seconds`: random clicks, drags and keys on the program's windows, through
// the window system's input path (so modal windows block the others as they do for a user),
// with a bias toward the commands: Open, Convert, Save, Clear, Send to, Edit&Print, strokes on
// the sketch, the tools, tabs and styles, the texture list, recording, Save Animate and Mail to,
// the batch window's folders, runs and Stop. Modal windows and popups that come up are used and
// closed the same way. Then it closes the windows as a user would and quits the event loop.
//
// One action runs at a time; the next is scheduled before an action starts, so that it also
// comes inside a modal window's event loop, where only the modal window is used.
class RandomUser {
 public:
  RandomUser(ProgramWindows& windows, const Sandbox& sandbox, Random& random, ActionLog& log,
             int seconds);

  // Schedules the first action.
  void Start();
  // Empty while nothing went wrong; else what did (the windows are then closed at once).
  const std::string& Failure() const { return failure_; }

 private:
  void Tick();
  void Act();
  void Finish();
  void Fail(const std::string& what);
  void CheckDocument();

  // Modal windows and popups.
  void UseModal(QWidget* modal);
  void UsePopup(QWidget* popup);

  // The actions.
  void ClickCommand();
  void StrokeOnSketch();
  void SwitchTab();
  void ChooseStyle();
  void MoveSlider();
  void PressKeys();
  void ClickAnywhere();
  void DoubleClickView();
  void DropFile();
  void ResizeMainWindow();
  void UseBatchWindow();
  void UseFramesWindow();

  // Input through the window system.
  void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = {});
  void Click(QWidget* widget);  // at a random point inside it
  void DoubleClick(QWidget* widget, QPoint at);
  void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
  void Type(QWidget* window, const QString& text);
  QPoint RandomPointIn(const QWidget* widget);
  bool ShowTabOf(QWidget* control);
  QWidget* Batch() const;

  template <typename T>
  T* Find(QWidget* root, const char* name) const;

  void Log(const std::string& action);

  ProgramWindows& windows_;
  TOldForm& main_;
  const Sandbox& sandbox_;
  Random& random_;
  ActionLog& log_;
  const int seconds_;
  QElapsedTimer clock_;
  qint64 endingSince_ = -1;  // ms on clock_ when the closing began
  bool closed_ = false;      // the windows have been closed
  bool acting_ = false;      // an action is running (its modal windows may come up meanwhile)
  std::vector<QWidget*> modalsInUse_;  // modal windows being used, innermost last
  QPointer<QWidget> stuckModal_;
  qint64 stuckSince_ = 0;
  int modalUses_ = 0;  // actions on stuckModal_ so far
  std::string failure_;
};

}  // namespace monkey
}  // namespace vellumine
