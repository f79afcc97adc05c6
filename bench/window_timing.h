#pragma once

// Timing helpers of the window benchmarks: medians, "until the widget has painted", and CPU time
// beside wall time (a loaded machine stretches the wall time, not the CPU time).
#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// CPU time of this process, all its threads, in milliseconds.
inline double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// CPU time of the ended child processes (user and system), in milliseconds.
inline double ChildCpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Wall and CPU times of repeated runs of one part.
struct Samples {
  std::vector<double> wall, cpu;

  // Runs `timed`, which returns its wall time, and records that and the CPU time it took
  // (`cpuClock`: this process's or its children's).
  void Add(const std::function<double()>& timed, double (*cpuClock)() = CpuMilliseconds) {
    const double cpu0 = cpuClock();
    wall.push_back(timed());
    cpu.push_back(cpuClock() - cpu0);
  }
};

inline double Timed(const std::function<void()>& action) {
  const Clock::time_point start = Clock::now();
  action();
  return Milliseconds(start, Clock::now());
}

}  // namespace vellumine
