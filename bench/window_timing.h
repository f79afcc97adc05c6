#pragma once

// Timing helpers of the window benchmarks: medians and "until the widget has painted".
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace vellumine {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// Runs `action`, then the event loop until `widget` has painted; the milliseconds it took.
inline double UntilPainted(QWidget* widget, const std::function<void()>& action) {
  PaintCounter counter(widget);
  const Clock::time_point start = Clock::now();
  action();
  const Clock::time_point limit = start + std::chrono::seconds(10);
  while (counter.count == 0 && Clock::now() < limit)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  if (counter.count == 0) std::fprintf(stderr, "bench: no paint within 10 s\n");
  return Milliseconds(start, Clock::now());
}

inline double Timed(const std::function<void()>& action) {
  const Clock::time_point start = Clock::now();
  action();
  return Milliseconds(start, Clock::now());
}

}  // namespace vellumine
