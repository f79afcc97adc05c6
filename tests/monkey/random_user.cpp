/*
 * Drives the program's windows with seeded random input from a self-rescheduling timer. Start
 * queues the first Tick on the main window. Each Tick queues the next one before it acts, so ticks
 * go on inside the event loop of any modal window or wait that the action starts. An open popup or
 * modal window is served first. Otherwise one weighted action runs, then CheckDocument tests the
 * document's invariants. Fail records only the first failure and exits every event loop. Finish
 * closes the windows once time is up, within a deadline. ActionLog keeps the last 64 lines under a
 * mutex so that a failure report can list them.
 */
#include "tests/monkey/random_user.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "app/frmOld.h"
#include "batch/frmBatch.h"
#include "freehand/frmAnimate.h"
#include "program/program_windows.h"

namespace vellumine::monkey {
namespace {

// ActionLog keeps no more lines than this, so Recent returns at most this many whatever count it
// is asked for.
constexpr int kRingSize = 64;
constexpr int kMaxPauseMs = 12;           // between two actions
// Counted in modalUses_, which is reset whenever a different popup or modal window comes on top.
constexpr int kModalUsesBeforeClose = 8;  // a modal window is closed outright after these
constexpr qint64 kModalStuckMs = 30'000;  // a modal window open this long means it is stuck
// Used instead of kModalStuckMs only when the window on top is a QProgressDialog.
constexpr qint64 kGifStuckMs = 180'000;   // the GIF's progress may take longer under ASan
// Measured from endingSince_, the moment Finish first ran.
constexpr qint64 kClosingMs = 60'000;     // the windows must be closed by then
constexpr int kMaxStrokeMoves = 40;
constexpr int kMaxStrokeStep = 25;  // pixels per move

// Builds the class name, then the object name, then a button's text in quotes, then the owning
// window's object name or, failing that, its class. A QPushButton named Button3 with text "Stop"
// in a window named Form1 gives: QPushButton Button3 "Stop" in Form1.
QString Describe(const QWidget* widget) {
  if (widget == nullptr) return QStringLiteral("(none)");
  QString text = QString::fromLatin1(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) text += " " + widget->objectName();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    text += " \"" + button->text() + "\"";
  if (!widget->isWindow() && widget->window() != nullptr)
    text += " in " + (widget->window()->objectName().isEmpty()
                          ? QString::fromLatin1(widget->window()->metaObject()->className())
                          : widget->window()->objectName());
  return text;
}

std::string Text(const QString& text) {
  return text.toStdString();
}

// Keeps only widgets in root's own window, so dialogs parented to root are left out. Widgets with
// zero width or height are left out as well, since no point inside them could be clicked.
std::vector<QWidget*> VisibleDescendants(QWidget* root) {
  std::vector<QWidget*> widgets;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (child->isVisible() && child->window() == root && child->width() > 0 && child->height() > 0)
      widgets.push_back(child);
  return widgets;
}

struct KeyPress {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

// Keys a user presses: moves, confirmations, the windows' shortcuts and accelerators, letters.
const std::vector<KeyPress> kKeys = {
    {Qt::Key_Return, {}},
    {Qt::Key_Enter, {}},
    {Qt::Key_Escape, {}},
    {Qt::Key_Tab, {}},
    {Qt::Key_Backtab, Qt::ShiftModifier},
    {Qt::Key_Space, {}},
    {Qt::Key_Up, {}},
    {Qt::Key_Down, {}},
    {Qt::Key_Left, {}},
    {Qt::Key_Right, {}},
    {Qt::Key_PageUp, {}},
    {Qt::Key_PageDown, {}},
    {Qt::Key_Home, {}},
    {Qt::Key_End, {}},
    {Qt::Key_Delete, {}},
    {Qt::Key_Backspace, {}},
    {Qt::Key_Down, Qt::ShiftModifier},
    {Qt::Key_O, Qt::ControlModifier},
    {Qt::Key_S, Qt::ControlModifier},
    {Qt::Key_Return, Qt::ControlModifier},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Y, Qt::ControlModifier},
    {Qt::Key_O, Qt::AltModifier},
    {Qt::Key_C, Qt::AltModifier},
    {Qt::Key_S, Qt::AltModifier},
    {Qt::Key_T, Qt::AltModifier},
    {Qt::Key_E, Qt::AltModifier},
    {Qt::Key_A, Qt::AltModifier},
    {Qt::Key_M, Qt::AltModifier},
    {Qt::Key_D, Qt::AltModifier},
    {Qt::Key_X, {}},
    {Qt::Key_7, {}},
};

}  // namespace

void ActionLog::Add(const std::string& action) {
  const std::lock_guard lock(mutex_);
  const std::string line = "#" + std::to_string(++count_) + " " + action;
  if (echo_) std::fprintf(stderr, "random_use: %s\n", line.c_str());
  if (ring_.size() < std::size_t(kRingSize))
    ring_.push_back(line);
  else
    ring_[std::size_t((count_ - 1) % kRingSize)] = line;
}

// Walks the numbers of the last min(count, kept) lines. With count_ = 100 and count = 40, i runs
// from 60 to 99, so slot 60 (#61) comes first and slot 35 (#100) comes last, oldest first.
std::string ActionLog::Recent(int count) const {
  const std::lock_guard lock(mutex_);
  std::string text;
  const long first = std::max(0L, count_ - std::min<long>(count, long(ring_.size())));
  for (long i = first; i < count_; ++i) text += "  " + ring_[std::size_t(i % kRingSize)] + "\n";
  return text;
}

// Called from ReportDeath in a dying process. It does not wait on a mutex that may be held and
// gives a placeholder instead.
std::string ActionLog::RecentIfFree(int count) const {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return "  (the record of actions is busy)\n";
  lock.unlock();
  return Recent(count);
}

long ActionLog::Count() const {
  const std::lock_guard lock(mutex_);
  return count_;
}

// Only references are kept, so the windows, sandbox, random source and log must outlive the user.
RandomUser::RandomUser(ProgramWindows& windows, const Sandbox& sandbox, Random& random,
                       ActionLog& log, int seconds)
    : windows_(windows),
      main_(windows.Main()),
      sandbox_(sandbox),
      random_(random),
      log_(log),
      seconds_(seconds) {}

// The clock starts here, so seconds_ counts from Start. The zero-delay shot with main_ as context
// runs the first Tick once the event loop turns.
void RandomUser::Start() {
  clock_.start();
  QTimer::singleShot(0, &main_, [this] { Tick(); });
}

// The elapsed time is given in seconds with millisecond digits; 1234 ms becomes "[  1.234 s] ".
void RandomUser::Log(const std::string& action) {
  char time[32];
  std::snprintf(time, sizeof time, "[%7.3f s] ", double(clock_.elapsed()) / 1000.0);
  log_.Add(time + action);
}

// Later failures are ignored, so the report names the first one.
void RandomUser::Fail(const std::string& what) {
  if (!failure_.empty()) return;
  failure_ = what;
  Log("FAILED: " + what);
  // Every event loop ends, modal ones included; the windows are destroyed after the main loop.
  QCoreApplication::exit(1);
}

// Searches root's descendants recursively by object name, and gives null for a null root or when
// no match is found.
template <typename T>
T* RandomUser::Find(QWidget* root, const char* name) const {
  return root == nullptr ? nullptr : root->findChild<T*>(QString::fromLatin1(name));
}

// Null until a TBatchForm child of the main window exists.
QWidget* RandomUser::Batch() const {
  return main_.findChild<TBatchForm*>();
}

void RandomUser::Tick() {
  if (!failure_.empty()) return;
  // The next tick is due before this one acts, so that it also comes inside the event loop of a
  // modal window that the action opens.
  QTimer::singleShot(Below(random_, kMaxPauseMs), &main_, [this] { Tick(); });

  QWidget* popup = QApplication::activePopupWidget();
  QWidget* modal = QApplication::activeModalWidget();
  // A popup is served before a modal window because it takes the input while it is open.
  if (QWidget* top = popup != nullptr ? popup : modal) {
    // An action on this window may start a nested event loop in which the next tick fires. Such a
    // tick leaves a window that an outer tick is still using.
    if (std::find(modalsInUse_.begin(), modalsInUse_.end(), top) != modalsInUse_.end()) return;
    // The stuck clock runs per window. For example, a dialog first seen at 10 s fails at the first
    // tick after 40 s, and a progress dialog fails after 190 s.
    if (stuckModal_ != top) {
      stuckModal_ = top;
      stuckSince_ = clock_.elapsed();
      modalUses_ = 0;
    }
    const bool progress = qobject_cast<QProgressDialog*>(top) != nullptr;
    if (clock_.elapsed() - stuckSince_ > (progress ? kGifStuckMs : kModalStuckMs)) {
      Fail(Text("a modal window stays open: " + Describe(top)));
      return;
    }
    modalsInUse_.push_back(top);
    if (popup != nullptr)
      UsePopup(popup);
    else
      UseModal(modal);
    modalsInUse_.pop_back();
    return;
  }
  stuckModal_ = nullptr;
  // Inside an action's own event loop (a stroke's events, a wait for a run): no second action.
  if (acting_ || closed_) return;
  // Once ending has begun, every free tick goes to Finish until the windows close or its deadline
  // passes.
  if (endingSince_ >= 0 || clock_.elapsed() >= qint64(seconds_) * 1000) {
    Finish();
    return;
  }
  // CheckDocument runs only after the action has returned, never in the middle of it.
  acting_ = true;
  Act();
  acting_ = false;
  CheckDocument();
}

// Picks one action with probability weight / total. The weights sum to 103. For example, a pick of
// 30 passes ClickCommand (30 - 22 = 8), and 8 < 18 chooses StrokeOnSketch.
void RandomUser::Act() {
  struct Action {
    int weight;
    void (RandomUser::*act)();
  };
  static const Action kActions[] = {
      {22, &RandomUser::ClickCommand},   {18, &RandomUser::StrokeOnSketch},
      {6, &RandomUser::SwitchTab},       {4, &RandomUser::ChooseStyle},
      {5, &RandomUser::MoveSlider},      {8, &RandomUser::PressKeys},
      {10, &RandomUser::ClickAnywhere},  {2, &RandomUser::DoubleClickView},
      {2, &RandomUser::DropFile},        {2, &RandomUser::ResizeMainWindow},
      {12, &RandomUser::UseBatchWindow}, {12, &RandomUser::UseFramesWindow},
  };
  int total = 0;
  for (const Action& action : kActions) total += action.weight;
  int pick = Below(random_, total);
  for (const Action& action : kActions) {
    if (pick < action.weight) {
      (this->*action.act)();
      return;
    }
    pick -= action.weight;
  }
}

// The sketch must be one pixel wider and taller than the photograph: a 640x480 photograph needs a
// 641x481 sketch. A busy document needs a batch run that is going.
void RandomUser::CheckDocument() {
  const PictureDocument& document = main_.Document();
  if (document.HasSketch()) {
    const Raster24& sketch = document.Sketch();
    const Raster24& photo = document.Source();
    if (sketch.Width() != photo.Width() + 1 || sketch.Height() != photo.Height() + 1) {
      std::ostringstream what;
      what << "the sketch is " << sketch.Width() << "x" << sketch.Height()
           << " beside a photograph of " << photo.Width() << "x" << photo.Height();
      Fail(what.str());
    }
  }
  // Batch looks the form up as a TBatchForm, so the cast restores that type.
  const auto* batch = static_cast<TBatchForm*>(Batch());
  if (document.Busy() && (batch == nullptr || !batch->IsRunning()))
    Fail("the document stays busy with no batch run going");
}

// ---- Closing -------------------------------------------------------------------------------

void RandomUser::Finish() {
  // The first call records when ending began; later calls keep that time.
  if (endingSince_ < 0) {
    endingSince_ = clock_.elapsed();
    Log("time is up: closing the windows");
  }
  // If ending began at 60 s, any tick after 120 s fails here.
  if (clock_.elapsed() - endingSince_ > kClosingMs) {
    Fail("the windows did not close within 60 s");
    return;
  }
  // A run still going is stopped with its button when the window shows, else by the closing of
  // the main window, as a user may do either.
  auto* batch = static_cast<TBatchForm*>(Batch());
  // On a coin flip the run is stopped with its button. Returning without closing means later ticks
  // come back here until the run is over or the other branch is taken.
  if (batch != nullptr && batch->IsRunning() && batch->isVisible() && Chance(random_, 0.5)) {
    // Pressed only while it is enabled; otherwise the tick does nothing.
    if (auto* stop = Find<QPushButton>(batch, "Button3"); stop != nullptr && stop->isEnabled()) {
      Log("press Stop and wait for the run to end");
      Click(stop);
    }
    return;
  }
  Log("close the frames window and the main window");
  // Tick still serves popups and modal windows before it looks at closed_, so dialogs opened by
  // the closing still get answered.
  closed_ = true;  // from now on only modal windows are closed
  windows_.Frames().close();
  main_.close();
  // The exit code is 1 if any failure was recorded before this point.
  QCoreApplication::exit(failure_.empty() ? 0 : 1);
}

// ---- Modal windows and popups --------------------------------------------------------------

void RandomUser::UseModal(QWidget* modal) {
  // Progress dialogs are not counted in modalUses_. They are cancelled with a 3% chance per tick
  // and otherwise left to run.
  if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
    // The GIF being written: mostly let it go on, now and then cancel it.
    if (Chance(random_, 0.03)) {
      Log("cancel " + Text(Describe(progress)));
      if (auto* cancel = progress->findChild<QPushButton*>()) Click(cancel);
    }
    return;
  }
  // When ending has begun, or on the ninth use of the same window, the window is closed. A QDialog
  // is rejected so that its exec returns.
  if (endingSince_ >= 0 || ++modalUses_ > kModalUsesBeforeClose) {
    Log("close " + Text(Describe(modal)));
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    return;
  }
  // Splits 0–29 to a key, 30–64 to a click, 65–79 to typing and 80–89 to a resize. The remaining
  // 90–99 do nothing this tick.
  const int pick = Below(random_, 100);
  if (pick < 30) {
    static const KeyPress kAnswers[] = {
        {Qt::Key_Return, {}}, {Qt::Key_Escape, {}}, {Qt::Key_Space, {}}, {Qt::Key_Tab, {}}};
    const KeyPress key = kAnswers[Below(random_, int(std::size(kAnswers)))];
    Log("key " + Text(QKeySequence(key.key | key.modifiers).toString()) + " on " +
        Text(Describe(modal)));
    Key(modal, key.key, key.modifiers);
  } else if (pick < 65) {
    // The mail composer's "Start Send" more often than chance would press it.
    QWidget* target = Find<QPushButton>(modal, "Button1");
    // When Button1 exists, it is kept with a 40% chance. With no visible descendants, the click
    // goes to the window itself.
    if (target == nullptr || Chance(random_, 0.6)) {
      const std::vector<QWidget*> widgets = VisibleDescendants(modal);
      target = widgets.empty() ? modal : widgets[std::size_t(Below(random_, int(widgets.size())))];
    }
    Log("click " + Text(Describe(target)));
    Click(target);
  } else if (pick < 80) {
    Log("type into " + Text(Describe(modal)));
    Type(modal, QStringLiteral("Hi there 7"));
  } else if (pick < 90) {
    // Widths start at 40 and heights at 40, so the window is never shrunk to nothing.
    const QSize size(40 + Below(random_, 900), 40 + Below(random_, 700));
    Log("resize " + Text(Describe(modal)) + " to " + std::to_string(size.width()) + "x" +
        std::to_string(size.height()));
    modal->resize(size);
  }
}

void RandomUser::UsePopup(QWidget* popup) {
  // While ending, a popup that is still open after Escape is closed outright, so that it cannot
  // hold up the closing.
  if (endingSince_ >= 0 || Chance(random_, 0.25)) {
    Log("key Escape on " + Text(Describe(popup)));
    Key(popup, Qt::Key_Escape);
    if (QApplication::activePopupWidget() == popup && endingSince_ >= 0) popup->close();
    return;
  }
  // Only visible actions that are not separators are chosen, and they are clicked at the centre of
  // their geometry.
  if (auto* menu = qobject_cast<QMenu*>(popup)) {
    QList<QAction*> actions;
    for (QAction* action : menu->actions())
      if (action->isVisible() && !action->isSeparator()) actions << action;
    if (!actions.isEmpty() && Chance(random_, 0.8)) {
      QAction* action = actions[Below(random_, int(actions.size()))];
      Log("choose \"" + Text(action->text()) + "\" in " + Text(Describe(menu)));
      const QRect place = menu->actionGeometry(action);
      Click(menu, place.center());
      return;
    }
  } else if (auto* view = popup->findChild<QAbstractItemView*>(); view != nullptr) {
    const int rows = view->model() != nullptr ? view->model()->rowCount() : 0;
    if (rows > 0 && Chance(random_, 0.7)) {
      const QModelIndex index = view->model()->index(Below(random_, rows), 0);
      Log("choose \"" + Text(index.data().toString()) + "\" in a list popup");
      view->scrollTo(index);
      Click(view->viewport(), view->visualRect(index).center());
      return;
    }
  }
  // Used when no choice was made above, including an empty menu or a list with no rows.
  static const KeyPress kMoves[] = {{Qt::Key_Down, {}}, {Qt::Key_Up, {}}, {Qt::Key_Return, {}}};
  const KeyPress key = kMoves[Below(random_, int(std::size(kMoves)))];
  Log("key " + Text(QKeySequence(key.key).toString()) + " on " + Text(Describe(popup)));
  Key(popup, key.key);
}

// ---- The main window -----------------------------------------------------------------------

void RandomUser::ClickCommand() {
  // Convert and the file commands come up more often than the settings.
  static const char* const kCommands[] = {
      "Button3",      "Button3",      "Button3",      "Button2",         "Button2",
      "Button5",      "Button5",      "Button4",      "BitBtn2",         "Button6",
      "CheckBox1",    "suiCheckBox1", "suiCheckBox1", "RadioButton1",    "RadioButton4",
      "RadioButton5", "RadioButton3", "RadioButton2", "suiRadioButton1", "suiRadioButton2"};
  // Repeated names weigh the pick; Button3 is chosen 3 times in 20.
  QWidget* control = Find<QWidget>(&main_, kCommands[Below(random_, int(std::size(kCommands)))]);
  if (control == nullptr) return;
  // A hidden control only gets its tab shown this tick; a later pick may click it.
  if (!control->isVisible()) {
    ShowTabOf(control);
    return;
  }
  Log("click " + Text(Describe(control)));
  Click(control);
}

void RandomUser::StrokeOnSketch() {
  auto* tabs = Find<QTabWidget>(&main_, "PageControl1");
  // When tab 1 is not current, half the calls only switch to it.
  if (tabs != nullptr && tabs->currentIndex() != 1 && Chance(random_, 0.5)) {
    ShowTabOf(tabs->widget(1));
    return;
  }
  QWidget* sketch = Find<QWidget>(&main_, "Image2");
  QWindow* window = main_.windowHandle();
  if (sketch == nullptr || window == nullptr) return;
  // A move may close the window. The QPointer stops further events, and the release, once it is
  // gone.
  const QPointer<QWindow> alive(window);
  const QSize bounds = window->size();
  // Keeps points inside the window; with a width of 800, x stays within 0..799.
  const auto clamp = [&bounds](QPoint at) {
    return QPoint(std::clamp(at.x(), 0, bounds.width() - 1),
                  std::clamp(at.y(), 0, bounds.height() - 1));
  };
  // QTest events on a QWindow take window coordinates, so the point is mapped from the sketch
  // widget to the main window.
  QPoint at = clamp(sketch->mapTo(&main_, RandomPointIn(sketch)));
  // Mostly a button held down; else the pointer moved with Ctrl alone, which also paints.
  const bool hover = Chance(random_, 0.15);
  // Left with 80%, right with 0.2 * 0.7 = 14%, middle with 6%.
  const Qt::MouseButton button = Chance(random_, 0.8)   ? Qt::LeftButton
                                 : Chance(random_, 0.7) ? Qt::RightButton
                                                        : Qt::MiddleButton;
  // Ctrl is always held for a hover, and held in 15% of the other strokes.
  const Qt::KeyboardModifiers modifiers =
      hover || Chance(random_, 0.15) ? Qt::ControlModifier : Qt::NoModifier;
  const int moves = 1 + Below(random_, kMaxStrokeMoves);
  std::ostringstream what;
  what << (hover ? "Ctrl-move" : "stroke") << " on the sketch from (" << at.x() << "," << at.y()
       << ") with " << moves << " moves";
  Log(what.str());
  if (!hover) QTest::mousePress(window, button, modifiers, at);
  for (int i = 0; i < moves && alive != nullptr; ++i) {
    // Each step adds Below(51) - 25 on each axis: a draw of 0 moves 25 pixels back and a draw of
    // 50 moves 25 pixels on.
    at = clamp(at + QPoint(Below(random_, 2 * kMaxStrokeStep + 1) - kMaxStrokeStep,
                           Below(random_, 2 * kMaxStrokeStep + 1) - kMaxStrokeStep));
    QTest::mouseEvent(QTest::MouseMove, window, Qt::NoButton, modifiers, at);
  }
  if (!hover && alive != nullptr) QTest::mouseRelease(window, button, modifiers, at);
}

void RandomUser::SwitchTab() {
  auto* tabs = Find<QTabWidget>(&main_, Chance(random_, 0.5) ? "PageControl1" : "suiPageControl1");
  if (tabs == nullptr) return;
  auto* bar = tabs->findChild<QTabBar*>();
  const int index = Below(random_, tabs->count());
  Log("tab \"" + Text(tabs->tabText(index)) + "\"");
  // The tab is chosen by a click on its rectangle, so the change goes through the tab bar's own
  // mouse handling.
  Click(bar, bar->tabRect(index).center());
}

void RandomUser::ChooseStyle() {
  // The style chooser, or the texture list on its tab.
  auto* combo = Find<QComboBox>(&main_, Chance(random_, 0.6) ? "suiComboBox2" : "suiComboBox1");
  if (combo == nullptr) return;
  if (!combo->isVisible()) {
    ShowTabOf(combo);
    return;
  }
  if (Chance(random_, 0.5)) {
    Log("open the list of " + Text(Describe(combo)));
    Click(combo);
  } else {
    const bool down = Chance(random_, 0.5);
    Log(std::string("key ") + (down ? "Down" : "Up") + " on " + Text(Describe(combo)));
    // Keys are sent to the main window's QWindow, so the focus set here decides that the combo box
    // gets them.
    combo->setFocus(Qt::OtherFocusReason);
    Key(&main_, down ? Qt::Key_Down : Qt::Key_Up);
  }
}

void RandomUser::MoveSlider() {
  static const char* const kSliders[] = {"TrackBar1", "TrackBar2", "TrackBar3"};
  auto* slider = Find<QSlider>(&main_, kSliders[Below(random_, int(std::size(kSliders)))]);
  if (slider == nullptr) return;
  if (!slider->isVisible()) {
    ShowTabOf(slider);
    return;
  }
  Log("click " + Text(Describe(slider)) + ", then keys");
  Click(slider);
  static const Qt::Key kMoves[] = {Qt::Key_Left,     Qt::Key_Right, Qt::Key_PageUp,
                                   Qt::Key_PageDown, Qt::Key_Home,  Qt::Key_End};
  // Between zero and three keys follow the click.
  for (int i = Below(random_, 4); i > 0; --i)
    Key(&main_, kMoves[Below(random_, int(std::size(kMoves)))]);
}

void RandomUser::PressKeys() {
  // Mostly to the window that has the keyboard, else to any window that shows.
  QWidget* window = QApplication::activeWindow();
  std::vector<QWidget*> shown = {&main_};
  if (QWidget* batch = Batch(); batch != nullptr && batch->isVisible()) shown.push_back(batch);
  if (windows_.Frames().isVisible()) shown.push_back(&windows_.Frames());
  // With no active window, or in 30% of the calls, a shown window is picked and activated.
  if (window == nullptr || Chance(random_, 0.3)) {
    window = shown[std::size_t(Below(random_, int(shown.size())))];
    window->activateWindow();
  }
  for (int i = 1 + Below(random_, 4); i > 0; --i) {
    const KeyPress key = kKeys[std::size_t(Below(random_, int(kKeys.size())))];
    Log("key " + Text(QKeySequence(key.key | key.modifiers).toString()) + " to " +
        Text(Describe(window)));
    const QPointer<QWidget> alive(window);
    Key(window, key.key, key.modifiers);
    // Stops when a key has destroyed the window or opened a modal one; the next ticks serve that
    // modal window instead.
    if (alive == nullptr || QApplication::activeModalWidget() != nullptr) return;
  }
}

void RandomUser::ClickAnywhere() {
  std::vector<QWidget*> shown = {&main_};
  if (QWidget* batch = Batch(); batch != nullptr && batch->isVisible()) shown.push_back(batch);
  if (windows_.Frames().isVisible()) shown.push_back(&windows_.Frames());
  QWidget* window = shown[std::size_t(Below(random_, int(shown.size())))];
  const std::vector<QWidget*> widgets = VisibleDescendants(window);
  // 20% of the clicks go to the window itself and not to a child.
  QWidget* target = widgets.empty() || Chance(random_, 0.2)
                        ? window
                        : widgets[std::size_t(Below(random_, int(widgets.size())))];
  // Left with 75%, right with 0.25 * 0.8 = 20%, middle with 5%.
  const Qt::MouseButton button = Chance(random_, 0.75)  ? Qt::LeftButton
                                 : Chance(random_, 0.8) ? Qt::RightButton
                                                        : Qt::MiddleButton;
  const QPoint at = RandomPointIn(target);
  if (Chance(random_, 0.15)) {
    Log("double-click " + Text(Describe(target)));
    DoubleClick(target, at);
  } else {
    Log(std::string(button == Qt::LeftButton ? "click " : "other-button click ") +
        Text(Describe(target)));
    Click(target, at, button);
  }
}

void RandomUser::DoubleClickView() {
  QWidget* view = Find<QWidget>(&main_, Chance(random_, 0.5) ? "Image1" : "Image2");
  // A view with no width or height is skipped.
  if (view == nullptr || view->width() == 0 || view->height() == 0) return;
  Log("double-click " + Text(Describe(view)) + " (the real-scale viewer)");
  DoubleClick(view, RandomPointIn(view));
}

void RandomUser::DropFile() {
  QList<QUrl> urls;
  // One file with an 80% chance, otherwise two.
  for (int i = Chance(random_, 0.8) ? 1 : 2; i > 0; --i)
    urls << QUrl::fromLocalFile(sandbox_.AnyPhotograph(random_));
  Log("drop " + Text(urls.front().toLocalFile()) + (urls.size() > 1 ? " and another" : ""));
  QMimeData mime;
  mime.setUrls(urls);
  const QPoint at = RandomPointIn(&main_);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&main_, &enter);
  // The drop is sent only when the enter event was accepted, as a real drag stops there otherwise.
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&main_, &drop);
}

void RandomUser::ResizeMainWindow() {
  // The smallest size is 200x120.
  const QSize size(200 + Below(random_, 1200), 120 + Below(random_, 850));
  Log("resize the main window to " + std::to_string(size.width()) + "x" +
      std::to_string(size.height()));
  main_.resize(size);
}

// ---- The batch and frames windows ----------------------------------------------------------

void RandomUser::UseBatchWindow() {
  auto* batch = static_cast<TBatchForm*>(Batch());
  // When the batch window is missing or hidden, the tick only clicks CheckBox1.
  if (batch == nullptr || !batch->isVisible()) {
    Log("click \"Show \" for the batch window");
    Click(Find<QWidget>(&main_, "CheckBox1"));
    return;
  }
  auto* list = Find<QListWidget>(batch, "ListBox1");
  // Splits 0–14 to add a source, 15–24 to the out folder, 25–31 to typing and 32–51 to Convert or
  // Stop. The later branches also test the list, so a pick of 52–69 with an empty list falls
  // through to the key branch.
  const int pick = Below(random_, 100);
  if (pick < 15) {
    Log("click \"Add source directory\"");
    Click(Find<QWidget>(batch, "Button2"));
  } else if (pick < 25) {
    Log("click \"Select Out directory\"");
    Click(Find<QWidget>(batch, "Button1"));
  } else if (pick < 32) {
    QWidget* edit = Find<QWidget>(batch, "Edit1");
    const QString text = Chance(random_, 0.7) ? sandbox_.AnyFolder(random_) : QStringLiteral("x");
    Log("type \"" + Text(text) + "\" as the out folder");
    Click(edit);
    // Ctrl+A selects the old text, so the typed text replaces it.
    Key(batch, Qt::Key_A, Qt::ControlModifier);
    Type(batch, text);
  } else if (pick < 52) {
    // The sandbox is tidied only before a run starts, never during one.
    if (!batch->IsRunning()) sandbox_.Tidy();
    Log(batch->IsRunning() ? "click Stop" : "click \"Convert All\"");
    Click(Find<QWidget>(batch, "Button3"));
  } else if (pick < 70 && list != nullptr && list->count() > 0) {
    const int row = Below(random_, list->count());
    const Qt::KeyboardModifiers modifiers = Chance(random_, 0.2)   ? Qt::ControlModifier
                                            : Chance(random_, 0.2) ? Qt::ShiftModifier
                                                                   : Qt::NoModifier;
    Log("click entry " + std::to_string(row) + " of the batch list");
    list->scrollToItem(list->item(row));
    Click(list->viewport(), list->visualItemRect(list->item(row)).center(), Qt::LeftButton,
          modifiers);
  } else if (pick < 80 && list != nullptr) {
    static const Qt::Key kListKeys[] = {Qt::Key_Up,   Qt::Key_Down, Qt::Key_Delete,
                                        Qt::Key_Home, Qt::Key_End,  Qt::Key_PageDown};
    list->setFocus(Qt::OtherFocusReason);
    for (int i = 1 + Below(random_, 3); i > 0; --i) {
      const Qt::Key key = kListKeys[Below(random_, int(std::size(kListKeys)))];
      Log("key " + Text(QKeySequence(key).toString()) + " in the batch list");
      Key(batch, key);
    }
  } else if (pick < 88 && list != nullptr) {
    Log("right-click the batch list");
    Click(list->viewport(), RandomPointIn(list->viewport()), Qt::RightButton);
  } else if (pick < 93 && batch->IsRunning()) {
    Log("wait up to 3 s for the batch run");
    // acting_ stays true, so ticks fired in this loop do not act. The loop ends at runEnded or
    // after 3 s.
    QEventLoop wait;
    QObject::connect(batch, &TBatchForm::runEnded, &wait, &QEventLoop::quit);
    QTimer::singleShot(3000, &wait, &QEventLoop::quit);
    wait.exec();
  } else {
    Log("close the batch window");
    batch->close();
  }
}

void RandomUser::UseFramesWindow() {
  TAnimateForm& frames = windows_.Frames();
  if (!frames.isVisible()) {
    Log("tick \"Record  Animate\"");
    auto* record = Find<QWidget>(&main_, "suiCheckBox1");
    // When ShowTabOf switches a tab, the click is left to a later tick.
    if (!ShowTabOf(record)) Click(record);
    return;
  }
  auto* list = Find<QListWidget>(&frames, "ListBox1");
  // Splits 0–19 to Save, 20–27 to Mail, 28–44 to a frame, 45–54 to keys, 55–62 to a right-click,
  // 63–74 to the slider, 75–94 to a stroke and 95–99 to closing. List branches fall through when
  // the list is missing or empty.
  const int pick = Below(random_, 100);
  if (pick < 20) {
    Log("click \"Save Animate\"");
    Click(Find<QWidget>(&frames, "Button2"));
  } else if (pick < 28) {
    Log("click \"Mail to\"");
    Click(Find<QWidget>(&frames, "suiButton1"));
  } else if (pick < 45 && list != nullptr && list->count() > 0) {
    const int row = Below(random_, list->count());
    Log("click frame " + std::to_string(row + 1));
    list->scrollToItem(list->item(row));
    Click(list->viewport(), list->visualItemRect(list->item(row)).center());
  } else if (pick < 55 && list != nullptr) {
    static const Qt::Key kListKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Delete, Qt::Key_End};
    list->setFocus(Qt::OtherFocusReason);
    const Qt::Key key = kListKeys[Below(random_, int(std::size(kListKeys)))];
    Log("key " + Text(QKeySequence(key).toString()) + " in the frames list");
    Key(&frames, key);
  } else if (pick < 63 && list != nullptr) {
    Log("right-click the frames list");
    Click(list->viewport(), RandomPointIn(list->viewport()), Qt::RightButton);
  } else if (pick < 75) {
    auto* slider = Find<QWidget>(&frames, "TrackBar1");
    Log("click the GIF size slider");
    Click(slider);
  } else if (pick < 95) {
    // A stroke on the main window's sketch while the frames window is open.
    StrokeOnSketch();
  } else {
    Log("close the frames window");
    frames.close();
  }
}

// ---- Input ---------------------------------------------------------------------------------

QPoint RandomUser::RandomPointIn(const QWidget* widget) {
  // The max(1, …) keeps Below's bound positive, so a zero-sized widget gives (0, 0).
  return {Below(random_, std::max(1, widget->width())),
          Below(random_, std::max(1, widget->height()))};
}

// A QTabWidget page's parent is the widget stack inside the tab widget. The walk therefore tests
// the grandparent of each ancestor and clicks the first tab that is not current. It returns false
// when no tab needed switching, and then the caller may click the control itself.
bool RandomUser::ShowTabOf(QWidget* control) {
  for (QWidget* page = control; page != nullptr; page = page->parentWidget()) {
    QWidget* stack = page->parentWidget();
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs == nullptr) continue;
    const int index = tabs->indexOf(page);
    if (index < 0 || index == tabs->currentIndex()) continue;
    Log("tab \"" + Text(tabs->tabText(index)) + "\" (to reach " + Text(Describe(control)) + ")");
    auto* bar = tabs->findChild<QTabBar*>();
    Click(bar, bar->tabRect(index).center());
    return true;
  }
  return false;
}

void RandomUser::Click(QWidget* widget, QPoint at, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers) {
  if (widget == nullptr || !widget->isVisible()) return;
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  if (window == nullptr) return;
  const QPoint inWindow = widget->mapTo(top, at);
  // A point that falls outside the top-level window, for example in a child that is partly
  // scrolled out, is dropped.
  if (!top->rect().contains(inWindow)) return;
  QTest::mouseClick(window, button, modifiers, inWindow);
}

void RandomUser::Click(QWidget* widget) {
  if (widget != nullptr) Click(widget, RandomPointIn(widget));
}

void RandomUser::DoubleClick(QWidget* widget, QPoint at) {
  if (widget == nullptr || !widget->isVisible()) return;
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  const QPoint inWindow = widget->mapTo(top, at);
  if (window == nullptr || !top->rect().contains(inWindow)) return;
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
}

void RandomUser::Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // The key goes to the widget's top-level QWindow, so the focus widget of that window receives
  // it.
  if (window == nullptr || window->window()->windowHandle() == nullptr) return;
  QTest::keyClick(window->window()->windowHandle(), key, modifiers);
}

// Each character is sent as a key click of its Latin-1 code. The window is checked before every
// character because a key may close it.
void RandomUser::Type(QWidget* window, const QString& text) {
  const QPointer<QWidget> alive(window);
  for (const QChar c : text) {
    if (alive == nullptr || window->window()->windowHandle() == nullptr) return;
    QTest::keyClick(window->window()->windowHandle(), c.toLatin1());
  }
}

}  // namespace vellumine::monkey
