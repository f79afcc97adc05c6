#pragma once

// Qt-free on purpose: the batch worker and the command-line tools use it without Qt.
#include <exception>
#include <mutex>
#include <thread>

namespace vellumine {

// A thread object in the manner of the class library's: created suspended, started once by
// Resume, running the virtual Execute on its own thread. An exception leaving Execute ends the
// thread and is kept for FatalException. A derived class must call WaitFor in its destructor
// (the thread may still be running its Execute); the base destructor waits as well.
class Thread {
 public:
  Thread() = default;
  virtual ~Thread() { WaitFor(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts Execute on a new thread; later calls do nothing.
  void Resume() {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] {
      try {
        Execute();
      } catch (...) {
        fatal_ = std::current_exception();
      }
    });
  }

  // Waits until Execute has returned (at once when it was never started). Not from Execute.
  void WaitFor() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
  }

  // The exception that ended Execute, or null; read after WaitFor.
  std::exception_ptr FatalException() const { return fatal_; }

 protected:
  virtual void Execute() = 0;

 private:
  std::mutex mutex_;
  std::thread thread_;
  bool started_ = false;
  std::exception_ptr fatal_;
};

}  // namespace vellumine
