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

void PlaceWindowFrameAt(QWidget* window, QPoint topLeft) {
  window->move(topLeft);
  if (window->frameGeometry() == window->geometry()) new FramePlacement(window, topLeft);
}

}  // namespace vellumine
