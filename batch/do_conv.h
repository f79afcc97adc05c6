#pragma once

#include "base/thread.h"

namespace vellumine {

// The batch worker: runs Routine(Context) on its own thread once resumed. Created running
// unless `createSuspended`; the batch window sets Routine to ConvertAll and Context to itself.
class DoConv final : public Thread {
 public:
  explicit DoConv(bool createSuspended, void (*routine)(void*) = nullptr, void* context = nullptr)
      : Routine(routine), Context(context) {
    if (!createSuspended) Resume();
  }
  ~DoConv() override { WaitFor(); }

  void (*Routine)(void*) = nullptr;
  void* Context = nullptr;

 protected:
  void Execute() override {
    if (Routine != nullptr) Routine(Context);
  }
};

}  // namespace vellumine
