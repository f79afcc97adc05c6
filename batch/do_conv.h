#pragma once

#include <functional>
#include <utility>

#include "platform/thread.h"

namespace vellumine {

// The batch worker: runs its routine on its own thread once resumed. Created running unless
// `createSuspended`. The routine is given at construction and never changed, so the worker's
// thread reads nothing that another thread writes.
class DoConv final : public Thread {
 public:
  using Routine = std::function<void()>;

  explicit DoConv(bool createSuspended, Routine routine) : routine_(std::move(routine)) {
    if (!createSuspended) Resume();
  }
  ~DoConv() override { WaitFor(); }

 protected:
  void Execute() override {
    if (routine_) routine_();
  }

 private:
  const Routine routine_;
};

}  // namespace vellumine
