#include "platform/window_placement.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace vellumine {
namespace {

// Watches a window until its frame is known, moves it once so that the frame's corner is where
// it was asked to be, and then goes away.
class FramePlacement : public QObject {
 public:
  FramePlacement(QWidget* window, QPoint topLeft) : QObject(window), window_(window),
                                                    topLeft_(topLeft) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Hide) {
      Finish();
    } else if (window_->frameGeometry() != window_->geometry()) {
      // The frame is known once the outer and inner rectangles differ (the window manager
      // reports it without any event of its own); without a window manager they never do, and
      // the first placement stands. The move waits for the event at hand to be handled.
      Finish();
      if (window_->frameGeometry().topLeft() != topLeft_)
        QMetaObject::invokeMethod(
            window_, [window = window_, topLeft = topLeft_] { window->move(topLeft); },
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

}  // namespace vellumine
