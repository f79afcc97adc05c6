#include "platform/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace vellumine {
namespace {

// How long a newly framed window is watched, and how often it is put right at most: the window
// manager may still move it after the frame first shows (openbox sometimes places the inside at
// the asked place a moment after the frame was known), so one look is not enough.
constexpr int kSettleMilliseconds = 1500;
constexpr int kMaxCorrections = 3;

// Watches a window until its frame is known and then for a short while more, moving it whenever
// its frame's corner is not where it was asked to be, and then goes away.
class FramePlacement : public QObject {
 public:
  FramePlacement(QWidget* window, QPoint topLeft)
      : QObject(window), window_(window), topLeft_(topLeft) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Hide) {
      Finish();
      return false;
    }
    // The frame is known once the outer and inner rectangles differ (the window manager
    // reports it without any event of its own); without a window manager they never do, and
    // the first placement stands.
    if (window_->frameGeometry() == window_->geometry()) return false;
    if (!settling_) {
      settling_ = true;
      QTimer::singleShot(kSettleMilliseconds, this, [this] { Finish(); });
    }
    if (window_->frameGeometry().topLeft() != topLeft_ && !movePending_ &&
        corrections_ < kMaxCorrections) {
      // The move waits for the event at hand to be handled.
      movePending_ = true;
      ++corrections_;
      QMetaObject::invokeMethod(
          this,
          [this] {
            movePending_ = false;
            if (window_->frameGeometry().topLeft() != topLeft_) window_->move(topLeft_);
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void Finish() {
    window_->removeEventFilter(this);
    deleteLater();
  }

  QWidget* window_;
  QPoint topLeft_;
  bool settling_ = false;
  bool movePending_ = false;
  int corrections_ = 0;
};

}  // namespace

void PlaceWindowFrameOn(QWidget* window, const QWidget& owner) {
  const QPoint topLeft = owner.frameGeometry().topLeft();
  if (window->frameGeometry() != window->geometry()) {
    window->move(topLeft);  // framed already: the move places the frame
    return;
  }
  // Placed by its inside until the frame is known; window managers differ in whether they then
  // put the inside or the frame at the asked place, which the watcher puts right.
  window->move(owner.geometry().topLeft());
  new FramePlacement(window, topLeft);
}

void KeepAboveWindowsOnTop(QWidget& window) {
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != &window && other->isVisible() &&
        other->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      window.setWindowFlag(Qt::WindowStaysOnTopHint);
      return;
    }
}

}  // namespace vellumine
