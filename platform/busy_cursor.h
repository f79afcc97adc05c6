#pragma once

namespace vellumine {

// Shows the wait cursor over every window of the program while it lives (for an Open, Convert
// or Save that can take a moment); the cursor before it comes back when it ends, also when the
// work ends with an exception.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace vellumine
