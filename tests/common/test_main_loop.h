#pragma once
// The main loop for tests: the console loop, pumped by the test's own thread.
#include <chrono>
#include <functional>

#include "ui/console/console_main_loop.h"

namespace tw::testing {

class TTestMainLoop : public TConsoleMainLoop {
 public:
  // Runs queued calls until done() holds or the limit has passed; true when done() holds.
  // The limit only guards against a hang: it is never part of what a test checks.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunPending(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Runs whatever is queued now, without waiting.
  void Drain() { RunPending(std::chrono::milliseconds(0)); }
};

}  // namespace tw::testing
